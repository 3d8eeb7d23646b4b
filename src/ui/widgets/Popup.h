#pragma once
// Small windows opened from a button: placed above it (below it when there is
// no room above), centred on it, kept on its screen, then shown and given the focus.
#include <QWidget>

void showAbove(QWidget *popup, const QWidget *anchor);
