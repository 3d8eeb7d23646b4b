#pragma once
// Font row: a button showing the font's name; it opens the font chooser in a
// small window next to it, which stays open while fonts are tried.
#include <QDialog>
#include <QPushButton>

#include "ui/editors/FontChooserView.h"
#include "ui/editors/ParameterViewBase.h"

class ParameterViewFont : public ParameterViewBase, public FontChooserDelegate {
  Q_OBJECT
 public:
  explicit ParameterViewFont(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  void btnClick();
  void closePickerView();
  void fontChanged(const QString &fontName) override;
  QString getCurrentFontName() override;

  QPushButton *button = nullptr;
  FontChooserView *fontChooser = nullptr;
  QDialog *pickerView = nullptr;

 protected:
  void layoutTextlabel(QLabel *label) override;
  void layoutControls() override;
};
