/*
 * Checks the dialog shown after a video export, using FakeDesktop to supply the desktop services
 * the dialog is built with and to record every request it makes. Fixture writes a file of known
 * bytes into a temporary home, so saved and shared copies can be compared byte for byte, and
 * points the videos folder inside that home. The tests cover which action buttons exist, handing
 * the file to the desktop, saving a copy, the clipboard, the Instagram hand-over link, the failure
 * mode where only Close remains, and that Tab reaches every action.
 */
#include "ui/screens/MovieDialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "export/Delivery.h"
#include "support/TempDir.h"

namespace {

// Records what the dialog asks of the desktop.
struct FakeDesktop {
  // URLs passed to openUrl.
  QList<QUrl> opened;
  // Files passed to showInFolder, which always reports success.
  QStringList shown;
  // Paths the dialog offers to the save chooser.
  QStringList suggested;
  // The path the chooser returns; left unset, the save does nothing and saveCopy() returns false.
  QString saveAnswer;
  // Whether Instagram is reported as available, which decides whether its button exists.
  bool instagram = false;
  // The result openUrl returns; false makes play() fail.
  bool openSucceeds = true;
  QString movies;

  // The lambdas capture this and read the fields when called, so later changes such as
  // openSucceeds still take effect; moviesFolder, by contrast, is copied now.
  MovieDialogServices services() {
    MovieDialogServices s;
    s.openUrl = [this](const QUrl &url) {
      opened << url;
      return openSucceeds;
    };
    s.chooseSavePath = [this](QWidget *, const QString &path) {
      suggested << path;
      return saveAnswer;
    };
    s.instagramAvailable = [this] { return instagram; };
    s.showInFolder = [this](const QString &file) {
      shown << file;
      return true;
    };
    s.moviesFolder = movies;
    return s;
  }
};

struct Fixture {
  qtest::TempHome home;
  QString movie = home.file("output.mp4");
  // 38 bytes repeated 1000 times: 38000 known bytes for the copies to match.
  QByteArray bytes = QByteArray("not really a movie, but bytes to copy ").repeated(1000);
  FakeDesktop desktop;
  Fixture() {
    QFile f(movie);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The videos folder inside the temporary home, not created here.
    desktop.movies = home.file("Videos");
  }
  QByteArray read(const QString &path) {
    QFile f(path);
    // An unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// Collects the non-empty texts of every label below w, at any depth.
QStringList labelTexts(const QWidget &w) {
  QStringList texts;
  for (const QLabel *l : w.findChildren<QLabel *>())
    if (!l->text().isEmpty()) texts << l->text();
  return texts;
}

}  // namespace

// Runs once with Instagram unavailable and once available; only that button depends on it.
TEST(MovieDialog, OffersTheMovieWithItsActions) {
  Fixture f;
  for (bool instagram : {false, true}) {
    SCOPED_TRACE(instagram);
    f.desktop.instagram = instagram;
    MovieDialog dialog(f.movie, {}, nullptr, f.desktop.services());
    EXPECT_FALSE(dialog.isFailure());
    EXPECT_TRUE(labelTexts(dialog).contains("Video created with Quorrel."));
    const char *names[] = {"Play", "Show in folder", "Save a copy\u2026", "Copy", "Instagram"};
    // names[a] relies on the Action values running in the same order as the array.
    for (int a = 0; a < MovieDialog::ActionCount; ++a) {
      QPushButton *b = dialog.actionButton(MovieDialog::Action(a));
      if (a == MovieDialog::Instagram && !instagram) {
        EXPECT_EQ(b, nullptr);
        continue;
      }
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->accessibleName(), QString::fromUtf8(names[a]));
    }
  }
}

TEST(MovieDialog, PlayAndShowInFolderHandTheFileToTheDesktop) {
  Fixture f;
  MovieDialog dialog(f.movie, {}, nullptr, f.desktop.services());
  QTest::mouseClick(dialog.actionButton(MovieDialog::Play), Qt::LeftButton);
  QTest::mouseClick(dialog.actionButton(MovieDialog::ShowInFolder), Qt::LeftButton);
  ASSERT_EQ(f.desktop.opened.size(), 1);
  EXPECT_EQ(f.desktop.opened[0], QUrl::fromLocalFile(f.movie));
  EXPECT_EQ(f.desktop.shown, QStringList{f.movie});

  // No player: said so in the dialog.
  f.desktop.openSucceeds = false;
  // play() returns false once openUrl fails, and the dialog shows a status text.
  EXPECT_FALSE(dialog.play());
  EXPECT_FALSE(dialog.statusText().isEmpty());
  // A screen reader reads the status itself.
  auto *status = dialog.findChild<QLabel *>(QStringLiteral("movieStatus"));
  ASSERT_NE(status, nullptr);
  QAccessibleInterface *node = QAccessible::queryAccessibleInterface(status);
  EXPECT_EQ(node->text(QAccessible::Name), dialog.statusText());
}

TEST(MovieDialog, SaveACopyStartsInTheVideosFolder) {
  Fixture f;
  MovieDialog dialog(f.movie, {}, nullptr, f.desktop.services());

  // Cancelled: nothing written.
  EXPECT_FALSE(dialog.saveCopy());
  ASSERT_EQ(f.desktop.suggested.size(), 1);
  // The suggestion lies in the videos folder: a fixed name, a blank, then the rest ending in .mp4.
  EXPECT_TRUE(f.desktop.suggested[0].startsWith(f.desktop.movies + "/Quorrel "));
  EXPECT_TRUE(f.desktop.suggested[0].endsWith(".mp4"));
  EXPECT_TRUE(QDir(f.desktop.movies).isEmpty());

  f.desktop.saveAnswer = f.home.file("Videos/mine.mp4");
  // The button goes through the same save: the chosen path receives the movie's bytes and the
  // status names the file.
  QTest::mouseClick(dialog.actionButton(MovieDialog::SaveCopy), Qt::LeftButton);
  EXPECT_EQ(f.read(f.desktop.saveAnswer), f.bytes);
  EXPECT_TRUE(dialog.statusText().contains("mine.mp4"));
}

TEST(MovieDialog, CopyPutsTheFileOnTheClipboard) {
  Fixture f;
  MovieDialog dialog(f.movie, {}, nullptr, f.desktop.services());
  QTest::mouseClick(dialog.actionButton(MovieDialog::Copy), Qt::LeftButton);
  const QMimeData *data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // The uri-list entry ends in CR LF.
  EXPECT_EQ(data->data("text/uri-list"), QUrl::fromLocalFile(f.movie).toEncoded() + "\r\n");
  EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(f.movie)});
}

