/*
 * Checks that resourcePath finds only bare file names inside the folder named by the
 * QUORREL_RESOURCES environment variable, and returns an empty string for missing files, empty
 * names, parent references, absolute paths and names with a subfolder.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "scene/Resources.h"
#include "support/TempDir.h"

TEST(Resources, FindsFilesInTheResourceFolderAndRefusesPaths) {
  qtest::TempHome home;
  QFile f(home.file("thing.png"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  const QByteArray previous = qgetenv("QUORREL_RESOURCES");
  qputenv("QUORREL_RESOURCES", home.path().toLocal8Bit());

  EXPECT_EQ(scene::resourceFolder(), home.path());
  EXPECT_EQ(scene::resourcePath("thing.png"), home.file("thing.png"));
  EXPECT_TRUE(scene::resourcePath("missing.png").isEmpty());
  for (const char *bad : {"", "..", "../thing.png", "/etc/passwd", "sub/thing.png"})
    EXPECT_TRUE(scene::resourcePath(bad).isEmpty()) << bad;

  // Restoring the variable keeps later tests in the same process from seeing this temporary
  // folder.
  qputenv("QUORREL_RESOURCES", previous);
}
