/*
 * Builds the grid of font samples and the readable font names. FontChooser makes one FontSample
 * per offered PostScript name, lays them out two to a line in a scroll area and sends each
 * sample's click to sampleChosen. sampleChosen highlights the sample through setCurrentFont and
 * then emits fontChosen. Callers also use setCurrentFont to follow a change of the parameter, and
 * it emits nothing. Each sample finds the installed family and style that really draws its font,
 * and paints its readable name in that font over a caption in the interface's font.
 */
#include "ui/editors/FontChooser.h"

#include <QApplication>
#include <QFontInfo>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui/editors/EditorStyle.h"

const QStringList &FontChooser::offeredFonts() {
  // The order here is the order of the grid: font i goes to line i / 2, column i % 2.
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

QString FontChooser::readableName(const QString &postScriptName) {
  // Names whose parts do not read well when split at capitals.
  static const QHash<QString, QString> known = {
      {QStringLiteral("TimesNewRomanPS-ItalicMT"), QStringLiteral("Times New Roman Italic")},
      {QStringLiteral("BodoniSvtyTwoITCTT-Book"), QStringLiteral("Bodoni 72 Book")},
      {QStringLiteral(".SFUIText-Bold"), QStringLiteral("SF UI Text Bold")},
      {QStringLiteral(".SFUIText-Light"), QStringLiteral("SF UI Text Light")},
      {QStringLiteral("Baskerville-SemiBold"), QStringLiteral("Baskerville Semibold")}};
  // The table is checked first, so these names never go through the splitting below.
  if (auto it = known.find(postScriptName); it != known.end()) return *it;
  // Family and style are split at "-"; words start at a capital that follows
  // a small letter, or at the last capital of a run followed by a small one
  // ("DINAlternate": "DIN Alternate").
  QString name = postScriptName;
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  name.replace(QLatin1Char('-'), QLatin1Char(' '));
  QString out;
  for (int i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // The check on a trailing space keeps a capital that follows a former "-" from getting a
    // second space. Tracing "DINAlternate-Bold": "I" and "N" are followed by capitals, so they get
    // no space; "A" follows "N" and comes before a small "l", so it gets one; "B" follows the
    // space from "-". The result is "DIN Alternate Bold". A digit before a capital also starts a
    // word.
    if (i > 0 && c.isUpper() && !out.endsWith(QLatin1Char(' '))) {
      const QChar before = name[i - 1];
      const bool nextSmall = i + 1 < name.size() && name[i + 1].isLower();
      if (before.isLower() || before.isDigit() || (before.isUpper() && nextSmall)) out += QLatin1Char(' ');
    }
    out += c;
  }
  // simplified trims the ends and merges any runs of spaces that are left.
  return out.simplified();
}

// --- one sample

namespace {
// Uses the style name the font system reports. When there is none, it builds one from the flags:
// "Bold Italic", "Bold", "Italic" or empty.
QString styleOf(const QFontInfo &info) {
  QString style = info.styleName();
  if (style.isEmpty()) {
    style = info.bold() ? QStringLiteral("Bold") : QString();
    if (info.italic()) style += style.isEmpty() ? QStringLiteral("Italic") : QStringLiteral(" Italic");
  }
  return style;
}
}  // namespace

FontSample::FontSample(const QString &postScriptName, QWidget *parent)
    : ChoiceButton(parent), postScriptName_(postScriptName) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFont(editors::editorFont(postScriptName, 17));
  const QString readable = FontChooser::readableName(postScriptName);
  setText(readable);
  // QFontInfo describes the font actually matched, which differs from the requested name when that
  // font is not installed.
  const QFontInfo info(font());
  const QString style = styleOf(info);
  // Without the foundry fontconfig adds to a family's name ("C059 [UKWN]").
  static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]"));
  const QString family = info.family().remove(foundry);
  // drawnWith_ is set here because showCurrent and the tool tip below both read it.
  drawnWith_ = style.isEmpty() ? family : family + QLatin1Char(' ') + style;
  setAccessibleName(readable);
  showCurrent();
  setToolTip(QStringLiteral("%1\nStored as %2\nDrawn with %3").arg(readable, postScriptName, drawnWith_));
  setMinimumHeight(56);
}

