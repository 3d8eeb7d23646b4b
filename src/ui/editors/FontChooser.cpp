#include "ui/editors/FontChooser.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "ui/editors/EditorStyle.h"

const QStringList &FontChooser::offeredFonts() {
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

FontChooser::FontChooser(const QRect &frame, const QString &current, QWidget *parent)
    : QWidget(parent), fontNames_(offeredFonts()) {
  setGeometry(frame);
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setGeometry(0, 0, frame.width(), frame.height());
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  scrollArea_->setWidget(content_);
  setBackground(editors::panelGrey());
  populate(current);
}

void FontChooser::setBackground(const QColor &colour) {
  for (QWidget *w : {static_cast<QWidget *>(this), scrollArea_->viewport(), content_}) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
  }
}

void FontChooser::populate(const QString &current) {
  const QRectF inset = QRectF(0, 0, width(), height()).adjusted(5, 5, -5, -5);
  double contentHeight = 0;
  for (int i = 0; i < fontNames_.size(); ++i) {
    const QRectF cell(inset.x() + (i % 2) * inset.width() / 2, inset.y() + inset.height() * (i / 2) / 5,
                      inset.width() / 2, inset.height() / 5);
    auto *label = new QLabel(QStringLiteral("Quorrel"), content_);
    label->setGeometry(cell.adjusted(5, 5, -5, -5).toRect());
    label->setAlignment(Qt::AlignCenter);
    label->setFont(editors::editorFont(fontNames_[i], 16));
    label->setProperty("fontIndex", i);
    label->setFocusPolicy(Qt::StrongFocus);
    label->setCursor(Qt::PointingHandCursor);
    label->setAccessibleName(fontNames_[i]);
    label->setToolTip(fontNames_[i]);
    label->installEventFilter(this);
    samples_.push_back(label);
    if (i % 2 == 0) contentHeight += height() / 5.0;
  }
  content_->resize(width() - scrollArea_->verticalScrollBar()->sizeHint().width(),
                   static_cast<int>(contentHeight));
  setCurrentFont(current);
}

void FontChooser::setCurrentFont(const QString &name) {
  setOutlined(static_cast<int>(fontNames_.indexOf(name)));
}

void FontChooser::setOutlined(int chosen) {
  for (size_t i = 0; i < samples_.size(); ++i) {
    const int border = int(i) == chosen ? 1 : 0;
    samples_[i]->setStyleSheet(
        QStringLiteral("QLabel { color: white; border: %1px solid white; border-radius: 4px; }"
                       "QLabel:focus { background: #333333; }")
            .arg(border));
    samples_[i]->setProperty("outlined", border == 1);
  }
}

void FontChooser::sampleChosen(int i) {
  if (i < 0 || i >= fontNames_.size()) return;
  setOutlined(i);
  emit fontChosen(fontNames_[i]);
}

bool FontChooser::eventFilter(QObject *watched, QEvent *event) {
  auto *label = qobject_cast<QLabel *>(watched);
  if (label && label->property("fontIndex").isValid()) {
    const int i = label->property("fontIndex").toInt();
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
      sampleChosen(i);
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        sampleChosen(i);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
