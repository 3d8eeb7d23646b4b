#pragma once
// A wrapped subtitle on a coloured plate. The text block is textWidth wide and
// hangs from the middle of its bottom edge at the view's centre plus
// (anchorX, anchorY); the plate hugs the text (4 points of margin a side) or
// spans the whole block.
#include <QFont>
#include <QString>
#include <memory>

#include "scene/View.h"

class SubtitlePlate : public scene::View {
 public:
  explicit SubtitlePlate(const Rect &frame);

  float textWidth = 0;  // layout width of the text block
  float anchorX = 0;    // anchor offset from the view's centre
  float anchorY = 0;
  bool autoresizePlate = true;

  std::shared_ptr<scene::Label> label;  // any number of lines, wrapped to textWidth
  scene::ViewPtr background;            // the plate, below the label

  // These take effect at the next setText.
  void setWidth(float width) { textWidth = width; }
  void setX(float x, float y) {
    anchorX = x;
    anchorY = y;
  }
  void setAutoresizePlate(bool on) { autoresizePlate = on; }

  // Lays the block out with the label's current font and shows the text; the
  // empty text hides the plate.
  void setText(const QString &text);
  QString text() const { return label->text().value_or(QString()); }

  void setTextColor(const Colour &colour) { label->setTextColor(colour); }
  void setFont(const QFont &font) { label->setFont(font); }
  void setTextAlignment(int alignment) { label->setTextAlignment(alignment); }
  void setBkgColor(const Colour &colour) { background->setBackgroundColor(colour); }

  // Applies the frame; the label covers the whole bounds until the next setText.
  void setFrame(const Rect &frame) override;
};

using SubtitlePlatePtr = std::shared_ptr<SubtitlePlate>;
