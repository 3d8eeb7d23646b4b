// Throughput of the export pipeline with a cheap synthetic frame provider, so
// that colour conversion and H.264 encoding are what is measured.
//
//   BM_Convert   RGB -> YUV 4:2:0 of one frame, one thread
//   BM_Encode    libx264 encoding and muxing of one converted frame
//   BM_Pipeline  the whole renderer (drawing thread, converters, encoder,
//                audio) on a 10 s song; frames/s and multiple of real time
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "export/ExportQuality.h"
#include "export/FrameConverter.h"
#include "export/MovieWriter.h"
#include "export/VideoRenderer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace {

// A minute of varied pictures would be realistic; 60 moving ones keep the
// encoder honest (no static frames to skip) while costing nothing to "draw".
std::vector<QImage> makePictures(int width, int height) {
  // Sixty RGB32 frames, each a gradient, 48 bars and a disc, all varying with k so that
  // consecutive frames differ.
  std::vector<QImage> pictures;
  for (int k = 0; k < 60; ++k) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    // The hue advances 6 degrees per picture, so the 60 pictures go once round the colour wheel;
    // the far end of the gradient sits 120 degrees further on.
    g.setColorAt(0, QColor::fromHsv((k * 6) % 360, 160, 220));
    g.setColorAt(1, QColor::fromHsv((k * 6 + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 48; ++i) {
      const double x = width * (i + 0.5) / 48.0;
      // Bar heights follow a sine of picture and bar index, between 0 and 40% of the picture
      // height, centred vertically on the middle row.
      const double h = height * 0.4 * (0.5 + 0.5 * std::sin(k * 0.3 + i * 0.7));
      p.fillRect(QRectF(x - 3, height / 2.0 - h / 2, 6, h), QColor(255, 255, 255, 200));
    }
    p.setBrush(QColor(255, 240, 200));
    // The disc slides from 20% of the width at k = 0 to 0.2 + 0.6 × 59/60 = 79% at k = 59.
    p.drawEllipse(QPointF(width * (0.2 + 0.6 * k / 60.0), height * 0.3), height * 0.08, height * 0.08);
    p.end();
    pictures.push_back(image);
  }
  return pictures;
}

// Writes a 16-bit stereo 44.1 kHz PCM WAV of a sine, the same in both channels, as the pipeline's
// audio track.
void writeWav(const QString &path, double seconds) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  const uint32_t frames = uint32_t(seconds * 44100);
  QDataStream out(&file);
  // QDataStream defaults to big-endian, while WAV fields are little-endian.
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  // RIFF size: 36 header bytes plus 4 data bytes per stereo frame.
  out << uint32_t(36 + frames * 4);
  out.writeRawData("WAVEfmt ", 8);
  out << uint32_t(16) << uint16_t(1) << uint16_t(2) << uint32_t(44100) << uint32_t(44100 * 4) << uint16_t(4)
      << uint16_t(16);
  out.writeRawData("data", 4);
  out << uint32_t(frames * 4);
  for (uint32_t i = 0; i < frames; ++i) {
    // A 220 Hz sine at amplitude 12000, well inside the int16 range.
    const int16_t s = int16_t(12000 * std::sin(2 * M_PI * 220.0 * i / 44100));
    out << s << s;
  }
}

