#pragma once
// Shared by the two cover themes: a blurred, zooming copy of the picture over
// a background colour, the sharp square version ("<name>.quad") centred on
// top, and one bitmap for the spectrum each theme paints.
#include <QImage>
#include <array>
#include <memory>
#include <optional>

#include "themes/framework/ThemeBase.h"

class CoverThemeBase : public ThemeBase {
 public:
  // The parameters both cover themes start with.
  enum CoverParam {
    kAlbumImage = 0,
    kBackgroundColour = 1,
    kBackgroundBlur = 2,
    kBackgroundTransparency = 3,
    kFrontImageSize = 4,
  };
  // The own values of the block the cover themes start with.
  struct CoverDefaults {
    const char *picture = nullptr;
    float blur = 60;
    float transparency = 0.9f;
    float frontSize = 0.8f;
  };
  // The block's five rows followed by the theme's own.
  static ParameterTable withCoverBlock(const CoverDefaults &defaults, const ParameterTable &rest);

  // Clears the spectrum memory and takes the multiplier from the bounds
  // before the change (as the cover themes always have), then lays the
  // views out again.
  void setFrame(const Rect &frame) override;
  void imageChangedAtParamIndex(int index) override;

  // The spectrum bitmap of the last frame (null before the first one).
  QImage graphicsBitmap() const { return graphicsContainer_ ? graphicsContainer_->image() : QImage(); }
  // The held level per spectrum band and the bar end it gave, after the last
  // frame.
  const std::array<float, 1024> &heldLevels() const { return fftValues_; }
  const std::array<Point, 1024> &barEnds() const { return wavePositions_; }
  // The song time of the last drawn frame.
  float lastDrawnTime() const { return lastTime_; }
  // The blurred backdrop picture and the sharp square, and the views showing
  // them.
  const QImage &blurredPicture() const { return currentImage_; }
  const QImage &squareImage() const { return albumImage_; }
  const scene::ImageView &blurredView() const { return *imageView_; }
  const scene::ImageView &squareView() const { return *albumImageView_; }

 protected:
  float lastTime_ = 0;
  std::array<float, 1024> fftValues_{};
  std::array<Point, 1024> wavePositions_{};

  QImage currentImage_;
  std::shared_ptr<scene::ImageView> imageView_;
  QImage albumImage_;
  std::shared_ptr<scene::ImageView> albumImageView_;
  std::shared_ptr<scene::ImageView> graphicsContainer_;
  scene::ViewPtr background_;

  // The start of both themes' scenes: clears the spectrum memory, takes the
  // multiplier, adds the background colour view, loads the pictures and
  // makes the views of the blurred picture, the graphics and the square
  // (each theme adds those among its own layers).
  void makeCoverViews();
  // (Re)loads the theme's pictures from parameter 0.
  virtual void loadPictures() = 0;
  // The square companion of a picked picture; none without a name.
  QImage squarePicture(const std::optional<QString> &name);
  // The start of every frame: the multiplier, the background colour and the
  // blurred copy's opacity, then the song time. Null (and nothing more to
  // draw) before the scene exists or without an engine.
  std::shared_ptr<AudioEngine> beginFrame(float t);
  // The blurred copy zoomed for time t and the square centred; returns the
  // square's frame.
  Rect placePictures(float t);
};
