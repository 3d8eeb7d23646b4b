#pragma once
// The sixteen fonts the font row offers, two to a line, each sample showing
// the font's readable name in that font and, under it, which installed font
// really draws it. The current one is highlighted. Clicking one, or pressing
// Space or Enter on it, chooses it.
#include <QScrollArea>
#include <QStringList>
#include <vector>

#include "ui/widgets/ChoiceButton.h"

// One sample: a button named after its font, so screen readers can find
// and press it.
class FontSample : public ChoiceButton {
  Q_OBJECT
 public:
  FontSample(const QString &postScriptName, QWidget *parent = nullptr);
  QString postScriptName() const { return postScriptName_; }
  // The installed family and style that draws the sample ("Lato Bold").
  QString drawnWith() const { return drawnWith_; }
  QSize sizeHint() const override { return {240, 60}; }
  // The font the parameter has now: highlighted, and said so to screen
  // readers.
  bool isCurrent() const { return current_; }
  void setCurrent(bool current);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void showCurrent();
  QString postScriptName_;
  QString drawnWith_;
  bool current_ = false;
};

class FontChooser : public QWidget {
  Q_OBJECT
 public:
  FontChooser(const QString &current, QWidget *parent = nullptr);

  static const QStringList &offeredFonts();
  // "Avenir Next Ultra Light Italic" for "AvenirNext-UltraLightItalic".
  static QString readableName(const QString &postScriptName);

  // Highlights the font of that name (none when it is not offered).
  void setCurrentFont(const QString &name);
  void sampleChosen(int i);

  const QStringList &fontNames() const { return fontNames_; }
  const std::vector<FontSample *> &samples() const { return samples_; }

 signals:
  void fontChosen(const QString &name);

 private:
  QStringList fontNames_;
  QScrollArea *scrollArea_ = nullptr;
  std::vector<FontSample *> samples_;
};
