#pragma once
// Two labels on one rectangle that blend from one text to the next, so a text
// whose value changes along the song dissolves instead of jumping. text1 is
// the arriving text (alpha = transition), text2 the leaving one on top.
#include <QFont>
#include <QString>
#include <memory>
#include <optional>

#include "scene/View.h"

class CrossFadeLabel : public scene::View {
 public:
  // Both labels fill the frame. Starts with empty texts; note that the label
  // alphas are those of a transition of 0 (text1 hidden, text2 shown) while
  // transition() already reads 1, and that the labels keep the default text
  // colour until setTextColor is called although textColor() reads white.
  explicit CrossFadeLabel(const Rect &frame);

  std::shared_ptr<scene::Label> label1;  // shows text1
  std::shared_ptr<scene::Label> label2;  // shows text2, above label1

  void setText1(const std::optional<QString> &text);
  const std::optional<QString> &text1() const { return text1_; }
  void setText2(const std::optional<QString> &text);
  const std::optional<QString> &text2() const { return text2_; }

  void setTextColor(const Colour &colour);
  Colour textColor() const { return textColor_; }
  void setFont(const QFont &font);
  QFont font() const { return label1->font(); }
  void setTextAlignment(int alignment);
  int textAlignment() const { return textAlignment_; }

  // 0 shows only text2, 1 only text1.
  void setTransition(float t);
  float transition() const { return transition_; }

  // Applies the frame and stretches both labels over the new bounds.
  void setFrame(const Rect &frame) override;

 private:
  std::optional<QString> text1_;
  std::optional<QString> text2_;
  Colour textColor_{1, 1, 1, 1};
  int textAlignment_ = scene::TextAlignmentCenter;
  float transition_ = 1;
};

using CrossFadeLabelPtr = std::shared_ptr<CrossFadeLabel>;
