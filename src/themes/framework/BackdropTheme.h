#pragma once
// The base of the themes that draw over a blurred picture: their parameter
// tables start with the backdrop block (the pictures along the song, the
// colour of the veil over them, the pictures' blur and the veil's
// transparency), and this class keeps the blurred copies in step with it.
#include <span>

#include "themes/framework/BlurredBackdrop.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ThemeBase.h"

class BackdropTheme : public ThemeBase {
 public:
  enum BackdropParam { kImages = 0, kBackgroundColours = 1, kImageBlur = 2, kImageTransparency = 3 };

  struct BackdropDefaults {
    const char *picture = nullptr;
    Colour background{1, 1, 1, 1};
    float transparency = 0.7f;
    // The names users see, where a theme names them otherwise.
    const char *imagesName = "Images";
    const char *backgroundName = "Background Colours";
    const char *blurName = "Image Blur";
    const char *transparencyName = "Image Transparency";
  };
  // The block's four rows followed by the theme's own.
  static ParameterTable withBackdrop(const BackdropDefaults &defaults, const ParameterTable &rest);

  // A new picture: forgets the pictures shown and writes the blurred copies.
  void imageChangedAtParamIndex(int index) override;
  // The pictures or their blur: writes the copies again (for the blur) and
  // shows them.
  void parameterChanged(int index) override;
  // Writes the blurred copies of the pictures for the blur setting.
  void updateImageCache();

  // Gives the backdrop's pictures, the veil and the graphics layer the
  // bounds.
  void layoutScene() override;

  // The backdrop pictures (names and blurred copies) in use.
  const BlurredBackdrop &backdrop() const { return backdrop_; }

 protected:
  // Adds the backdrop's two picture views, the veil over them and the
  // graphics layer over the veil, all at the bounds and in that order.
  void addBackdropLayers();
  // The scene of a theme whose text lines sit right over the backdrop: takes
  // the multiplier, adds the backdrop's layers and a text layer for each
  // entry of `texts`, writes the blurred copies, then lays the scene out and
  // the texts.
  void buildScene(std::span<CrossFadeLabelPtr> texts);
  // The veil over the pictures at song time t: opaque or not, its colour,
  // and its transparency (eased linearly unless another easing is asked).
  void showVeil(float t, bool opaque, Easing transparencyEasing = Easing::Linear);

  // The veil over the pictures (its colour and transparency are the block's)
  // and the layer the theme paints its graphics into.
  scene::ViewPtr background_;
  std::shared_ptr<scene::ImageView> graphicsContainer_;
  BlurredBackdrop backdrop_{[this](const QString &name) { return getImageWithFilename(name); }};
};
