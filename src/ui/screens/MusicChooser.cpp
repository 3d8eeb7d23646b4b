/*
 * Imports a song, either from a file (file dialog, pasted file list, or a file opened from
 * outside) or from raw audio on the clipboard, which is first written to a temporary file. All
 * paths go through exportURL. That runs the optional beforeImport_ check, then importNow, which
 * converts on a worker thread into the writable folder's audio.wav. Progress and the result are
 * posted back to the main thread. finished joins the worker, re-enables the buttons, and either
 * emits the import signals and closes, or reports the failure. Only one conversion runs at a time:
 * worker_ being set blocks new imports.
 */
#include "ui/screens/MusicChooser.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>
#include <cmath>

#include "audio/AudioEngine.h"
#include "audio/SongConverter.h"
#include "persistence/WritableFolder.h"
#include "ui/widgets/Popup.h"

namespace {

// Set when a chooser is shown, cleared when it is hidden or destroyed. fileOpenedExternally routes
// files to it.
MusicChooser *g_onScreen = nullptr;

// The first local file of a copied file list that looks like a song.
QString songFileIn(const QMimeData *data) {
  if (!data || !data->hasUrls()) return {};
  // Non-local URLs and files that do not look like songs are skipped, so a mixed file list still
  // yields its first song.
  for (const QUrl &url : data->urls())
    if (url.isLocalFile() && SongConverter::looksLikeSong(url.toLocalFile())) return url.toLocalFile();
  return {};
}

// The audio type of copied raw data ("audio/wav", "audio/mpeg", ...).
QString audioFormatIn(const QMimeData *data) {
  if (!data) return {};
  // Takes the first format starting with "audio/", in the order the clipboard lists them.
  for (const QString &format : data->formats())
    if (format.startsWith("audio/")) return format;
  return {};
}

}  // namespace

MusicChooser::MusicChooser(QWidget *parent) : QDialog(parent) {
  setWindowTitle("Music");
  setObjectName("music");
  open_ = new QPushButton("Open a song...", this);
  open_->setToolTip("Import a song file from your music folder or anywhere else");
  paste_ = new QPushButton("Paste audio", this);
  paste_->setToolTip("Import the song file or the sound you copied");
  for (QPushButton *b : {open_, paste_}) {
    b->setMinimumHeight(44);
    b->setAutoDefault(false);
  }
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(open_);
  layout->addWidget(paste_);
  setFixedWidth(300);

  connect(open_, &QPushButton::clicked, this, &MusicChooser::browse);
  connect(paste_, &QPushButton::clicked, this, &MusicChooser::pasteAudio);
  // Paste is re-checked whenever the clipboard changes, so the button follows what was copied.
  if (QClipboard *clipboard = QGuiApplication::clipboard())
    connect(clipboard, &QClipboard::dataChanged, this, &MusicChooser::updatePaste);
  updatePaste();
}

MusicChooser::~MusicChooser() {
  if (g_onScreen == this) g_onScreen = nullptr;
  // The cancel flag is raised and the thread joined before members are destroyed. Anything the
  // worker has already posted finds the QPointer null and does nothing.
  if (worker_) {
    cancel_->store(true);
    worker_->join();
  }
}

MusicChooser *MusicChooser::onScreen() {
  return g_onScreen;
}

bool MusicChooser::fileOpenedExternally(const QString &path) {
  if (!g_onScreen) return false;
  g_onScreen->exportURL(path);
  return true;
}

void MusicChooser::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  g_onScreen = this;
  updatePaste();
}

void MusicChooser::hideEvent(QHideEvent *event) {
  QDialog::hideEvent(event);
  if (g_onScreen == this) g_onScreen = nullptr;
}

void MusicChooser::showNear(QWidget *anchor) {
  // The size is computed first so positioning beside the anchor uses the final size.
  if (anchor) adjustSize();
  showAbove(this, anchor);
}

bool MusicChooser::canPaste(const QMimeData *data) {
  return !songFileIn(data).isEmpty() || !audioFormatIn(data).isEmpty();
}

QFileDialog *MusicChooser::createSongDialog(QWidget *parent) {
  QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (music.isEmpty() || !QFileInfo(music).isDir()) music = QDir::homePath();
  auto *dialog = new QFileDialog(parent, "Open a song", music);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilters({"Songs (" + SongConverter::songFilePatterns().join(' ') + ")", "All files (*)"});
  return dialog;
}

void MusicChooser::browse() {
  // The file dialog deletes itself on close and the QPointer then becomes null, so a second click
  // only raises a dialog that is still open.
  if (fileDialog_) {
    fileDialog_->raise();
    return;
  }
  fileDialog_ = createSongDialog(this);
  fileDialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(fileDialog_, &QFileDialog::fileSelected, this, &MusicChooser::exportURL);
  fileDialog_->open();
}

void MusicChooser::updatePaste() {
  const QClipboard *clipboard = QGuiApplication::clipboard();
  // Disabled during a conversion as well as when the clipboard holds nothing usable.
  paste_->setEnabled(!isConverting() && clipboard && canPaste(clipboard->mimeData()));
}

