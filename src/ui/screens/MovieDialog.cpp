/*
 * Builds the dialog shown after an export. On success it has a hidden poster, the caption, the
 * file's path and size, a row of action buttons and a status line. On failure it has the caption
 * and the reason. Every outside effect goes through MovieDialogServices: opening URLs, choosing a
 * save path, checking for Instagram, and showing the file in a folder. Each action reports its
 * outcome through setStatus, which the error paths colour red. failed_ is fixed at construction,
 * and each action returns early when it is set.
 */
#include "ui/screens/MovieDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "export/Delivery.h"
#include "ui/widgets/ResourceIcon.h"

namespace {

// Asks a FileManager1 service on the session bus to show the file selected, waiting at most 3000
// ms. The empty string is the second argument of the ShowItems call. If there is no bus or the
// call gets no proper reply, it opens the folder that contains the file instead. The result is
// whether either attempt succeeded.
bool showInFileManager(const QString &file) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
  }
  // No file manager service: open the folder itself.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

}  // namespace

MovieDialogServices MovieDialogServices::desktop() {
  MovieDialogServices s;
  s.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  s.chooseSavePath = [](QWidget *parent, const QString &suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save a copy of the movie"), suggested,
                                        QStringLiteral("Movies (*.mp4 *.mov)"));
  };
  s.instagramAvailable = [] { return delivery::hasUrlSchemeHandler(QStringLiteral("instagram")); };
  s.showInFolder = showInFileManager;
  // When the platform has no Movies location, the home folder is used, so moviesFolder is never
  // empty.
  s.moviesFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (s.moviesFolder.isEmpty()) s.moviesFolder = QDir::homePath();
  return s;
}

