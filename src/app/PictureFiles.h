#pragma once
// What an undo step of a picture edit keeps. Adding, replacing and removing a
// picture rewrite and rename files in the writable folder, so the step keeps
// the files of the picture parameter as they were before and after the edit
// and puts the whole set back, together with the parameter record.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "parameters/ThemeParameter.h"

// The files of one picture parameter at one moment: its stored pictures, their
// square copies, the blurred copies the themes derive, and any other file of
// the writable folder the record names. They are kept as hard links (copies
// where the file system has none) in a hidden folder of the writable folder;
// every writer of these files replaces them with a new file, so a link keeps
// the old contents. The kept files go when the object goes.
class PictureFiles {
 public:
  // Null, with the reason, when the files could not be kept.
  static std::shared_ptr<PictureFiles> take(const ThemeParameter &record, QString *error);
  Q_DISABLE_COPY(PictureFiles)

  // The file names (in the writable folder) this set holds.
  const QStringList &names() const { return names_; }
  // Makes the parameter's files in the writable folder what they were when
  // this set was taken: files of `others` (and any file of the parameter's
  // stored names) not in the set are deleted, the others are written back.
  // All files are first copied next to their place and only then moved in,
  // so a failure there (folder gone, disk full) changes nothing; `touched`
  // tells whether the folder was changed before a later failure.
  bool restore(const PictureFiles &others, QString *error, bool *touched = nullptr) const;

 private:
  PictureFiles() = default;
  int parameterIndex_ = -1;
  QString writable_;
  std::unique_ptr<QTemporaryDir> kept_;
  QStringList names_;
};
