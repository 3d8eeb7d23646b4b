/*
 * Builds a fixed-height bar of kButtonCount tool buttons from the kButtons table and places them
 * by hand in equal slices of the width. The constructor creates each button, connects its click to
 * navigateTo with its index and keeps it in buttons_. resizeEvent then stretches button i from
 * buttonX(i) to buttonX(i + 1), so neighbours share an edge and the row spans the whole width.
 * buttonCenterX reads the same slice bounds, so it always matches where resizeEvent put the
 * button.
 */
#include "ui/screens/NavigatorView.h"

#include <QPainter>
#include <QToolButton>
#include <cmath>

#include "ui/widgets/ResourceIcon.h"

namespace {

struct ButtonInfo {
  const char *title;
  const char *icon;
  const char *description;
};

// The array position is the index navigateTo reports, so the entries must stay in the order of the
// Index enum.
const ButtonInfo kButtons[NavigatorView::kButtonCount] = {
    {"Theme", "nav_theme", "Choose the visual theme"},
    {"Music", "nav_music", "Choose the song"},
    {"Settings", "nav_settings", "Fade, transitions and export quality"},
    {"Project", "nav_project", "Save and load projects"},
    {"Export", "nav_export", "Render the movie"},
};

}  // namespace

NavigatorView::NavigatorView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("navigator"));
  setAccessibleName(QStringLiteral("Navigation"));
  // paintEvent fills the whole rectangle, so Qt can skip erasing the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  // At least 48 pixels for each of the five buttons.
  setMinimumWidth(kButtonCount * 48);

  QFont titleFont = font();
  titleFont.setPointSizeF(9);
  for (int i = 0; i < kButtonCount; ++i) {
    auto *b = new QToolButton(this);
    b->setObjectName(QStringLiteral("nav_") + QString::fromLatin1(kButtons[i].title).toLower());
    b->setText(QString::fromLatin1(kButtons[i].title));
    b->setAccessibleName(b->text());
    b->setAccessibleDescription(QString::fromLatin1(kButtons[i].description));
    b->setToolTip(QString::fromLatin1(kButtons[i].description));
    b->setIcon(resourceIcon(QString::fromLatin1(kButtons[i].icon)));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // Tab reaches the buttons, but a mouse click does not move focus to them.
    b->setFocusPolicy(Qt::TabFocus);
    b->setFont(titleFont);
    b->setStyleSheet(QStringLiteral(
        "QToolButton { color: #d0d0d0; border: none; border-radius: 4px; background: transparent;"
        " padding-top: 3px; padding-bottom: 2px; }"
        "QToolButton:hover { color: white; background: #1c1c1c; }"
        "QToolButton:pressed { background: #2a2a2a; }"
        "QToolButton:focus { border: 1px solid #f5c400; }"
        "QToolButton:disabled { color: #555555; }"));
    // i is captured by value, so each button reports its own index.
    connect(b, &QToolButton::clicked, this, [this, i] { emit navigateTo(i); });
    buttons_[size_t(i)] = b;
  }
  // An initial width; the buttons get their places when the resize event for it is handled.
  resize(320, kHeight);
}

QToolButton *NavigatorView::button(int index) const {
  return index >= 0 && index < kButtonCount ? buttons_[size_t(index)] : nullptr;
}

int NavigatorView::buttonX(int index, int width) {
  // Computed in float, then rounded: width 322 gives a slice of 64.4, so button 3 starts at 193.2,
  // rounded to 193, and index 5 gives 322, the full width.
  const float fifth = float(width) / float(kButtonCount);
  return int(std::lround(double(float(index) * fifth)));
}

int NavigatorView::buttonCenterX(int index) const {
  if (!button(index)) return 0;
  // Midpoint of the slice, using integer division: width 320, index 1 gives (64 + 128) / 2 = 96.
  return (buttonX(index, width()) + buttonX(index + 1, width())) / 2;
}

void NavigatorView::resizeEvent(QResizeEvent *) {
  for (int i = 0; i < kButtonCount; ++i) {
    const int x = buttonX(i, width()), next = buttonX(i + 1, width());
    // Each button is next - x wide, so there are no gaps; the bottom 5 pixels of the bar stay
    // uncovered.
    buttons_[size_t(i)]->setGeometry(x, 0, next - x, height() - 5);
  }
}

void NavigatorView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // A one-pixel grey line along the top edge over the black fill.
  p.fillRect(QRect(0, 0, width(), 1), QColor(0x22, 0x22, 0x22));
}
