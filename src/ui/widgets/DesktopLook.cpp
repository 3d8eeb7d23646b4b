/*
 * Gives the whole application a dark look: the Fusion style when available, and a dark palette set
 * as the application default. Text roles and the highlight get grey when disabled. The colours
 * chosen here are the ones widgets see through palette roles, such as palette(text) in style
 * sheets.
 */
#include "ui/widgets/DesktopLook.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace widgets {

void applyDesktopLook() {
  // If Fusion cannot be created, the current style stays and only the palette changes.
  if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xee, 0xee, 0xee);
  const QColor button(0x3a, 0x3a, 0x3a), highlight(0x2f, 0x7d, 0xd1), disabled(0x80, 0x80, 0x80);
  QPalette pal;
  pal.setColor(QPalette::Window, window);
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::Base, base);
  // Alternating rows use the window colour, so they stand out from the darker base.
  pal.setColor(QPalette::AlternateBase, window);
  pal.setColor(QPalette::ToolTipBase, QColor(0x44, 0x44, 0x44));
  pal.setColor(QPalette::ToolTipText, text);
  pal.setColor(QPalette::PlaceholderText, QColor(0xa8, 0xa8, 0xa8));
  pal.setColor(QPalette::Text, text);
  pal.setColor(QPalette::Button, button);
  pal.setColor(QPalette::ButtonText, text);
  pal.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
  pal.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
  pal.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
  pal.setColor(QPalette::Mid, QColor(0x5a, 0x5a, 0x5a));
  pal.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
  pal.setColor(QPalette::Shadow, Qt::black);
  pal.setColor(QPalette::Highlight, highlight);
  pal.setColor(QPalette::HighlightedText, Qt::white);
  pal.setColor(QPalette::Link, QColor(0x6a, 0xb0, 0xff));
  pal.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8a, 0xff));
  // Disabled text of every kind turns the same mid grey.
  for (QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
    pal.setColor(QPalette::Disabled, role, disabled);
  }
  pal.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
  // The palette replaces the application default.
  QApplication::setPalette(pal);
}

}  // namespace widgets
