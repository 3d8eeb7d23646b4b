/*
 * Places a popup centred above its anchor with an 8 px gap, moves it below when it would pass the
 * screen top, and clamps it into the available area.
 */
#include "ui/widgets/Popup.h"

#include <QScreen>
#include <algorithm>

void showAbove(QWidget *popup, const QWidget *anchor) {
  if (anchor) {
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    QRect r(QPoint(top.x() - popup->width() / 2, top.y() - popup->height() - 8), popup->size());
    if (QScreen *screen = anchor->screen()) {
      const QRect area = screen->availableGeometry();
      // No room above (a button at the top of the window): below it instead.
      if (r.top() < area.top()) r.moveTop(anchor->mapToGlobal(QPoint(0, anchor->height())).y() + 8);
      // The max keeps the clamp bounds in order when the popup is wider or taller than the area.
      r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
      r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
    }
    // With no anchor, the popup is shown wherever it already is.
    popup->move(r.topLeft());
  }
  popup->show();
  popup->raise();
  popup->activateWindow();
}
