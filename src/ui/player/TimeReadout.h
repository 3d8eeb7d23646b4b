#pragma once
// The time read-out beside the player bar: "1:23.4 / 3:45.0", the playhead
// and the song's length in minutes, seconds and tenths. It reads the position
// ten times a second while shown.
#include <QLabel>
#include <QTimer>
#include <functional>

class TimeReadout : public QLabel {
  Q_OBJECT

 public:
  explicit TimeReadout(QWidget *parent = nullptr);

  void setSources(std::function<float()> position, std::function<float()> total);
  // Reads the sources now.
  void refresh();

  // "m:ss.t" (tenths cut, not rounded up past the song's end); negative and
  // non-finite times read as 0.
  static QString formatTime(double seconds);
  static QString readout(double position, double total);

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  std::function<float()> position_;
  std::function<float()> total_;
  QTimer timer_;
};
