/*
 * Builds RIFF/WAVE files of 16-bit PCM in memory and writes them in one go. writeStereoWav samples
 * a function into interleaved stereo for writeWav. writeStereoThenMonoMp3 writes two tone WAVs,
 * encodes each with the ffmpeg command and joins the MP3 bytes.
 */
#include "support/Wav.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cmath>

namespace qtest {

namespace {
// RIFF fields are little-endian: the low byte goes first.
void put16(QByteArray &b, uint16_t v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray &b, uint32_t v) {
  put16(b, uint16_t(v & 0xFFFF));
  put16(b, uint16_t(v >> 16));
}
}  // namespace

bool writeWav(const QString &path, const std::vector<int16_t> &interleaved, int channels, int sampleRate) {
  const bool extensible = channels > 2;
  const uint32_t dataBytes = uint32_t(interleaved.size() * 2);
  const uint32_t fmtBytes = extensible ? 40 : 16;
  QByteArray b;
  b.append("RIFF");
  // The RIFF size counts everything after this field: "WAVE", the fmt chunk and the data chunk,
  // each chunk with its 8-byte header. Stereo with 4 samples gives 4 + 24 + 16 = 44.
  put32(b, 4 + (8 + fmtBytes) + (8 + dataBytes));
  b.append("WAVE");
  b.append("fmt ");
  put32(b, fmtBytes);
  put16(b, extensible ? 0xFFFE : 1);
  put16(b, uint16_t(channels));
  put32(b, uint32_t(sampleRate));
  // Byte rate: 44100 × 2 × 2 = 176400 for stereo.
  put32(b, uint32_t(sampleRate) * uint32_t(channels) * 2u);
  put16(b, uint16_t(channels * 2));
  put16(b, 16);
  if (extensible) {
    // 22 extra bytes: valid bits (2), channel mask (4) and the subformat (16).
    put16(b, 22);
    put16(b, 16);  // valid bits
    // Other counts set the lowest `channels` bits, so 3 channels give 0x7.
    put32(b, channels == 6 ? 0x3F : (1u << channels) - 1);
    // KSDATAFORMAT_SUBTYPE_PCM
    static const unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                          0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.append(reinterpret_cast<const char *>(pcm), 16);
  }
  b.append("data");
  put32(b, dataBytes);
  // The cast keeps each sample's two's-complement bit pattern.
  for (int16_t s : interleaved) put16(b, uint16_t(s));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(b) == b.size();
}

bool writeStereoWav(const QString &path, int frames, const std::function<double(int, int)> &sample) {
  std::vector<int16_t> data(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c)
      data[size_t(i) * 2 + c] = int16_t(std::lround(std::clamp(sample(i, c), -1.0, 1.0) * 32767.0));
  return writeWav(path, data, 2, 44100);
}

}  // namespace qtest

namespace qtest {

bool writeStereoThenMonoMp3(const QString &path, double stereoSeconds, double monoSeconds) {
  const auto encode = [](const QString &wav, const QString &mp3) {
    QProcess p;
    p.start("ffmpeg",
            {"-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", "-b:a", "128k", mp3});
    // Fails when ffmpeg cannot start, runs past 60 s, crashes or exits with a nonzero code.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  };
  const auto tone = [](int frames, int channels, int rate, const std::vector<double> &hz) {
    std::vector<int16_t> data(size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        data[size_t(i) * channels + c] =
            int16_t(std::lround(0.5 * 32767 * std::sin(2 * M_PI * hz[c] * i / rate)));
    return data;
  };
  const QString stereoWav = path + ".stereo.wav", monoWav = path + ".mono.wav";
  const QString stereoMp3 = path + ".stereo.mp3", monoMp3 = path + ".mono.mp3";
  // Short-circuits, so every later step is skipped after the first failure.
  bool ok = writeWav(stereoWav, tone(int(stereoSeconds * 44100), 2, 44100, {440, 660}), 2, 44100) &&
            writeWav(monoWav, tone(int(monoSeconds * 22050), 1, 22050, {550}), 1, 22050) &&
            encode(stereoWav, stereoMp3) && encode(monoWav, monoMp3);
  QByteArray joined;
  for (const QString &part : {stereoMp3, monoMp3}) {
    QFile f(part);
    ok = ok && f.open(QIODevice::ReadOnly);
    if (ok) joined += f.readAll();
  }
  QFile out(path);
  ok = ok && out.open(QIODevice::WriteOnly) && out.write(joined) == joined.size();
  // The intermediate files are removed whether or not the steps succeeded.
  for (const QString &temp : {stereoWav, monoWav, stereoMp3, monoMp3}) QFile::remove(temp);
  return ok;
}

}  // namespace qtest
