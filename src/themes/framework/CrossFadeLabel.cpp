/*
 * Keeps two labels stacked over the view's bounds and copies each text, colour, font and alignment
 * setter to both. setTransition splits the opacity between them, giving label1 t and label2 1 - t.
 */
#include "themes/framework/CrossFadeLabel.h"

CrossFadeLabel::CrossFadeLabel(const Rect &frame) : scene::View(frame) {
  const Rect inner(0, 0, frame.width, frame.height);
  label1 = std::make_shared<scene::Label>(inner);
  label2 = std::make_shared<scene::Label>(inner);
  // The setters run before the fields are overwritten below, so the labels already hold empty
  // texts and centred alignment.
  setText1(QString(""));
  setText2(QString(""));
  setTransition(0);
  setTextAlignment(scene::TextAlignmentCenter);
  // The stored transition reads 1 from here on while the labels keep the
  // alphas of transition 0 until the first setTransition.
  text1_ = QString("");
  text2_ = QString("");
  transition_ = 1;
  textColor_ = Colour{1, 1, 1, 1};
  addSubview(label1);
  addSubview(label2);
}

void CrossFadeLabel::setText1(const std::optional<QString> &text) {
  text1_ = text;
  label1->setText(text);
}

void CrossFadeLabel::setText2(const std::optional<QString> &text) {
  text2_ = text;
  label2->setText(text);
}

void CrossFadeLabel::setTextColor(const Colour &colour) {
  textColor_ = colour;
  label1->setTextColor(colour);
  label2->setTextColor(colour);
}

// The font is not kept in a field; font() reads it back from label1.
void CrossFadeLabel::setFont(const QFont &font) {
  label1->setFont(font);
  label2->setFont(font);
}

void CrossFadeLabel::setTextAlignment(int alignment) {
  textAlignment_ = alignment;
  label1->setTextAlignment(alignment);
  label2->setTextAlignment(alignment);
}

void CrossFadeLabel::setTransition(float t) {
  transition_ = t;
  // Example: t = 0.25 leaves label1 at alpha 0.25 and label2 at 0.75.
  label1->setAlpha(static_cast<double>(t));
  label2->setAlpha(1.0 - static_cast<double>(t));
  // Applying the current frame again stretches both labels over the bounds once more.
  setFrame(frame());
}

void CrossFadeLabel::setFrame(const Rect &frame) {
  scene::View::setFrame(frame);
  // Called by the base constructor before the labels exist.
  const Rect b = bounds();
  if (label1) label1->setFrame(b);
  if (label2) label2->setFrame(b);
}
