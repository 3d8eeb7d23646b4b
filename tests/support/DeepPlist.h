#pragma once
// Property lists nested far deeper than any Quorrel writes, made without
// libplist (whose own writer would recurse as deeply).
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace qtest {

// An XML property list: `depth` arrays, each holding the next, around one
// integer.
inline QByteArray deepXmlPlist(int depth) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
  out.reserve(out.size() + depth * 15 + 64);
  for (int i = 0; i < depth; ++i) out += "<array>";
  out += "<integer>1</integer>";
  for (int i = 0; i < depth; ++i) out += "</array>";
  out += "\n</plist>\n";
  return out;
}

// A binary property list: `depth` one-element arrays, each holding the next;
// the innermost is empty. With `loop`, the innermost holds the outermost
// instead (a list that contains itself).
inline QByteArray deepBinaryPlist(uint32_t depth, bool loop = false) {
  QByteArray out = "bplist00";
  auto putBig = [&out](uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
  };
  std::vector<uint64_t> offsets;
  for (uint32_t i = 0; i < depth; ++i) {
    offsets.push_back(uint64_t(out.size()));
    const bool last = i + 1 == depth;
    if (last && !loop) {
      out += char(0xA0);
    } else {
      out += char(0xA1);
      putBig(last ? 0 : i + 1, 4);
    }
  }
  const uint64_t table = uint64_t(out.size());
  for (const uint64_t o : offsets) putBig(o, 4);
  out += QByteArray(6, '\0');
  out += char(4);  // offset size
  out += char(4);  // reference size
  putBig(depth, 8);
  putBig(0, 8);
  putBig(table, 8);
  return out;
}

}  // namespace qtest
