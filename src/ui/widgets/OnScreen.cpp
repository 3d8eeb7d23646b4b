/*
 * Picks the anchor's screen, or else the primary screen, then shrinks the window to fit and clamps
 * its position inside the available area.
 */
#include "ui/widgets/OnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace widgets {

void placeOnScreen(QWidget *window, const QWidget *anchor, const QPoint *wanted) {
  QScreen *screen = anchor ? anchor->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Room for the window manager's frame, which is not known before showing.
  const QRect area = screen->availableGeometry().adjusted(8, 32, -8, -8);
  // The window grows to its minimum size hint, then shrinks to the area and its maximum size, so
  // the screen wins over the hint.
  QSize size = window->size().expandedTo(window->minimumSizeHint()).boundedTo(area.size());
  size = size.boundedTo(window->maximumSize());
  window->resize(size);
  QPoint at;
  if (wanted) {
    at = *wanted;
  } else if (anchor && anchor->window()) {
    const QWidget *top = anchor->window();
    at = top->mapToGlobal(top->rect().center()) - QPoint(size.width() / 2, size.height() / 2);
  } else {
    at = area.center() - QPoint(size.width() / 2, size.height() / 2);
  }
  // QRect's right() is left + width − 1, hence the + 1. The max keeps the bounds in order for a
  // window wider than the area, which then sits at the left.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  window->move(at);
}

}  // namespace widgets
