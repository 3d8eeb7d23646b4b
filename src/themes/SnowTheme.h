#pragma once
// Snow: particles drift over a blurred backdrop and move faster the louder the
// song gets; four text lines sit centred on top.
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "themes/framework/BlurredBackdrop.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/EmitterItem.h"
#include "themes/framework/ThemeBase.h"

class SnowTheme : public ThemeBase, public EmitterItemDelegate {
 public:
  enum Param {
    kImages = 0,
    kBackgroundColours = 1,
    kImageBlur = 2,
    kImageTransparency = 3,
    kSnowSensitivity = 4,
    kSnowSize = 5,
    kSnowSmoothness = 6,
    kSnowOpacity = 7,
    kSnowColours = 8,
    kTextColours = 9,
    kText1 = 10,
    kText1Size = 11,
    kText2 = 12,
    kText2Size = 13,
    kText3 = 14,
    kText3Size = 15,
    kText4 = 16,
    kText4Size = 17,
    kFont = 18,
  };
  static constexpr int kNumParticles = 150;

  // Time of the last drawForTime.
  float lastTime = 0;
  // bounds width / 768
  float multiplier = 0;
  // Smoothed peak level that drives the snow; cleared by nothing but the
  // smoothing itself (it follows the song).
  float lastRms = 0;
  std::vector<EmitterItemPtr> emitterItems;
  BlurredBackdrop backdrop{[this](const QString &name) { return getImageWithFilename(name); }};
  // The last snow bitmap.
  QImage graphics;
  // Handed to every particle; always none (growth multiplier 1).
  std::shared_ptr<EmitterItemParameters> emitterParams;

  std::shared_ptr<scene::ImageView> graphicsContainer;
  scene::ViewPtr background;
  CrossFadeLabelPtr text1, text2, text3, text4;

  void populateParameters() override;
  void initScene() override;
  void reset() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;
  void drawForTime(float t) override;

  void emitterItemDead(EmitterItem *item) override;

  void updateTexts();
  void updateImageCache();

 private:
  float snowSize();
  void spawnAll();
};
