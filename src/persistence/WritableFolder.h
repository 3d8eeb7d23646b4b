#pragma once
// The folder Quorrel keeps the user's files in: the settings, the working
// files (imported song, picked pictures, the last movie) and the projects.
//
// It is the folder named by $QUORREL_HOME when that is set and not empty
// (re-read on every call), otherwise the per-user application data folder
// ".../Quorrel" (QStandardPaths::GenericDataLocation + "/Quorrel", which is
// the AppDataLocation of an application named "Quorrel" without an
// organisation). It is created on first use and always handed out with a
// trailing "/".
#include <QString>

class WritableFolder {
 public:
  WritableFolder() = delete;

  // The writable folder, ending in "/". When it can't be created or written
  // to, a warning says so once ("... settings and work cannot be saved").
  static QString getWritablePath();
  // Whether the writable folder exists (or could be made) and takes files.
  static bool isWritablePathUsable();
  // getWritablePath() immediately followed by name. Names that would leave the
  // folder (absolute paths, ".." components that climb out) are refused: the
  // result is then an empty string and a warning is logged.
  static QString getPathToFileInWritablePath(const QString &name);
  // getWritablePath() + "output.mp4".
  static QString getOutputVideoFilePath();
  // When the file (or folder) exists in the writable folder: removes it (a
  // failing removal is not reported) and returns true; else false. A name
  // that means the writable folder itself ("", ".") removes nothing.
  static bool deleteFileInWritablePathIfExist(const QString &name);
  // Whether a file or folder exists at this full path.
  static bool fileExistAtPath(const QString &path);

 private:
  // Creates the folder when needed and checks that it takes files (cached
  // while the folder stays the same).
  static bool checkWritableFolder(const QString &folder);
};
