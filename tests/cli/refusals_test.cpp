// The commands refuse what they cannot honour, with a message and a non-zero
// exit, instead of reporting success on a wrong result.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <cmath>

#include <plist/plist.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "cli/RunQuorrel.h"
#include "support/Plist.h"
#include "support/TempDir.h"
#include "support/Wav.h"

namespace {

using clitest::Outcome;

Outcome run(const QStringList &args) {
  // Runs any subcommand with a 120000 timeout.
  return clitest::runQuorrel(args, 120000);
}

bool writeSong(const QString &path) {
  // 44100 / 5 = 8820 frames, a song of 0.2 s.
  return qtest::writeStereoWav(path, 44100 / 5, [](int frame, int) { return 0.3 * std::sin(frame * 0.05); });
}

// A project's state dictionary with this themeId node and parameter data.
QByteArray stateDict(plist_t themeId, const QByteArray &parameters) {
  plist_t root = plist_new_dict();
  // A null themeId leaves the key out. The parameters are always stored as a data node.
  if (themeId) plist_dict_set_item(root, "themeId", themeId);
  plist_dict_set_item(root, "parameters", plist_new_data(parameters.constData(), parameters.size()));
  return qtest::binaryPlist(root);
}

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  // Succeeds only if the whole byte array was written.
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(Refusals, AnalyzeRefusesTimesThatAreNotFinite) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeSong(song));
  // "NaN" checks that the refusal does not depend on the letters' case.
  for (const char *at : {"nan", "inf", "-inf", "NaN"}) {
    SCOPED_TRACE(at);
    const Outcome r = run({"analyze", song, "--at", at});
    EXPECT_NE(r.code, 0);
    // A refused time must print nothing on standard output, only the message on standard error.
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("--at needs a finite number")) << r.err.toStdString();
  }
  // What it prints is JSON, built as JSON.
  const Outcome ok = run({"analyze", song, "--at", "0.1", "--frames", "4"});
  ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
  QJsonParseError error;
  // The output of a valid analysis must parse as JSON without error.
  QJsonDocument::fromJson(ok.out.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError);
}

TEST(Refusals, SongsThatAreNotRegularFiles) {
  qtest::TempHome home;
  const QString folder = home.file("folder.wav"), fifo = home.file("fifo.wav"), out = home.file("out.png");
  ASSERT_TRUE(QDir().mkdir(folder));
  // A named pipe with a .wav name, which is not a regular file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Case {
    QStringList args;
    const char *message;
  };
  const Case cases[] = {
      {{"analyze", folder}, "is a folder"},
      {{"analyze", fifo}, "is not a regular file"},
      {{"frame", "--song", folder, "--at", "0", "-o", out}, "is a folder"},
      {{"frame", "--song", fifo, "--at", "0", "-o", out}, "is not a regular file"},
      {{"render", "--song", folder, "-o", home.file("m.mp4")}, "is a folder"},
      {{"render", "--song", fifo, "-o", home.file("m.mp4")}, "is not a regular file"},
      {{"analyze", "/dev/null"}, "is not a regular file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome r = run(c.args);
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
}

TEST(Refusals, StatesThatCannotBeHonoured) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("out.png");
  ASSERT_TRUE(writeSong(song));
  // Parameter data of one number record whose type does not match Horizon's
  // first parameter (a picture list).
  plist_t number = plist_new_dict();
  plist_dict_set_item(number, "type", plist_new_uint(0));
  plist_dict_set_item(number, "valueNumber", plist_new_real(3));
  const QByteArray record = qtest::binaryPlist(number);
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_data(record.constData(), record.size()));
  const QByteArray wrongKind = qtest::binaryPlist(list);
  plist_t notData = plist_new_array();
  plist_array_append_item(notData, plist_new_string("x"));
  const QByteArray malformed = qtest::binaryPlist(notData);
  plist_t empty = plist_new_array();
  const QByteArray none = qtest::binaryPlist(empty);

  struct Case {
    const char *what;
    QByteArray state;
    const char *message;
  };
  const Case cases[] = {
      {"theme 2^32", stateDict(plist_new_uint(1ull << 32), none), "names theme 4294967296"},
      {"theme 12", stateDict(plist_new_uint(12), none), "names theme 12"},
      {"theme -1", stateDict(plist_new_uint(uint64_t(-1)), none), "names theme -1"},
      {"theme as text", stateDict(plist_new_string("0"), none), "not a whole number"},
      {"theme as real", stateDict(plist_new_real(0.5), none), "not a whole number"},
      {"values of another kind", stateDict(plist_new_uint(0), wrongKind), "cannot be used"},
      {"bare values of another kind", wrongKind, "cannot be used"},
      {"values that are not data", stateDict(plist_new_uint(0), malformed), "cannot be used"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same state.dict. The render after the loop therefore reads the last
    // case, values that are not data.
    const QString state = home.file("state.dict");
    ASSERT_TRUE(writeFile(state, c.state));
    const Outcome r = run({"frame", "--song", song, "--state", state, "--at", "0", "-o", out});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
  // render shares the reading with frame.
  const Outcome r = run({"render", "--song", song, "--state", home.file("state.dict"), "--quality", "0", "-o",
                         home.file("m.mp4")});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.err.contains("cannot be used")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_FALSE(QFile::exists(home.file("m.mp4")));
}

TEST(Refusals, UnusableSettingsFallBackToTheirDefaults) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeSong(song));
  for (const char *seconds : {"nan", "-1", "0", "inf", "junk"}) {
    SCOPED_TRACE(seconds);
    ASSERT_TRUE(writeFile(home.file("settings.ini"), QByteArray("[General]\nmaxSongSeconds=") + seconds +
                                                         "\nfadeTime=nan\ntransitionFactor=-3\n"));
    const Outcome r = run({"analyze", song});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("longer than")) << r.err.toStdString();
  }
}

