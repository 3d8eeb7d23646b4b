#pragma once
// Font row: a button showing the font's readable name; it opens the font
// chooser in a window next to it, which stays open while fonts are tried.
#include <QDialog>
#include <QPushButton>

#include "ui/editors/FontChooser.h"
#include "ui/editors/ParameterRow.h"

class FontRow : public ParameterRow {
  Q_OBJECT
 public:
  explicit FontRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  void openChooser();
  void closeChooser();
  void refresh() override;

  QPushButton *button() const { return button_; }
  FontChooser *chooser() const { return chooser_; }
  QDialog *chooserWindow() const { return chooserWindow_; }

 protected:
  void layoutControls() override;

 private:
  void showFont(const QString &font);
  QPushButton *button_ = nullptr;
  FontChooser *chooser_ = nullptr;
  QDialog *chooserWindow_ = nullptr;
};
