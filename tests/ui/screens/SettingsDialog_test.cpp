/*
 * Tests the settings dialog against SettingsStore in a temporary home. It checks the fade-time
 * label's text and its position over the slider's thumb, that each control writes its value to the
 * store at once, and which changes raise settingsChanged. It also checks that values carry over to
 * a new dialog, the defaults on a fresh install, and the fade-colour picker's live preview and
 * cancel. Dialogs read the store when they are built, so several tests build a new one after
 * writing values.
 */
#include "ui/screens/SettingsDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>

#include "export/ExportQuality.h"
#include "persistence/SettingsStore.h"
#include "support/TempDir.h"

namespace {

// The centre of the slider's thumb in the coordinates of the label's parent.
int thumbCentre(QSlider *slider) {
  // Rebuilds the slider's style option from its current state so the style reports the handle
  // where it is drawn; adding slider->x() moves the centre into the parent's coordinates, where
  // the label sits.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  const QRect handle =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  return slider->x() + handle.center().x();
}

void clickSegment(QButtonGroup *group, int id) {
  QTest::mouseClick(group->button(id), Qt::LeftButton);
}

TEST(SettingsDialog, FadeTimeLabelShowsTwoDecimalsOverTheThumb) {
  qtest::TempHome home;
  struct Case {
    float stored;
    const char *text;
  };
  // Stored seconds are shown with two decimals and an "s": 1.5 becomes "1.50s" and 0 becomes
  // "0.00s".
  for (const Case &c : {Case{1.5f, "1.50s"}, Case{0.0f, "0.00s"}, Case{5.0f, "5.00s"}, Case{0.5f, "0.50s"}}) {
    SCOPED_TRACE(c.text);
    SettingsStore::setFadeTime(c.stored);
    // A new dialog is built for each case, since it reads the value from the store on
    // construction.
    SettingsDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.fadeTimeLabel()->text(), c.text);
    EXPECT_EQ(dialog.fadeTimeLabel()->geometry().center().x(), thumbCentre(dialog.fadeTime()));
  }
  EXPECT_EQ(SettingsDialog::fadeTimeText(1.5), "1.50s");
  EXPECT_EQ(SettingsDialog::fadeTimeText(0), "0.00s");

  // Moving the slider moves the label with the thumb, to the very end.
  SettingsDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The slider counts hundredths of a second, so 150 is 1.50 s; at the maximum the label must
  // still fit inside its parent while staying centred on the thumb.
  for (int value : {150, 0, dialog.fadeTime()->maximum()}) {
    dialog.fadeTime()->setValue(value);
    EXPECT_EQ(dialog.fadeTimeLabel()->text(), SettingsDialog::fadeTimeText(value / 100.0));
    EXPECT_EQ(dialog.fadeTimeLabel()->geometry().center().x(), thumbCentre(dialog.fadeTime()));
    EXPECT_TRUE(dialog.fadeTimeLabel()->parentWidget()->rect().contains(dialog.fadeTimeLabel()->geometry()));
  }
  // Moving the slider to its maximum also writes kMaxFadeSeconds to the store.
  EXPECT_EQ(SettingsStore::getFadeTime(), SettingsDialog::kMaxFadeSeconds);
}

TEST(SettingsDialog, EveryChangeIsWrittenAtOnceAndAllButQualityAreAnnounced) {
  qtest::TempHome home;
  SettingsDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QSignalSpy changed(&dialog, &SettingsDialog::settingsChanged);
  struct Case {
    const char *control;
    std::function<void()> act;
    std::function<bool()> stored;
    int announced;
  };
  // Each control stores its value at once. Quality changes are stored without emitting
  // settingsChanged, while each other change emits it exactly once. The transition factor slider
  // also counts hundredths, so 45 stores 0.45.
  const Case cases[] = {
      {"quality 0", [&] { clickSegment(dialog.qualityChooser(), 0); },
       [] { return SettingsStore::getQualityValue() == 0; }, 0},
      {"quality 2", [&] { clickSegment(dialog.qualityChooser(), 2); },
       [] { return SettingsStore::getQualityValue() == 2; }, 0},
      {"curve fast start", [&] { clickSegment(dialog.transCurveChooser(), 2); },
       [] { return SettingsStore::getTransitionCurveType() == 2; }, 1},
      {"curve linear", [&] { clickSegment(dialog.transCurveChooser(), 0); },
       [] { return SettingsStore::getTransitionCurveType() == 0; }, 1},
      {"transition factor", [&] { dialog.transitionFactor()->setValue(45); },
       [] { return SettingsStore::getDefaultTransitionFactor() == 0.45f; }, 1},
      {"zoom off", [&] { QTest::mouseClick(dialog.zoomSwitch(), Qt::LeftButton); },
       [] { return !SettingsStore::getDefaultZoomFlag(); }, 1},
      {"fade on", [&] { QTest::mouseClick(dialog.fadeSwitch(), Qt::LeftButton); },
       [] { return SettingsStore::getFadeState(); }, 1},
      {"fade time", [&] { dialog.fadeTime()->setValue(125); },
       [] { return SettingsStore::getFadeTime() == 1.25f; }, 1},
      {"fade colour",
       [&] {
         QTest::mouseClick(dialog.fadeColourChooser(), Qt::LeftButton);
         ASSERT_NE(dialog.picker(), nullptr);
         EXPECT_TRUE(dialog.picker()->isVisible());
         // Setting the picker's colour is enough to store it, with channels as fractions: 255 red
         // becomes r = 1.0, with alpha 1.0.
         dialog.picker()->setCurrentColor(QColor(255, 0, 0));
       },
       [] {
         const Colour c = SettingsStore::getFadeColour();
         return c.r == 1.0f && c.g == 0.0f && c.b == 0.0f && c.a == 1.0f;
       },
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.control);
    // The spy is cleared for each case so each count covers one action only.
    changed.clear();
    c.act();
    EXPECT_TRUE(c.stored());
    EXPECT_EQ(changed.count(), c.announced);
  }
  // The chooser button keeps the colour it shows in its "colour" property.
  EXPECT_EQ(dialog.fadeColourChooser()->property("colour").value<QColor>(), QColor(255, 0, 0));
}

