/*
 * Paints a separator that mouse events pass through, tiling an editor pixmap over the whole
 * widget; a square widget counts as vertical.
 */
#include "ui/widgets/DottedLine.h"

#include <QPainter>

#include "ui/editors/EditorStyle.h"

DottedLine::DottedLine(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void DottedLine::paintEvent(QPaintEvent *) {
  const bool horizontal = width() > height();
  const QPixmap tile =
      editors::editorPixmap(horizontal ? QStringLiteral("dottedline") : QStringLiteral("dottedline_vert"));
  // With no pixmap found nothing is painted, and the area behind shows through.
  if (tile.isNull()) return;
  QPainter p(this);
  p.drawTiledPixmap(rect(), tile);
}
