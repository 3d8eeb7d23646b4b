/*
 * Sets up what the fuzz targets share. startApplication makes one offscreen Qt application with
 * logging silenced and QUORREL_HOME in a new temporary folder, and it must run first because song
 * and homeFile read that variable. song writes a generated WAVE file into the folder once, loads
 * it and hands out the same engine afterwards. toneWav builds that WAVE file byte by byte, with
 * put16 and put32 writing little-endian fields.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cmath>
#include <cstdlib>

#include "audio/AudioEngine.h"

namespace fuzz {

namespace {
// Low byte first: 0x1234 is written as 0x34, then 0x12.
void put16(QByteArray &b, uint16_t v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray &b, uint32_t v) {
  put16(b, uint16_t(v & 0xFFFF));
  put16(b, uint16_t(v >> 16));
}
}  // namespace

void startApplication() {
  // The static lambda runs only on the first call, and the application is never deleted.
  static QGuiApplication *app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    if (qEnvironmentVariableIsEmpty("QUORREL_HOME")) {
      QByteArray folder = QDir::tempPath().toUtf8() + "/quorrel-fuzz-XXXXXX";
      // mkdtemp replaces the XXXXXX in place; if it fails, QUORREL_HOME stays unset.
      if (::mkdtemp(folder.data())) qputenv("QUORREL_HOME", folder);
    }
    // These are static because Qt keeps referring to argc and argv after construction.
    static int argc = 1;
    static char name[] = "quorrel-fuzz";
    static char *argv[] = {name, nullptr};
    // Quiet: the readers under test log every rejection.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

QByteArray toneWav(int frames, int channels, int rate) {
  QByteArray b;
  // 11025 frames x 2 channels x 2 bytes = 44100 data bytes.
  const uint32_t dataBytes = uint32_t(frames * channels * 2);
  b.append("RIFF");
  // The RIFF size counts the 36 header bytes after this field plus the data.
  put32(b, 36 + dataBytes);
  b.append("WAVEfmt ");
  put32(b, 16);
  put16(b, 1);
  put16(b, uint16_t(channels));
  put32(b, uint32_t(rate));
  // Byte rate is rate x channels x 2: 44100 x 2 x 2 = 176400.
  put32(b, uint32_t(rate) * uint32_t(channels) * 2u);
  put16(b, uint16_t(channels * 2));
  put16(b, 16);
  b.append("data");
  put32(b, dataBytes);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      put16(b, uint16_t(int16_t(
                   std::lround(12000 * std::sin(i * (0.05 + 0.02 * c)) * (i % 11025 < 4000 ? 1.0 : 0.3)))));
  return b;
}

std::shared_ptr<AudioEngine> song() {
  static std::shared_ptr<AudioEngine> engine = [] {
    const QString path = QDir(qEnvironmentVariable("QUORREL_HOME")).filePath("fuzz-song.wav");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(toneWav(11025, 2, 44100));
    f.close();
    auto e = std::make_shared<AudioEngine>(path, nullptr);
    // The load result is not checked, so the engine is returned either way.
    e->waitUntilLoaded();
    return e;
  }();
  return engine;
}

QString homeFile(const QString &name) {
  return QDir(qEnvironmentVariable("QUORREL_HOME")).filePath(name);
}

QByteArray themeFrameInput(int themeId, uint8_t time, const QByteArray &parameters) {
  QByteArray input;
  // The id is stored in one char, so only its low byte is kept.
  input.append(char(themeId));
  input.append(char(time));
  return input + parameters;
}

}  // namespace fuzz
