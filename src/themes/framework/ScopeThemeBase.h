#pragma once
// Shared by the two kaleidoscope themes: a picture run through a filter at
// the frame's size, two text lines, and the smoothed levels that drive the
// filter. A picture change on the timeline switches without a blend.
//
// The themes' text parameters follow one another in the same order, starting
// at the index handed to the constructor: text 1 colours, text 2 colours,
// text 1, text 1 size, text 2, text 2 size, text 1 offset, text 2 offset,
// font.
#include <QImage>
#include <QSize>
#include <QString>
#include <cmath>
#include <optional>

#include "parameters/Timeline.h"
#include "scene/View.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/ThemeBase.h"

class ScopeThemeBase : public ThemeBase {
 public:
  ScopeThemeBase(int imageParam, int firstTextParam) : imageParam_(imageParam), textParam_(firstTextParam) {}

  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;
  // Turns the filter back to its start and lets the levels start from
  // silence, so an export begins the same whatever the preview did before.
  void reset() override;

  // Loads the pictures a lookup of the image parameter names, when they
  // changed.
  void resolveImagery(const TransitionInfo &info);

  // --- state
  float lastTime = 0;
  float multiplier = 0;  // bounds width / 768
  float lastRms = 0;     // smoothed level that drives the filter
  float speedRms = 0;    // fast level (0.5 per frame)
  float turning = 0;     // the accumulated turning in radians
  std::optional<QString> currentImageName;
  QImage currentImage;
  std::optional<QString> lastImageName;
  QImage lastImage;
  QImage graphics;

  scene::ViewPtr background;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  CrossFadeLabelPtr drawingLabel1;
  CrossFadeLabelPtr drawingLabel2;

 protected:
  // Clears the levels and the turning, builds the background, the filtered
  // picture's view and the two labels, and loads the image parameter's own
  // picture and then those of the song's start.
  void buildScene();
  // The picture to shade at time t, chosen before this frame's lookup
  // updates the pictures (which it then does).
  QImage pictureForFrame(float t);
  // Shades `picture` with `filter` at the frame's size (nothing when there is
  // no picture), lays out the texts and shows the frame.
  template <class Filter>
  void presentFrame(Filter &filter, const QImage &picture, float t) {
    const int W = static_cast<int>(std::lround(frame().width));
    const int H = static_cast<int>(std::lround(frame().height));
    graphicsContainer->setImage(QImage());
    graphics = QImage();
    if (!picture.isNull() && W > 0 && H > 0) {
      filter.setOutputSize(QSize(W, H));
      graphics = filter.process(picture);
    }
    layoutTexts(t);
    graphicsContainer->setImage(graphics);
    ThemeBase::drawForTime(t);
  }

 private:
  QImage loadPicture(const QString &name);
  void layoutTexts(float t);
  void layoutText(CrossFadeLabel &label, int slot, int sizeParam, int offsetParam, int textParam,
                  int colourParam, float t);
  const int imageParam_;
  const int textParam_;
  QString fontNames_[2];
  float fontSizes_[2] = {-1, -1};
};
