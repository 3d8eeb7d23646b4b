#pragma once
// The row of five buttons along the bottom of the window, each an icon above
// a 9-point title: 0 "Theme", 1 "Music", 2 "Settings", 3 "Project",
// 4 "Export". A click only reports the button's index (navigateTo); the
// owner decides what each index does.
#include <QToolButton>
#include <QWidget>
#include <array>

class NavigatorView : public QWidget {
  Q_OBJECT

 public:
  enum Index { Theme = 0, Music = 1, Settings = 2, Project = 3, Export = 4 };
  static constexpr int kButtonCount = 5;
  static constexpr int kHeight = 50;

  explicit NavigatorView(QWidget *parent = nullptr);

  // The button of an index (0 ... 4), to anchor a dialog to it; null otherwise.
  QToolButton *button(int index) const;
  // The centre of that button along the bar, in the bar's coordinates.
  int buttonCenterX(int index) const;

  // Button i of a bar `width` wide starts at i * width / 5 rounded to the
  // nearest pixel (halves away from zero); it reaches the next one's start.
  static int buttonX(int index, int width);

 signals:
  void navigateTo(int index);

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  std::array<QToolButton *, kButtonCount> buttons_{};
};