MovieDialog::MovieDialog(const QString &moviePath, const QString &failure, QWidget *parent,
                         MovieDialogServices services)
    : QDialog(parent),
      moviePath_(moviePath),
      failed_(!failure.isEmpty() || moviePath.isEmpty()),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("movieDialog"));
  setWindowTitle(failed_ ? QStringLiteral("Export failed") : QStringLiteral("Movie"));
  setModal(true);
  // The highlighted movieAction0 is the Play button, because button object names carry the Action
  // enum index. Reordering the enum moves the highlight.
  setStyleSheet(QStringLiteral(
      "MovieDialog { background: #1b1b1b; }"
      "QLabel { color: #e8e8e8; }"
      "QLabel#movieCaption { color: white; font-size: 17px; font-weight: bold; }"
      "QLabel#movieFile, QLabel#movieStatus { color: #9a9a9a; }"
      "QLabel#movieFailure { color: #ff8a80; }"
      "QLabel#moviePoster { background: black; border: 1px solid #333333; }"
      "QPushButton { color: #f0f0f0; background: #2b2b2b; border: 1px solid #3c3c3c; border-radius: 4px;"
      " padding: 7px 14px; }"
      "QPushButton:hover { background: #363636; }"
      "QPushButton:pressed { background: #222222; }"
      "QPushButton:focus { border-color: #f5c400; }"
      "QPushButton#movieAction0 { background: #f5c400; color: black; border-color: #f5c400; }"
      "QPushButton#movieAction0:hover { background: #ffd633; }"
      "QPushButton#movieAction0:focus { border-color: white; }"));

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(22, 20, 22, 18);
  layout->setSpacing(10);

  // The poster label exists only in a successful dialog and stays hidden until setPoster gets a
  // usable image.
  if (!failed_) {
    poster_ = new QLabel(this);
    poster_->setObjectName(QStringLiteral("moviePoster"));
    poster_->setAlignment(Qt::AlignCenter);
    poster_->setFixedSize(480, 270);
    poster_->setAccessibleName(QStringLiteral("Movie picture"));
    poster_->hide();
    layout->addWidget(poster_, 0, Qt::AlignHCenter);
  }

  auto *caption = new QLabel(QString::fromUtf8(delivery::kShareCaption), this);
  caption->setObjectName(QStringLiteral("movieCaption"));
  caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(caption);

  if (failed_) {
    auto *reason =
        new QLabel(failure.isEmpty() ? QStringLiteral("The movie could not be written.") : failure, this);
    reason->setObjectName(QStringLiteral("movieFailure"));
    reason->setWordWrap(true);
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(reason);
  } else {
    const QFileInfo info(moviePath_);
    auto *file = new QLabel(
        QStringLiteral("%1 \u00b7 %2").arg(info.absoluteFilePath(), QLocale().formattedDataSize(info.size())),
        this);
    file->setObjectName(QStringLiteral("movieFile"));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);

    struct ActionInfo {
      const char *title, *description, *icon;
    };
    // Indexed by the Action enum, so the rows must stay in enum order.
    static const ActionInfo kActions[ActionCount] = {
        {"Play", "Play the movie in the default video player", nullptr},
        {"Show in folder", "Show the movie in the file manager", nullptr},
        {"Save a copy\u2026", "Save a copy of the movie", nullptr},
        {"Copy", "Copy the movie file to the clipboard", nullptr},
        {"Instagram", "Save a copy and hand it to Instagram", "instashare"},
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // An unset instagramAvailable counts as unavailable.
    const bool instagram = services_.instagramAvailable && services_.instagramAvailable();
    for (int a = 0; a < ActionCount; ++a) {
      // A skipped Instagram button leaves actions_[Instagram] null. The null check below and
      // actionButton rely on that.
      if (a == Instagram && !instagram) continue;
      auto *b = new QPushButton(QString::fromUtf8(kActions[a].title), this);
      b->setObjectName(QStringLiteral("movieAction%1").arg(a));
      b->setAccessibleName(b->text());
      b->setAccessibleDescription(QString::fromUtf8(kActions[a].description));
      b->setToolTip(b->accessibleDescription());
      // No auto-default, so Enter always goes to the default Close button, even when focus is on
      // an action.
      b->setAutoDefault(false);
      if (kActions[a].icon) {
        b->setIcon(resourceIcon(QString::fromUtf8(kActions[a].icon)));
        b->setIconSize(QSize(14, 14));
      }
      row->addWidget(b);
      actions_[a] = b;
    }
    row->addStretch(1);
    layout->addLayout(row);
    connect(actions_[Play], &QPushButton::clicked, this, &MovieDialog::play);
    connect(actions_[ShowInFolder], &QPushButton::clicked, this, &MovieDialog::showInFolder);
    connect(actions_[SaveCopy], &QPushButton::clicked, this, &MovieDialog::saveCopy);
    connect(actions_[Copy], &QPushButton::clicked, this, &MovieDialog::copyToClipboard);
    if (actions_[Instagram])
      connect(actions_[Instagram], &QPushButton::clicked, this, &MovieDialog::shareToInstagram);
  }

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("movieStatus"));
  status_->setWordWrap(true);
  layout->addWidget(status_);

  auto *bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto *close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("movieClose"));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  // Only a successful dialog has a Play button to focus.
  if (actions_[Play]) actions_[Play]->setFocus();
}

