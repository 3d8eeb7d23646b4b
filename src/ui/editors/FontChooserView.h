#pragma once
// The sixteen fonts the font row offers, each showing the word "Quorrel" in
// that font, two to a line; the current one is outlined. Clicking one (or
// pressing Enter on it) chooses it.
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <vector>

class FontChooserDelegate {
 public:
  virtual ~FontChooserDelegate() = default;
  virtual void fontChanged(const QString &fontName) = 0;
  virtual QString getCurrentFontName() = 0;
};

class FontChooserView : public QWidget {
  Q_OBJECT
 public:
  FontChooserView(const QRect &frame, FontChooserDelegate *delegate, QWidget *parent = nullptr);

  static const QStringList &offeredFonts();

  void populateFamily();
  // The colour behind the samples (the chooser, its scroll area and content).
  void setBackground(const QColor &colour);
  void labelTapped(int i);

  QStringList fontNames;
  QScrollArea *items = nullptr;
  std::vector<QLabel *> labels;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void setOutlined(int i);
  FontChooserDelegate *delegate_;
  QWidget *content_ = nullptr;
};
