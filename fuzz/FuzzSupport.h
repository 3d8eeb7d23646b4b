#pragma once
// What the fuzz targets share: a headless Qt application in a private writable
// folder, and the inputs each target reads, in the layout the targets and the
// seed writer agree on.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

class AudioEngine;

namespace fuzz {

// Starts the offscreen Qt application once, with QUORREL_HOME in a fresh
// temporary folder (unless already set) so nothing outside it is written.
void startApplication();

// The writable folder + name.
QString homeFile(const QString &name);

// A loaded quarter-second song (a generated tone) in the writable folder:
// short, so every frame's analysis is quick.
std::shared_ptr<AudioEngine> song();

// theme_frame input: byte 0 picks the theme (modulo the registry's size),
// byte 1 the song time (byte / 255 of the song), the rest is the theme's
// parameter array data.
constexpr size_t kThemeHeader = 2;
QByteArray themeFrameInput(int themeId, uint8_t time, const QByteArray &parameters);

// The bytes of a stereo 16-bit WAVE file of a tone (frames at 44100 Hz).
QByteArray toneWav(int frames, int channels, int rate);

}  // namespace fuzz
