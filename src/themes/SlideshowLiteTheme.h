#pragma once
// Slideshow Lite: the picked pictures take turns for a fixed time each, the
// next fading in while both zoom gently; a stereo level meter and a title sit
// on top. Everything is a function of the song time, so seeking just works.
#include <QImage>
#include <QStringList>
#include <optional>

#include "themes/framework/ThemeBase.h"

class SlideshowLiteTheme : public ThemeBase {
 public:
  enum Param {
    kImageSlot1 = 0,
    kImageSlot2 = 1,
    kImageSlot3 = 2,
    kImageSlot4 = 3,
    kImageSlot5 = 4,
    kImageSlot6 = 5,
    kImageSlot7 = 6,
    kImageSlot8 = 7,
    kImageDuration = 8,
    kImageTransitionTime = 9,
    kZoomSpeed = 10,
    kZoomRange = 11,
    kVuColour = 12,
    kVuSymmetric = 13,
    kVuOpacity = 14,
    kVuSensitivity = 15,
    kVuWidth = 16,
    kVuHeight = 17,
    kVuSpace = 18,
    kVuCornerRadius = 19,
    kVuOffsetX = 20,
    kVuOffsetY = 21,
    kTextVisible = 22,
    kTextColour = 23,
    kTextOpacity = 24,
    kTextTitle = 25,
    kTextFont = 26,
    kTextSize = 27,
    kTextOffsetX = 28,
    kTextOffsetY = 29,
  };

  ParameterTable parameterTable() const override;
  void initScene() override;
  void reset() override;
  bool multiplierFollowsFrame() const override { return true; }
  void layoutScene() override;
  void imageChangedAtParamIndex(int index) override;
  void drawForTime(float t) override;

  // The names of the non-empty picture slots, in slot order.
  void updateImageArray();
  // floor(time / "Image duration") modulo the number of names (never
  // negative); without names the unreduced turn.
  int getImageIndex(float time);
  // floor(time / "Image duration").
  int getImageIndexUncropped(float time);

  // The smoothed levels of the two meter bars after the last frame.
  float meterLevelLeft() const { return lastRmsLeft_; }
  float meterLevelRight() const { return lastRmsRight_; }
  // The turn shown by the last frame, the picture names it cycles through,
  // and the picture loaded for that turn.
  int shownTurn() const { return currentImageIndex_; }
  const QStringList &pictureNames() const { return imageArray_; }
  const QImage &shownPicture() const { return currentImage_; }
  // The views of the incoming and the outgoing picture, the meter bars and
  // the title.
  const scene::ImageView &currentPictureView() const { return *currentImageView_; }
  const scene::ImageView &lastPictureView() const { return *lastImageView_; }
  const scene::View &meterBar(int side) const { return side == 0 ? *rmsLeftBar_ : *rmsRightBar_; }
  const scene::Label &titleLabel() const { return *textLabel_; }

 private:
  float lastTime_ = 0;
  float lastRmsLeft_ = 0;
  float lastRmsRight_ = 0;
  int32_t currentImageIndex_ = -1;
  QStringList imageArray_;
  QImage currentImage_;
  QImage lastImage_;

  scene::ViewPtr background_;
  std::shared_ptr<scene::ImageView> lastImageView_;
  std::shared_ptr<scene::ImageView> currentImageView_;
  std::shared_ptr<scene::Label> textLabel_;
  scene::ViewPtr rmsLeftBar_;
  scene::ViewPtr rmsRightBar_;
};
