#pragma once
// Shared by the two kaleidoscope themes: a picture run through a filter at
// the frame's size, two text lines, and the smoothed levels that drive the
// filter. A picture change on the timeline switches without a blend.
//
// The themes' text parameters are the two-text block (TwoTextBlock.h) from
// the index handed to the constructor on, then the font.
#include <QImage>
#include <QSize>
#include <QString>
#include <cmath>
#include <memory>
#include <optional>

#include "parameters/Timeline.h"
#include "scene/View.h"
#include "scene/filters/FilterCopies.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/TwoTextBlock.h"

class ScopeThemeBase : public ThemeBase {
 public:
  ScopeThemeBase(int imageParam, int firstTextParam) : imageParam_(imageParam), textParam_(firstTextParam) {}

  // The text block's nine rows (the two texts, then the font), from the
  // first text index on.
  ParameterTable textRows(const TwoTextDefaults &defaults) const;

  bool multiplierFollowsFrame() const override { return true; }
  void layoutScene() override;
  void imageChangedAtParamIndex(int index) override;
  // Turns the filter back to its start and lets the levels start from
  // silence, so an export begins the same whatever the preview did before.
  void reset() override;
  // The turning adds up over every frame since the song's start, so a movie
  // started part-way replays the levels and the turning from the start (no
  // drawing, microseconds a frame) rather than a short warm-up.
  void warmUpBefore(int64_t first, int fps) override;

  // Loads the pictures a lookup of the image parameter names, when they
  // changed.
  void resolveImagery(const TransitionInfo &info);

  // The smoothed level that drives the filter, the fast level (0.5 per
  // frame) that speeds up the turning, and the accumulated turning in
  // radians, after the last frame.
  float smoothedRms() const { return lastRms_; }
  float speedRms() const { return speedRms_; }
  float turning() const { return turning_; }
  // The song time of the last drawn frame.
  float lastDrawnTime() const { return lastTime_; }
  // The names of the pictures of the current and the previous timeline step.
  const std::optional<QString> &currentPictureName() const { return currentImageName_; }
  const std::optional<QString> &lastPictureName() const { return lastImageName_; }

 protected:
  float lastTime_ = 0;
  float lastRms_ = 0;   // smoothed level that drives the filter
  float speedRms_ = 0;  // fast level (0.5 per frame)
  float turning_ = 0;   // the accumulated turning in radians
  scene::ViewPtr background_;

  // Advances the levels and the turning to the frame at t, as each theme
  // reads them; false without a song.
  virtual bool advanceLevels(float t) = 0;
  // What both themes' advanceLevels do with their own numbers: the level is
  // read `ahead` seconds after the previous frame's time and followed at
  // `follow` per 30 fps frame (the fast level at 0.5), and the turning grows
  // by the speed and the level times its sensitivity, both read at the
  // previous frame's time; false without a song.
  bool followLevels(float t, float ahead, float follow, int speedParam, int speedSensParam);
  // Clears the levels and the turning, builds the background, the filtered
  // picture's view and the two labels, and loads the image parameter's own
  // picture and then those of the song's start.
  void buildScene();
  // The picture to shade at time t, chosen before this frame's lookup
  // updates the pictures (which it then does).
  QImage pictureForFrame(float t);
  // Shades `picture` with `filter` at the frame's size (nothing when there is
  // no picture), lays out the texts and shows the frame.
  // The filter runs when the frame is rendered (maybe beside other frames,
  // each on its own copy of the filter, see FilterCopies); `filter` keeps
  // the frame's settings.
  template <class Filter>
  void presentFrame(Filter &filter, const QImage &picture, float t) {
    const int W = static_cast<int>(std::lround(frame().width));
    const int H = static_cast<int>(std::lround(frame().height));
    graphicsContainer_->setImage(QImage());
    if (!picture.isNull() && W > 0 && H > 0) {
      filter.setOutputSize(QSize(W, H));
      if (!filterCopies_)
        filterCopies_ = std::make_shared<scene::FilterCopies>([] { return std::make_unique<Filter>(); });
      // The filter's result is the whole bitmap (no transparent one is made
      // first only to be replaced).
      graphicsContainer_->setDrawing(scene::makeSuppliedDrawing(
          QSize(W, H), [copies = filterCopies_, settings = filter.settings(), picture](QImage &bitmap) {
            bitmap = copies->process(settings, [&](scene::Filter &f) { return f.process(picture); });
          }));
    }
    layoutTexts(t);
    ThemeBase::drawForTime(t);
  }

 private:
  std::optional<QString> currentImageName_;
  QImage currentImage_;
  std::optional<QString> lastImageName_;
  QImage lastImage_;
  std::shared_ptr<scene::FilterCopies> filterCopies_;
  std::shared_ptr<scene::ImageView> graphicsContainer_;
  CrossFadeLabelPtr drawingLabel1_;
  CrossFadeLabelPtr drawingLabel2_;

  QImage loadPicture(const QString &name);
  void layoutTexts(float t);
  void layoutText(CrossFadeLabel &label, int slot, int sizeParam, int offsetParam, int textParam,
                  int colourParam, float t);
  const int imageParam_;
  const int textParam_;
  QString fontNames_[2];
  float fontSizes_[2] = {-1, -1};
};

// A kaleidoscope theme whose two-text block starts at index FirstText, with
// the font right after it, shading with a filter of class F (which has
// setFollowShape): it owns the filter, which each frame sets up.
template <int FirstText, class F>
class ScopeTheme : public ScopeThemeBase, public TwoTextBlock<FirstText> {
 public:
  static constexpr int kFont = FirstText + 8;
  explicit ScopeTheme(int imageParam) : ScopeThemeBase(imageParam, FirstText) {}

  void initScene() override {
    shader_ = std::make_unique<F>();
    // Round in every movie shape: the pattern's units follow the frame's
    // shorter side (the same as before in a 16:9 frame).
    shader_->setFollowShape(true);
    buildScene();
  }

  // The filter as the last frame set it up.
  const F &filter() const { return *shader_; }

 protected:
  std::unique_ptr<F> shader_;
};
