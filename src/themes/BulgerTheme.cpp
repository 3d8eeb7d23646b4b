#include "themes/BulgerTheme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "scene/Fonts.h"
#include "themes/framework/PictureFit.h"
#include "themes/framework/ThemeManager.h"

ThemeRecord themeRecord_BulgerTheme() {
  return {8, "Bulger", "ti_bulger", &ThemeBase::create<BulgerTheme>};
}

ParameterTable BulgerTheme::parameterTable() const {
  return {
      pictureRow(kImage, "Image", "Bulge.png", {.spaceAfter = 1}),
      colourRow(kTextColour, "Text Colour", {0.767475f, 0.793939f, 0.784797f, 1}, {.list = true}),
      numberRow(kTextOpacity, "Text Opacity", 1, 0, 1, {.list = true}),
      numberRow(kLens1Sensitivity, "Lens 1 Sensitivity", 0.374587f, 0, 1, {.list = true}),
      numberRow(kLens1X, "Lens 1 X Offset", 0.349835f, 0, 1, {.list = true}),
      numberRow(kLens1Y, "Lens 1 Y Offset", 0.417492f, 0, 1, {.list = true}),
      numberRow(kLens1Scaling, "Lens 1 Scaling", 0.113861f, 0, 1, {.list = true, .spaceAfter = 1}),
      numberRow(kLens1Radius, "Lens 1 Radius", 0.059406f, 0, 1, {.list = true}),
      numberRow(kLens2Sensitivity, "Lens 2 Sensitivity", 0.514852f, 0, 1, {.list = true}),
      numberRow(kLens2X, "Lens 2 X Offset", 0.580858f, 0, 1, {.list = true}),
      numberRow(kLens2Y, "Lens 2 Y Offset", 0.39934f, 0, 1, {.list = true}),
      numberRow(kLens2Scaling, "Lens 2 Scaling", 0.148515f, 0, 1, {.list = true}),
      numberRow(kLens2Radius, "Lens 2 Radius", 0.056106f, 0, 1, {.list = true}),
      numberRow(kTextX, "Text X Offset", -173.62376f, -384, 384, {.list = true}),
      numberRow(kTextY, "Text Y Offset", 0, -216, 216, {.list = true}),
      textRow(kText, "Text", "Bulger", {.list = true}),
      numberRow(kTextSize, "Text Size", 18.217821f, 0, 120, {.list = true}),
      fontRow(kTextFont, "Text Font", "AvenirNextCondensed-Bold"),
  };
}

void BulgerTheme::initScene() {
  lastRms_ = 0;
  const Rect b = bounds();
  multiplier_ = widthScale();

  background_ = std::make_shared<scene::View>(b);
  background_->setOpaque(true);
  addSubview(background_);
  loadPicture();
  shader_ = std::make_unique<scene::BulgeDistortionFilter>();
  filterCopies_ =
      std::make_shared<scene::FilterCopies>([] { return std::make_unique<scene::BulgeDistortionFilter>(); });
  graphicsContainer_ = std::make_shared<scene::ImageView>(b);
  graphicsContainer_->setContentMode(scene::ContentMode::ScaleToFill);
  addSubview(graphicsContainer_);
  textLabel_ = addTextLayer();

  updateTexts();
  layoutScene();
}

void BulgerTheme::layoutScene() {
  const Rect b = bounds();
  if (background_) background_->setFrame(b);
  if (graphicsContainer_) graphicsContainer_->setFrame(b);
}

void BulgerTheme::loadPicture() {
  currentImage_ = getImageWithFilename(text(kImage));
  working_ = QImage();
}

const QImage &BulgerTheme::workingPicture(int width, int height) {
  if (currentImage_.isNull() || width <= 0 || height <= 0) {
    working_ = QImage();
    return working_;
  }
  // The picture covers the frame, cut rather than stretched where its shape
  // differs, so the lenses work at the frame's size and stay round.
  if (working_.width() != width || working_.height() != height)
    working_ = scene::toFilterFormat(coverPicture(currentImage_, QSize(width, height)));
  return working_;
}

void BulgerTheme::reset() {
  lastRms_ = 0;
  ThemeBase::reset();
}

