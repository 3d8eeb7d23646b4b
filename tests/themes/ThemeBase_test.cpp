#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>

#include "persistence/SettingsStore.h"
#include "persistence/WritableFolder.h"
#include "support/FixedThemeSettings.h"
#include "support/TempDir.h"
#include "themes/ParameterTable.h"
#include "themes/RecordingTheme.h"
#include "themes/SongFixtures.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/ThemeManager.h"

using themetest::RecordingTheme;

namespace {
std::shared_ptr<RecordingTheme> makeTheme(const std::shared_ptr<AudioEngine> &engine = nullptr,
                                          const QByteArray *state = nullptr,
                                          Rect frame = Rect(0, 20, 800, 450)) {
  return ThemeBase::create<RecordingTheme>(engine, frame, state);
}
}  // namespace

TEST(ThemeBaseFade, AlphaTable) {
  struct Row {
    float t, fadeTime, total, alpha;
  };
  const Row rows[] = {
      // F = 0.5 on a 10-second song: in over the first half second, out over the last.
      {0.0f, 0.5f, 10, 1.0f},
      {0.25f, 0.5f, 10, 0.5f},
      {0.5f, 0.5f, 10, 0.0f},
      {5.0f, 0.5f, 10, 0.0f},
      {9.5f, 0.5f, 10, 0.0f},
      {9.75f, 0.5f, 10, 0.5f},
      {10.0f, 0.5f, 10, 1.0f},
      // A song shorter than two fade times: the fade-out rule wins.
      {0.2f, 0.5f, 0.6f, 0.2f},
      // No fade time: nothing is covered, even at the very ends.
      {0.0f, 0.0f, 10, 0.0f},
      {10.0f, 0.0f, 10, 0.0f},
      // Times outside the song stay within 0...1.
      {-1.0f, 0.5f, 10, 1.0f},
      {11.0f, 0.5f, 10, 1.0f},
  };
  for (const Row &r : rows)
    EXPECT_NEAR(ThemeBase::fadeAlpha(r.t, r.fadeTime, r.total), r.alpha, 1e-5)
        << "t=" << r.t << " F=" << r.fadeTime << " T=" << r.total;
}

TEST(ThemeBaseFade, OverlayFollowsTheSettings) {
  qtest::TempHome home;
  auto engine = themetest::makeSong(home.file("one.wav"), 1.0, [](double, int) { return 0.0; });
  ASSERT_TRUE(engine && engine->isLoaded());
  auto theme = makeTheme(engine);

  // Off by default: the overlay disappears on the first frame.
  EXPECT_EQ(theme->fadeView->alpha(), 1.0);
  theme->drawForTime(0);
  EXPECT_EQ(theme->fadeView->alpha(), 0.0);

  SettingsStore::setFadeState(true);
  SettingsStore::setFadeTime(0.5f);
  SettingsStore::setFadeColour(Colour{0, 0, 1, 1});
  theme->drawForTime(0.25f);
  EXPECT_NEAR(theme->fadeView->alpha(), 0.5, 1e-5);
  EXPECT_EQ(theme->fadeView->backgroundColor(), (Colour{0, 0, 1, 1}));
  theme->drawForTime(0.75f);  // 1 - (1 - 0.75) / 0.5
  EXPECT_NEAR(theme->fadeView->alpha(), 0.5, 1e-5);

  // The overlay always covers the current bounds.
  theme->setFrame(Rect(0, 0, 320, 180));
  theme->drawForTime(0.5f);
  EXPECT_EQ(theme->fadeView->frame(), Rect(0, 0, 320, 180));
}

