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

  // Clears the spectrum memory and takes the multiplier from the bounds
  // before the change (as the cover themes always have), then lays the
  // views out again.
  void setFrame(const Rect &frame) override;
  void imageChangedAtParamIndex(int index) override;

  // --- state (read by tests)
  float lastTime = 0;
  float multiplier = 1;
  std::array<float, 1024> fftValues{};
  std::array<Point, 1024> wavePositions{};

  QImage currentImage;
  std::shared_ptr<scene::ImageView> imageView;
  QImage albumImage;
  std::shared_ptr<scene::ImageView> albumImageView;
  QImage graphics;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  scene::ViewPtr background;

 protected:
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
