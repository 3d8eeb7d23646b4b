#pragma once
// Keeps a window fully on the screen it opens on.
#include <QPoint>

class QWidget;

namespace widgets {

// Sizes `window` to at most the available area of the screen `anchor` is on
// (the primary screen without one) and moves it to `wanted` (top-left, global
// coordinates), or centred over the anchor's window when `wanted` is null,
// shifted so that all of it, frame included, is on that screen.
void placeOnScreen(QWidget *window, const QWidget *anchor, const QPoint *wanted = nullptr);

}  // namespace widgets
