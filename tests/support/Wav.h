#pragma once
// Writes generated sound as 16-bit PCM WAV files for tests.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qtest {

// Interleaved 16-bit samples, any channel count and rate. More than two
// channels are written as WAVE_FORMAT_EXTENSIBLE with the standard speaker
// mask (6 channels: FL FR FC LFE BL BR).
bool writeWav(const QString &path, const std::vector<int16_t> &interleaved, int channels, int sampleRate);

// A stereo 44100 Hz song of `frames` frames; sample(frame, channel) gives
// each value in -1 ... 1 (scaled by 32767 and rounded).
bool writeStereoWav(const QString &path, int frames,
                    const std::function<double(int frame, int channel)> &sample);

}  // namespace qtest
