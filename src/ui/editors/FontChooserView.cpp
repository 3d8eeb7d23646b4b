/*
 * Shows the offered fonts as labels in a scroll area, each with a sample word in its font, and
 * reports choices to a delegate. populateFamily sizes every cell from the widget's own size, so
 * the constructor sets the frame first. It also asks the delegate for the font to outline. Clicks
 * on a label, and Enter, Return or Space while it has focus, reach labelTapped through the event
 * filter installed on each label. labelTapped tells the delegate and moves the outline.
 */
#include "ui/editors/FontChooserView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "ui/editors/EditorStyle.h"

const QStringList &FontChooserView::offeredFonts() {
  static const QStringList fonts = {"AvenirNext-Bold",
                                    "AvenirNext-UltraLightItalic",
                                    "ArialRoundedMTBold",
                                    "TimesNewRomanPS-ItalicMT",
                                    "AvenirNextCondensed-Bold",
                                    "AmericanTypewriter-Bold",
                                    "Baskerville-SemiBold",
                                    "DINAlternate-Bold",
                                    ".SFUIText-Bold",
                                    ".SFUIText-Light",
                                    "BodoniSvtyTwoITCTT-Book",
                                    "Optima-Bold",
                                    "Futura-Medium",
                                    "Menlo-Bold",
                                    "Party LET",
                                    "HelveticaNeue-Light"};
  return fonts;
}

FontChooserView::FontChooserView(const QRect &frame, FontChooserDelegate *delegate, QWidget *parent)
    : QWidget(parent), fontNames(offeredFonts()), delegate_(delegate) {
  setGeometry(frame);
  items = new QScrollArea(this);
  // The scroll area fills the frame. Its content is not resized with it, so populateFamily sets
  // the content's size itself.
  items->setGeometry(0, 0, frame.width(), frame.height());
  items->setFrameShape(QFrame::NoFrame);
  items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  items->setWidget(content_);
  setBackground(editors::panelGrey());
  populateFamily();
}

void FontChooserView::setBackground(const QColor &colour) {
  // The viewport and the content widget paint their own backgrounds, so all three get the colour.
  for (QWidget *w : {static_cast<QWidget *>(this), items->viewport(), content_}) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
  }
}

void FontChooserView::populateFamily() {
  // Each cell is half the inset width and a fifth of its height. For a 400 x 500 view the inset is
  // 390 x 490, so font 7 gets a 195 x 98 cell at x 200, y 299.
  const QRectF inset = QRectF(0, 0, width(), height()).adjusted(5, 5, -5, -5);
  const QString current = delegate_ ? delegate_->getCurrentFontName() : QString();
  double contentHeight = 0;
  for (int i = 0; i < fontNames.size(); ++i) {
    const QRectF cell(inset.x() + (i % 2) * inset.width() / 2, inset.y() + inset.height() * (i / 2) / 5,
                      inset.width() / 2, inset.height() / 5);
    auto *label = new QLabel(QStringLiteral("Quorrel"), content_);
    label->setGeometry(cell.adjusted(5, 5, -5, -5).toRect());
    label->setAlignment(Qt::AlignCenter);
    label->setFont(editors::editorFont(fontNames[i], 16));
    label->setProperty("fontIndex", i);
    label->setFocusPolicy(Qt::StrongFocus);
    label->setCursor(Qt::PointingHandCursor);
    label->setAccessibleName(fontNames[i]);
    label->setToolTip(fontNames[i]);
    label->installEventFilter(this);
    labels.push_back(label);
    // One fifth of the view's height is added per line of two. The 16 fonts make 8 lines, so the
    // content is 8/5 of the view high and the rest scrolls.
    if (i % 2 == 0) contentHeight += height() / 5.0;
  }
  // The content is sized by hand: its width is the view's width less the vertical scroll bar, and
  // its height is the sum from above.
  content_->resize(width() - items->verticalScrollBar()->sizeHint().width(), static_cast<int>(contentHeight));
  // A current font that is not offered gives -1, so no label is outlined.
  setOutlined(static_cast<int>(fontNames.indexOf(current)));
}

void FontChooserView::setOutlined(int chosen) {
  for (size_t i = 0; i < labels.size(); ++i) {
    // Every label's sheet is rewritten, which also removes the outline from the one chosen before.
    const int border = int(i) == chosen ? 1 : 0;
    labels[i]->setStyleSheet(
        QStringLiteral("QLabel { color: white; border: %1px solid white; border-radius: 4px; }"
                       "QLabel:focus { background: #333333; }")
            .arg(border));
    labels[i]->setProperty("outlined", border == 1);
  }
}

void FontChooserView::labelTapped(int i) {
  if (i < 0 || i >= fontNames.size()) return;
  if (delegate_) delegate_->fontChanged(fontNames[i]);
  setOutlined(i);
}

bool FontChooserView::eventFilter(QObject *watched, QEvent *event) {
  auto *label = qobject_cast<QLabel *>(watched);
  // Only labels made by populateFamily carry fontIndex; other objects go to the base filter.
  if (label && label->property("fontIndex").isValid()) {
    const int i = label->property("fontIndex").toInt();
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
      labelTapped(i);
      // Returning true consumes the event, so the label does nothing more with it.
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        labelTapped(i);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
