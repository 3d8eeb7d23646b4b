#include "themes/Cover1Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "parameters/Timeline.h"
#include "scene/BandPainter.h"
#include "themes/framework/ImageStore.h"
#include "themes/framework/ThemeColour.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_Cover1Theme() {
  return {1, "Cover 1", "ti_cover1", &ThemeBase::create<Cover1Theme>};
}

ParameterTable Cover1Theme::parameterTable() const {
  return withCoverBlock({.picture = "Cover1.png", .blur = 60, .transparency = 0.9f, .frontSize = 0.8f},
                        {
                            numberRow(kWaveSensitivity, "Wave Sensitivity", 1, 0, 3),
                            colourRow(kWaveColour, "Wave Colour", {1, 1, 1, 1}),
                            switchRow(kLineMode, "Line mode", true),
                            switchRow(kWaveSmoothing, "Wave Smoothing", false),
                        });
}

void Cover1Theme::loadPictures() {
  ThemeParameterPtr p = getParameterWithIndex(kAlbumImage);
  const std::optional<QString> name = p ? p->valueString : std::nullopt;
  albumImage_ = squarePicture(name);
  currentImage_ = blurredImageWithImage(getImageWithFilename(name), number(kBackgroundBlur) * multiplier_);
  if (imageView_) imageView_->setImage(currentImage_);
  if (albumImageView_) albumImageView_->setImage(albumImage_);
}

void Cover1Theme::initScene() {
  makeCoverViews();
  addSubview(imageView_);
  addSubview(graphicsContainer_);
  addSubview(albumImageView_);
  layoutScene();
}

void Cover1Theme::layoutScene() {
  const Rect b = bounds();
  for (const scene::ViewPtr &v : {background_, scene::ViewPtr(imageView_), scene::ViewPtr(albumImageView_),
                                  scene::ViewPtr(graphicsContainer_)})
    if (v) v->setFrame(b);
}

void Cover1Theme::parameterChanged(int index) {
  if (index == kBackgroundBlur) loadPictures();
}

void Cover1Theme::drawForTime(float t) {
  std::shared_ptr<AudioEngine> audio = beginFrame(t);
  if (!audio) return;
  const float m = multiplier_;
  const double H = bounds().height;

  Colour bar = colour(kWaveColour);
  bar.a = 0.7f;

  // The square keeps its centre at the frame's centre.
  placePictures(t);

  const float gain = number(kWaveSensitivity);
  const std::vector<float> spectrum = audio->getUnnormalisedFFTForTime(t);
  const float decay = keptPerFrame(switchOn(kWaveSmoothing) ? 0.95f : 0.8f);
  for (int i = 0; i < kBands; ++i) {
    const float x = static_cast<float>(static_cast<double>(static_cast<float>(i) / kBands) * 0.9 + 0.1);
    float v = std::pow(sampleSpectrum(spectrum, x), 0.4f);
    v = std::max(v, decay * fftValues_[i]);
    fftValues_[i] = v;
    wavePositions_[i].x = v * 90 * gain * m;
  }

  const int iw = static_cast<int>(std::lround(frame().width)),
            ih = static_cast<int>(std::lround(frame().height));
  // The frame's bitmap is reused from frame to frame (cleared, not made anew).
  clearFrameBitmap(graphics_, *graphicsContainer_);
  if (iw > 0 && ih > 0) {
    const float C = static_cast<float>(H / 2), Wf = static_cast<float>(frame().width);
    const bool lines = switchOn(kLineMode);
    // Zero-length segments are the dots of the round caps; the stroker
    // drops them, so they are collected as discs of the line's width.
    QPainterPath path, dots;
    const double capRadius = 3 * m;
    auto segment = [&](double x0, double y0, double x1, double y1) {
      if (x0 == x1 && y0 == y1) {
        dots.addEllipse(QPointF(x0, y0), capRadius, capRadius);
      } else {
        path.moveTo(x0, y0);
        path.lineTo(x1, y1);
      }
    };
    auto row = [&](double y, double len) {
      if (lines) {
        segment(0, y, len, y);
        segment(Wf, y, Wf - len, y);
      } else {
        segment(len, y, len, y);
        segment(Wf - len, y, Wf - len, y);
      }
    };
    // The lowest band is the middle row; higher bands move outwards.
    for (int i = 0; i < kBands; ++i) {
      const double len = wavePositions_[i].x;
      const float spread = C * (static_cast<float>(i) / kBands);
      row(C - spread, len);
      if (i >= 1) row(C + spread, len);
    }
    const QPen pen(toQColor(bar), 6 * m, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QColor dotColour = toQColor(bar);
    auto paint = [&](QPainter &painter) {
      // Copies of the paths for each band (a path builds caches as it is
      // drawn); addPath only reads the shared ones.
      QPainterPath ownPath, ownDots;
      ownPath.addPath(path);
      ownDots.addPath(dots);
      ownDots.setFillRule(Qt::WindingFill);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.strokePath(ownPath, pen);
      painter.fillPath(ownDots, dotColour);
    };
    // The bars reach across the whole frame: rasterised in bands on the
    // free cores.
    constexpr qint64 kOutlinePixelsPerBand = 1 << 16;
    if (!scene::paintInBands(graphics_, graphics_.rect(), QTransform(), paint, kOutlinePixelsPerBand)) {
      QPainter painter(&graphics_);
      paint(painter);
    }
  }
  graphicsContainer_->setImage(graphics_);

  ThemeBase::drawForTime(t);
}
