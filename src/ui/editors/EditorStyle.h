#pragma once
// Shared look of the editor rows: the panel grey, fonts by PostScript name at
// a pixel size, the generated icons and the small buttons every list row has.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "scene/Geometry.h"

class QPushButton;
class QWidget;

namespace editors {

QColor panelGrey();     // 0.13 grey, the panel and rows
QColor timelineGrey();  // 0.2 grey, the timeline editor
QColor toQColor(const Colour &c);
Colour fromQColor(const QColor &c);

// A font by PostScript name drawn `pixels` high.
QFont editorFont(const QString &postScriptName, double pixels);

// One of the generated interface pictures by name ("trashcan", ...); a null
// pixmap when the resource is missing.
QPixmap editorPixmap(const QString &name);
QIcon editorIcon(const QString &name);

// A flat button showing an icon; the accessible name says what it does.
QPushButton *makeIconButton(QWidget *parent, const QString &icon, const QString &accessibleName);
// The "+" of list rows.
QPushButton *makeAddButton(QWidget *parent, const QString &parameterName);
// A swatch or thumbnail button: 2-point white border, corner radius 2.
void styleSwatch(QPushButton *button, const QColor &background);

// A warning box over `window` that deletes itself when closed (does not
// block the caller).
void showWarning(QWidget *window, const QString &title, const QString &text);

// Style sheet of the value sliders (white groove, the "sliderthumb" picture).
QString sliderStyleSheet();
// Style sheet of the text fields: white 2-point border, Menlo-like
// monospace white text on the row's grey, 15-point inset.
QString textFieldStyleSheet();

}  // namespace editors