// Scales to the label's size in device pixels. At a ratio of 2, the 480 × 270 label takes a 960 ×
// 540 pixmap marked with ratio 2, so it is drawn sharp at 480 × 270. Aspect is kept, so a 1080 ×
// 1920 portrait frame fits the 540-pixel height at about 304 pixels wide.
void MovieDialog::setPoster(const QImage &poster) {
  if (!poster_ || poster.isNull()) return;
  const qreal dpr = devicePixelRatioF();
  QPixmap pm = QPixmap::fromImage(
      poster.scaled((QSizeF(poster_->size()) * dpr).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pm.setDevicePixelRatio(dpr);
  poster_->setPixmap(pm);
  poster_->show();
}

QString MovieDialog::statusText() const {
  return status_->text();
}

QPushButton *MovieDialog::actionButton(Action action) const {
  // Null for out-of-range values, for an Instagram button that was not offered, and for every
  // action of a failed dialog.
  return action >= 0 && action < ActionCount ? actions_[action] : nullptr;
}

void MovieDialog::setStatus(const QString &text, bool error) {
  // A non-error status clears the stylesheet, so red from an earlier error does not carry over.
  status_->setStyleSheet(error ? QStringLiteral("color: #ff8a80;") : QString());
  status_->setText(text);
  // Screen readers read the text itself (a fixed name would hide it).
  status_->setAccessibleName(text);
}

bool MovieDialog::play() {
  if (failed_) return false;
  // A missing openUrl service counts as a failure and is reported like one.
  const bool ok = services_.openUrl && services_.openUrl(QUrl::fromLocalFile(moviePath_));
  if (!ok) setStatus(QStringLiteral("No application could play the movie."), true);
  return ok;
}

bool MovieDialog::showInFolder() {
  if (failed_) return false;
  const bool ok = services_.showInFolder && services_.showInFolder(moviePath_);
  if (!ok) setStatus(QStringLiteral("The folder could not be shown."), true);
  return ok;
}

bool MovieDialog::saveCopy() {
  // Without a chooser there is nothing to ask, and a cancelled choice (an empty path) returns
  // false with no status message.
  if (failed_ || !services_.chooseSavePath) return false;
  // The folder is created first, so the suggested path points into a folder that exists.
  QDir().mkpath(services_.moviesFolder);
  const QString suggested =
      QDir(services_.moviesFolder).filePath(delivery::copyFileName(QDateTime::currentDateTime()));
  const QString target = services_.chooseSavePath(this, suggested);
  if (target.isEmpty()) return false;
  QString error;
  if (!delivery::copyMovie(moviePath_, target, &error)) {
    setStatus(QStringLiteral("The copy was not saved: %1").arg(error), true);
    return false;
  }
  setStatus(QStringLiteral("Saved a copy as %1").arg(QDir::toNativeSeparators(target)));
  return true;
}

void MovieDialog::copyToClipboard() {
  if (failed_) return;
  // The clipboard is given three forms: a URL list, the plain absolute path, and the GNOME
  // copied-files form. The clipboard takes ownership of the QMimeData.
  const QUrl url = QUrl::fromLocalFile(QFileInfo(moviePath_).absoluteFilePath());
  auto *data = new QMimeData;
  data->setUrls({url});  // text/uri-list
  data->setText(QFileInfo(moviePath_).absoluteFilePath());
  // GNOME's file managers paste files from this form.
  data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
  QApplication::clipboard()->setMimeData(data);
  setStatus(QStringLiteral("Copied: paste the movie into a folder or an upload."));
}

bool MovieDialog::shareToInstagram() {
  if (failed_) return false;
  // Unlike saveCopy, no file dialog is shown. The copy goes into moviesFolder under a path from
  // uniquePathInFolder, built from the timestamped copy name.
  QDir().mkpath(services_.moviesFolder);
  const QString target = delivery::uniquePathInFolder(services_.moviesFolder,
                                                      delivery::copyFileName(QDateTime::currentDateTime()));
  QString error;
  if (!delivery::copyMovie(moviePath_, target, &error)) {
    setStatus(QStringLiteral("The copy for Instagram was not saved: %1").arg(error), true);
    return false;
  }
  // The file URL is fully encoded before it goes into the hand-over link, and the link is parsed
  // strictly.
  const QString asset = QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded);
  const QUrl handOver = QUrl::fromEncoded(delivery::instagramHandOverUrl(asset).toUtf8(), QUrl::StrictMode);
  if (!services_.openUrl || !services_.openUrl(handOver)) {
    // The copy stays on disk even when Instagram cannot be opened, so the message names the saved
    // path.
    setStatus(QStringLiteral("Saved a copy as %1, but Instagram could not be opened.").arg(target), true);
    return false;
  }
  // The dialog closes only after the hand-over link was opened.
  accept();
  return true;
}
