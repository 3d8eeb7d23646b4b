#include "audio/RealtimePlayer.h"

#include <cmath>

namespace {

class AudioEngineClock : public PlaybackClock {
 public:
  explicit AudioEngineClock(std::shared_ptr<AudioEngine> engine) : engine_(std::move(engine)) {}
  float getPosition() const override { return engine_->getPosition(); }
  void setPosition(float seconds) override { engine_->setPosition(seconds); }
  float getTotalTime() const override { return engine_->getTotalTime(); }
  float getPeakForFactor(float factor) const override { return engine_->getPeakForFactor(factor); }
  void play() override { engine_->play(); }
  void stop() override { engine_->stop(); }
  void setTransportDelegate(AudioEngineTransportDelegate *delegate) override {
    engine_->setTransportDelegate(delegate);
  }

 private:
  std::shared_ptr<AudioEngine> engine_;
};

// Timer intervals in milliseconds that add up to exactly 100 ms per three
// ticks, so the tick rate is 30 per second on average and the constant clock
// step does not drift against the audio.
constexpr int kTickPattern[3] = {33, 33, 34};

}  // namespace

std::shared_ptr<PlaybackClock> engineClock(const std::shared_ptr<AudioEngine> &engine) {
  if (!engine) return nullptr;
  return std::make_shared<AudioEngineClock>(engine);
}

RealtimePlayer::RealtimePlayer() {
  clockSource_m = [](FrameTarget &theme) { return engineClock(theme.engine()); };
}

RealtimePlayer::~RealtimePlayer() {
  displayLink_m.reset();
  // The engine must not call back into a player that is gone.
  if (auto c = clock()) c->setTransportDelegate(nullptr);
}

void RealtimePlayer::setClockSource(ClockSource source) {
  clockSource_m = std::move(source);
}

std::shared_ptr<PlaybackClock> RealtimePlayer::clock() const {
  if (!theme_m || !clockSource_m) return nullptr;
  return clockSource_m(*theme_m);
}

void RealtimePlayer::setTheme(const std::shared_ptr<FrameTarget> &theme) {
  theme_m = theme;
  auto c = clock();
  if (c) c->setTransportDelegate(this);
  if (theme_m) {
    theme_m->drawFrame(c ? c->getPosition() : 0.0f);
    if (frameDrawn_m) frameDrawn_m();
  }
}

void RealtimePlayer::startTicking() {
  displayLink_m = std::make_unique<QTimer>();
  displayLink_m->setTimerType(Qt::PreciseTimer);
  tickPhase_m = 0;
  displayLink_m->setInterval(kTickPattern[0]);
  QObject::connect(displayLink_m.get(), &QTimer::timeout, [this] {
    tickPhase_m = (tickPhase_m + 1) % 3;
    displayLink_m->setInterval(kTickPattern[tickPhase_m]);
    update();
  });
  displayLink_m->start();
}

void RealtimePlayer::play() {
  if (!theme_m || playing_m) return;
  playing_m = true;
  if (!displayLink_m) startTicking();
  if (auto c = clock()) c->play();
}

void RealtimePlayer::pause() {
  if (auto c = clock()) c->stop();
  playing_m = false;
}

void RealtimePlayer::stop() {
  if (!playing_m) return;
  displayLink_m.reset();
  if (auto c = clock()) c->stop();
  playing_m = false;
}

void RealtimePlayer::setPosition(float seconds) {
  if (auto c = clock()) c->setPosition(seconds);
  position_m = seconds;
  if (!displayLink_m && theme_m) {
    theme_m->drawFrame(seconds);
    if (frameDrawn_m) frameDrawn_m();
  }
}

float RealtimePlayer::getPosition() const {
  return clock() ? position_m : 0.0f;
}

float RealtimePlayer::getTotalTime() const {
  auto c = clock();
  return c ? c->getTotalTime() : 0.01f;
}

float RealtimePlayer::getPeakForFactor(float factor) const {
  auto c = clock();
  return c ? c->getPeakForFactor(factor) : 0.0f;
}

void RealtimePlayer::update() {
  auto c = clock();
  if (!c) return;
  const float p = c->getPosition();
  if (std::fabs(p - position_m) > kResyncThreshold && playing_m) position_m = p;
  theme_m->drawFrame(position_m);
  if (frameDrawn_m) frameDrawn_m();
  if (playing_m) position_m += kFrameStep;
}

void RealtimePlayer::audioEngineReachedEnd(AudioEngine *) {
  setPosition(0);
  stop();
  if (delegate_m) delegate_m->playerReachedEnd();
}
