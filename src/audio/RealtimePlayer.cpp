/*
 * Adapts an AudioEngine to PlaybackClock and drives a FrameTarget from a Qt timer. Each tick draws
 * the theme at the player's own position_ and then steps it by a fixed 1/30 s, taking the clock's
 * position only when the two drift apart while playing. The clock is looked up again through
 * clockSource_ on every use, so the getters follow whatever engine the theme has at that moment.
 * The player registers itself as transport delegate when a theme is set, which routes end-of-song
 * into audioEngineReachedEnd, and it unregisters on destruction.
 */
#include "audio/RealtimePlayer.h"

#include <cmath>

namespace {

// Forwards each call unchanged; engine_ is not null because engineClock makes no adapter for a
// null engine.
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
  clockSource_ = [](FrameTarget &theme) { return engineClock(theme.engine()); };
}

RealtimePlayer::~RealtimePlayer() {
  // The timer goes first, so its lambda, which captures this, is gone before the delegate is
  // cleared.
  displayLink_.reset();
  // The engine must not call back into a player that is gone.
  if (auto c = clock()) c->setTransportDelegate(nullptr);
}

void RealtimePlayer::setClockSource(ClockSource source) {
  clockSource_ = std::move(source);
}

std::shared_ptr<PlaybackClock> RealtimePlayer::clock() const {
  if (!theme_ || !clockSource_) return nullptr;
  return clockSource_(*theme_);
}

void RealtimePlayer::setTheme(const std::shared_ptr<FrameTarget> &theme) {
  theme_ = theme;
  auto c = clock();
  if (c) c->setTransportDelegate(this);
  if (theme_) {
    // Drawn at the clock's position, or 0 without one; position_ itself is left as it was.
    theme_->drawFrame(c ? c->getPosition() : 0.0f);
    if (frameDrawn_) frameDrawn_();
  }
}

void RealtimePlayer::startTicking() {
  displayLink_ = std::make_unique<QTimer>();
  displayLink_->setTimerType(Qt::PreciseTimer);
  // The phase restarts so the first interval is the first entry of the pattern.
  tickPhase_ = 0;
  displayLink_->setInterval(kTickPattern[0]);
  QObject::connect(displayLink_.get(), &QTimer::timeout, [this] {
    // The phase cycles 1, 2, 0, giving intervals 33, 34, 33 ms, so every three ticks take 100 ms.
    tickPhase_ = (tickPhase_ + 1) % 3;
    displayLink_->setInterval(kTickPattern[tickPhase_]);
    update();
  });
  displayLink_->start();
}

void RealtimePlayer::play() {
  if (!theme_ || playing_) return;
  playing_ = true;
  if (!displayLink_) startTicking();
  if (auto c = clock()) c->play();
}

void RealtimePlayer::pause() {
  // Only the audio stops; the timer keeps ticking, and update no longer advances position_.
  if (auto c = clock()) c->stop();
  playing_ = false;
}

void RealtimePlayer::stop() {
  if (!playing_) return;
  displayLink_.reset();
  if (auto c = clock()) c->stop();
  playing_ = false;
}

void RealtimePlayer::setPosition(float seconds) {
  if (auto c = clock()) c->setPosition(seconds);
  position_ = seconds;
  // Without a running timer no tick would redraw, so the frame is drawn here at once.
  if (!displayLink_ && theme_) {
    theme_->drawFrame(seconds);
    if (frameDrawn_) frameDrawn_();
  }
}

float RealtimePlayer::getPosition() const {
  return clock() ? position_ : 0.0f;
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
  // With position_ 10.0 and the clock at 10.1, the gap of 0.1 s exceeds two frames and the player
  // jumps to 10.1. While paused there is no resync, so a position set by hand stays put.
  if (std::fabs(p - position_) > kResyncThreshold && playing_) position_ = p;
  theme_->drawFrame(position_);
  if (frameDrawn_) frameDrawn_();
  // Stepping after drawing means the first tick shows the position the player started from.
  if (playing_) position_ += kFrameStep;
}

void RealtimePlayer::audioEngineReachedEnd(AudioEngine *) {
  // Rewinding while the timer still exists skips the immediate redraw; stop then ends the timer,
  // and only after both is the delegate told.
  setPosition(0);
  stop();
  if (delegate_) delegate_->playerReachedEnd();
}
