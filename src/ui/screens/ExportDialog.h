#pragma once
// Where the movie goes: one choice per export target (YouTube, YouTube 4K,
// Instagram square and portrait, Reels/TikTok/Shorts, the master), a switch
// for 60 frames per second, and Export. Each change is remembered at once
// (ExportChoice) and announced, so the preview takes the chosen shape while
// the dialog is open; Export asks for the movie.
#include <QDialog>

#include "app/ExportChoice.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExportDialog(QWidget *parent = nullptr);

  ExportChoice choice() const { return choice_; }

  // One line describing a target's movie: "1920 × 1080 · 30 fps · MP4 (H.264 + AAC)".
  static QString describe(const ExportTarget &target, int framesPerSecond, int32_t quality);

  // --- the controls, for the window and the tests
  QButtonGroup *targetChooser() const { return targets_; }
  QCheckBox *sixtyFrames() const { return sixty_; }
  QPushButton *exportButton() const { return export_; }

 signals:
  // The choice changed (and has been stored).
  void choiceChanged(const ExportChoice &choice);
  // Export was pressed; the dialog closes.
  void exportRequested(const ExportChoice &choice);

 private:
  void targetChanged(int index);
  void rateChanged(bool sixty);
  void refreshDescriptions();

  ExportChoice choice_;
  QButtonGroup *targets_ = nullptr;
  QList<QLabel *> descriptions_;
  QCheckBox *sixty_ = nullptr;
  QPushButton *export_ = nullptr;
};