void FontSample::setCurrent(bool current) {
  // An unchanged state returns early, so there is no repaint and the accessible description is not
  // set again.
  if (current_ == current) return;
  current_ = current;
  showCurrent();
  update();
}

void FontSample::showCurrent() {
  // A plain button to screen readers (pressing it chooses the font); the
  // description says whether it is the chosen one.
  const QString drawn = QStringLiteral("Drawn with %1").arg(drawnWith_);
  setAccessibleDescription(current_ ? QStringLiteral("Chosen. ") + drawn : drawn);
}

void FontSample::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette &pal = palette();
  // The 1.5-point inset keeps the 2-point border of the current sample inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QColor fill = pal.color(QPalette::Base);
  // The fill is a darkened highlight for the current sample, the lightened base colour under the
  // mouse, and the plain base colour otherwise.
  if (current_)
    fill = pal.color(QPalette::Highlight).darker(160);
  else if (underMouse())
    fill = fill.lighter(140);
  p.setPen(QPen(current_ ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), current_ ? 2 : 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, 4, 4);
  if (hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::Highlight).lighter(150), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 3, 3);
  }
  const QRectF inner = box.adjusted(8, 4, -8, -4);
  p.setPen(pal.color(QPalette::Text));
  p.setFont(font());
  const QFontMetrics big(font());
  // The name gets the inner box less its bottom 16 points, which the 15-point caption line below
  // takes.
  p.drawText(inner.adjusted(0, 0, 0, -16), Qt::AlignLeft | Qt::AlignVCenter,
             big.elidedText(text(), Qt::ElideRight, int(inner.width())));
  // The caption in the interface's font: every attribute set, so nothing is
  // taken from the sample's own font.
  QFont small = QApplication::font();
  small.setFamilies(QApplication::font().families());
  small.setFamily(QApplication::font().family());
  small.setWeight(QFont::Normal);
  small.setItalic(false);
  small.setStretch(QFont::Unstretched);
  small.setPixelSize(11);
  p.setFont(small);
  p.setPen(pal.color(QPalette::PlaceholderText));
  const QFontMetrics fm(small);
  p.drawText(
      QRectF(inner.left(), inner.bottom() - 15, inner.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
      fm.elidedText(QStringLiteral("Drawn with %1").arg(drawnWith_), Qt::ElideRight, int(inner.width())));
}

// --- the chooser

FontChooser::FontChooser(const QString &current, QWidget *parent)
    : QWidget(parent), fontNames_(offeredFonts()) {
  setAccessibleName(QStringLiteral("Fonts"));
  auto *content = new QWidget;
  auto *grid = new QGridLayout(content);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setSpacing(6);
  for (int i = 0; i < fontNames_.size(); ++i) {
    auto *sample = new FontSample(fontNames_[i], content);
    // The lambda captures i, so each sample reports its own index, which is its place in
    // fontNames_.
    connect(sample, &QAbstractButton::clicked, this, [this, i] { sampleChosen(i); });
    grid->addWidget(sample, i / 2, i % 2);
    samples_.push_back(sample);
  }
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content follows the scroll area's width and the horizontal bar is off, so the two columns
  // narrow and do not scroll sideways.
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setWidget(content);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scrollArea_);
  // This runs after the samples exist, otherwise there would be nothing to highlight.
  setCurrentFont(current);
}

void FontChooser::setCurrentFont(const QString &name) {
  // indexOf gives -1 for a name that is not offered, so no sample matches and all highlights are
  // cleared.
  const int chosen = static_cast<int>(fontNames_.indexOf(name));
  for (size_t i = 0; i < samples_.size(); ++i) samples_[i]->setCurrent(int(i) == chosen);
}

void FontChooser::sampleChosen(int i) {
  if (i < 0 || i >= fontNames_.size()) return;
  setCurrentFont(fontNames_[i]);
  // The highlight moves before the signal, so receivers already see the chosen sample marked.
  emit fontChosen(fontNames_[i]);
}
