/*
 * Holds what both kaleidoscope themes share. buildScene sets up the views and the pictures, and
 * followLevels moves the smoothed levels and the turning on each frame. pictureForFrame and
 * resolveImagery keep the current and previous timeline pictures loaded by name. lastTime_ is
 * shared state: followLevels reads the level, speed and sensitivity at it before moving it to t,
 * and imageChangedAtParamIndex reloads the pictures for it.
 */
#include "themes/framework/ScopeThemeBase.h"

#include <algorithm>

#include "scene/Fonts.h"
#include "scene/filters/Filter.h"

ParameterTable ScopeThemeBase::textRows(const TwoTextDefaults &d) const {
  // The eight rows of the two-text block come first, then the font row at first + 8, the index
  // layoutText reads the font from.
  return joined(twoTextRows(textParam_, d), {fontRow(textParam_ + 8, "Font", "Futura-Medium")});
}

void ScopeThemeBase::buildScene() {
  // A rebuilt scene starts from silence with no turning.
  turning_ = lastRms_ = speedRms_ = 0;
  const Rect b = bounds();
  multiplier_ = widthScale();

  background_ = std::make_shared<scene::View>(b);
  addSubview(background_);

  currentImageName_ = parameters[imageParam_]->valueString;
  // The parameter's own picture is loaded first, so one is there even when the lookup at time 0
  // names none. The previous name is cleared so that lookup loads the previous step's picture
  // afresh.
  currentImage_ = currentImageName_ ? loadPicture(*currentImageName_) : QImage();
  lastImageName_.reset();

  graphicsContainer_ = std::make_shared<scene::ImageView>(b);
  graphicsContainer_->setContentMode(scene::ContentMode::ScaleToFill);
  addSubview(graphicsContainer_);
  drawingLabel1_ = addTextLayer();
  drawingLabel2_ = addTextLayer();

  // layoutScene only sets the frames of views that exist, so it runs once both are made.
  layoutScene();
  resolveImagery(timelinePosition(imageParam_, 0));
}

void ScopeThemeBase::layoutScene() {
  const Rect b = bounds();
  if (background_) background_->setFrame(b);
  if (graphicsContainer_) graphicsContainer_->setFrame(b);
}

bool ScopeThemeBase::followLevels(float t, float ahead, float follow, int speedParam, int speedSensParam) {
  auto e = engine();
  // Without an engine the level is 0, so both levels decay toward 0. The early return then leaves
  // the turning and lastTime_ unchanged.
  const float level = e ? e->getRMSForTime(lastTime_ + (ahead - previousFrameLag())) : 0.0f;
  // Each call closes followPerFrame(follow) of the gap, and std::max keeps the level at zero or
  // above. For example, going from 0.2 toward 0.6 with a factor of 0.25 gives 0.3.
  lastRms_ = std::max(0.0f, lastRms_ + (level - lastRms_) * followPerFrame(follow));
  speedRms_ = std::max(0.0f, speedRms_ + (level - speedRms_) * followPerFrame(0.5f));
  if (!e) return false;
  // Read at lastTime_, the previous frame's time, before lastTime_ moves to t below.
  const float speed = timelineValue(speedParam, lastTime_),
              speedSens = timelineValue(speedSensParam, lastTime_);
  // The loudness turns it by a step per 30 fps frame.
  turning_ += (t - lastTime_) * speed + speedSens * speedRms_ * frameSteps();
  lastTime_ = t;
  return true;
}

void ScopeThemeBase::warmUpBefore(int64_t first, int fps) {
  // Frame k's time is k / fps, so first = 90 at 30 fps replays the frames from 0 s to about 2.967
  // s.
  for (int64_t k = 0; k < first; ++k) advanceLevels(float(k) / float(fps));
}

void ScopeThemeBase::reset() {
  turning_ = 0;
  lastRms_ = speedRms_ = 0;
  ThemeBase::reset();
}

void ScopeThemeBase::imageChangedAtParamIndex(int) {
  // Both pictures are loaded afresh for the time last drawn, so the next
  // frame shades the new one.
  lastImageName_.reset();
  currentImageName_.reset();
  resolveImagery(timelinePosition(imageParam_, lastTime_));
}

QImage ScopeThemeBase::loadPicture(const QString &name) {
  // Kept in the filter's own format so no frame converts it again.
  return scene::toFilterFormat(getImageWithFilename(name));
}

void ScopeThemeBase::resolveImagery(const TransitionInfo &info) {
  if (info.current) {
    const QString name = info.current->toString();
    // An empty optional never equals a name, so a cleared name always reloads; an unchanged name
    // loads nothing.
    if (name != currentImageName_) {
      currentImageName_ = name;
      currentImage_ = loadPicture(name);
    }
  }
  // A lookup without a previous step leaves the last picture as it was.
  if (info.previous) {
    const QString name = info.previous->toString();
    if (name != lastImageName_) {
      lastImageName_ = name;
      lastImage_ = loadPicture(name);
    }
  }
}

QImage ScopeThemeBase::pictureForFrame(float t) {
  const TransitionInfo info = timelinePosition(imageParam_, t);
  // Chosen before the lookup below replaces the members, and held by value. While the factor is
  // below 0.999 the previous step's picture is shaded, so the change switches without a blend.
  const QImage picture = (!lastImage_.isNull() && info.factor < 0.999f) ? lastImage_ : currentImage_;
  resolveImagery(info);
  return picture;
}

void ScopeThemeBase::layoutTexts(float t) {
  const int p = textParam_;
  // colours 1, 2; text 1, size 1; text 2, size 2; offsets 1, 2
  layoutText(*drawingLabel1_, 0, p + 3, p + 6, p + 2, p, t);
  layoutText(*drawingLabel2_, 1, p + 5, p + 7, p + 4, p + 1, t);
}

void ScopeThemeBase::layoutText(CrossFadeLabel &label, int slot, int sizeParam, int offsetParam,
                                int textParam, int colourParam, float t) {
  const float m = multiplier_;
  // The size parameter is a fraction of 60 points times the width multiplier; 0.5 at multiplier 1
  // gives 30.
  const float size = timelineValue(sizeParam, t) * 60 * m;
  // Maps 0 ... 1 to -1 ... 1, and the label then moves up to 220 scaled points from the middle.
  // For example, 0.75 gives 0.5, which is 110 points at multiplier 1.
  const float offset = timelineValue(offsetParam, t) * 2 - 1;
  const QString font = text(textParam_ + 8);
  // fontSizes_ starts at -1, so the first call always sets a font; later calls rebuild it only
  // when the name or the size changes.
  if (font != fontNames_[slot] || size != fontSizes_[slot]) {
    fontNames_[slot] = font;
    fontSizes_[slot] = size;
    label.setFont(scene::fontWithName(font, size));
  }
  const Rect b = bounds();
  // The label is the full width and 1.6 font sizes high.
  label.setFrame(Rect(0, b.height / 2 + offset * 220 * m, b.width, size * 1.6));
  showTimelineText(label, textParam, t);
  label.setTextColor(timelineColour(colourParam, t));
}
