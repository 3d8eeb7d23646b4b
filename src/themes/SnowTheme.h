#pragma once
// Snow (theme 3): a blurred background picture (a list that cross-fades along
// the song) under a coloured veil, 150 snowflakes drifting over it whose speed
// and ageing follow the song's loudness, and a centred block of four text
// lines.
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "themes/framework/EmitterItem.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/CrossFadeLabel.h"

class SnowTheme : public ThemeBase, public EmitterItemDelegate {
 public:
  static constexpr int kNumParticles = 150;

  // Time of the last drawForTime.
  float last_time_m = 0;
  // bounds width / 768
  float multiplier_m = 0;
  // Smoothed peak level that drives the snow; cleared by nothing but the
  // smoothing itself (it follows the song).
  float last_rms_m = 0;
  std::vector<EmitterItemPtr> emitterItems;
  std::optional<QString> currentImageName, lastImageName;
  QImage currentImage, lastImage;
  // The last snow bitmap.
  QImage graphics;
  // Handed to every particle; always none (growth multiplier 1).
  std::shared_ptr<EmitterItemParameters> emitterParams;

  std::shared_ptr<scene::ImageView> lastImageView, currentImageView, graphicsContainer;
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
  QImage blurredImageWithImage(const QImage &image, float radius);
  static QString cachedFilename(const QString &name) { return ::cachedFilename(name); }

 private:
  // The colour of a colour parameter at last_time_m (previous blended into
  // current during a transition).
  Colour timelineColour(int index, float c);
  float snowSize();
  void spawnAll();
  void reloadPictures();
};