TEST(Refusals, TheMovieIsNeverWrittenOverTheSong) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeSong(song));
  QFile f(song);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  // A symbolic link, a hard link and a path through "sub/.." all lead to the song's file. The hard
  // link has its own name and path, so only the file's identity ties it to the song.
  ASSERT_TRUE(QFile::link(song, home.file("link.wav")));
  ASSERT_EQ(::link(QFile::encodeName(song).constData(), QFile::encodeName(home.file("hard.wav")).constData()),
            0);
  ASSERT_TRUE(QDir().mkdir(home.file("sub")));
  for (const QString &out :
       {song, home.file("link.wav"), home.file("hard.wav"), home.file("sub/../song.wav")}) {
    SCOPED_TRACE(out.toStdString());
    const Outcome r = run({"render", "--song", song, "--quality", "0", "-o", out});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains("is the song itself")) << r.err.toStdString();
    // After each refused run, the song's bytes must be what they were before.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
  }
}

// Outputs never replace the song, the program's own files or anything that
// is not a plain file; a write that fails leaves the old file and says so.
TEST(Refusals, OutputsNeverGoOverWhatTheyMustNotReplace) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeSong(song));
  // Saving P creates projects/P with its state.dict, which some cases below aim at.
  ASSERT_EQ(run({"project", "save", "P"}).code, 0);
  ASSERT_TRUE(writeFile(home.file("audio.wav"), "working song"));
  // settings.ini lists P, so the project list at the end must still show P.
  ASSERT_TRUE(writeFile(home.file("settings.ini"), "[General]\nprojects=P\noutputQuality=0\n"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("fifo.mp4")).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkdir(home.file("folder.png")));
  const bool root = ::getuid() == 0;
  if (root) {
    // Only root may create a character device node. Without one, the device case is skipped at the
    // check below.
    ASSERT_EQ(::mknod(QFile::encodeName(home.file("device")).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
  }
  const QString state = home.file("projects/P/state.dict");
  struct Case {
    QString out;
    const char *message;
  };
  const Case cases[] = {
      {song, "is the song itself"},
      {home.file("settings.ini"), "does not write over"},
      {home.file("audio.wav"), "does not write over"},
      {state, "keeps for itself"},
      {home.file("projects/P/new.png"), "keeps for itself"},
      {home.file("fifo.mp4"), "not a plain file"},
      {home.file("folder.png"), "is a folder"},
      {home.file("device"), "not a plain file"},
  };
  for (const Case &c : cases) {
    if (!QFileInfo::exists(c.out) && c.out.endsWith("device")) continue;
    QFileInfo before(c.out);
    // Plain files have their contents kept for comparison. Folders and pipes only have their kind
    // compared.
    const QByteArray contents = before.isFile() ? readFile(c.out) : QByteArray();
    for (const char *command : {"frame", "render"}) {
      SCOPED_TRACE(std::string(command) + " -o " + c.out.toStdString());
      QStringList args{command, "--song", song, "-o", c.out};
      // frame needs a time, and a small size keeps the run short.
      if (QString(command) == "frame")
        args << "--at"
             << "0"
             << "--size"
             << "32x18";
      const Outcome r = run(args);
      EXPECT_NE(r.code, 0);
      EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
      const QFileInfo after(c.out);
      // Whatever was at the path must keep its kind, and a plain file its contents.
      EXPECT_EQ(after.isFile(), before.isFile());
      EXPECT_EQ(after.isDir(), before.isDir());
      if (before.isFile()) {
        EXPECT_EQ(readFile(c.out), contents);
      }
    }
  }
  // After all these refusals, project P is still listed and still renders.
  EXPECT_EQ(run({"project", "list"}).out, "P\n");
  EXPECT_EQ(run({"frame", "--project", "P", "--at", "0", "--size", "32x18", "-o", home.file("ok.png")}).code,
            0);
}

// A frame that cannot be written completely (a full disk) leaves the old
// file and fails.
TEST(Refusals, AFrameThatCannotBeWrittenKeepsTheOldFile) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("frame.png");
  ASSERT_TRUE(writeSong(song));
  ASSERT_TRUE(writeFile(out, "the previous frame"));
  QProcess p;
  // Bash ignores SIGXFSZ and caps file size at 8 units of its ulimit -f before running the
  // program, with QUORREL_BINARY as $0. A 1920 by 1080 picture goes over the cap, so the write
  // fails instead of the process being killed.
  p.start("bash", {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"", QUORREL_BINARY, "frame", "--song",
                   song, "--at", "0", "--size", "1920x1080", "-o", out});
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_NE(p.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(err.contains("was not written")) << err.toStdString();
  EXPECT_EQ(readFile(out), "the previous frame");
  // No hidden partial file matching .*.part-* may be left in the home folder.
  EXPECT_TRUE(QDir(home.path()).entryList({".*.part-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A writable folder that can't be used: the frames are the same as with a
// usable one (the blurred pictures are kept in memory), the commands say
// once that nothing can be saved, and a movie that would go there fails.
TEST(Refusals, AnUnusableWritableFolderKeepsFramesRight) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeSong(song));
  ASSERT_TRUE(writeFile(home.file("a-file"), "not a folder"));
  // QUORREL_HOME is set only around each child run and then put back, so TempHome's own folder is
  // used again afterwards.
  const QByteArray usableHome = qgetenv("QUORREL_HOME");
  const auto frameWith = [&](const QByteArray &folder, const QString &png) {
    qputenv("QUORREL_HOME", folder);
    const Outcome r =
        run({"frame", "--song", song, "--theme", "0", "--size", "320x180", "--at", "0.1", "-o", png});
    qputenv("QUORREL_HOME", usableHome);
    return r;
  };
  // A subfolder of the usable home gives the frame to compare against. Its run must not report
  // that settings cannot be saved.
  const Outcome usable = frameWith(usableHome + "/usable", home.file("usable.png"));
  ASSERT_EQ(usable.code, 0) << usable.err.toStdString();
  EXPECT_FALSE(usable.err.contains("cannot be saved")) << usable.err.toStdString();
  const QImage expected(home.file("usable.png"));
  ASSERT_FALSE(expected.isNull());
  for (const QByteArray &folder :
       {QFile::encodeName(home.file("a-file")), QFile::encodeName(home.file("a-file/below"))}) {
    SCOPED_TRACE(folder.toStdString());
    const Outcome r = frameWith(folder, home.file("unusable.png"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The message must appear exactly once, not once per attempt to save.
    EXPECT_EQ(r.err.count("settings and work cannot be saved"), 1) << r.err.toStdString();
    EXPECT_EQ(QImage(home.file("unusable.png")), expected);

    qputenv("QUORREL_HOME", folder);
    // Without -o the movie goes to output.mp4 in the home folder, so an unusable home makes the
    // render fail with that reason.
    const Outcome movie = run({"render", "--song", song, "--quality", "0"});
    qputenv("QUORREL_HOME", usableHome);
    EXPECT_NE(movie.code, 0);
    EXPECT_TRUE(movie.err.contains("cannot be used, so output.mp4 has nowhere to go"))
        << movie.err.toStdString();
  }
}

}  // namespace
