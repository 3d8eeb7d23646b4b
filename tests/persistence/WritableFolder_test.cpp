/*
 * Tests the writable folder: its path follows QUORREL_HOME with exactly one trailing slash and is
 * created when missing, and files and folders in it can be found and deleted. Names that climb out
 * with "..", absolute paths and names that resolve to the folder itself give an empty path and
 * delete nothing.
 */
#include "persistence/WritableFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/TempDir.h"

namespace {

TEST(WritableFolder, WritablePathAndFiles) {
  qtest::TempHome home;
  // The expected paths join names straight onto home.path(), so the writable path must end in
  // exactly one slash.
  EXPECT_EQ(WritableFolder::getWritablePath(), home.path());
  EXPECT_EQ(WritableFolder::getPathToFileInWritablePath("audio.wav"), home.path() + "audio.wav");
  EXPECT_EQ(WritableFolder::getOutputVideoFilePath(), home.path() + "output.mp4");
  EXPECT_FALSE(WritableFolder::getWritablePath().endsWith("//"));

  // Created on first use, even when nested.
  const QString nested = home.path() + "a/b";
  // The nested folder does not exist yet, so this checks that a slash is added and that both
  // levels are created.
  setenv("QUORREL_HOME", nested.toLocal8Bit().constData(), 1);
  EXPECT_EQ(WritableFolder::getWritablePath(), nested + "/");
  EXPECT_TRUE(QDir(nested).exists());
  setenv("QUORREL_HOME", home.path().toLocal8Bit().constData(), 1);  // trailing "/" kept single
  EXPECT_EQ(WritableFolder::getWritablePath(), home.path());

  QFile f(home.file("image0.png"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  EXPECT_TRUE(WritableFolder::fileExistAtPath(home.file("image0.png")));
  // Deleting reports true only when something was removed, so the second call on the same name
  // gives false.
  EXPECT_TRUE(WritableFolder::deleteFileInWritablePathIfExist("image0.png"));
  EXPECT_FALSE(WritableFolder::fileExistAtPath(home.file("image0.png")));
  EXPECT_FALSE(WritableFolder::deleteFileInWritablePathIfExist("image0.png"));
  // An empty path never counts as an existing file.
  EXPECT_FALSE(WritableFolder::fileExistAtPath(QString()));

  ASSERT_TRUE(QDir().mkpath(home.file("projects/p1")));
  // A folder inside the writable path can be deleted by name just like a file.
  EXPECT_TRUE(WritableFolder::deleteFileInWritablePathIfExist("projects/p1"));
  EXPECT_FALSE(QDir(home.file("projects/p1")).exists());
}

TEST(WritableFolder, NamesLeavingTheFolderAreRefused) {
  qtest::TempHome home;
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString victim = outside.filePath("keep.txt");
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The victim's path relative to home; it starts with "../" because the temporary folder lies
  // outside home.
  const QString relativeToVictim = QDir(home.path()).relativeFilePath(victim);
  ASSERT_TRUE(relativeToVictim.startsWith("../"));

  // Every name here either leaves the folder or is the victim's own path, absolute or relative;
  // each must give an empty path and a failed delete.
  for (const QString &name : {QString("../x"), QString(".."), QString("/etc/passwd"), QString("a/../../x"),
                              QString("./../x"), relativeToVictim, victim}) {
    EXPECT_TRUE(WritableFolder::getPathToFileInWritablePath(name).isEmpty()) << name.toStdString();
    EXPECT_FALSE(WritableFolder::deleteFileInWritablePathIfExist(name)) << name.toStdString();
  }
  // None of the attempts above may have removed the file outside.
  EXPECT_TRUE(QFile::exists(victim));
  // The folder itself is never removed through a file name.
  for (const QString &name : {QString(""), QString("."), QString("a/..")})
    EXPECT_FALSE(WritableFolder::deleteFileInWritablePathIfExist(name)) << name.toStdString();
  EXPECT_TRUE(QDir(home.path()).exists());

  // These stay inside the folder and are joined as given, "a/../b" included, with no normalizing;
  // a name that only starts with dots is accepted.
  for (const QString &name : {QString("a/../b"), QString("projects/p1/state.dict"), QString("..hidden")})
    EXPECT_EQ(WritableFolder::getPathToFileInWritablePath(name), home.path() + name) << name.toStdString();
}

}  // namespace
