/*
 * Mixes every registered BufferPlayer into one process-wide SDL device. If no real device opens, a
 * clock thread instead calls render with a null mix, which moves the playheads without producing
 * sound. start and stop keep a user count, and applyRunStateLocked turns that count into pausing
 * or running the device or the clock. The device opens lazily, through ensureOpen, the first time
 * a player plays. mutex_ guards the device and clock state, while playersMutex_ guards only the
 * player list, which the render thread also reads.
 */
#include "audio/AudioOutput.h"

#include <SDL.h>

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio/BufferPlayer.h"

namespace {
constexpr int kBufferFrames = 256;  // ~5.8 ms at 44100 Hz
constexpr int kClockTickMs = 5;
}  // namespace

AudioOutput &AudioOutput::instance() {
  // Lives until the process ends.
  static AudioOutput output;
  return output;
}

AudioOutput::~AudioOutput() {
  // The clock thread is moved out under the lock and joined after it is released, because
  // clockLoop needs mutex_ to see quit_.
  std::thread clock;
  unsigned device = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    clock = std::move(clockThread_);
    device = device_;
    device_ = 0;
  }
  clockWake_.notify_all();
  if (clock.joinable()) clock.join();
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++users_;
  applyRunStateLocked();
}

void AudioOutput::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Extra stop calls cannot push the count below zero.
  if (users_ > 0) --users_;
  applyRunStateLocked();
}

bool AudioOutput::isRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return users_ > 0;
}

bool AudioOutput::usesClock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_;
}

void AudioOutput::addPlayer(const std::shared_ptr<BufferPlayer> &player) {
  if (!player) return;
  std::lock_guard<std::mutex> lock(playersMutex_);
  // Adding the same player twice leaves a single entry.
  if (std::find(players_.begin(), players_.end(), player) == players_.end()) players_.push_back(player);
}

void AudioOutput::removePlayer(const BufferPlayer *player) {
  // Once this returns the output thread no longer touches the player.
  std::lock_guard<std::mutex> lock(playersMutex_);
  std::erase_if(players_, [player](const auto &p) { return p.get() == player; });
}

void AudioOutput::ensureOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  // opened_ is set even when opening fails, so a failed open is not retried and the clock stays in
  // use.
  if (!opened_) openLocked();
  applyRunStateLocked();
}

void AudioOutput::openLocked() {
  opened_ = true;
  // The clock is the default and is cleared only when a real device opens.
  clock_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    const char *driver = SDL_GetCurrentAudioDriver();
    // The dummy driver sleeps whole milliseconds per buffer and so runs
    // noticeably fast; a clock keeps such playheads in real time.
    if (driver && std::strcmp(driver, "dummy") != 0) {
      SDL_AudioSpec want{};
      SDL_AudioSpec have{};
      want.freq = BufferPlayer::kSampleRate;
      want.format = AUDIO_S16SYS;
      want.channels = BufferPlayer::kChannels;
      want.samples = kBufferFrames;
      want.callback = &AudioOutput::sdlCallback;
      want.userdata = this;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (device_ != 0) {
        clock_ = false;
        qInfo("Audio output: %s", driver);
      } else {
        qWarning("Audio output unavailable (%s); playback follows a clock", SDL_GetError());
      }
    }
    // The audio subsystem is released on the clock path, so the destructor quits it only when a
    // device exists.
    if (clock_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    qWarning("Audio output unavailable (%s); playback follows a clock", SDL_GetError());
  }
  if (clock_) clockThread_ = std::thread([this] { clockLoop(); });
}

void AudioOutput::applyRunStateLocked() {
  const bool run = users_ > 0;
  // Before the device opens, only users_ changes; ensureOpen applies it later.
  if (!opened_) return;
  if (clock_) {
    clockRun_ = run;
    clockWake_.notify_all();
  } else if (device_ != 0) {
    SDL_PauseAudioDevice(device_, run ? 0 : 1);
  }
}

void AudioOutput::clockLoop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mutex_);
  Clock::time_point last = Clock::now();
  double carry = 0.0;
  while (!quit_) {
    if (!clockRun_) {
      // After a pause the time base restarts, so the paused interval is never rendered.
      clockWake_.wait(lock, [this] { return quit_ || clockRun_; });
      last = Clock::now();
      carry = 0.0;
      continue;
    }
    clockWake_.wait_for(lock, std::chrono::milliseconds(kClockTickMs));
    if (quit_ || !clockRun_) continue;
    const Clock::time_point now = Clock::now();
    // Fractional frames carry over; for example, 5 ms gives 220.5 frames, so 220 are rendered and
    // the next tick renders 221.
    carry += std::chrono::duration<double>(now - last).count() * BufferPlayer::kSampleRate;
    last = now;
    const int frames = int(carry);
    carry -= frames;
    if (frames <= 0) continue;
    // The mutex is released while rendering, so start and stop are not held up by the players.
    lock.unlock();
    renderAll(nullptr, frames);
    lock.lock();
  }
}

void AudioOutput::renderAll(int32_t *mix, int frames) {
  std::lock_guard<std::mutex> lock(playersMutex_);
  // Holding playersMutex_ through rendering makes removePlayer wait until this pass ends.
  for (const auto &player : players_) player->render(mix, frames);
}

void AudioOutput::sdlCallback(void *self, unsigned char *stream, int len) {
  auto *output = static_cast<AudioOutput *>(self);
  // For example, 1024 bytes divided by 2 bytes times 2 channels gives 256 frames.
  const int frames = len / int(sizeof(int16_t) * BufferPlayer::kChannels);
  auto &mix = output->mix_;  // only this thread uses it
  mix.assign(size_t(frames) * BufferPlayer::kChannels, 0);
  output->renderAll(mix.data(), frames);
  auto *out = reinterpret_cast<int16_t *>(stream);
  // Players are summed in 32 bits, so overlapping loud players clip at the 16-bit limits instead
  // of wrapping.
  for (size_t i = 0; i < mix.size(); ++i) out[i] = int16_t(std::clamp<int32_t>(mix[i], -32768, 32767));
  const size_t written = mix.size() * sizeof(int16_t);
  if (size_t(len) > written) std::memset(stream + written, 0, size_t(len) - written);
}
