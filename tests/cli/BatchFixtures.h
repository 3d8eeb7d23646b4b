// Songs, job files and reports shared by the batch tests, local and on Slurm.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <cmath>

#include "support/TempDir.h"
#include "support/Wav.h"

namespace batchtest {

// A tone that pulses four times a second, so themes have something to show.
inline bool writeSong(const QString &path, double seconds, double hz) {
  return qtest::writeStereoWav(path, int(seconds * 44100), [hz](int frame, int) {
    return 0.5 * std::sin(2 * M_PI * hz * frame / 44100.0) * (frame % 11025 < 4000 ? 1.0 : 0.2);
  });
}

inline bool writeText(const QString &path, const QByteArray &text) {
  return qtest::writeFile(path, text);
}

inline QJsonObject readJson(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

// The status of each job in a report, by output file name.
inline QMap<QString, QString> statuses(const QJsonObject &report) {
  QMap<QString, QString> m;
  for (const auto &j : report.value("jobs").toArray())
    m[QFileInfo(j.toObject().value("output").toString()).fileName()] =
        j.toObject().value("status").toString();
  return m;
}

}  // namespace batchtest
