#pragma once
// The overlay that covers the window while a movie renders: a title
// ("Rendering movie..."), a warning not to leave, a progress bar with the
// frames per second and the time left under it, a Cancel button and a
// spinner. The render runs on other threads; the overlay keeps its spinner
// turning on its own timer so the window visibly stays alive.
//
// The owner feeds it setProgress (and setTotalFrames for the frame rate),
// listens to cancelRequested and calls disappear when the render has ended.
// The overlay follows its parent's size, keeps keyboard focus among its own
// controls, and deletes itself once faded out: hold it in a QPointer.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QGraphicsOpacityEffect;

// A rounded white outline filled with white from the left: p of the width.
class RenderProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit RenderProgressBar(QWidget *parent = nullptr);
  void setProgress(float progress);
  float progress() const { return progress_; }
  // The filled width in pixels.
  double fillWidth() const { return progress_ * width(); }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  float progress_ = 0;
};

// Twelve spokes turning a step every 1/12 s while spinning.
class Spinner : public QWidget {
  Q_OBJECT

 public:
  explicit Spinner(QWidget *parent = nullptr);
  void start();
  void stop();
  bool isSpinning() const { return timer_.isActive(); }
  int step() const { return step_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QTimer timer_;
  int step_ = 0;
};

class ProgressOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFadeMs = 500;

  explicit ProgressOverlay(QWidget *parent, const QString &description = QStringLiteral("Rendering movie..."),
                           int jobId = 0, bool canSkip = true);

  // The line under the title (a movie's wording by default).
  void setSubtitle(const QString &text);
  QString subtitle() const;

  // Fades in over half a second.
  void present();
  // Fades out over half a second, then hides, emits disappeared and deletes
  // itself.
  void disappear();

  // 0 ... 1 of the render done (values outside are held to it).
  void setProgress(float progress);
  float progress() const;
  // How many frames the whole render draws; enables the frame rate line.
  void setTotalFrames(int frames) { totalFrames_ = frames; }

  // "22.5 frames per second · 0:30 left" for a render `progress` done after
  // `elapsedSeconds`; empty until there is something to say.
  static QString statusLine(float progress, int totalFrames, double elapsedSeconds);

  int jobId() const { return jobId_; }
  QString statusText() const;
  QPushButton *cancelButton() const { return skip_; }
  RenderProgressBar *progressBar() const { return percent_; }
  Spinner *spinner() const { return wheel_; }

 signals:
  // Cancel was pressed (the spinner has stopped); each press tells again.
  void cancelRequested(int jobId);
  void disappeared();

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void skipJob();
  void fade(double from, double to, bool thenRemove);

  int jobId_;
  int totalFrames_ = 0;
  QElapsedTimer clock_;
  QLabel *title_ = nullptr;
  QLabel *subtitle_ = nullptr;
  QLabel *status_ = nullptr;
  RenderProgressBar *percent_ = nullptr;
  QPushButton *skip_ = nullptr;
  Spinner *wheel_ = nullptr;
  bool removing_ = false;
};
