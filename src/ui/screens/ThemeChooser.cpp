/*
 * Shows the themes as square picture tiles in a scrolling grid and reports which one the user
 * picks. layoutTiles computes each tile's rectangle and the grid's size. The constructor creates a
 * ThemeTile per entry in a fixed-size content widget inside a scroll area and routes each tile's
 * click to themeSelected. Each tile renders its picture into a cached pixmap sized to the tile and
 * device pixel ratio, then paints the caption, hover and focus over it. open reads the theme
 * registry, picks one or two columns from the anchor window's width and places the chooser with
 * placeAbove.
 */
#include "ui/screens/ThemeChooser.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "themes/framework/ThemeManager.h"

namespace {

// The strip's height also bounds the space left for the picture above it.
constexpr int kStrip = 64;  // the darkened caption strip at a tile's bottom
constexpr int kHeaderHeight = 44;
const QColor kAccent(0xf5, 0xc4, 0x00);

QFont tileFont(int pixelSize, bool bold) {
  QFont f = QGuiApplication::font();
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

}  // namespace

// --- ThemeTile ---------------------------------------------------------------

ThemeTile::ThemeTile(const ThemeTileInfo &info, int index, bool current, QWidget *parent)
    : ChoiceButton(parent), name_(info.name), avatar_(info.avatar), index_(index), current_(current) {
  // Tiles get object names by index, such as "themeTile0".
  setObjectName(QStringLiteral("themeTile%1").arg(index));
  setText(info.name);
  setAccessibleName(info.name);
  if (current) setAccessibleDescription(QStringLiteral("selected"));
  setToolTip(info.name);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // The tile paints every pixel itself, so Qt need not clear its background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ThemeTile::resizeEvent(QResizeEvent *) {
  renderPicture();
}

// The 16:9 picture across the tile's width over a blurred, darkened copy of
// itself that fills the square.
void ThemeTile::renderPicture() {
  const qreal dpr = devicePixelRatioF();
  const QSize px = (QSizeF(size()) * dpr).toSize();
  // On a zero size nothing is rendered and the old picture is kept.
  if (px.isEmpty()) return;
  QImage out(px, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  // The dark fill is all that shows when the avatar is null.
  out.fill(QColor(0x1a, 0x1a, 0x1a));
  if (!avatar_.isNull()) {
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF tile(size());
    // Background: shrink hard, then stretch back up; reads as a soft blur.
    const QImage tiny = avatar_.scaled(16, 9, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QSizeF cover = QSizeF(avatar_.size()).scaled(tile, Qt::KeepAspectRatioByExpanding);
    p.drawImage(
        QRectF(QPointF((tile.width() - cover.width()) / 2, (tile.height() - cover.height()) / 2), cover),
        tiny);
    // A black layer at alpha 150 dims the blurred background under the sharp picture.
    p.fillRect(QRectF(QPointF(0, 0), tile), QColor(0, 0, 0, 150));
    // Foreground: the whole picture, centred in the space above the strip.
    const QSizeF fit =
        QSizeF(avatar_.size()).scaled(QSizeF(tile.width(), tile.height() - kStrip), Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((tile.width() - fit.width()) / 2, (tile.height() - kStrip - fit.height()) / 2), fit);
    // The picture is scaled to device pixels, so it stays sharp on high-density screens.
    p.drawImage(target,
                avatar_.scaled((fit * dpr).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  picture_ = QPixmap::fromImage(out);
}

void ThemeTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int w = width(), h = height();
  // The picture is re-rendered on the first paint, or if the tile's size no longer matches the
  // cached picture.
  if (picture_.isNull() || picture_.deviceIndependentSize().toSize() != size()) renderPicture();
  p.drawPixmap(0, 0, picture_);
  // Pressing lightens more (alpha 40) than hovering (alpha 22).
  if (hovered_ || isDown()) p.fillRect(rect(), QColor(255, 255, 255, isDown() ? 40 : 22));
  p.fillRect(QRect(0, h - kStrip, w, kStrip), QColor(0, 0, 0, 128));
  p.setPen(Qt::white);
  const int textWidth = w - 32;
  // The current tile shows two lines, "selected" below the name, plus a 4 px accent bar on the
  // strip's left edge. Other tiles show the name alone, centred in the strip.
  if (current_) {
    p.setFont(tileFont(10, false));
    p.drawText(QRect(16, h - 53, textWidth, 59), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("selected"));
    p.setFont(tileFont(14, true));
    p.drawText(QRect(16, h - 69, textWidth, 59), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(name_, Qt::ElideRight, textWidth));
    p.fillRect(QRect(0, h - kStrip, 4, kStrip), kAccent);
  } else {
    p.setFont(tileFont(16, true));
    p.drawText(QRect(16, h - kStrip, textWidth, kStrip), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(name_, Qt::ElideRight, textWidth));
  }
  if (hasFocus()) {
    p.setPen(QPen(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    // The rectangle is inset by 1 px, so the 2 px pen stays inside the tile.
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
  }
}

void ThemeTile::enterEvent(QEnterEvent *event) {
  // Hover is recorded for paintEvent and a repaint is requested, then the base handler runs.
  hovered_ = true;
  update();
  ChoiceButton::enterEvent(event);
}

void ThemeTile::leaveEvent(QEvent *event) {
  hovered_ = false;
  update();
  ChoiceButton::leaveEvent(event);
}

// --- ThemeChooser --------------------------------------------------------------

ThemeChooser::Grid ThemeChooser::layoutTiles(int width, bool twoColumns, int count) {
  Grid grid;
  // Two columns of width 768 give 379 px tiles, with right tiles at x 389. For three tiles, rows
  // begin at y 0 and 389, and the content height is 778, which includes a trailing 10 px gap. A
  // count of 0 gives height 0.
  const int s = twoColumns ? width / 2 - 5 : width;
  const int g = twoColumns ? 10 : 0;
  grid.tileSize = s;
  int y = 0;
  for (int i = 0; i < count; ++i) {
    const bool right = twoColumns && i % 2 == 1;
    grid.tiles.emplace_back(right ? width / 2 + 5 : 0, y, s, s);
    // The row advances after a right tile or after the last tile, so an unpaired last tile still
    // takes a full row.
    if (!twoColumns || right || i == count - 1) y += s + g;
  }
  grid.contentSize = QSize(width, y);
  return grid;
}

std::vector<ThemeTileInfo> ThemeChooser::registryThemes() {
  std::vector<ThemeTileInfo> themes;
  for (int i = 0; i < ThemeManager::getNumThemes(); ++i)
    themes.push_back(
        {ThemeManager::getNameForTheme(i).value_or(QString()), ThemeManager::getAvatarForTheme(i)});
  return themes;
}

ThemeChooser::ThemeChooser(const std::vector<ThemeTileInfo> &themes, int currentIndex, bool twoColumns,
                           QWidget *parent)
    : QDialog(parent), twoColumns_(twoColumns), currentIndex_(currentIndex) {
  setObjectName(QStringLiteral("themeChooser"));
  setWindowTitle(QStringLiteral("Themes"));
  setAccessibleName(QStringLiteral("Themes"));
  setStyleSheet(
      QStringLiteral("ThemeChooser { background: #161616; border: 1px solid #333333; }"
                     "QLabel#chooserTitle { color: white; font-weight: bold; }"
                     "QToolButton { color: #d0d0d0; border: none; border-radius: 4px; padding: 4px 10px; }"
                     "QToolButton:hover { background: #262626; color: white; }"
                     "QToolButton:focus { border: 1px solid #f5c400; }"
                     "QScrollArea, QScrollArea > QWidget > QWidget { background: #161616; }"
                     "QScrollBar:vertical { background: #161616; width: 10px; margin: 0; }"
                     "QScrollBar::handle:vertical { background: #4a4a4a; border-radius: 4px; min-height: "
                     "40px; margin: 2px; }"
                     "QScrollBar::handle:vertical:hover { background: #6a6a6a; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);

  header_ = new QWidget(this);
  header_->setFixedHeight(kHeaderHeight);
  auto *headerLayout = new QHBoxLayout(header_);
  headerLayout->setContentsMargins(14, 0, 6, 0);
  auto *title = new QLabel(QStringLiteral("Themes"), header_);
  title->setObjectName(QStringLiteral("chooserTitle"));
  auto *close = new QToolButton(header_);
  close->setObjectName(QStringLiteral("chooserClose"));
  close->setText(QStringLiteral("Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setToolTip(QStringLiteral("Close (Esc)"));
  close->setFocusPolicy(Qt::TabFocus);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  headerLayout->addWidget(title);
  headerLayout->addStretch(1);
  headerLayout->addWidget(close);
  layout->addWidget(header_);

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setWidgetResizable(false);
  scroll_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(scroll_, 1);

  const int width = twoColumns ? kTwoColumnWidth : kOneColumnWidth;
  const Grid grid = layoutTiles(width, twoColumns, int(themes.size()));
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("themeGrid"));
  content_->setFixedSize(grid.contentSize);
  for (size_t i = 0; i < themes.size(); ++i) {
    auto *tile = new ThemeTile(themes[i], int(i), int(i) == currentIndex, content_);
    tile->setGeometry(grid.tiles[i]);
    // The index is captured by value, so each tile reports its own position.
    connect(tile, &ThemeTile::clicked, this, [this, i] { themeSelected(int(i)); });
    tiles_.push_back(tile);
  }
  scroll_->setWidget(content_);
  // The viewport is exactly as wide as the grid.
  scroll_->setFixedWidth(width + scroll_->verticalScrollBar()->sizeHint().width());
  // The visible grid height is capped at twice the width, plus the header and the 1 px margins.
  // One column of five tiles has 1600 px of content, capped to 640, giving a height of 686.
  resize(scroll_->width() + 2, std::min(grid.contentSize.height(), 2 * width) + kHeaderHeight + 2);
}

void ThemeChooser::themeSelected(int index) {
  // The theme on screen, chosen again, stays as it is.
  if (index != currentIndex_) emit themeChanged(index);
  accept();
}

void ThemeChooser::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Start on the current theme.
  if (currentIndex_ >= 0 && currentIndex_ < int(tiles_.size())) {
    ThemeTile *tile = tiles_[size_t(currentIndex_)];
    scroll_->ensureWidgetVisible(tile, 0, 0);
    tile->setFocus(Qt::OtherFocusReason);
  }
}

void ThemeChooser::placeAbove(QWidget *anchor) {
  if (!anchor) return;
  QWidget *window = anchor->window();
  // geometry() of a top-level window leaves out the window manager's frame.
  const QRect area = window->geometry();  // the window's client area, global
  const QPoint anchorTop = anchor->mapToGlobal(QPoint(0, 0));
  const int anchorBottom = anchorTop.y() + anchor->height();
  // Height: the grid, but no taller than the window above the anchor; a
  // button near the window's top (the tool bar) gets the room below it.
  const int above = anchorTop.y() - area.top() - 4;
  const bool below = above < 240;
  // Below the anchor, the room is at least 240 px even where the window leaves less.
  const int room = below ? std::max(240, area.bottom() - anchorBottom - 4) : above;
  const int h = std::min(height(), room);
  // x follows the anchor but is kept inside the window; when the chooser is wider than the window,
  // it starts at the window's left.
  const int x = std::clamp(anchorTop.x(), area.left(), std::max(area.left(), area.right() + 1 - width()));
  // Below: 4 px under the anchor, but moved up to keep the bottom inside the window, though never
  // above its top. Above: its bottom sits 4 px over the anchor, never above the window's top.
  const int y = below ? std::min(anchorBottom + 4, std::max(area.top(), area.bottom() + 1 - h))
                      : std::max(area.top(), anchorTop.y() - 4 - h);
  // The client area, whatever frame the window manager adds.
  setGeometry(x, y, width(), h);
}

ThemeChooser *ThemeChooser::open(QWidget *anchor, int currentIndex) {
  QWidget *window = anchor ? anchor->window() : nullptr;
  // With no anchor there is no window, so the chooser has one column and no parent.
  const bool two = window && twoColumnsForWindowWidth(window->width());
  auto *chooser = new ThemeChooser(registryThemes(), currentIndex, two, window);
  // An ordinary dialog, not a popup: it is among the application's windows
  // that assistive technology lists.
  chooser->setWindowFlags(Qt::Dialog);
  // The chooser deletes itself once closed, so the returned pointer must not be kept past that.
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  chooser->placeAbove(anchor);
  chooser->show();
  return chooser;
}
