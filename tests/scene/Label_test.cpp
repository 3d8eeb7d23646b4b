#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "scene/Fonts.h"
#include "scene/View.h"

using namespace scene;

namespace {

// Rows and columns of the picture that hold any non-black pixel.
QRect inkBox(const QImage &img) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qRed(img.pixel(x, y)) > 60) r |= QRect(x, y, 1, 1);
  return r;
}

QImage renderLabel(const std::optional<QString> &text, double size, int alignment, int lines, Rect frame) {
  View root(Rect(0, 0, 200, 100));
  auto label = std::make_shared<Label>(frame);
  label->setFont(fontWithName("DejaVuSans", size));
  label->setTextColor(Colour{1, 1, 1, 1});
  label->setText(text);
  label->setTextAlignment(alignment);
  label->setNumberOfLines(lines);
  root.addSubview(label);
  return root.renderToImage();
}

}  // namespace

TEST(Label, TextIsCentredVerticallyAndAlignedHorizontally) {
  const Rect frame(0, 0, 200, 100);
  const QRect left = inkBox(renderLabel(QString("Wave"), 20, TextAlignmentLeft, 1, frame));
  const QRect centre = inkBox(renderLabel(QString("Wave"), 20, TextAlignmentCenter, 1, frame));
  const QRect right = inkBox(renderLabel(QString("Wave"), 20, TextAlignmentRight, 1, frame));
  ASSERT_FALSE(left.isEmpty());
  EXPECT_LT(left.left(), 4);
  EXPECT_GT(right.right(), 195);
  EXPECT_NEAR(centre.center().x(), 100, 3);
  // The line's box is centred, so the ink sits near the middle.
  EXPECT_NEAR(centre.center().y(), 50, 6);
  EXPECT_GT(centre.height(), 10);  // 20-pixel font: capitals about 14 tall
  EXPECT_LT(centre.height(), 22);
}

TEST(Label, NoTextEmptyTextAndSizeZeroDrawNothing) {
  const Rect frame(0, 0, 200, 100);
  EXPECT_TRUE(inkBox(renderLabel(std::nullopt, 20, 1, 1, frame)).isEmpty());
  EXPECT_TRUE(inkBox(renderLabel(QString(""), 20, 1, 1, frame)).isEmpty());
  EXPECT_TRUE(inkBox(renderLabel(QString("Wave"), 0, 1, 1, frame)).isEmpty());
  EXPECT_TRUE(inkBox(renderLabel(QString("Wave"), 20, 1, 1, Rect(0, 0, 0, 0))).isEmpty());
  EXPECT_EQ(Label::measureText("Wave", fontWithName("DejaVuSans", 0), 100).height, 0);
}

TEST(Label, WrapsWordsOnlyWhenAskedTo) {
  const QString text = "one two three four five six";
  const Rect frame(0, 0, 80, 100);
  const QRect single = inkBox(renderLabel(text, 14, 0, 1, frame));
  const QRect wrapped = inkBox(renderLabel(text, 14, 0, 0, frame));
  const QRect two = inkBox(renderLabel(text, 14, 0, 2, frame));
  EXPECT_LE(single.right(), 80);  // cut to the width
  EXPECT_LT(single.height(), 20);
  EXPECT_GT(wrapped.height(), 38);  // several lines
  EXPECT_LE(wrapped.right(), 80);
  EXPECT_GT(two.height(), 20);
  EXPECT_LT(two.height(), wrapped.height());
}

TEST(Label, MeasureTextWrapsAtWordsAndGrowsDownwards) {
  const QFont font = fontWithName("DejaVuSans", 20);
  const Size oneLine = Label::measureText("Hello", font, 1000);
  EXPECT_GT(oneLine.width, 40);
  EXPECT_LT(oneLine.width, 70);
  EXPECT_NEAR(oneLine.height, 23.3, 2.5);  // one line of a 20-pixel font

  const Size wrapped = Label::measureText("Hello Hello Hello", font, oneLine.width * 1.5);
  EXPECT_NEAR(wrapped.height, 3 * oneLine.height, 0.5);
  EXPECT_LE(wrapped.width, oneLine.width * 1.5);
  EXPECT_EQ(Label::measureText("", font, 100).width, 0);
  EXPECT_EQ(Label::measureText("", font, 100).height, 0);
  // Twice the font size, about twice the size.
  const Size big = Label::measureText("Hello", fontWithName("DejaVuSans", 40), 1000);
  EXPECT_NEAR(big.width / oneLine.width, 2.0, 0.1);
}