TEST(ThemeBase, ConstructionRestoresTheStateBeforeTheSceneIsBuilt) {
  qtest::TempHome home;
  auto first = makeTheme();
  first->setParameterValue(Value::fromFloat(7.5f), 0);
  const QByteArray state = first->serialize();

  auto theme = makeTheme(nullptr, &state, Rect(0, 20, 1280, 720));
  const std::vector<std::string> expected{"setFrame", "populateParameters", "initScene"};
  EXPECT_EQ(theme->steps, expected);
  EXPECT_FLOAT_EQ(theme->scaleRatioAtFirstFrame, 3.2f);
  EXPECT_FLOAT_EQ(theme->numberSeenBySceneSetup, 7.5f);
  EXPECT_TRUE(theme->clipsToBounds());
  EXPECT_TRUE(theme->isOpaque());

  // The fade overlay comes last, over everything the scene made: opaque red.
  ASSERT_EQ(theme->subviews().size(), theme->childrenAfterScene + 1);
  EXPECT_EQ(theme->subviews().back(), theme->fadeView);
  EXPECT_EQ(theme->fadeView->backgroundColor(), (Colour{1, 0, 0, 1}));
  EXPECT_EQ(theme->fadeView->alpha(), 1.0);
  EXPECT_EQ(theme->fadeView->frame(), Rect(0, 0, 1280, 720));

  // Without a state the defaults stand; a malformed state is ignored.
  EXPECT_FLOAT_EQ(makeTheme()->numberSeenBySceneSetup, 1.0f);
  const QByteArray junk("not a property list");
  EXPECT_FLOAT_EQ(makeTheme(nullptr, &junk)->numberSeenBySceneSetup, 1.0f);
}

