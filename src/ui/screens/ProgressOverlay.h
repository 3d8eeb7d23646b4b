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
  float progress() const { return progress_m; }
  // The filled width in pixels.
  double fillWidth() const { return progress_m * width(); }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  float progress_m = 0;
};

// Twelve spokes turning a step every 1/12 s while spinning.
class Spinner : public QWidget {
  Q_OBJECT

 public:
  explicit Spinner(QWidget *parent = nullptr);
  void start();
  void stop();
  bool isSpinning() const { return timer_m.isActive(); }
  int step() const { return step_m; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QTimer timer_m;
  int step_m = 0;
};

class ProgressOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFadeMs = 500;

  explicit ProgressOverlay(QWidget *parent, const QString &description = QStringLiteral("Rendering movie..."),
                           int jobId = 0, bool canSkip = true);

  // Fades in over half a second.
  void present();
  // Fades out over half a second, then hides, emits disappeared and deletes
  // itself.
  void disappear();

  // 0 ... 1 of the render done (values outside are held to it).
  void setProgress(float progress);
  float progress() const;
  // How many frames the whole render draws; enables the frame rate line.
  void setTotalFrames(int frames) { totalFrames_m = frames; }

  // "22.5 frames per second · 0:30 left" for a render `progress` done after
  // `elapsedSeconds`; empty until there is something to say.
  static QString statusLine(float progress, int totalFrames, double elapsedSeconds);

  int jobId() const { return jobId_m; }
  QString statusText() const;
  QPushButton *cancelButton() const { return skip_m; }
  RenderProgressBar *progressBar() const { return percent_m; }
  Spinner *spinner() const { return wheel_m; }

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

  int jobId_m;
  int totalFrames_m = 0;
  QElapsedTimer clock_m;
  QLabel *title_m = nullptr;
  QLabel *subtitle_m = nullptr;
  QLabel *status_m = nullptr;
  RenderProgressBar *percent_m = nullptr;
  QPushButton *skip_m = nullptr;
  Spinner *wheel_m = nullptr;
  bool removing_m = false;
};