TEST(Label, RedrawsShowEveryChangeAsAFreshLabelWould) {
  // A label keeps its rendered text between frames; each change that shapes
  // the text must still show up exactly as a newly made label draws it.
  View root(Rect(0, 0, 200, 100));
  auto label = std::make_shared<Label>(Rect(10, 10, 180, 60));
  label->setFont(fontWithName("DejaVuSans", 20));
  label->setTextColor(Colour{1, 1, 1, 1});
  label->setText(QString("Wave"));
  root.addSubview(label);
  (void)root.renderToImage();

  struct Step {
    const char *what;
    std::function<void(Label &)> change;
  } steps[] = {
      {"text", [](Label &l) { l.setText(QString("Tide")); }},
      {"colour",
       [](Label &l) {
         l.setTextColor(Colour{1, 0.5f, 0.25f, 1});
       }},
      {"font", [](Label &l) { l.setFont(fontWithName("DejaVuSans-Bold", 24)); }},
      {"alignment", [](Label &l) { l.setTextAlignment(TextAlignmentRight); }},
      {"half a pixel", [](Label &l) { l.setFrame(Rect(10.5, 10.25, 180, 60)); }},
      {"size", [](Label &l) { l.setFrame(Rect(10.5, 10.25, 120, 80)); }},
      // Wrapped text: its measured block follows the text, width and font.
      {"wrapped",
       [](Label &l) {
         l.setNumberOfLines(0);
         l.setText(QString("Wave after wave"));
       }},
      {"more words", [](Label &l) { l.setText(QString("Wave after wave after wave")); }},
      {"narrower", [](Label &l) { l.setFrame(Rect(10.5, 10.25, 70, 80)); }},
      {"smaller font", [](Label &l) { l.setFont(fontWithName("DejaVuSans-Bold", 12)); }},
      {"one line again", [](Label &l) { l.setNumberOfLines(1); }},
  };
  for (const Step &s : steps) {
    s.change(*label);
    const QImage cached = root.renderToImage();
    View fresh(Rect(0, 0, 200, 100));
    auto copy = std::make_shared<Label>(label->frame());
    copy->setFont(label->font());
    copy->setTextColor(label->textColor());
    copy->setText(label->text());
    copy->setTextAlignment(label->textAlignment());
    copy->setNumberOfLines(label->numberOfLines());
    fresh.addSubview(copy);
    const QImage expected = fresh.renderToImage();
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) {
        const QRgb a = cached.pixel(x, y), b = expected.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LE(worst, 2) << s.what;
  }
}

// Laying out a text costs with its length, and wrapping one unbroken run
// with the square of the run's length: what is laid out is bounded and has
// break opportunities, while what shows stays the text.
TEST(Label, LaidOutTextIsBoundedAndLongRunsCanBreak) {
  struct Case {
    const char *what;
    QString text;
  };
  const Case cases[] = {
      {"a megabyte-long token", QString(1 << 20, QChar('x'))},
      {"64 k characters of words", QString("word ").repeated(64 * 1024 / 5)},
      {"a long run of letters with marks", QString("e\u0301").repeated(5000)},
      {"a long run of emoji", QString("\U0001F600").repeated(3000)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString wrapped = Label::textForLayout(c.text, true);
    QString shown = wrapped;
    shown.remove(QChar(0x200B));
    EXPECT_LE(shown.size(), Label::kMaxLaidOutCharacters);
    EXPECT_TRUE(c.text.startsWith(shown));
    EXPECT_GE(shown.size(), Label::kMaxLaidOutCharacters - 1);
    // No run without a break opportunity is much longer than the bound.
    int run = 0, longest = 0;
    for (const QChar ch : wrapped) {
      run = ch.isSpace() || ch == QChar(0x200B) ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2 * Label::kMaxUnbrokenRun + 2);
    EXPECT_EQ(Label::textForLayout(c.text, false), shown);
  }
  // Ordinary text passes as it is.
  EXPECT_EQ(Label::textForLayout("Breaking News!", true), "Breaking News!");
  // A wrapped megabyte token measures as its first part does.
  const QFont font = fontWithName("DejaVuSans", 12);
  const Size huge = Label::measureText(QString(1 << 20, QChar('x')), font, 300);
  const Size part = Label::measureText(QString(Label::kMaxLaidOutCharacters, QChar('x')), font, 300);
  EXPECT_EQ(huge.height, part.height);
  EXPECT_GT(huge.height, 10 * 12);
}
