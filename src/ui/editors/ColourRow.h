#pragma once
// Colour row: a swatch of the parameter's colour and, for list parameters, a
// grid of further swatches in rows of six, each with a remove button, "+" and
// the timeline edit button. A swatch opens a colour dialog that shows every
// change at once; OK keeps the colour as one undo step, Cancel puts it back.
#include <QColorDialog>

#include "ui/editors/ListRow.h"

class ColourRow : public ListRow {
  Q_OBJECT
 public:
  explicit ColourRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);
  ~ColourRow() override;

  QPushButton *swatch() const { return swatch_; }
  QPushButton *listSwatch(int k) const { return static_cast<QPushButton *>(listItems()[k]); }
  QColorDialog *dialog() const { return dialog_; }
  // The swatch the dialog edits (-1: the own colour).
  int dialogSlot() const { return dialogSlot_; }

  // Opens the dialog on a swatch (-1: the own colour).
  void openDialog(int slot);
  void closeDialog();
  void addValue() override;
  void removeValue(int k) override;

 protected:
  QWidget *makeListItem(int k, const Value &value) override;
  void showListValue(QWidget *item, const Value &value) override;
  void showOwnValue() override;

 private:
  QString swatchName(int slot) const;
  QPushButton *makeSwatch(const QColor &colour, int slot);
  void dialogChanged(const QColor &colour);
  void endDialogEdit();
  void revertDialogEdit();
  QPushButton *swatch_ = nullptr;
  QColorDialog *dialog_ = nullptr;
  int dialogSlot_ = -1;
  Colour dialogStart_;  // the colour the dialog opened with
  bool dialogEditing_ = false;
};
