#pragma once
// The strip under the preview: a play/pause button in the square at its left
// and, beside it, the song's peak outline with a yellow playhead. Pressing the
// outline and dragging scrubs through the song; releasing starts playback.
//
// The bar does not know the player. Its owner gives it the song's peaks, a
// way to read the playback position and the song's length, and acts on its
// signals:
//   playPauseClicked            toggle playback, then call setPlayingVisual
//   scrubStarted(seconds)       pause the player and move it to `seconds`
//   scrubMoved(seconds)         move the player to `seconds`
//   scrubFinished(seconds)      move the player to `seconds` and play
//                               (the bar already shows "pause")
//   seekRequested(seconds)      move the player, playback state unchanged
//                               (Left/Right/Home/End on the focused bar, or
//                               assistive technology setting its value)
// Every time a signal carries lies within 0 ... total time. A scrub cut short
// (the bar hidden mid-drag) finishes at the current position.
//
// The bar repaints itself 60 times a second on a precise timer while it is
// visible and not halted. For assistive technology it is a slider named
// "Song position" whose value is the position in seconds.
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

class PlayerBar : public QWidget {
  Q_OBJECT

 public:
  // The song's peak at a fraction 0 ... 1 of its length (0 ... 2, as the
  // audio engine's envelope); called about W/4 times per repaint.
  using PeakSource = std::function<float(float factor)>;
  // The playback position in seconds.
  using PositionSource = std::function<float()>;

  static constexpr int kHeight = 50;
  static constexpr int kRefreshHz = 60;

  explicit PlayerBar(QWidget *parent = nullptr);
  ~PlayerBar() override;

  void setPeakSource(PeakSource source);
  void setPositionSource(PositionSource source);
  void setTotalTime(float seconds);
  float totalTime() const { return totalTime_; }
  // The position the source reports (0 without a source).
  float position() const;

  // A halted bar stops its refresh timer (while a song loads, say).
  void setHalted(bool halted);
  bool isHalted() const { return halted_; }
  bool isRefreshing() const { return refresh_.isActive(); }

  // Shows "pause" (playing) or "play" (stopped) on the button.
  void setPlayingVisual(bool playing);
  bool playingVisual() const { return playing_; }
  bool isScrubbing() const { return touchDown_; }
  QToolButton *playPauseButton() const { return playpause_; }

  // The drawing of a W x H bar (the play button's square is H wide):
  // a one-pixel line every 4 pixels from x = H, centred on the middle line,
  // at least one pixel high...
  static std::vector<QRectF> peakLines(const QSizeF &size, const PeakSource &peaks);
  // ...and the 3-pixel playhead centred at x = H + (W - H) * position / total.
  static QRectF playheadRect(const QSizeF &size, float position, float totalTime);
  // The song time under x, not yet limited to the song.
  static float timeAtX(double x, const QSizeF &size, float totalTime);

 signals:
  void playPauseClicked();
  void scrubStarted(float seconds);
  void scrubMoved(float seconds);
  void scrubFinished(float seconds);
  void seekRequested(float seconds);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  friend class PlayerBarAccessible;
  void update60Hz();
  void updateRefreshTimer();
  float clampedTimeAt(double x) const;
  void notifyAccessibleValue();

  PeakSource peaks_;
  PositionSource positionSource_;
  float totalTime_ = 0;
  bool halted_ = false;
  bool touchDown_ = false;
  bool playing_ = false;
  QToolButton *playpause_ = nullptr;
  QTimer refresh_;
  int refreshPhase_ = 0;
  int lastAnnouncedSecond_ = -1;
};