void BulgerTheme::imageChangedAtParamIndex(int index) {
  if (index == kImage) loadPicture();
}

void BulgerTheme::updateTexts() {
  if (!textLabel_) return;  // setFrame while the theme is being built
  const float m = multiplier_;
  const float size = timelineValue(kTextSize, lastTime_) * m;
  const QString font = text(kTextFont);
  if (font != fontName_ || size != fontSize_) {
    fontName_ = font;
    fontSize_ = size;
    textLabel_->setFont(scene::fontWithName(font, size));
  }
  const Rect b = bounds();
  // A full-width box centred on its text, starting at the x offset: the
  // offset moves the line sideways.
  textLabel_->setFrame(Rect(timelineValue(kTextX, lastTime_) * m,
                            frame().height / 2 + timelineValue(kTextY, lastTime_) * m, b.width, size * 1.6));
  showTimelineText(*textLabel_, kText, lastTime_);
  textLabel_->setTextColor(timelineColour(kTextColour, lastTime_));
  textLabel_->setAlpha(timelineValue(kTextOpacity, lastTime_, Easing::Linear));
}

void BulgerTheme::drawForTime(float t) {
  if (!background_) return;
  // The preview pauses in the background; a movie frame is always drawn.
  if (!mayDoForegroundWork()) return;
  multiplier_ = widthScale();
  background_->setOpaque(true);
  auto e = engine();
  if (!e) return;

  lastTime_ = t;
  updateTexts();

  const int W = static_cast<int>(std::lround(frame().width));
  const int H = static_cast<int>(std::lround(frame().height));

  // The level a thirtieth of a second ahead, half-way smoothed.
  const float level = e->getRMSForTime(t + 0.033333335f);
  lastRms_ = std::max(0.0f, lastRms_ + (level - lastRms_) * followPerFrame(0.5f));

  Lens &l1 = lenses_[0];
  l1.scale = timelineValue(kLens1Scaling, t) + 2 * timelineValue(kLens1Sensitivity, t) * lastRms_;
  l1.radius = timelineValue(kLens1Radius, t);
  l1.x = timelineValue(kLens1X, t);
  l1.y = timelineValue(kLens1Y, t);
  Lens &l2 = lenses_[1];
  l2.scale = timelineValue(kLens2Scaling, t) + 2 * timelineValue(kLens2Sensitivity, t) * lastRms_;
  l2.radius = timelineValue(kLens2Radius, t);
  l2.x = timelineValue(kLens2X, t);
  l2.y = 1 - timelineValue(kLens2Y, t);

  // The two lens passes and the fit to the frame are painted when the frame
  // is rendered (maybe beside other frames, each on its own filter copy).
  const QImage picture = workingPicture(W, H);
  scene::Drawing::Paint paint;
  if (!picture.isNull()) {
    shader_->setCenter(l1.x, l1.y);
    shader_->setRadius(l1.radius);
    shader_->setScale(l1.scale);
    const scene::Filter::Settings pass1 = shader_->settings();
    shader_->setCenter(l2.x, l2.y);
    shader_->setRadius(l2.radius);
    shader_->setScale(l2.scale);
    const scene::Filter::Settings pass2 = shader_->settings();
    paint = [copies = filterCopies_, picture, pass1, pass2, W, H](QImage &bitmap) {
      auto lens = [&](const scene::Filter::Settings &settings, const QImage &input) {
        return copies->process(settings, [&](scene::Filter &f) { return f.process(input); });
      };
      const QImage result = lens(pass2, lens(pass1, picture));
      // Pass 2's result fills the frame; at the frame's own size it is the
      // frame's bitmap as it is, otherwise it is drawn onto a clear one.
      if (result.isNull() || (result.width() == W && result.height() == H)) {
        bitmap = result;
        return;
      }
      bitmap = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
      if (bitmap.isNull()) return;
      bitmap.fill(Qt::transparent);
      QPainter painter(&bitmap);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(0, 0, W, H), result);
    };
  }
  // The lenses' result is the whole bitmap (see Drawing::Start::kSupplied).
  graphicsContainer_->setDrawing(
      scene::makeSuppliedDrawing(QSize(std::max(W, 1), std::max(H, 1)), std::move(paint)));

  ThemeBase::drawForTime(t);
}
