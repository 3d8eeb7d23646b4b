#pragma once
// A tiny registry of resource generators. Each source file in this folder
// registers the files it makes; quorrel-resgen runs all of them.
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace resgen {

// Writes its resource(s) into the folder (ending in "/"); returns false on failure.
using Generator = std::function<bool(const QString &folder)>;

struct Entry {
  const char *name;
  Generator generate;
};

std::vector<Entry> &registry();

struct Register {
  Register(const char *name, Generator g) { registry().push_back({name, std::move(g)}); }
};

// Writes a QImage as PNG atomically (temporary file + rename).
bool savePng(const QImage &image, const QString &path);
}
