#include "ui/widgets/ChoiceButton.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {
// The subclass draws the button; a blank one does for the keys.
class BlankChoice : public ChoiceButton {
 protected:
  void paintEvent(QPaintEvent *) override {}
};
}  // namespace

TEST(ChoiceButton, ReturnEnterAndSpacePressItOtherKeysDoNot) {
  struct Case {
    Qt::Key key;
    int clicks;
  };
  // Enter is the keypad's.
  const Case cases[] = {
      {Qt::Key_Return, 1}, {Qt::Key_Enter, 1}, {Qt::Key_Space, 1}, {Qt::Key_A, 0}, {Qt::Key_Escape, 0}};
  for (const Case &c : cases) {
    BlankChoice button;
    button.resize(100, 40);
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, c.key);
    EXPECT_EQ(clicked.size(), c.clicks) << "key " << int(c.key);
  }
}
