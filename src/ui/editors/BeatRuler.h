#pragma once
// The timeline editor's time scale: along its top edge, a tick at every beat
// of the song (taller and brighter where a bar starts) and the time in
// minutes and seconds every few seconds. Positions map as the markers' stems
// do: a fraction p of the song lies at x = 50 + (width - 50) * p.
#include <QWidget>

#include "audio/BeatAnalysis.h"

class BeatRuler : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 24;

  explicit BeatRuler(QWidget *parent = nullptr);
  void setSong(double seconds, const BeatGrid &beats);

  // The x of a song time, and the seconds between two time labels at the
  // current width (for tests).
  double xForTime(double seconds) const;
  double labelStep() const;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  double seconds_ = 0;
  BeatGrid beats_;
};
