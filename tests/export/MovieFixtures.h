#pragma once
// Fixtures for the export tests: generated songs, a frame provider that draws
// a known picture per frame, a recording renderer delegate, and a reader that
// takes a finished movie apart with libavformat.
#include <QImage>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "export/VideoRenderer.h"

namespace exporttest {

// A 16-bit PCM WAVE file of `seconds` of a sine tone at `amplitude` (0..1).
bool writeWav(const QString &path, double seconds, int sampleRate, int channels, double amplitude = 0.5);

// The picture of frame k: vertical stripes showing k's bits over a gradient,
// so different frames differ strongly and a shifted or scaled picture shows.
QImage framePicture(int k, int width, int height);

// Mean absolute difference per colour channel (0..255) of two pictures of the
// same size, over the first `rows` rows (all when < 0).
double meanAbsError(const QImage &a, const QImage &b, int rows = -1);

class FakeProvider : public VideoFrameProviderDelegate {
 public:
  FakeProvider(float total, QString song, int width, int height)
      : total_(total), song_(std::move(song)), width_(width), height_(height) {}

  float getTotalTime() override { return total_; }
  QString pathForAudioFile() override { return song_; }
  QImage frameForTime(float t, Size size) override;
  // Pictures of a fixed size, drawn from nothing: nothing to ready.
  void setFrame(const Rect &) override {}
  void setFramesPerSecond(int) override {}
  void drawFrame(float) override {}
  void reset() override {}

  // The next frameForTime call from index `frame` on waits until release().
  void holdAt(int frame);
  // Blocks until the drawing thread waits at the hold.
  void waitUntilHeld();
  void release();
  // frameForTime returns a null picture from this frame on.
  void nullFrom(int frame) { nullFrom_ = frame; }

  std::vector<float> times();

 private:
  float total_;
  QString song_;
  int width_;
  int height_;
  int nullFrom_ = -1;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<float> times_;
  int holdAt_ = -1;
  bool held_ = false;
};

class RecordingDelegate : public VideoRendererDelegate {
 public:
  explicit RecordingDelegate(Size size) : size_(size) {}
  void videoRendererProgress(float p) override { progress.push_back(p); }
  void videoRendererFinished(std::optional<QString> file) override {
    ++finishedCount;
    finishedFile = file;
  }
  void videoRendererCancelled() override { ++cancelledCount; }
  Size videoRendererGetOutputSize() override { return size_; }

  int outcomes() const { return finishedCount + cancelledCount; }

  std::vector<float> progress;
  int finishedCount = 0;
  int cancelledCount = 0;
  std::optional<QString> finishedFile;

 private:
  Size size_;
};

// Runs the Qt event loop until the delegate has an outcome, then a little
// longer so a second outcome would show. False if none came in two minutes.
bool waitForOutcome(const RecordingDelegate &delegate);

struct MovieInfo {
  bool opened = false;
  QString formatName;
  QStringList topLevelBoxes;  // the file's top-level atom types, in order
  // video
  QString videoCodec;
  int width = 0;
  int height = 0;
  double avgFrameRate = 0;
  double realFrameRate = 0;
  std::vector<double> framePresentationTimes;  // seconds, sorted
  QImage firstFrame;                           // decoded, full coded size
  QImage lastFrame;
  std::vector<uint8_t> firstFrameLuma;  // the first frame's Y plane, width x height
  QString videoProfile;                 // "High", "Main", ...
  QString pixelFormat;                  // "yuv420p"
  QString colourPrimaries, colourTransfer, colourSpace, colourRange;  // "bt709", "tv"
  double videoDuration = 0;                                           // seconds, the stream's
  int decodedFrames = 0;
  int decodeErrors = 0;  // packets of either stream a decoder refused
  // audio
  QString audioCodec;
  QString audioProfile;  // "LC" for AAC
  int64_t audioBitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  double audioDuration = 0;  // seconds, the stream's
  int64_t audioSamples = 0;  // per channel (decoded, for compressed audio)
  int peakLeft = 0;
  int peakRight = 0;
  int64_t leftRightDifferences = 0;  // samples where left != right
};

MovieInfo readMovie(const QString &path);

// Collects log messages while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  QStringList messages() const;
  bool contains(const QString &prefix) const;
};

}  // namespace exporttest
