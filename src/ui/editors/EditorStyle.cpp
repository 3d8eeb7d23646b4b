/*
 * Supplies the colours, fonts, pictures, buttons and style sheets that the editor rows share.
 * Colours convert between the scene's Colour and QColor, clamped into range on the way to Qt.
 * Pictures are read once per name from the resources and kept as images, and each call turns them
 * into a pixmap or icon. The button makers join those icons and fonts with flat, transparent style
 * sheets that show focus as a dotted white border.
 */
#include "ui/editors/EditorStyle.h"

#include <QHash>
#include <QMessageBox>
#include <QPushButton>

#include "scene/Fonts.h"
#include "scene/Resources.h"

namespace editors {

QColor panelGrey() {
  return QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1.0f);
}
QColor timelineGrey() {
  return QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f);
}

QColor toQColor(const Colour &c) {
  // fromRgbF takes components in 0 ... 1, so a scene value of 1.3 is drawn as 1.0 and -0.2 as 0.
  auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return QColor::fromRgbF(clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a));
}

Colour fromQColor(const QColor &c) {
  return Colour{c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

QFont editorFont(const QString &postScriptName, double pixels) {
  QFont font = scene::fontWithName(postScriptName, pixels);
  // setPixelSize takes a whole, positive number: 17.4 becomes 17, and anything that rounds to 0 is
  // raised to 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

QPixmap editorPixmap(const QString &name) {
  // Pictures are kept as images: a static pixmap would outlive the
  // application object.
  static QHash<QString, QImage> cache;
  auto it = cache.find(name);
  // A name whose resource is missing or fails to load is cached as a null image too, so the lookup
  // is not repeated and every later call returns a null pixmap.
  if (it == cache.end()) {
    QImage image;
    const QString path = scene::resourcePath(name + QStringLiteral(".png"));
    if (!path.isEmpty()) image.load(path);
    it = cache.insert(name, image);
  }
  return it->isNull() ? QPixmap() : QPixmap::fromImage(*it);
}

QIcon editorIcon(const QString &name) {
  const QPixmap pixmap = editorPixmap(name);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

void showWarning(QWidget *window, const QString &title, const QString &text) {
  // open() returns at once and is modal to the parent window only; WA_DeleteOnClose frees the box
  // when it closes, so nothing else has to own it.
  auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

QPushButton *makeIconButton(QWidget *parent, const QString &icon, const QString &accessibleName) {
  auto *button = new QPushButton(parent);
  button->setFlat(true);
  button->setIcon(editorIcon(icon));
  button->setIconSize(QSize(18, 18));
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; border: none; }"
                     "QPushButton:focus { border: 1px dotted white; }"));
  button->setAccessibleName(accessibleName);
  button->setToolTip(accessibleName);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton *makeAddButton(QWidget *parent, const QString &parameterName) {
  auto *button = new QPushButton(QStringLiteral("+"), parent);
  button->setFlat(true);
  button->setFont(editorFont(QStringLiteral("HelveticaNeue-Medium"), 18));
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; border: none; color: white; }"
                     "QPushButton:focus { border: 1px dotted white; }"));
  button->setAccessibleName(QStringLiteral("Add value to %1").arg(parameterName));
  button->setToolTip(button->accessibleName());
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

void styleSwatch(QPushButton *button, const QColor &background) {
  // HexArgb writes "#AARRGGBB", so the swatch keeps the colour's transparency.
  button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 2px solid white;"
                                       " border-radius: 2px; }"
                                       "QPushButton:focus { border: 2px dotted white; }")
                            .arg(background.name(QColor::HexArgb)));
}

QString sliderStyleSheet() {
  const QString thumb = scene::resourcePath(QStringLiteral("sliderthumb.png"));
  QString css = QStringLiteral(
      "QSlider::groove:horizontal { height: 2px; background: white; }"
      "QSlider::sub-page:horizontal { background: white; }"
      "QSlider::add-page:horizontal { background: #777777; }");
  // Without the thumb picture a plain white disc is drawn instead; the negative margin lets either
  // handle stand out above and below the 2-point groove.
  if (!thumb.isEmpty()) {
    css += QStringLiteral(
               "QSlider::handle:horizontal { image: url(%1); width: 24px; height: 24px; margin: -11px 0; }")
               .arg(thumb);
  } else {
    css += QStringLiteral(
        "QSlider::handle:horizontal { background: white; width: 18px; margin: -8px 0; border-radius: 9px; }");
  }
  return css;
}

QString textFieldStyleSheet() {
  return QStringLiteral(
      "QLineEdit { border: 2px solid white; border-radius: 2px; color: white; background: transparent;"
      " padding-left: 13px; selection-background-color: #555555; }");
}

}  // namespace editors
