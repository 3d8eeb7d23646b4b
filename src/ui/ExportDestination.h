#pragma once
// Where an exported movie goes by default: "‹song› – ‹theme›.‹ext›" in the
// folder the user saved a movie in last, else the Videos folder (else home).
#include <QString>

namespace ExportDestination {

// "Song – Theme.mp4": the song's name without its extension; characters a
// file name cannot hold become "_".
QString suggestedName(const QString &songName, const QString &themeName, const QString &extension);
// The folder of the last saved movie when it still exists, else `fallback`
// (the Videos folder), else the home folder.
QString folder(const QString &fallback);
QString suggestedPath(const QString &songName, const QString &themeName, const QString &extension,
                      const QString &fallbackFolder);
// The folder of a chosen movie file is remembered for the next export.
void remember(const QString &moviePath);

}  // namespace ExportDestination
