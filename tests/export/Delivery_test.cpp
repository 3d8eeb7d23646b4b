/*
 * Exercises the movie delivery helpers: percent-escaping and the Instagram hand-over URL built
 * from it, finding a URL scheme handler by running whatever xdg-mime is first on PATH, naming
 * copies so none is overwritten, and copying a movie whole or not at all. The local writeFile and
 * readFile helpers set up and inspect files in a temporary home. PathPrefix lets a test put a fake
 * xdg-mime ahead of the real one for as long as the object lives.
 */
#include "export/Delivery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "support/TempDir.h"

namespace {

// ASSERT in a void helper only returns from the helper; the caller's test still records the
// failure. Extra permissions are added after closing, for example to make a script executable.
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions extra = {}) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  if (extra) f.setPermissions(f.permissions() | extra);
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  // A missing file reads as a marker text, so it never equals real content.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Puts a folder first on PATH while alive.
class PathPrefix {
 public:
  // Prepends the folder and a colon so programs in it are found first; the destructor restores the
  // old value.
  explicit PathPrefix(const QString &folder) : old_(qgetenv("PATH")) {
    qputenv("PATH", (folder + ":").toLocal8Bit() + old_);
  }
  ~PathPrefix() { qputenv("PATH", old_); }

 private:
  QByteArray old_;
};

}  // namespace

TEST(Delivery, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    const char *in, *out;
  };
  // Only letters, digits and "-._~" stay as they are; every other byte, including % itself and
  // each UTF-8 byte, becomes % and two uppercase hex digits, so the é bytes C3 A9 give %C3%A9.
  const Case cases[] = {
      {"", ""},
      {"Created with Velsmire", "Created%20with%20Velsmire"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"a\"<>\\^`{|}b", "a%22%3C%3E%5C%5E%60%7B%7C%7Db"},
      {"caf\xc3\xa9 \xe2\x99\xab", "caf%C3%A9%20%E2%99%AB"},
      {"line\nbreak", "line%0Abreak"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(delivery::encodeToPercentEscapeString(QString::fromUtf8(c.in)).toStdString(), c.out);
  }
}

TEST(Delivery, HandOverUrlEncodesBothValues) {
  // A query in the asset's URL must not split the hand-over URL's query, and
  // the caption's blanks become %20.
  const QString url =
      delivery::instagramHandOverUrl(QStringLiteral("file:///home/ann/Videos/a%20b.mp4?id=7&ext=mp4"));
  // The asset's own %20 becomes %2520 because its % is escaped again, and its ?, & and = become
  // %3F, %26 and %3D, so they stay inside the AssetPath value.
  EXPECT_EQ(
      url.toStdString(),
      "instagram://library?AssetPath=file%3A%2F%2F%2Fhome%2Fann%2FVideos%2Fa%2520b.mp4%3Fid%3D7%26ext%3Dmp4"
      "&InstagramCaption=Created%20with%20Velsmire");
  // QUrl keeps the encoded form, so opening it hands over exactly these bytes.
  const QUrl parsed = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
  ASSERT_TRUE(parsed.isValid());
  EXPECT_EQ(parsed.scheme().toStdString(), "instagram");
  // Encoding again gives the same text, so QUrl neither decodes nor re-escapes anything.
  EXPECT_EQ(parsed.toEncoded().toStdString(), url.toStdString());
}

TEST(Delivery, SchemeHandlerIsWhateverXdgMimeNames) {
  qtest::TempHome home;
  struct Case {
    const char *script;
    bool expected;
  };
  // The first script names a handler only when its third argument is x-scheme-handler/instagram;
  // the second prints an empty line; the third prints a name but exits with 3, so the exit status
  // is also checked.
  const Case cases[] = {
      {"#!/bin/sh\n[ \"$3\" = x-scheme-handler/instagram ] && echo instagram-app.desktop\n", true},
      {"#!/bin/sh\necho\n", false},
      {"#!/bin/sh\necho some.desktop\nexit 3\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    writeFile(home.file("xdg-mime"), c.script, QFile::ExeOwner);
    // Created inside the loop, so PATH is restored after each case.
    PathPrefix path(home.path());
    EXPECT_EQ(delivery::hasUrlSchemeHandler(QStringLiteral("instagram")), c.expected);
  }
  // No xdg-mime at all.
  const QByteArray old = qgetenv("PATH");
  // PATH then holds only a folder with nothing in it, so no xdg-mime can be found.
  qputenv("PATH", home.file("empty").toLocal8Bit());
  EXPECT_FALSE(delivery::hasUrlSchemeHandler(QStringLiteral("instagram")));
  qputenv("PATH", old);
}

TEST(Delivery, CopyNamesNeverOverwrite) {
  qtest::TempHome home;
  const QString name = delivery::copyFileName(QDateTime(QDate(2026, 12, 17), QTime(4, 5, 9)));
  EXPECT_EQ(name.toStdString(), "Quorrel 2026-12-17 04.05.09.mp4");
  // With nothing in the folder, the name is used as given.
  EXPECT_EQ(delivery::uniquePathInFolder(home.path(), name), home.file(name));
  writeFile(home.file(name), "x");
  writeFile(home.file("Quorrel 2026-12-17 04.05.09 2.mp4"), "x");
  // The plain name and the " 2" name are taken, so the next free number, 3, is chosen.
  EXPECT_EQ(delivery::uniquePathInFolder(home.path(), name), home.file("Quorrel 2026-12-17 04.05.09 3.mp4"));
}

TEST(Delivery, CopyMovieIsWholeOrNothing) {
  qtest::TempHome home;
  QByteArray movie(3 << 20, Qt::Uninitialized);
  // Mixing i and i >> 11 keeps the bytes from repeating in a short cycle, so a dropped or
  // reordered block would change the content.
  for (int i = 0; i < movie.size(); ++i) movie[i] = char(i * 7 + (i >> 11));
  writeFile(home.file("output.mp4"), movie);
  QString error;

  // A fresh copy, then a copy over an older file.
  ASSERT_TRUE(delivery::copyMovie(home.file("output.mp4"), home.file("a.mp4"), &error))
      << error.toStdString();
  EXPECT_EQ(readFile(home.file("a.mp4")), movie);
  writeFile(home.file("b.mp4"), "old");
  ASSERT_TRUE(delivery::copyMovie(home.file("output.mp4"), home.file("b.mp4"), &error));
  EXPECT_EQ(readFile(home.file("b.mp4")), movie);

  // The movie onto itself, a missing movie, an unwritable folder: refused,
  // nothing left behind and the movie intact.
  EXPECT_FALSE(delivery::copyMovie(home.file("output.mp4"), home.file("output.mp4"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readFile(home.file("output.mp4")), movie);
  EXPECT_FALSE(delivery::copyMovie(home.file("none.mp4"), home.file("c.mp4"), &error));
  EXPECT_FALSE(QFile::exists(home.file("c.mp4")));
  EXPECT_FALSE(delivery::copyMovie(home.file("output.mp4"), home.file("no/such/folder/d.mp4"), &error));
  // Only output.mp4, a.mp4 and b.mp4 remain: no c.mp4 and no leftover temporary file.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 3);
}