// Measures only RGB to YUV conversion; all pictures are drawn before the timed loop.
void BM_Convert(benchmark::State &state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto pictures = makePictures(w, h);
  movie::FrameConverter converter(w, h);
  size_t k = 0;
  for (auto _ : state) {
    // Cycles through the 60 pictures, so consecutive conversions never see the same input.
    movie::FramePtr frame = converter.convert(pictures[k++ % pictures.size()]);
    benchmark::DoNotOptimize(frame.get());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Encode(benchmark::State &state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto pictures = makePictures(w, h);
  movie::FrameConverter converter(w, h);
  std::vector<movie::FramePtr> frames;
  // All conversion happens before the loop, so the timed part is encoding and muxing alone.
  for (const QImage &p : pictures) frames.push_back(converter.convert(p));
  QTemporaryDir dir;
  movie::MovieWriter writer;
  movie::MovieSettings s;
  s.path = dir.filePath("encode.mov");
  s.width = w;
  s.height = h;
  // The bitrate is picked from the output height, as an export does.
  s.bitrate = exportBitrateForHeight(h);
  if (!writer.open(s)) {
    state.SkipWithError(writer.error().toUtf8().constData());
    return;
  }
  int64_t k = 0;
  for (auto _ : state) {
    // A clone is handed over on each write, so the prepared frames stay intact for reuse; the
    // second argument counts up from 0.
    movie::FramePtr frame(av_frame_clone(frames[size_t(k) % frames.size()].get()));
    if (!writer.writeVideoFrame(std::move(frame), k++)) state.SkipWithError("write failed");
  }
  // Called after the timed loop, so closing the file is not measured.
  writer.finish();
  state.SetItemsProcessed(state.iterations());
}

// A provider whose frames cost only a vector lookup, so the pipeline benchmark measures
// conversion, encoding and audio rather than theme drawing.
class CheapProvider : public VideoFrameProviderDelegate {
 public:
  CheapProvider(std::vector<QImage> pictures, QString song, float total)
      : pictures_(std::move(pictures)), song_(std::move(song)), total_(total) {}
  float getTotalTime() override { return total_; }
  QImage frameForTime(float t, Size) override {
    // Time to picture: t × 30 rounded, then modulo 60; t = 2.51 s gives lround(75.3) = 75, which
    // is picture 15.
    return pictures_[size_t(std::lround(t * 30)) % pictures_.size()];
  }
  QString pathForAudioFile() override { return song_; }
  // Ready-made pictures: nothing to ready.
  void setFrame(const Rect &) override {}
  void setFramesPerSecond(int) override {}
  void drawFrame(float) override {}
  void reset() override {}

 private:
  std::vector<QImage> pictures_;
  QString song_;
  float total_;
};

// Records completion for the polling loop in BM_Pipeline: done is set on finish or cancel, ok only
// when finish reports a file.
class WaitingDelegate : public VideoRendererDelegate {
 public:
  explicit WaitingDelegate(Size size) : size_(size) {}
  void videoRendererProgress(float) override {}
  void videoRendererFinished(std::optional<QString> file) override {
    done = true;
    ok = file.has_value();
  }
  void videoRendererCancelled() override { done = true; }
  Size videoRendererGetOutputSize() override { return size_; }
  bool done = false;
  bool ok = false;

 private:
  Size size_;
};

void BM_Pipeline(benchmark::State &state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  constexpr float kSeconds = 10;
  QTemporaryDir dir;
  const QString song = dir.filePath("song.wav");
  writeWav(song, kSeconds);
  auto provider = std::make_shared<CheapProvider>(makePictures(w, h), song, kSeconds);
  double frames = 0;
  for (auto _ : state) {
    // A fresh delegate and renderer each iteration, so each render starts from scratch, while the
    // provider and its pictures are shared.
    auto delegate = std::make_shared<WaitingDelegate>(Size{double(w), double(h)});
    VideoRenderer renderer;
    renderer.setOutputPath(dir.filePath("movie.mov"));
    renderer.setBitrate(exportBitrateForHeight(h));
    renderer.renderWithProvider(provider, delegate);
    // Polls until the delegate reports finish or cancel, processing Qt events between 1 ms sleeps
    // so work queued for this thread can run.
    while (!delegate->done) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!delegate->ok) state.SkipWithError("render failed");
    // Counts 300 frames per render: 10 s at 30 frames per second.
    frames += kSeconds * 30;
  }
  state.SetItemsProcessed(int64_t(frames));
  // kIsRate divides by elapsed time, giving seconds of song per second of wall time: 20 s of song
  // rendered in 5 s reads 4.
  state.counters["realtime_x"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Convert)
    ->Args({848, 477})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Encode)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
// Two fixed iterations, since each one renders a whole 10 s movie.
BENCHMARK(BM_Pipeline)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

int main(int argc, char **argv) {
  // Hides FFmpeg messages below error level so they don't interleave with the benchmark report.
  av_log_set_level(AV_LOG_ERROR);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
