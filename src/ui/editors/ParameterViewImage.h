#pragma once
// Picture row: a thumbnail of the parameter's picture (click to choose
// another), a remove button when the picture may be cleared and, for list
// parameters, a line of further thumbnails with remove buttons, "+" and the
// timeline edit button. A chosen picture is framed on the crop screen when
// the parameter asks for an aspect, then stored in the writable folder.
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <vector>

#include "ui/editors/ImageResizerView.h"
#include "ui/editors/ParameterViewBase.h"

class ParameterViewImage : public ParameterViewBase {
  Q_OBJECT
 public:
  explicit ParameterViewImage(const ThemeParameterPtr &parameter, QWidget *parent = nullptr);

  void updateArray();
  void updateEditInTimelineButton();

  // Actions (slot -1 is the parameter's own picture).
  void btnClick(int slot);
  void btnAddImage();
  void removeBtnClick();
  void listImageRemove(int k);
  void editInTimeline();
  // A file was chosen for the slot in currentIndex().
  void pictureChosen(const QString &path);
  // A framed (or directly taken) picture is stored for currentIndex().
  void storePicture(const QImage &picture);

  int currentIndex() const { return currentIndex_m; }
  // The last refusal shown to the user ("" when none).
  QString lastError() const { return lastError_; }

  // Asks the user for a picture file; replaceable (tests). The default is a
  // file dialog that starts in the Pictures folder.
  static std::function<QString(QWidget *parent)> &filePicker();

  QPushButton *button = nullptr;
  QPushButton *removeButton = nullptr;
  QPushButton *addImageButton = nullptr;
  QPushButton *editInTimelineButton = nullptr;
  std::vector<QPushButton *> listItems;
  std::vector<QPushButton *> removeButtons;
  QPointer<ImageResizerView> resizer;

 protected:
  void layoutTextlabel(QLabel *label) override;
  void layoutControls() override;

 private:
  QPushButton *makeThumbnail(const QString &value, int slot);
  void refuse(const QString &text);
  int currentIndex_m = -1;
  QString lastError_;
};
