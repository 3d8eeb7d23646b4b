#pragma once
// The dialog after an export: "Video created with Quorrel." with the movie
// and what can be done with it:
//   Play            the desktop's default player
//   Show in folder  the file manager with the movie selected
//   Save a copy...  a file dialog starting in the user's Videos folder
//   Copy            the file on the clipboard (text/uri-list), to paste into
//                   a file manager or a browser's upload
//   Instagram       only when the desktop has a handler for instagram: URLs;
//                   saves a copy in the Videos folder and opens the
//                   hand-over link for it, then closes the dialog
// After a failed export it shows the caption with the failure's reason and
// nothing to act on.
//
// Everything that reaches outside the program goes through
// MovieDialogServices, so tests can stand in for the desktop.
#include <QDialog>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

struct MovieDialogServices {
  std::function<bool(const QUrl &url)> openUrl;
  // The path to save a copy at, proposing `suggestedPath`; empty to cancel.
  std::function<QString(QWidget *parent, const QString &suggestedPath)> chooseSavePath;
  std::function<bool()> instagramAvailable;
  std::function<bool(const QString &file)> showInFolder;
  QString moviesFolder;

  // The real desktop: QDesktopServices, QFileDialog, xdg-mime, the file
  // manager over D-Bus (org.freedesktop.FileManager1) or else the folder
  // opened, and QStandardPaths::MoviesLocation.
  static MovieDialogServices desktop();
};

class MovieDialog : public QDialog {
  Q_OBJECT

 public:
  enum Action { Play, ShowInFolder, SaveCopy, Copy, Instagram, ActionCount };

  // A dialog for the movie at `moviePath`, or, when `failure` is not empty or
  // there is no movie, for a failed export.
  MovieDialog(const QString &moviePath, const QString &failure, QWidget *parent = nullptr,
              MovieDialogServices services = MovieDialogServices::desktop());

  // A picture of the movie (a frame of it) shown above the caption.
  void setPoster(const QImage &poster);

  bool isFailure() const { return failed_; }
  QString moviePath() const { return moviePath_; }
  // The line under the actions that says how the last one went.
  QString statusText() const;
  // The button of an action; null when the dialog does not offer it.
  QPushButton *actionButton(Action action) const;

 public slots:
  bool play();
  bool showInFolder();
  bool saveCopy();
  void copyToClipboard();
  bool shareToInstagram();

 private:
  void setStatus(const QString &text, bool error = false);

  QString moviePath_;
  bool failed_;
  MovieDialogServices services_;
  QLabel *poster_ = nullptr;
  QLabel *status_ = nullptr;
  QPushButton *actions_[ActionCount] = {};
};
