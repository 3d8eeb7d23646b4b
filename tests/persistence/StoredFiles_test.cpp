// Files written by an earlier Quorrel keep their meaning: fixtures/home is a
// writable folder as Quorrel 0.1.0 left it (settings.ini with the settings,
// the project list and a working state for Slideshow Lite; a project
// "fixture" for Horizon with pictures, list values and moved markers; the
// "state.dict" and song a project load leaves behind). Whatever changes in
// how values are held in memory, these must load to the same values and
// pictures and be written back byte for byte.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <vector>

#include "persistence/ProjectStore.h"
#include "persistence/SettingsStore.h"
#include "persistence/StateFile.h"
#include "persistence/WorkingState.h"
#include "support/TempDir.h"
#include "themes/framework/ThemeManager.h"

namespace {

const QString kFixture = QStringLiteral(QUORREL_SOURCE_DIR "/../tests/persistence/fixtures/home");

// Copies the fixture folder into the test's writable folder.
void copyFixture(const qtest::TempHome &home) {
  const QDir from(kFixture);
  ASSERT_TRUE(from.exists()) << kFixture.toStdString();
  QDirIterator it(kFixture, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = home.file(from.relativeFilePath(source));
    QDir().mkpath(QFileInfo(target).path());
    ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
  }
}

// The four quadrant colours of a stored 64 x 36 picture, as the theme loads it.
std::vector<QColor> quadrants(const ThemePtr &theme, const QString &name) {
  const QImage image = theme->getImageWithFilename(name);
  if (image.size() != QSize(64, 36)) return {};
  return {image.pixelColor(16, 9), image.pixelColor(48, 9), image.pixelColor(16, 27),
          image.pixelColor(48, 27)};
}

std::vector<Value> texts(std::initializer_list<const char *> items) {
  std::vector<Value> out;
  for (const char *s : items) out.push_back(Value::fromString(s));
  return out;
}

TEST(StoredFiles, SettingsReadAsTheyWereSaved) {
  qtest::TempHome home;
  copyFixture(home);
  EXPECT_TRUE(SettingsStore::getFadeState());
  EXPECT_EQ(SettingsStore::getFadeColour(), (Colour{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.5f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.3f);
  EXPECT_FALSE(SettingsStore::getDefaultZoomFlag());
  EXPECT_EQ(SettingsStore::getTransitionCurveType(), 3);
  EXPECT_EQ(SettingsStore::getQualityValue(), 0);
  EXPECT_EQ(ProjectStore::getProjectNames(), QStringList{"fixture"});
  EXPECT_EQ(ProjectStore::getCurrentProjectTitle(), QString("fixture"));
}

TEST(StoredFiles, WorkingStateRestoresItsThemeValuesAndPictures) {
  qtest::TempHome home;
  copyFixture(home);
  const auto state = WorkingState::getState();
  ASSERT_TRUE(state);
  ASSERT_EQ(WorkingState::themeIdOf(*state), 7);  // Slideshow Lite
  const auto stored = WorkingState::parametersOf(*state);
  ASSERT_TRUE(stored);
  QString error;
  ThemePtr theme = ThemeManager::createThemeByIndex(7, nullptr, Rect(0, 0, 400, 225), &*stored, &error);
  ASSERT_TRUE(theme) << error.toStdString();
  EXPECT_TRUE(theme->stateError().isEmpty()) << theme->stateError().toStdString();

  EXPECT_EQ(theme->parameters[2]->valueString, QString("image2.png"));
  EXPECT_FALSE(theme->parameters[3]->valueString);  // a cleared optional picture
  EXPECT_EQ(theme->parameters[4]->valueString, QString("Space.png"));
  EXPECT_EQ(theme->parameters[8]->valueNumber, Value::fromFloat(7.25f));
  EXPECT_EQ(theme->parameters[12]->colour, (Colour{0.9f, 0.4f, 0.2f, 0.8f}));
  EXPECT_EQ(theme->parameters[13]->valueNumber, Value::fromBool(true));
  EXPECT_EQ(quadrants(theme, "image2.png"),
            (std::vector<QColor>{Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::gray}));
  // Written back exactly as it was read.
  EXPECT_EQ(theme->serialize(), *stored);
}

TEST(StoredFiles, ProjectLoadsItsThemeTimelinesPicturesAndSettings) {
  qtest::TempHome home;
  copyFixture(home);
  // The state file a project load left in the writable folder is the project's.
  StateFile leftBehind;
  QString error;
  ASSERT_TRUE(readStateFile(home.file("state.dict"), &leftBehind, &error)) << error.toStdString();

  // A fresh settings file: loading the project brings its settings back.
  QFile::remove(home.file("settings.ini"));
  const auto project = ProjectStore::loadProject("fixture", &error);
  ASSERT_TRUE(project) << error.toStdString();
  EXPECT_EQ(project->themeId, 0);  // Horizon
  ASSERT_TRUE(project->parameters);
  EXPECT_EQ(leftBehind.themeId, 0);
  EXPECT_EQ(leftBehind.parameters, *project->parameters);
  EXPECT_EQ(project->songPath, home.file("audio.wav"));
  EXPECT_TRUE(SettingsStore::getFadeState());
  EXPECT_EQ(SettingsStore::getFadeColour(), (Colour{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(SettingsStore::getFadeTime(), 1.5f);
  EXPECT_EQ(SettingsStore::getDefaultTransitionFactor(), 0.3f);
  EXPECT_EQ(SettingsStore::getTransitionCurveType(), 2);

  ThemePtr theme =
      ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 400, 225), &*project->parameters, &error);
  ASSERT_TRUE(theme) << error.toStdString();
  EXPECT_TRUE(theme->stateError().isEmpty()) << theme->stateError().toStdString();
  const ParameterList &p = theme->parameters;

  // Images: a picked picture and one list picture whose marker was moved.
  EXPECT_EQ(p[0]->valueString, QString("image0.png"));
  EXPECT_EQ(p[0]->valueList, texts({"image0_0.png"}));
  ASSERT_TRUE(p[0]->timeline);
  EXPECT_EQ((*p[0]->timeline)[0], 0.4);
  EXPECT_EQ((*p[0]->timeline)[1], 2 / 64.0);
  EXPECT_EQ(p[0]->aspectRatio, 0.5625f);
  EXPECT_TRUE(p[0]->cropInEditor);
  EXPECT_EQ(quadrants(theme, "image0.png"), (std::vector<QColor>{Qt::red, Qt::green, Qt::blue, Qt::yellow}));
  EXPECT_EQ(quadrants(theme, "image0_0.png"),
            (std::vector<QColor>{Qt::cyan, Qt::magenta, Qt::white, Qt::black}));

  EXPECT_EQ(p[1]->colour, (Colour{0.1f, 0.2f, 0.3f, 1}));
  // Wave Colours: two list colours at moved markers; the rest keep the seeded steps.
  EXPECT_EQ(p[4]->valueList,
            (std::vector<Value>{Value::fromColour({1, 0, 0, 1}), Value::fromColour({0, 0.94f, 0, 0.5f})}));
  ASSERT_TRUE(p[4]->timeline);
  ASSERT_EQ(p[4]->timeline->size(), 64u);
  EXPECT_EQ((*p[4]->timeline)[0], 0.25);
  EXPECT_EQ((*p[4]->timeline)[1], 0.6);
  EXPECT_EQ((*p[4]->timeline)[2], double(0.51f));
  // Wave Line Thickness: own value and a two-number list.
  EXPECT_EQ(p[8]->valueNumber, Value::fromFloat(3.5f));
  EXPECT_EQ(p[8]->valueList, (std::vector<Value>{Value::fromFloat(2), Value::fromFloat(4.5f)}));
  EXPECT_EQ((*p[8]->timeline)[0], 0.3);
  EXPECT_EQ(p[9]->valueNumber, Value::fromBool(true));
  EXPECT_EQ(p[13]->valueString, QString("Fixture"));
  EXPECT_EQ(p[13]->valueList, texts({"Second", "Third"}));
  EXPECT_EQ((*p[13]->timeline)[1], 0.9);
  EXPECT_EQ(p[19]->valueString, QString("DejaVu Sans"));
  // Untouched values keep the theme's defaults.
  EXPECT_EQ(p[7]->valueNumber, Value::fromFloat(2.0f));

  EXPECT_EQ(theme->serialize(), *project->parameters);
}

}  // namespace
