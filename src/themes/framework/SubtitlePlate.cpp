#include "themes/framework/SubtitlePlate.h"

SubtitlePlate::SubtitlePlate(const Rect &frame) : scene::View(frame) {
  autoresizePlate = true;
  // Same rectangle as the view itself; the first setText moves it into place.
  background = std::make_shared<scene::View>(frame);
  addSubview(background);
  textWidth = static_cast<float>(frame.width);
  anchorX = 0;
  anchorY = 0;
  label = std::make_shared<scene::Label>(Rect(0, 0, frame.width, frame.height));
  label->setNumberOfLines(0);
  setText(QString());
  setTextAlignment(scene::TextAlignmentCenter);
  addSubview(label);
}

void SubtitlePlate::setText(const QString &text) {
  background->setHidden(text.isEmpty());

  // The empty text measures as nothing at all, so its block is just the 5
  // points of padding.
  Size measured;
  if (!text.isEmpty()) measured = scene::Label::measureText(text, label->font(), textWidth);
  const float w = static_cast<float>(measured.width);
  const float h = static_cast<float>(measured.height);

  const float bh = h + 5;
  const Rect f = frame();
  const float cx = static_cast<float>(f.width * 0.5) + anchorX;
  const float by = static_cast<float>(f.height * 0.5) + anchorY;

  const Rect labelFrame(cx - textWidth * 0.5f, by - bh, textWidth, bh);
  label->setFrame(labelFrame);
  if (autoresizePlate)
    background->setFrame(Rect(cx - w * 0.5f - 4, labelFrame.y, w + 8, bh));
  else
    background->setFrame(Rect(labelFrame.x, labelFrame.y, labelFrame.width, bh));
  label->setText(text);
}

void SubtitlePlate::setFrame(const Rect &frame) {
  scene::View::setFrame(frame);
  if (label) label->setFrame(bounds());
}
