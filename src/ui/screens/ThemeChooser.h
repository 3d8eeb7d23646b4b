#pragma once
// The theme chooser: every theme as a picture tile with its name, the current
// one marked "selected". Clicking a tile (or Return/Space on the focused one)
// reports its index through themeChanged and closes the chooser; the current
// theme's tile, Esc or the Close button close it without a choice.
//
// It opens as a dialog over the window of the button that called it
// (ThemeChooser::open).
// Tiles are square: one column of 320 x 320 in a window under 1000 pixels
// wide, two columns of 379 x 379, 10 apart, in a wider one.
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <vector>

#include "ui/widgets/ChoiceButton.h"

class QScrollArea;

struct ThemeTileInfo {
  QString name;
  QImage avatar;
};

// One tile: the theme's picture, a darkened strip at the bottom with the
// name, and "selected" under the name of the current theme.
class ThemeTile : public ChoiceButton {
  Q_OBJECT

 public:
  ThemeTile(const ThemeTileInfo &info, int index, bool current, QWidget *parent = nullptr);
  int index() const { return index_; }
  bool isCurrent() const { return current_; }
  QString name() const { return name_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

 private:
  void renderPicture();

  QString name_;
  QImage avatar_;
  QPixmap picture_;  // the avatar prepared for the tile's current size
  int index_;
  bool current_;
  bool hovered_ = false;
};

class ThemeChooser : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kOneColumnWidth = 320;
  static constexpr int kTwoColumnWidth = 768;
  static constexpr int kWideWindow = 1000;

  struct Grid {
    int tileSize = 0;
    std::vector<QRect> tiles;
    QSize contentSize;
  };
  // Square tiles for a content `width`: one column of width-wide tiles, or
  // two of width/2 - 5 with a 10-pixel gap (a last, unpaired tile still
  // takes a whole row).
  static Grid layoutTiles(int width, bool twoColumns, int count);
  static bool twoColumnsForWindowWidth(int windowWidth) { return windowWidth >= kWideWindow; }

  // Every registered theme's name and picture.
  static std::vector<ThemeTileInfo> registryThemes();

  ThemeChooser(const std::vector<ThemeTileInfo> &themes, int currentIndex, bool twoColumns,
               QWidget *parent = nullptr);

  // A chooser of the registry's themes for the theme `currentIndex`, laid out
  // for the anchor's window, shown as a popup just above `anchor` and deleted
  // when closed.
  static ThemeChooser *open(QWidget *anchor, int currentIndex);

  // Places the chooser above `anchor` (below it when the anchor is near the
  // top), inside the anchor's window.
  void placeAbove(QWidget *anchor);

  const std::vector<ThemeTile *> &tiles() const { return tiles_; }
  QWidget *content() const { return content_; }
  QScrollArea *scrollArea() const { return scroll_; }
  bool hasTwoColumns() const { return twoColumns_; }

 signals:
  void themeChanged(int index);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void themeSelected(int index);

  std::vector<ThemeTile *> tiles_;
  QWidget *content_ = nullptr;
  QScrollArea *scroll_ = nullptr;
  QWidget *header_ = nullptr;
  bool twoColumns_;
  int currentIndex_;
};
