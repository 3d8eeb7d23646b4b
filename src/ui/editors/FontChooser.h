#pragma once
// The sixteen fonts the font row offers, each showing the word "Quorrel" in
// that font, two to a line; the current one is outlined. Clicking one (or
// pressing Enter on it) chooses it.
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <vector>

class FontChooser : public QWidget {
  Q_OBJECT
 public:
  FontChooser(const QRect &frame, const QString &current, QWidget *parent = nullptr);

  static const QStringList &offeredFonts();

  // The colour behind the samples (the chooser, its scroll area and content).
  void setBackground(const QColor &colour);
  // Outlines the font of that name (none when it is not offered).
  void setCurrentFont(const QString &name);
  void sampleChosen(int i);

  const QStringList &fontNames() const { return fontNames_; }
  const std::vector<QLabel *> &samples() const { return samples_; }

 signals:
  void fontChosen(const QString &name);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void populate(const QString &current);
  void setOutlined(int i);
  QStringList fontNames_;
  QScrollArea *scrollArea_ = nullptr;
  std::vector<QLabel *> samples_;
  QWidget *content_ = nullptr;
};