void MusicChooser::pasteAudio() {
  const QMimeData *data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
  const QString file = songFileIn(data);
  // A copied song file takes precedence over raw audio data.
  if (!file.isEmpty()) {
    exportURL(file);
    return;
  }
  const QString format = audioFormatIn(data);
  if (format.isEmpty()) return;
  // Raw audio goes through a file of its own type for the decoder.
  const QMimeType type = QMimeDatabase().mimeTypeForName(format);
  // The suffix comes from the MIME database, for example "wav" for audio/wav. Unknown types get
  // "audio".
  const QString suffix = type.preferredSuffix().isEmpty() ? QString("audio") : type.preferredSuffix();
  pasted_ = std::make_unique<QTemporaryFile>(WritableFolder::getWritablePath() + ".pasted-XXXXXX." + suffix);
  const QByteArray bytes = data->data(format);
  // A failed open, short write or failed flush is passed to finished as a refused outcome with no
  // destination, so the user sees an error box and nothing changes.
  if (!pasted_->open() || pasted_->write(bytes) != bytes.size() || !pasted_->flush()) {
    SongConverter::Outcome outcome;
    outcome.failure = SongDecoder::Failure::Refused;
    outcome.error = pasted_->errorString();
    outcome.message = "The pasted audio could not be stored (" + outcome.error + ").";
    finished(outcome, {});
    return;
  }
  // Closed so the decoder reads a complete file. pasted_ keeps the temporary file alive until
  // finished resets it.
  pasted_->close();
  exportURL(pasted_->fileName());
}

void MusicChooser::exportURL(const QString &path) {
  if (worker_) return;
  if (!beforeImport_) return importNow(path);
  QPointer<MusicChooser> self(this);
  // proceed may run later or never. The QPointer drops the import if the chooser was destroyed in
  // the meantime.
  beforeImport_([self, path] {
    if (self) self->importNow(path);
  });
}

void MusicChooser::importNow(const QString &path) {
  if (worker_) return;
  // Pasted raw audio has no source file, so songImported later reports an empty source.
  source_ = pasted_ && path == pasted_->fileName() ? QString() : path;
  const QString destination = WritableFolder::getPathToFileInWritablePath("audio.wav");
  const double maxSeconds = AudioEngine::getMaxSongSeconds();
  // Each import gets a fresh flag, shared with the thread, so cancelling one conversion never
  // touches another.
  cancel_ = std::make_shared<std::atomic<bool>>(false);

  // The range is in thousandths of the conversion.
  progress_ =
      new QProgressDialog("Converting \"" + QFileInfo(path).fileName() + "\"...", "Cancel", 0, 1000, this);
  progress_->setWindowTitle("Importing song");
  progress_->setAttribute(Qt::WA_DeleteOnClose);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  // Shown only when the conversion takes a while.
  progress_->setMinimumDuration(400);
  progress_->setValue(0);
  connect(progress_, &QProgressDialog::canceled, this, &MusicChooser::cancelConversion);
  open_->setEnabled(false);
  paste_->setEnabled(false);

  QPointer<MusicChooser> self(this);
  auto cancel = cancel_;
  worker_ = std::make_unique<std::thread>([self, cancel, path, destination, maxSeconds] {
    // The progress callback runs on the worker thread. Posting through qApp moves each update to
    // the main thread.
    const auto outcome = SongConverter::convert(path, destination, maxSeconds, *cancel, [self](double f) {
      QMetaObject::invokeMethod(qApp, [self, f] {
        if (self) self->progressed(f);
      });
    });
    // The outcome is delivered on the main thread, where finished can safely touch widgets and
    // join the worker.
    QMetaObject::invokeMethod(qApp, [self, outcome, destination] {
      if (self) self->finished(outcome, destination);
    });
  });
}

void MusicChooser::cancelConversion() {
  if (cancel_) cancel_->store(true);
}

void MusicChooser::progressed(double fraction) {
  if (!progress_) return;
  // A negative fraction means the length is unknown, and the range (0, 0) turns the bar into a
  // busy indicator. Otherwise, 0.4567 becomes 457 of 1000.
  if (fraction < 0) {
    progress_->setRange(0, 0);  // length unknown: a busy bar
  } else {
    progress_->setRange(0, 1000);
    progress_->setValue(int(std::lround(fraction * 1000)));
  }
}

void MusicChooser::finished(const SongConverter::Outcome &outcome, const QString &destination) {
  if (worker_) {
    // The worker's last act was posting this call, so the join waits only for its lambda to
    // return.
    worker_->join();
    worker_.reset();
  }
  // Dropping the temporary file removes pasted audio whether the import succeeded or not.
  pasted_.reset();
  if (progress_) progress_->close();
  open_->setEnabled(true);
  // worker_ is already null here, so the paste button can be re-enabled if the clipboard allows
  // it.
  updatePaste();
  if (outcome.ok()) {
    // songImported is emitted before musicChanged, as receivers expect.
    emit songImported(source_);
    emit musicChanged(destination);
    accept();
    return;
  }
  // The current song stays; the user learns why (a cancel needs no telling).
  qWarning("Import audio error: %s", qUtf8Printable(outcome.error));
  if (outcome.failure != SongDecoder::Failure::Cancelled) {
    error_ =
        new QMessageBox(QMessageBox::Warning, "Import audio error", outcome.message, QMessageBox::Ok, this);
    error_->setAttribute(Qt::WA_DeleteOnClose);
    error_->open();
  }
  // Sent for every failure, including a cancel that showed no message.
  emit importFailed(outcome.message);
}
