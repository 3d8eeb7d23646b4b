/*
 * Drives the music chooser screen through its public calls and checks what comes out: the song
 * dialog's start folder and filters, when pasting is offered, and the conversion of a picked,
 * pasted or externally opened file into audio.wav. It also covers the error path for a file that
 * is not audio. Each test runs inside a qtest::TempHome, and the helpers below write real 44.1 kHz
 * stereo WAV input, so conversion works on actual audio. Conversion is asynchronous, so results
 * are awaited through QSignalSpy on musicChanged or importFailed, with a one-minute limit.
 */
#include "ui/screens/MusicChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <cmath>

#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing output compares unequal to
// any real content instead of aborting the test.
QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes seconds × 44100 frames of a 330 Hz sine, at 0.5 amplitude on the left channel and 0.25 on
// the right; 0.5 s gives 22050 frames.
bool writeSong(const QString &path, double seconds) {
  return qtest::writeStereoWav(path, int(seconds * 44100), [](int frame, int channel) {
    return (channel ? 0.25 : 0.5) * std::sin(2 * M_PI * 330 * frame / 44100.0);
  });
}

// The returned object goes to QClipboard::setMimeData, which takes ownership, so callers never
// delete it.
QMimeData *fileList(const QString &path) {
  auto *data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(path)});
  return data;
}

TEST(MusicChooser, SongDialogStartsInTheMusicFolderForEverySongFormat) {
  qtest::TempHome home;
  // The user's Music folder, as the desktop's user-dirs.dirs names it.
  ASSERT_TRUE(QDir().mkpath(home.file("Music")) && QDir().mkpath(home.file("config")));
  // A user-dirs.dirs under a private config folder, with XDG_CONFIG_HOME pointed at it, makes
  // QStandardPaths report the temporary Music folder; the assertion below proves this took effect
  // before the dialog is built.
  QFile dirs(home.file("config/user-dirs.dirs"));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write(("XDG_MUSIC_DIR=\"" + home.file("Music") + "\"\n").toUtf8());
  dirs.close();
  // The old value is restored at the end so later tests see the environment unchanged.
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", home.file("config").toUtf8());
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::MusicLocation), home.file("Music"));

  std::unique_ptr<QFileDialog> dialog(MusicChooser::createSongDialog(nullptr));
  EXPECT_EQ(dialog->directory().absolutePath(), home.file("Music"));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  // All song extensions are expected in the first name filter, so the dialog offers them together
  // rather than as separate choices.
  const QString songs = dialog->nameFilters().value(0);
  for (const char *pattern : {"*.mp3", "*.flac", "*.wav", "*.ogg", "*.m4a", "*.aiff"})
    EXPECT_TRUE(songs.contains(pattern)) << pattern;
  qputenv("XDG_CONFIG_HOME", previous);
}

TEST(MusicChooser, PasteIsOfferedOnlyForASongFileOrAudioData) {
  qtest::TempHome home;
  MusicChooser chooser;
  chooser.show();
  QClipboard *clipboard = QGuiApplication::clipboard();
  struct Case {
    const char *what;
    std::function<QMimeData *()> data;
    bool enabled;
  };
  // Paste is enabled only by a file URL with a song extension or by raw data under an audio MIME
  // type; the extension check ignores case, as "Song.FLAC" shows, and plain text naming a song
  // path does not count.
  const Case cases[] = {
      {"nothing", [] { return new QMimeData; }, false},
      {"text",
       [] {
         auto *d = new QMimeData;
         d->setText("/music/song.mp3");
         return d;
       },
       false},
      {"a song file", [] { return fileList("/music/song.mp3"); }, true},
      {"a FLAC file", [] { return fileList("/music/Song.FLAC"); }, true},
      {"a picture file", [] { return fileList("/pictures/cover.png"); }, false},
      {"audio data",
       [] {
         auto *d = new QMimeData;
         d->setData("audio/wav", "RIFF....WAVE");
         return d;
       },
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clipboard->setMimeData(c.data());
    // Lets the chooser react to the clipboard change before its button is read; the static
    // canPaste is checked as well, so the button and the rule must agree.
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.pasteButton()->isEnabled(), c.enabled);
    EXPECT_EQ(MusicChooser::canPaste(clipboard->mimeData()), c.enabled);
  }
  // Clearing leaves no clipboard content behind for the tests that follow.
  clipboard->clear();
}