TEST(SettingsDialog, ValuesSurviveARestart) {
  qtest::TempHome home;
  {
    // Scoped so the first dialog is destroyed before the second one reads the store.
    SettingsDialog dialog;
    clickSegment(dialog.qualityChooser(), 0);
    clickSegment(dialog.transCurveChooser(), 3);
    dialog.transitionFactor()->setValue(70);
    dialog.zoomSwitch()->setChecked(false);
    dialog.fadeSwitch()->setChecked(true);
    dialog.fadeTime()->setValue(275);
  }
  // A new dialog (as after a restart: everything comes from the file).
  SettingsDialog dialog;
  EXPECT_EQ(dialog.qualityChooser()->checkedId(), 0);
  EXPECT_EQ(dialog.transCurveChooser()->checkedId(), 3);
  EXPECT_EQ(dialog.transitionFactor()->value(), 70);
  EXPECT_FALSE(dialog.zoomSwitch()->isChecked());
  EXPECT_TRUE(dialog.fadeSwitch()->isChecked());
  EXPECT_EQ(dialog.fadeTime()->value(), 275);
  EXPECT_EQ(dialog.fadeTimeLabel()->text(), "2.75s");
  // Quality 0 maps to an export size of 848 × 478.
  EXPECT_EQ(exportQuality(SettingsStore::getQualityValue()).size, (Size{848, 478}));
}

TEST(SettingsDialog, FreshInstallationShowsTheDefaults) {
  qtest::TempHome home;
  SettingsDialog dialog;
  // Defaults: quality 1 (1280 × 720), curve 1 "Smooth", factor 20 (0.20), zoom on, fade off, 0.50
  // s, black.
  EXPECT_EQ(dialog.qualityChooser()->checkedId(), 1);
  EXPECT_EQ(dialog.qualityChooser()->button(1)->text(), "1280 × 720");
  EXPECT_EQ(dialog.transCurveChooser()->checkedId(), 1);
  EXPECT_EQ(dialog.transCurveChooser()->button(1)->text(), "Smooth");
  EXPECT_EQ(dialog.transitionFactor()->value(), 20);
  EXPECT_TRUE(dialog.zoomSwitch()->isChecked());
  EXPECT_FALSE(dialog.fadeSwitch()->isChecked());
  EXPECT_EQ(dialog.fadeTimeLabel()->text(), "0.50s");
  EXPECT_EQ(dialog.fadeColourChooser()->property("colour").value<QColor>(), QColor(Qt::black));
}

}  // namespace

TEST(SettingsDialog, FadeColourShowsAtOnceAndCancelPutsItBack) {
  qtest::TempHome home;
  SettingsStore::setFadeColour(Colour{0, 0, 1, 1});
  SettingsDialog dialog;
  dialog.show();
  QSignalSpy changed(&dialog, &SettingsDialog::settingsChanged);
  // Cancel is tried first, then OK, from the same starting blue: while the picker is open the
  // store already holds red; cancel restores blue, and OK keeps red.
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "ok");
    QTest::mouseClick(dialog.fadeColourChooser(), Qt::LeftButton);
    ASSERT_NE(dialog.picker(), nullptr);
    dialog.picker()->setCurrentColor(QColor(255, 0, 0));
    EXPECT_EQ(SettingsStore::getFadeColour().r, 1.0f);  // live while open
    if (cancel)
      dialog.picker()->reject();
    else
      dialog.picker()->accept();
    const Colour c = SettingsStore::getFadeColour();
    EXPECT_EQ(c.r, cancel ? 0.0f : 1.0f);
    EXPECT_EQ(c.b, cancel ? 1.0f : 0.0f);
    EXPECT_EQ(dialog.fadeColourChooser()->property("colour").value<QColor>(),
              cancel ? QColor(0, 0, 255) : QColor(255, 0, 0));
    // Runs deferred deletions, so anything the dialog scheduled with deleteLater when the picker
    // closed is destroyed before the next round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Red while open, blue again on cancel, and red again on OK each announce a change, so at least
  // three.
  EXPECT_GE(changed.count(), 3);
}
