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

namespace qtest {

// A song whose channel count changes midway: `stereoSeconds` of a stereo MP3
// (440 Hz left, 660 Hz right, 44100 Hz) followed byte for byte by
// `monoSeconds` of a mono MP3 (550 Hz, 22050 Hz), as `cat` joins two files.
// Made with the ffmpeg command (false when it is missing or fails).
bool writeStereoThenMonoMp3(const QString &path, double stereoSeconds, double monoSeconds);

}  // namespace qtest