TEST(ThemeBase, SerializedValuesComeBackInAFreshTheme) {
  qtest::TempHome home;
  auto theme = makeTheme();
  theme->setParameterValue(Value::fromFloat(3.25f), 0);
  theme->setParameterValue(Value::fromString("changed"), 1);
  theme->parameters[1]->valueList = std::vector<Value>{Value::fromString("later")};
  theme->parameters[1]->timeline = std::vector<double>{0.5};

  auto fresh = makeTheme();
  ASSERT_TRUE(fresh->deserialize(theme->serialize()));
  EXPECT_EQ(fresh->parameters[0]->valueNumber, Value::fromFloat(3.25f));
  EXPECT_EQ(fresh->parameters[1]->valueString, QString("changed"));
  ASSERT_TRUE(fresh->parameters[1]->valueList.has_value());
  EXPECT_EQ(fresh->parameters[1]->valueList->at(0), Value::fromString("later"));
  EXPECT_EQ(fresh->serialize(), theme->serialize());

  QString error;
  EXPECT_FALSE(fresh->deserialize(QByteArray("junk"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(fresh->parameters[0]->valueNumber, Value::fromFloat(3.25f));
}

TEST(ThemeBase, StoresEditedValuesByTypeThenTellsTheThemeWithoutDrawing) {
  qtest::TempHome home;

  struct AllKinds : RecordingTheme {
    std::vector<int> imageChanges;
    // In order: "image N" and "changed N", the latter with the record's
    // text or number as the hook saw it.
    std::vector<std::string> events;
    void populateParameters() override {
      RecordingTheme::populateParameters();  // 0 number, 1 text
      parameters.push_back(makeSwitchParameter("Switch", 2, false));
      parameters.push_back(makeImageParameter("Image", 3, "a.png", false, false, 0.5625f));
      parameters.push_back(makeColourParameter("Colour", 4, {1, 1, 1, 1}, false, false));
      parameters.push_back(makeFontParameter("Font", 5, "Futura-Medium"));
    }
    void imageChangedAtParamIndex(int index) override {
      imageChanges.push_back(index);
      events.push_back("image " + std::to_string(index));
    }
    void parameterChanged(int index) override {
      const ThemeParameter &p = *parameters[index];
      const QString seen = p.valueString ? *p.valueString : p.valueNumber ? p.valueNumber->toString() : "";
      events.push_back("changed " + std::to_string(index) + " " + seen.toStdString());
    }
  };
  auto theme = ThemeBase::create<AllKinds>(nullptr, Rect(0, 0, 400, 225), nullptr);
  theme->drawn.clear();

  theme->setParameterValue(Value::fromFloat(2), 0);
  theme->setParameterValue(Value::fromString("text"), 1);
  theme->setParameterValue(Value::fromBool(true), 2);
  theme->setParameterValue(Value::fromString("image3.png"), 3);
  theme->setParameterValue(Value::fromColour({0.1f, 0.2f, 0.3f, 0.4f}), 4);
  theme->setParameterValue(Value::fromString("Other-Font"), 5);

  EXPECT_EQ(theme->parameters[0]->valueNumber, Value::fromFloat(2));
  EXPECT_EQ(theme->parameters[1]->valueString, QString("text"));
  EXPECT_TRUE(theme->parameters[2]->valueNumber->toBool());
  EXPECT_EQ(theme->parameters[3]->valueString, QString("image3.png"));
  EXPECT_EQ(theme->imageChanges, std::vector<int>{3});
  EXPECT_EQ(theme->parameters[4]->colour, (Colour{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(theme->parameters[5]->valueString, QString("Other-Font"));
  // The hook runs once per edit, after the value is applied (and after a
  // picture's reload), and nothing is drawn: the editor redraws afterwards.
  EXPECT_EQ(theme->events,
            (std::vector<std::string>{"changed 0 2", "changed 1 text", "changed 2 1", "image 3",
                                      "changed 3 image3.png", "changed 4 ", "changed 5 Other-Font"}));
  EXPECT_TRUE(theme->drawn.empty());

  // Out of range: nothing happens, and lookups give empty answers.
  const size_t events = theme->events.size();
  theme->setParameterValue(Value::fromFloat(1), 6);
  theme->setParameterValue(Value::fromFloat(1), -1);
  EXPECT_EQ(theme->events.size(), events);
  EXPECT_EQ(theme->getParameterWithIndex(6), nullptr);
  EXPECT_EQ(theme->getParameterWithIndex(-1), nullptr);
  EXPECT_EQ(theme->getNumParameters(), 6);
  const TransitionInfo none = theme->timelinePosition(17, 0);
  EXPECT_FALSE(none.current.has_value());
  EXPECT_FALSE(none.previous.has_value());
  EXPECT_EQ(theme->timelineValue(17, 0), 0.0f);
  EXPECT_EQ(theme->timelineText(-3, 0), QString());
  EXPECT_EQ(theme->timelineColour(99, 0), Colour{});
}

TEST(ThemeBase, ImagesAreLookedUpInTheResourcesFirstThenTheWritableFolder) {
  qtest::TempHome home;
  auto theme = makeTheme();

  // A picked picture lives in the writable folder only.
  QImage picked(8, 4, QImage::Format_RGB32);
  picked.fill(Qt::green);
  ASSERT_TRUE(picked.save(WritableFolder::getPathToFileInWritablePath("image0.png")));
  EXPECT_EQ(theme->getImageWithFilename(QString("image0.png")).size(), QSize(8, 4));

  // A file in the writable folder with a resource's name does not hide the resource.
  QImage impostor(3, 3, QImage::Format_RGB32);
  ASSERT_TRUE(impostor.save(WritableFolder::getPathToFileInWritablePath("Horizon.png")));
  EXPECT_EQ(theme->getImageWithFilename(QString("Horizon.png")).size(), QSize(1920, 1080));

  EXPECT_TRUE(theme->getImageWithFilename(std::nullopt).isNull());
  EXPECT_TRUE(theme->getImageWithFilename(QString("")).isNull());
  EXPECT_TRUE(theme->getImageWithFilename(QString("missing.png")).isNull());
  EXPECT_TRUE(theme->getImageWithFilename(QString("../escape.png")).isNull());
}

TEST(ThemeBase, ImageListNamesEveryPictureInUseInOrder) {
  qtest::TempHome home;
  struct Pictures : RecordingTheme {
    void populateParameters() override {
      RecordingTheme::populateParameters();
      parameters.push_back(makeImageParameter("List", 2, "a.png", true, true, 0.5625f));
      parameters.push_back(makeOptionalImageParameter("Optional", 3, QString(), 1.0f));
      parameters.push_back(makeImageParameter("Single", 4, "b.png", false, false, -1.0f));
    }
  };
  auto theme = ThemeBase::create<Pictures>(nullptr, Rect(0, 0, 400, 225), nullptr);
  theme->parameters[2]->valueList =
      std::vector<Value>{Value::fromString("image2_0.png"), Value::fromString("a.png")};
  EXPECT_EQ(theme->getImageList(), (QStringList{"a.png", "image2_0.png", "a.png", "b.png"}));
}

TEST(ThemeBase, FramesHaveTheThemesOwnSize) {
  qtest::TempHome home;
  auto theme = makeTheme(nullptr, nullptr, Rect(0, 0, 1280, 720));
  const QImage image = theme->frameForTime(0, Size{640, 360});
  EXPECT_EQ(image.size(), QSize(1280, 720));
  EXPECT_FALSE(image.hasAlphaChannel());
  EXPECT_EQ(theme->drawn, std::vector<float>{0.0f});
  // No engine: no length, no audio file.
  EXPECT_EQ(theme->getTotalTime(), 0.0f);
  EXPECT_TRUE(theme->pathForAudioFile().isEmpty());
}

TEST(ThemeBase, UpdatePlayerAtFactorDrawsOnlyWhileStopped) {
  qtest::TempHome home;
  const QString path = home.file("two.wav");
  auto engine =
      themetest::makeSong(path, 2.0, [](double t, int) { return 0.3 * std::sin(2 * M_PI * 220 * t); });
  ASSERT_TRUE(engine && engine->isLoaded());
  auto theme = makeTheme(engine);
  EXPECT_FLOAT_EQ(theme->getTotalTime(), engine->getTotalTime());
  EXPECT_EQ(theme->pathForAudioFile(), engine->getAudioPath());

  theme->updatePlayerAtFactor(0.5f);
  ASSERT_EQ(theme->drawn.size(), 1u);
  EXPECT_FLOAT_EQ(theme->drawn[0], engine->getTotalTime() * 0.5f);

  engine->play();
  if (engine->isPlaying()) {
    theme->updatePlayerAtFactor(0.25f);
    EXPECT_EQ(theme->drawn.size(), 1u);
    engine->stop();
  }
}

TEST(ThemeBase, TimelineReachesTextLayersAndCaptions) {
  qtest::TempHome home;
  auto engine = themetest::makeSong(home.file("ten.wav"), 10.0, [](double, int) { return 0.0; });
  ASSERT_TRUE(engine && engine->isLoaded());
  auto theme = makeTheme(engine);
  ThemeParameter &text = *theme->parameters[1];
  text.valueList = std::vector<Value>{Value::fromString("second")};
  text.timeline = std::vector<double>{0.5};
  const float T = engine->getTotalTime();

  CrossFadeLabel label(Rect(0, 0, 200, 40));

  // Halfway through the blend into the marker: both texts, half each.
  theme->showTimelineText(label, 1, 0.45f * T);
  EXPECT_EQ(label.text1(), QString("second"));
  EXPECT_EQ(label.text2(), QString("own"));
  EXPECT_NEAR(label.transition(), 0.5f, 1e-4);
  EXPECT_NEAR(label.label1->alpha(), 0.5, 1e-4);
  // Captions switch without a blend: the value being left until the marker.
  EXPECT_EQ(theme->timelineText(1, 0.45f * T), QString("own"));

  // After the last marker: nothing to blend from, so text2 repeats text1.
  theme->showTimelineText(label, 1, 0.8f * T);
  EXPECT_EQ(label.text1(), QString("second"));
  EXPECT_EQ(label.text2(), QString("second"));
  EXPECT_EQ(label.transition(), 1.0f);
  EXPECT_EQ(theme->timelineText(1, 0.8f * T), QString("second"));

  // An empty list shows the own value fully.
  text.valueList.reset();
  theme->showTimelineText(label, 1, 0.45f * T);
  EXPECT_EQ(label.text1(), QString("own"));
  EXPECT_EQ(label.text2(), QString("own"));
  EXPECT_EQ(label.label1->alpha(), 1.0);

  // An unknown parameter leaves the layer as it is.
  theme->showTimelineText(label, 9, 0);
  EXPECT_EQ(label.text1(), QString("own"));
}

// Every theme draws a frame from one snapshot of the settings: the source is
// asked once per drawFrame (player, command line) and per frameForTime
// (export), and what it answers is what the frame shows.
TEST(ThemeBaseSettings, OneSnapshotPerFrame) {
  qtest::TempHome home;
  auto engine = themetest::makeSong(home.file("one.wav"), 1.0, [](double, int) { return 0.0; });
  ASSERT_TRUE(engine && engine->isLoaded());
  ThemeSettings fading;
  fading.fade = true;
  fading.fadeTime = 0.5f;
  fading.fadeColour = Colour{0, 1, 0, 1};
  fading.writableFolder = home.path();
  qtest::FixedThemeSettings fixed(fading);
  for (int index = 0; index < ThemeManager::getNumThemes(); ++index) {
    SCOPED_TRACE(index);
    ThemePtr theme = ThemeManager::createThemeByIndex(index, engine, Rect(0, 0, 160, 90), nullptr);
    ASSERT_TRUE(theme);
    fixed.set(fading);
    fixed.asked = 0;
    theme->drawFrame(0.25f);
    EXPECT_EQ(fixed.asked, 1);
    EXPECT_NEAR(theme->fadeView->alpha(), 0.5, 1e-5);
    EXPECT_EQ(theme->fadeView->backgroundColor(), (Colour{0, 1, 0, 1}));

    // A change between frames shows in the next one.
    ThemeSettings plain = fading;
    plain.fade = false;
    fixed.set(plain);
    fixed.asked = 0;
    const QImage frame = theme->frameForTime(0.25f, Size{160, 90});
    EXPECT_FALSE(frame.isNull());
    EXPECT_EQ(fixed.asked, 1);
    EXPECT_EQ(theme->fadeView->alpha(), 0.0);
  }
}

TEST(ThemeBase, ReadersTakeTheUsersTransitionSettings) {
  qtest::TempHome home;
  auto engine = themetest::makeSong(home.file("ten.wav"), 10.0, [](double, int) { return 0.0; });
  ASSERT_TRUE(engine && engine->isLoaded());
  struct Lists : RecordingTheme {
    void populateParameters() override {
      RecordingTheme::populateParameters();  // 0 number (own 1), 1 text (own "own")
      parameters.push_back(makeColourParameter("Colour", 2, {0, 0, 0, 1}, true, true));
      parameters.push_back(makeSwitchParameter("Switch", 3, true));
    }
  };
  auto theme = ThemeBase::create<Lists>(engine, Rect(0, 0, 400, 225), nullptr);
  const auto mark = [&](int index, const Value &v) {
    theme->parameters[index]->valueList = std::vector<Value>{v};
    theme->parameters[index]->timeline = std::vector<double>{0.5};
  };
  mark(0, Value::fromFloat(10));
  mark(1, Value::fromString("second"));
  mark(2, Value::fromColour({1, 1, 1, 1}));
  const float t = 0.43f * engine->getTotalTime();

  SettingsStore::setDefaultTransitionFactor(0.2f);
  SettingsStore::setTransitionCurveType(1);
  // 70 % of the way to the marker is still ahead: the raw blend is 0.3.
  EXPECT_NEAR(theme->timelineValue(0, t, ThemeBase::Easing::Linear), 1 + 9 * 0.3f, 1e-4);
  EXPECT_NEAR(theme->timelineValue(0, t), 1 + 9 * (4 * 0.3f * 0.3f * 0.3f), 1e-4);
  EXPECT_NEAR(theme->timelineColour(2, t).r, 0.3f, 1e-4);
  EXPECT_EQ(theme->timelineText(1, t), QString("own"));
  CrossFadeLabel label(Rect(0, 0, 200, 40));
  theme->showTimelineText(label, 1, t);
  EXPECT_NEAR(label.transition(), 0.3f, 1e-4);

  // Another curve and a longer transition change every timeline reader.
  SettingsStore::setTransitionCurveType(3);
  EXPECT_NEAR(theme->timelineValue(0, t), 1 + 9 * std::pow(0.3f, 2.5f), 1e-4);
  SettingsStore::setDefaultTransitionFactor(0.7f);
  const float factor = 1 - 0.14f / 0.7f;
  EXPECT_NEAR(theme->timelineValue(0, t, ThemeBase::Easing::Linear), 1 + 9 * factor, 1e-4);
  EXPECT_NEAR(theme->timelineColour(2, t).g, factor, 1e-4);
  EXPECT_NEAR(theme->timelinePosition(0, t).factor, factor, 1e-4);
  SettingsStore::setDefaultTransitionFactor(0.2f);
  SettingsStore::setTransitionCurveType(1);

  // Own values ignore the timeline; unknown indices read as nothing.
  EXPECT_EQ(theme->number(0), 1.0f);
  EXPECT_EQ(theme->text(1), QString("own"));
  EXPECT_EQ(theme->colour(2), (Colour{0, 0, 0, 1}));
  EXPECT_TRUE(theme->switchOn(3));
  EXPECT_EQ(theme->number(9), 0.0f);
  EXPECT_EQ(theme->number(9, 2.5f), 2.5f);
  EXPECT_FALSE(theme->switchOn(9));
  EXPECT_EQ(theme->colour(9), Colour{});
  EXPECT_EQ(theme->text(9), QString());
  EXPECT_EQ(theme->timelineValue(9, t), 0.0f);
  EXPECT_EQ(theme->timelineText(9, t), QString());
}
