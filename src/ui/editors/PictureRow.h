#pragma once
// Picture row: a thumbnail of the parameter's picture (click to choose
// another), a remove button when the picture may be cleared and, for list
// parameters, a line of further thumbnails with remove buttons, "+" and the
// timeline edit button. A chosen picture is framed in the crop dialog when
// the parameter asks for an aspect, then sent as an edit that stores it.
#include <QPointer>
#include <functional>

#include "ui/editors/CropScreen.h"
#include "ui/editors/ListRow.h"

class PictureRow : public ListRow {
  Q_OBJECT
 public:
  explicit PictureRow(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  // Asks for a picture for a slot (-1: the own picture; the list's size: a
  // new entry).
  void choosePicture(int slot);
  // A file was chosen for the slot: read, framed when the parameter wants an
  // aspect, and sent.
  void pictureChosen(const QString &path, int slot);
  void addValue() override;
  void removeValue(int k) override;
  // Clears the own picture (parameters that may have none).
  void clearPicture();

  QPushButton *thumbnail() const { return thumbnail_; }
  QPushButton *listThumbnail(int k) const { return static_cast<QPushButton *>(listItems()[k]); }
  QPushButton *clearButton() const { return clearButton_; }
  CropScreen *cropScreen() const { return cropScreen_; }
  // The last refusal shown to the user ("" when none).
  QString lastError() const { return lastError_; }

  // Asks the user for a picture file; replaceable (tests). The default is a
  // file dialog that starts in the Pictures folder.
  static std::function<QString(QWidget *parent)> &filePicker();

 protected:
  QWidget *makeListItem(int k, const Value &value) override;
  void showListValue(QWidget *item, const Value &value) override;
  void showOwnValue() override;
  void layoutControls() override;

 private:
  QPushButton *makeThumbnail(const QString &value, int slot);
  void refuse(const QString &text);
  QPushButton *thumbnail_ = nullptr;
  QPushButton *clearButton_ = nullptr;
  QPointer<CropScreen> cropScreen_;
  QString lastError_;
};
