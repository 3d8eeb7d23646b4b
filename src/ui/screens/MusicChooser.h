#pragma once
// The music chooser brings a new song in: "Open a song..." picks a file in a
// file dialog that starts in the Music folder, "Paste audio" takes a song
// file copied in a file manager or audio data copied from another program.
// Whatever the source, the song is converted into the writable folder's
// "audio.wav" (16-bit stereo PCM at 44 100 Hz) and musicChanged() reports
// it; the previous "audio.wav" is replaced only by a complete conversion.
//
// Long conversions show their progress and can be cancelled. A song that
// cannot be imported (unreadable, not audio, too long) is explained in a
// message and nothing changes.
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "audio/SongConverter.h"

class QMimeData;
class QPushButton;
class QTemporaryFile;

class MusicChooser : public QDialog {
  Q_OBJECT

 public:
  explicit MusicChooser(QWidget *parent = nullptr);
  ~MusicChooser() override;

  // The chooser on screen, if any: files arriving from outside go to it.
  static MusicChooser *onScreen();
  // Converts the file when a chooser is on screen; false otherwise.
  static bool fileOpenedExternally(const QString &path);

  // Starts converting the song (ignored while a conversion runs), once the
  // check set with setBeforeImport has let it go on.
  void exportURL(const QString &path);
  // Runs before every import; it calls `proceed` to let the import go on (or
  // never, to call it off). The window asks there whether to save changes.
  using BeforeImport = std::function<void(std::function<void()> proceed)>;
  void setBeforeImport(BeforeImport check) { beforeImport_ = std::move(check); }
  bool isConverting() const { return worker_ != nullptr; }
  void cancelConversion();

  // Whether the clipboard holds something "Paste audio" can take.
  static bool canPaste(const QMimeData *data);

  // A file dialog for songs, in the Music folder, for every format the
  // decoder reads; the window opens it on "Open a song...".
  static QFileDialog *createSongDialog(QWidget *parent);

  // --- the controls, for the window and the tests
  QPushButton *openButton() const { return open_; }
  QPushButton *pasteButton() const { return paste_; }
  QProgressDialog *progressDialog() const { return progress_; }
  QMessageBox *errorBox() const { return error_; }

  // Opens beside `anchor` (the window's Music button) when given.
  void showNear(QWidget *anchor);

 signals:
  // The converted song, the writable folder's "audio.wav".
  void musicChanged(const QString &path);
  // Sent just before musicChanged: the file the song was converted from
  // (empty for audio data pasted from another program).
  void songImported(const QString &source);
  // An import failed; the user was told why.
  void importFailed(const QString &message);

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  void browse();
  void pasteAudio();
  void updatePaste();
  void progressed(double fraction);
  void finished(const SongConverter::Outcome &outcome, const QString &destination);
  void importNow(const QString &path);

  QPushButton *open_ = nullptr;
  QPushButton *paste_ = nullptr;
  QPointer<QProgressDialog> progress_;
  QPointer<QMessageBox> error_;
  QPointer<QFileDialog> fileDialog_;
  std::unique_ptr<std::thread> worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::unique_ptr<QTemporaryFile> pasted_;
  BeforeImport beforeImport_;
  QString source_;  // the file being converted
};