TEST(MusicChooser, ConvertsTheSongAndReportsIt) {
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("pick.wav"), 0.5));
  MusicChooser chooser;
  chooser.show();
  QSignalSpy changed(&chooser, &MusicChooser::musicChanged);
  chooser.exportURL(home.file("pick.wav"));
  // Waits up to 60 s for musicChanged, whose first argument is the path of the written audio.wav.
  ASSERT_TRUE(changed.wait(60000));
  EXPECT_EQ(changed.at(0).at(0).toString(), home.file("audio.wav"));
  // The expected size is a 44-byte header plus 4 bytes per stereo frame: 44 + 22050 × 4 = 88244
  // bytes for half a second.
  EXPECT_EQ(readFile(home.file("audio.wav")).size(), 44 + int(0.5 * 44100) * 4);
  EXPECT_FALSE(chooser.isVisible());  // closed once the song is in
  EXPECT_FALSE(chooser.isConverting());
}

TEST(MusicChooser, AFileThatIsNotAudioKeepsTheSongAndSaysWhy) {
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("audio.wav"), 0.25));
  // The earlier audio.wav is captured so the failed import can be shown to leave it byte for byte
  // unchanged.
  const QByteArray previous = readFile(home.file("audio.wav"));
  QFile text(home.file("letter.mp3"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Dear reader, this is not a song.");
  text.close();

  MusicChooser chooser;
  chooser.show();
  QSignalSpy changed(&chooser, &MusicChooser::musicChanged);
  QSignalSpy failed(&chooser, &MusicChooser::importFailed);
  chooser.exportURL(home.file("letter.mp3"));
  ASSERT_TRUE(failed.wait(60000));
  EXPECT_EQ(changed.count(), 0);
  // The message names the file by its base name in quotes; an error box with the given title stays
  // open, and the chooser stays on screen with Open still enabled.
  EXPECT_TRUE(failed.at(0).at(0).toString().contains("\"letter.mp3\" is not a song"));
  ASSERT_NE(chooser.errorBox(), nullptr);
  EXPECT_TRUE(chooser.errorBox()->isVisible());
  EXPECT_EQ(chooser.errorBox()->windowTitle(), "Import audio error");
  EXPECT_EQ(readFile(home.file("audio.wav")), previous);
  EXPECT_TRUE(chooser.isVisible());
  EXPECT_TRUE(chooser.openButton()->isEnabled());
}

TEST(MusicChooser, PastedAudioDataIsImported) {
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("copied.wav"), 0.25));
  auto *data = new QMimeData;
  data->setData("audio/wav", readFile(home.file("copied.wav")));
  QGuiApplication::clipboard()->setMimeData(data);
  // The source file is deleted before pasting, so the import can only come from the clipboard
  // bytes.
  QFile::remove(home.file("copied.wav"));

  MusicChooser chooser;
  chooser.show();
  ASSERT_TRUE(chooser.pasteButton()->isEnabled());
  QSignalSpy changed(&chooser, &MusicChooser::musicChanged);
  QTest::mouseClick(chooser.pasteButton(), Qt::LeftButton);
  ASSERT_TRUE(changed.wait(60000));
  // 0.25 s is 11025 frames, so the result is 44 + 44100 bytes.
  EXPECT_EQ(readFile(home.file("audio.wav")).size(), 44 + int(0.25 * 44100) * 4);
  // The pasted data's own file is gone again.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"audio.wav"}));
  QGuiApplication::clipboard()->clear();
}

TEST(MusicChooser, FilesFromOutsideGoToTheChooserOnScreen) {
  qtest::TempHome home;
  ASSERT_TRUE(writeSong(home.file("outside.wav"), 0.25));
  // With no chooser shown, onScreen is null, an externally opened file is refused and nothing is
  // written.
  EXPECT_EQ(MusicChooser::onScreen(), nullptr);
  EXPECT_FALSE(MusicChooser::fileOpenedExternally(home.file("outside.wav")));
  EXPECT_FALSE(QFileInfo::exists(home.file("audio.wav")));

  MusicChooser chooser;
  chooser.show();
  // Showing the chooser registers it as the one on screen; once the conversion finishes it closes
  // and onScreen returns to null.
  EXPECT_EQ(MusicChooser::onScreen(), &chooser);
  QSignalSpy changed(&chooser, &MusicChooser::musicChanged);
  EXPECT_TRUE(MusicChooser::fileOpenedExternally(home.file("outside.wav")));
  ASSERT_TRUE(changed.wait(60000));
  EXPECT_EQ(MusicChooser::onScreen(), nullptr);  // closed
}

}  // namespace