// Instagram writes exactly one copy into the videos folder, opens the link
// delivery::instagramHandOverUrl builds from that copy's fully encoded file URL, and accepts the
// dialog.
TEST(MovieDialog, InstagramSavesACopyAndOpensTheHandOverLink) {
  Fixture f;
  f.desktop.instagram = true;
  MovieDialog dialog(f.movie, {}, nullptr, f.desktop.services());
  dialog.show();
  QSignalSpy accepted(&dialog, &QDialog::accepted);
  QTest::mouseClick(dialog.actionButton(MovieDialog::Instagram), Qt::LeftButton);

  const QStringList copies = QDir(f.desktop.movies).entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  const QString copy = f.desktop.movies + "/" + copies[0];
  EXPECT_EQ(f.read(copy), f.bytes);
  ASSERT_EQ(f.desktop.opened.size(), 1);
  const QString expected =
      delivery::instagramHandOverUrl(QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded));
  EXPECT_EQ(f.desktop.opened[0].toEncoded().toStdString(), expected.toStdString());
  EXPECT_TRUE(expected.endsWith("&InstagramCaption=Created%20with%20Velsmire"));
  // The file URL turns the blank into %20, and the hand-over link encodes that % again as %25.
  EXPECT_TRUE(expected.contains("Quorrel%2520"));  // the blank of the file name, encoded twice
  EXPECT_EQ(accepted.size(), 1);                   // the dialog closes at once
}

TEST(MovieDialog, AFailedExportShowsTheCaptionAndTheReasonAlone) {
  Fixture f;
  // An empty path together with a reason puts the dialog into failure mode.
  MovieDialog dialog({}, QStringLiteral("Video writing failed: disk full"), nullptr, f.desktop.services());
  EXPECT_TRUE(dialog.isFailure());
  const QStringList texts = labelTexts(dialog);
  EXPECT_TRUE(texts.contains("Video created with Quorrel."));
  EXPECT_TRUE(texts.contains("Video writing failed: disk full"));
  for (int a = 0; a < MovieDialog::ActionCount; ++a)
    EXPECT_EQ(dialog.actionButton(MovieDialog::Action(a)), nullptr);
  EXPECT_FALSE(dialog.play());
  EXPECT_TRUE(f.desktop.opened.isEmpty());
  // Only Close remains to press.
  const auto buttons = dialog.findChildren<QPushButton *>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), "Close");
}

TEST(MovieDialog, TabReachesEveryAction) {
  Fixture f;
  f.desktop.instagram = true;
  MovieDialog dialog(f.movie, {}, nullptr, f.desktop.services());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QSet<QWidget *> reached;
  // Ten Tab presses, more than the five actions, noting each widget that held focus.
  for (int i = 0; i < 10; ++i) {
    reached.insert(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  for (int a = 0; a < MovieDialog::ActionCount; ++a) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(reached.contains(dialog.actionButton(MovieDialog::Action(a))));
  }
}
