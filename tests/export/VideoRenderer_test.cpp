#include "export/VideoRenderer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <future>

#include "MovieFixtures.h"
#include "audio/BufferPlayer.h"
#include "export/ExportQuality.h"
#include "export/FrameConverter.h"
#include "scene/Drawing.h"
#include "support/TempDir.h"
#include "support/Wav.h"

using namespace exporttest;

namespace {

struct Render {
  std::shared_ptr<FakeProvider> provider;
  std::shared_ptr<RecordingDelegate> delegate;
};

Render makeRender(float total, const QString &song, int width, int height) {
  return {std::make_shared<FakeProvider>(total, song, width, height),
          std::make_shared<RecordingDelegate>(Size{double(width), double(height)})};
}

}  // namespace

// Frame k is drawn for k/30 s and shown at k/30 s, for every k with k/30 < T;
// the audio is the whole song; the pictures survive encoding.
TEST(VideoRenderer, WritesEveryFrameAtItsTimeWithTheWholeSong) {
  struct Case {
    float seconds;
    int frames;
  };
  for (const Case c : {Case{10.0f, 300}, Case{10.01f, 301}}) {
    SCOPED_TRACE(c.seconds);
    qtest::TempHome home;
    const QString song = home.file("song.wav");
    ASSERT_TRUE(writeWav(song, c.seconds, 44100, 2));
    const int w = 64, h = 36;
    Render r = makeRender(c.seconds, song, w, h);
    VideoRenderer renderer;
    renderer.setOutputPath(home.file("movie.mov"));
    renderer.renderWithProvider(r.provider, r.delegate);
    EXPECT_TRUE(renderer.isRendering());
    ASSERT_TRUE(waitForOutcome(*r.delegate));
    EXPECT_FALSE(renderer.isRendering());
    ASSERT_EQ(r.delegate->finishedCount, 1);
    EXPECT_EQ(r.delegate->cancelledCount, 0);
    ASSERT_EQ(r.delegate->finishedFile, home.file("movie.mov"));

    const std::vector<float> times = r.provider->times();
    ASSERT_EQ(int(times.size()), c.frames);
    for (int k = 0; k < c.frames; ++k) ASSERT_EQ(times[size_t(k)], float(k) / 30.0f) << k;

    ASSERT_EQ(int(r.delegate->progress.size()), c.frames);
    EXPECT_EQ(r.delegate->progress.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(r.delegate->progress.begin(), r.delegate->progress.end()));
    EXPECT_LT(r.delegate->progress.back(), 1.0f);

    const MovieInfo m = readMovie(home.file("movie.mov"));
    ASSERT_TRUE(m.opened);
    EXPECT_EQ(m.videoCodec, "h264");
    EXPECT_EQ(m.width, w);
    EXPECT_EQ(m.height, h);
    EXPECT_DOUBLE_EQ(m.avgFrameRate, 30.0);
    EXPECT_DOUBLE_EQ(m.realFrameRate, 30.0);
    ASSERT_EQ(int(m.framePresentationTimes.size()), c.frames);
    for (int k = 0; k < c.frames; ++k) ASSERT_NEAR(m.framePresentationTimes[size_t(k)], k / 30.0, 1e-9) << k;

    EXPECT_EQ(m.audioCodec, "pcm_s16le");
    EXPECT_EQ(m.sampleRate, 44100);
    EXPECT_EQ(m.channels, 2);
    EXPECT_EQ(m.audioSamples, std::llround(double(c.seconds) * 44100));

    const QImage first = framePicture(0, w, h);
    const QImage last = framePicture(c.frames - 1, w, h);
    ASSERT_GT(meanAbsError(first, last), 20.0);  // the check below can tell them apart
    EXPECT_LT(meanAbsError(m.firstFrame, first), 6.0);
    EXPECT_LT(meanAbsError(m.lastFrame, last), 6.0);
  }
}

// The formats a user exports in, at both frame rates: frame k drawn for and
// shown at k / fps; MP4 carries H.264 High profile 4:2:0 tagged BT.709 and
// the whole song as AAC-LC stereo at 256 kbit/s, QuickTime the song as PCM;
// both put their index first, decode without error and have video and audio
// of the same length within a frame.
TEST(VideoRenderer, WritesEachFormatAtEachFrameRate) {
  struct Case {
    MovieFormat format;
    int fps;
  };
  for (const Case c :
       {Case{MovieFormat::Mp4, 30}, Case{MovieFormat::Mp4, 60}, Case{MovieFormat::QuickTime, 60}}) {
    const bool mp4 = c.format == MovieFormat::Mp4;
    SCOPED_TRACE(movieFormatKey(c.format).toStdString() + " " + std::to_string(c.fps));
    qtest::TempHome home;
    const QString song = home.file("song.wav");
    const float seconds = 2.01f;
    ASSERT_TRUE(writeWav(song, seconds, 44100, 2, 0.5));
    const int w = 96, h = 160;  // an upright shape
    Render r = makeRender(seconds, song, w, h);
    VideoRenderer renderer;
    renderer.setOutputPath(home.file("movie"));
    renderer.setFramesPerSecond(c.fps);
    renderer.setFormat(c.format);
    renderer.renderWithProvider(r.provider, r.delegate);
    ASSERT_TRUE(waitForOutcome(*r.delegate));
    ASSERT_EQ(r.delegate->finishedFile, home.file("movie"));

    const int frames = VideoRenderer::frameCount(seconds, c.fps);
    EXPECT_EQ(frames, c.fps * 2 + 1);
    const std::vector<float> times = r.provider->times();
    ASSERT_EQ(int(times.size()), frames);
    for (int k = 0; k < frames; ++k) ASSERT_EQ(times[size_t(k)], float(k) / float(c.fps)) << k;

    const MovieInfo m = readMovie(home.file("movie"));
    ASSERT_TRUE(m.opened);
    EXPECT_TRUE(m.formatName.contains("mp4")) << m.formatName.toStdString();
    EXPECT_LT(m.topLevelBoxes.indexOf("moov"), m.topLevelBoxes.indexOf("mdat"))
        << m.topLevelBoxes.join(",").toStdString();
    if (mp4) {
      EXPECT_EQ(m.topLevelBoxes.value(0), "ftyp");
    }
    EXPECT_EQ(m.videoCodec, "h264");
    if (mp4) {
      EXPECT_EQ(m.videoProfile, "High");
    }
    EXPECT_EQ(m.pixelFormat, "yuv420p");
    EXPECT_EQ(m.colourPrimaries, "bt709");
    EXPECT_EQ(m.colourTransfer, "bt709");
    EXPECT_EQ(m.colourSpace, "bt709");
    EXPECT_EQ(m.colourRange, "tv");
    EXPECT_EQ(QSize(m.width, m.height), QSize(w, h));
    EXPECT_DOUBLE_EQ(m.avgFrameRate, c.fps);
    ASSERT_EQ(int(m.framePresentationTimes.size()), frames);
    for (int k = 0; k < frames; ++k)
      ASSERT_NEAR(m.framePresentationTimes[size_t(k)], double(k) / c.fps, 1e-9) << k;
    EXPECT_EQ(m.decodedFrames, frames);
    EXPECT_EQ(m.decodeErrors, 0);
    EXPECT_LT(meanAbsError(m.lastFrame, framePicture(frames - 1, w, h)), 6.0);

    EXPECT_EQ(m.audioCodec, mp4 ? "aac" : "pcm_s16le");
    if (mp4) {
      EXPECT_EQ(m.audioProfile, "LC");
      // Asked for 256 kbit/s (FFmpeg's default would be 128); its rate
      // control spends a little less on a plain tone.
      EXPECT_GT(m.audioBitrate, 192000);
      EXPECT_LE(m.audioBitrate, 264000);
    }
    EXPECT_EQ(m.sampleRate, 44100);
    EXPECT_EQ(m.channels, 2);
    // The whole song (AAC's encoder delay trimmed), at its level.
    const double songSamples = double(seconds) * 44100;
    EXPECT_NEAR(double(m.audioSamples), songSamples, mp4 ? 1024.0 : 1.0);
    EXPECT_NEAR(m.peakLeft, 16384, mp4 ? 1200 : 400);
    EXPECT_NEAR(m.peakRight, 16384, mp4 ? 1200 : 400);
    EXPECT_NEAR(m.audioDuration, seconds, 0.001);
    EXPECT_NEAR(m.videoDuration, m.audioDuration, 1.0 / c.fps);
  }
}

// A provider that draws 848 x 477: the movie is 848 x 478 with the last row
// repeated, in a QuickTime file with its index before the media data.
TEST(VideoRenderer, OddHeightIsEncodedOneRowTallerWithoutScaling) {
  qtest::TempHome home;
  const Size size{848, 477};
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeWav(song, 0.5, 44100, 2));
  auto provider = std::make_shared<FakeProvider>(0.5f, song, 848, 477);
  auto delegate = std::make_shared<RecordingDelegate>(size);
  VideoRenderer renderer;
  renderer.setOutputPath(home.file("output.mp4"));
  renderer.renderWithProvider(provider, delegate);
  ASSERT_TRUE(waitForOutcome(*delegate));
  ASSERT_EQ(delegate->finishedFile, home.file("output.mp4"));

  const MovieInfo m = readMovie(home.file("output.mp4"));
  ASSERT_TRUE(m.opened);
  EXPECT_TRUE(m.formatName.contains("mov"));
  ASSERT_TRUE(m.topLevelBoxes.contains("moov") && m.topLevelBoxes.contains("mdat"))
      << m.topLevelBoxes.join(",").toStdString();
  EXPECT_LT(m.topLevelBoxes.indexOf("moov"), m.topLevelBoxes.indexOf("mdat"));
  EXPECT_EQ(m.width, 848);
  EXPECT_EQ(m.height, 478);
  EXPECT_EQ(m.framePresentationTimes.size(), 15u);
  EXPECT_LT(meanAbsError(m.firstFrame, framePicture(0, 848, 477), 477), 6.0);
  EXPECT_LT(meanAbsError(m.lastFrame, framePicture(14, 848, 477), 477), 6.0);
  // The extra row repeats the one above it.
  ASSERT_EQ(m.firstFrameLuma.size(), size_t(848 * 478));
  double rowDifference = 0;
  for (int x = 0; x < 848; ++x)
    rowDifference += std::abs(int(m.firstFrameLuma[476 * 848 + x]) - int(m.firstFrameLuma[477 * 848 + x]));
  EXPECT_LT(rowDifference / 848, 3.0);
}

// Any song format goes in as 44100 Hz stereo 16-bit; a mono song plays at
// full level on both sides and lasts as long as before.
TEST(VideoRenderer, ConvertsTheSongToStereo44100) {
  qtest::TempHome home;
  const QString song = home.file("mono.wav");
  ASSERT_TRUE(writeWav(song, 1.0, 22050, 1, 0.5));
  Render r = makeRender(1.0f, song, 32, 32);
  VideoRenderer renderer;
  renderer.setOutputPath(home.file("out.mp4"));
  renderer.renderWithProvider(r.provider, r.delegate);
  ASSERT_TRUE(waitForOutcome(*r.delegate));
  ASSERT_TRUE(r.delegate->finishedFile);

  const MovieInfo m = readMovie(home.file("out.mp4"));
  EXPECT_EQ(m.audioCodec, "pcm_s16le");
  EXPECT_EQ(m.sampleRate, 44100);
  EXPECT_EQ(m.channels, 2);
  EXPECT_NEAR(double(m.audioSamples), 44100.0, 2.0);
  EXPECT_EQ(m.leftRightDifferences, 0);
  EXPECT_NEAR(m.peakLeft, 16384, 400);
}

TEST(VideoRenderer, CancelStopsDrawingAndReportsCancelledOnce) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeWav(song, 3.0, 44100, 2));
  Render r = makeRender(3.0f, song, 64, 36);
  r.provider->holdAt(10);
  VideoRenderer renderer;
  renderer.setOutputPath(home.file("out.mp4"));
  renderer.renderWithProvider(r.provider, r.delegate);
  r.provider->waitUntilHeld();
  renderer.cancelRendering();
  EXPECT_FALSE(renderer.isRendering());
  r.provider->release();
  ASSERT_TRUE(waitForOutcome(*r.delegate));
  EXPECT_EQ(r.delegate->cancelledCount, 1);
  EXPECT_EQ(r.delegate->finishedCount, 0);
  EXPECT_EQ(r.provider->times().size(), 11u);  // frames 0 ... 10, none after the cancel
}

// A renderer destroyed mid-render still tells its delegate, once.
TEST(VideoRenderer, DestroyingARunningRendererReportsCancelled) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeWav(song, 3.0, 44100, 2));
  Render r = makeRender(3.0f, song, 64, 36);
  r.provider->holdAt(3);
  {
    VideoRenderer renderer;
    renderer.setOutputPath(home.file("out.mp4"));
    renderer.renderWithProvider(r.provider, r.delegate);
    r.provider->waitUntilHeld();
    r.provider->release();
  }
  ASSERT_TRUE(waitForOutcome(*r.delegate));
  EXPECT_EQ(r.delegate->cancelledCount, 1);
  EXPECT_EQ(r.delegate->finishedCount, 0);
}

TEST(VideoRenderer, FailuresDeliverNoFileOnceAndLogTheReason) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeWav(song, 0.5, 44100, 2));
  const QString picture = home.file("picture.png");  // a file FFmpeg reads, without sound
  ASSERT_TRUE(framePicture(1, 32, 32).save(picture));
  QFile(home.file("plain")).open(QIODevice::WriteOnly);
  QDir().mkpath(home.file("folder/inside"));

  struct Case {
    const char *name;
    QString song;
    QString output;
  };
  const Case cases[] = {
      {"song without audio", picture, home.file("a.mp4")},
      {"missing song", home.file("nothing.wav"), home.file("b.mp4")},
      {"no output path", song, QString()},
      {"unwritable folder", song, home.file("plain/out.mp4")},
      {"output is a folder", song, home.file("folder")},
      {"output is the song", song, song},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Render r = makeRender(0.5f, c.song, 32, 32);
    VideoRenderer renderer;
    renderer.setOutputPath(c.output);
    renderer.renderWithProvider(r.provider, r.delegate);
    ASSERT_TRUE(waitForOutcome(*r.delegate));
    EXPECT_EQ(r.delegate->finishedCount, 1);
    EXPECT_EQ(r.delegate->cancelledCount, 0);
    EXPECT_EQ(r.delegate->finishedFile, std::nullopt);
    EXPECT_TRUE(log.contains("Video writing failed: ")) << log.messages().join("\n").toStdString();
  }
  // Nothing was left behind, and the song and the folder are as they were.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"folder", "picture.png", "plain", "song.wav"}));
  EXPECT_EQ(readMovie(song).audioSamples, 22050);
  EXPECT_TRUE(QFileInfo(home.file("folder/inside")).isDir());
}

// A song whose channel count and rate change midway (two MP3 files joined)
// goes into the movie whole, sample for sample as the analysis decodes it.
TEST(VideoRenderer, SongThatChangesFormatMidwayGoesInWhole) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
  qtest::TempHome home;
  const QString song = home.file("joined.mp3");
  ASSERT_TRUE(qtest::writeStereoThenMonoMp3(song, 1.0, 1.0));
  std::atomic<bool> cancel{false};
  QString error;
  auto decoded = BufferPlayer::load(song, 60, cancel, &error);
  ASSERT_TRUE(decoded) << error.toStdString();
  Render r = makeRender(float(decoded->frames()) / 44100.0f, song, 32, 32);
  VideoRenderer renderer;
  renderer.setOutputPath(home.file("out.mp4"));
  renderer.renderWithProvider(r.provider, r.delegate);
  ASSERT_TRUE(waitForOutcome(*r.delegate));
  ASSERT_EQ(r.delegate->finishedFile, home.file("out.mp4"));
  const MovieInfo m = readMovie(home.file("out.mp4"));
  EXPECT_EQ(m.audioSamples, decoded->frames());
  EXPECT_EQ(m.channels, 2);
  EXPECT_GT(m.leftRightDifferences, 10000);  // the stereo part
  EXPECT_NEAR(m.peakLeft, 16384, 1500);
}

// A render that does not complete leaves the movie that was there before as
// it was, and no partial file beside it.
TEST(VideoRenderer, OnlyACompleteMovieReplacesThePreviousOne) {
  qtest::TempHome home;
  const QString song = home.file("song.wav"), out = home.file("out.mp4");
  ASSERT_TRUE(writeWav(song, 3.0, 44100, 2));
  {
    Render r = makeRender(0.5f, song, 32, 32);
    VideoRenderer renderer;
    renderer.setOutputPath(out);
    renderer.renderWithProvider(r.provider, r.delegate);
    ASSERT_TRUE(waitForOutcome(*r.delegate));
    ASSERT_EQ(r.delegate->finishedFile, out);
  }
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray previous = file.readAll();
  file.close();
  const auto folderHolds = [&] {
    return QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  };

  // Cancelled midway.
  Render cancelled = makeRender(3.0f, song, 64, 36);
  cancelled.provider->holdAt(10);
  VideoRenderer renderer;
  renderer.setOutputPath(out);
  renderer.renderWithProvider(cancelled.provider, cancelled.delegate);
  cancelled.provider->waitUntilHeld();
  renderer.cancelRendering();
  cancelled.provider->release();
  ASSERT_TRUE(waitForOutcome(*cancelled.delegate));
  EXPECT_EQ(cancelled.delegate->cancelledCount, 1);
  EXPECT_EQ(folderHolds(), (QStringList{"out.mp4", "song.wav"}));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), previous);
  file.close();

  // Failed: a song that can't be read.
  Render failed = makeRender(0.5f, home.file("missing.wav"), 32, 32);
  VideoRenderer second;
  second.setOutputPath(out);
  second.renderWithProvider(failed.provider, failed.delegate);
  ASSERT_TRUE(waitForOutcome(*failed.delegate));
  EXPECT_EQ(failed.delegate->finishedFile, std::nullopt);
  EXPECT_EQ(folderHolds(), (QStringList{"out.mp4", "song.wav"}));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), previous);
}

TEST(VideoRenderer, ZeroLengthSongFinishesWithoutFrames) {
  qtest::TempHome home;
  const QString song = home.file("empty.wav");
  ASSERT_TRUE(writeWav(song, 0.0, 44100, 2));
  Render r = makeRender(0.0f, song, 64, 36);
  VideoRenderer renderer;
  renderer.setOutputPath(home.file("out.mp4"));
  renderer.renderWithProvider(r.provider, r.delegate);
  ASSERT_TRUE(waitForOutcome(*r.delegate));
  EXPECT_EQ(r.delegate->finishedFile, home.file("out.mp4"));
  EXPECT_TRUE(r.provider->times().empty());
  EXPECT_TRUE(r.delegate->progress.empty());
  const MovieInfo m = readMovie(home.file("out.mp4"));
  EXPECT_TRUE(m.opened);
  EXPECT_TRUE(m.framePresentationTimes.empty());
  EXPECT_EQ(m.audioSamples, 0);
}

// A provider without a picture ends the video there; the song goes in whole.
TEST(VideoRenderer, MissingPictureEndsTheVideoButKeepsTheSong) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeWav(song, 1.0, 44100, 2));
  Render r = makeRender(1.0f, song, 64, 36);
  r.provider->nullFrom(4);
  VideoRenderer renderer;
  renderer.setOutputPath(home.file("out.mp4"));
  renderer.renderWithProvider(r.provider, r.delegate);
  ASSERT_TRUE(waitForOutcome(*r.delegate));
  ASSERT_TRUE(r.delegate->finishedFile);
  const MovieInfo m = readMovie(home.file("out.mp4"));
  EXPECT_EQ(m.framePresentationTimes.size(), 4u);
  EXPECT_EQ(m.audioSamples, 44100);
  EXPECT_LT(meanAbsError(m.lastFrame, framePicture(3, 64, 36)), 6.0);
}

TEST(VideoRenderer, SecondStartWhileRunningChangesNothing) {
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeWav(song, 0.5, 44100, 2));
  Render first = makeRender(0.5f, song, 64, 36);
  Render second = makeRender(0.5f, song, 32, 32);
  first.provider->holdAt(2);
  VideoRenderer renderer;
  renderer.setOutputPath(home.file("out.mp4"));
  renderer.renderWithProvider(first.provider, first.delegate);
  first.provider->waitUntilHeld();
  renderer.renderWithProvider(second.provider, second.delegate);
  first.provider->release();
  ASSERT_TRUE(waitForOutcome(*first.delegate));
  EXPECT_EQ(first.delegate->finishedCount, 1);
  EXPECT_EQ(second.delegate->outcomes(), 0);
  EXPECT_TRUE(second.delegate->progress.empty());
  EXPECT_TRUE(second.provider->times().empty());
  const MovieInfo m = readMovie(home.file("out.mp4"));
  EXPECT_EQ(m.width, 64);
  EXPECT_EQ(m.framePresentationTimes.size(), 15u);
}

// libx264 writes the options it encoded with into the stream; the effort's
// settings reach it, and an explicit preset is taken as it is.
TEST(VideoRenderer, EncodesWithTheEffortsSettingsUnlessAPresetIsGiven) {
  struct Case {
    EncoderEffort effort;
    const char *preset;                // "" for none
    std::vector<const char *> wanted;  // in x264's own spelling
  };
  const Case cases[] = {
      {EncoderEffort::Standard, "", {"cabac=1", "subme=1", "bframes=3", "8x8dct=1", "aq=1:1.00"}},
      {EncoderEffort::Fast,
       "",
       {"cabac=1", "subme=0", "bframes=0", "8x8dct=1", "deblock=1:0:0", "aq=1:1.00"}},
      {EncoderEffort::Fast, "medium", {"subme=7", "bframes=3", "me=hex"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.effort == EncoderEffort::Fast ? "fast " : "standard ") + c.preset);
    qtest::TempHome home;
    const QString song = home.file("song.wav");
    ASSERT_TRUE(writeWav(song, 0.2, 44100, 2));
    Render r = makeRender(0.2f, song, 64, 36);
    VideoRenderer renderer;
    renderer.setOutputPath(home.file("out.mp4"));
    renderer.setFormat(MovieFormat::Mp4);
    renderer.setEncoderEffort(c.effort);
    if (*c.preset) renderer.setPreset(c.preset);
    renderer.renderWithProvider(r.provider, r.delegate);
    ASSERT_TRUE(waitForOutcome(*r.delegate));
    QFile file(home.file("out.mp4"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("options: ");
    ASSERT_GE(at, 0);
    const QList<QByteArray> options = bytes.mid(at + 9, bytes.indexOf('\0', at) - at - 9).split(' ');
    for (const char *w : c.wanted) EXPECT_TRUE(options.contains(w)) << w;
  }
}

// Frames whose painting waits for a drawing the ordered part is painting with
// Qt's smooth scaling (which Qt splits onto its global pool when called from
// any thread not of that pool, then waits for): the render still finishes
// when the global pool has a single thread, as on one core. With the ordered
// part outside the pool, the pool's thread would be a frame waiting for the
// drawing and the scaling's pieces would never run; with the ordered part
// taking the pool's only thread, no frame would ever be painted.
TEST(VideoRenderer, FramesWaitingForADrawingThatScalesDoNotStallTheRender) {
  // Each frame's raster asks for the drawing made with the frame before it
  // (its first step); the drawing thread, capturing the frame after, paints it
  // and scales a picture big enough for Qt to split, but only once the raster
  // has asked, so that the raster is sure to wait for it.
  class ScalingProvider : public FakeProvider {
   public:
    using FakeProvider::FakeProvider;
    FrameRaster captureFrame(float t, Size size) override {
      QImage picture = frameForTime(t, size);
      if (current_) current_->picture();
      auto asked = std::make_shared<std::promise<void>>();
      current_ = scene::makeDrawing(QSize(64, 36), [asked = asked->get_future().share()](QImage &bitmap) {
        asked.wait();
        QImage big(1024, 1024, QImage::Format_ARGB32_Premultiplied);
        big.fill(Qt::darkCyan);
        const QImage small = big.scaled(512, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        bitmap.fill(small.pixel(0, 0));
      });
      return [picture, asked, drawing = current_](QImage) {
        asked->set_value();
        return drawing->picture().isNull() ? QImage() : picture;
      };
    }

   private:
    scene::DrawingPtr current_;
  };

  struct OneGlobalThread {
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    OneGlobalThread() { QThreadPool::globalInstance()->setMaxThreadCount(1); }
    ~OneGlobalThread() { QThreadPool::globalInstance()->setMaxThreadCount(threads); }
  } oneGlobalThread;
  qtest::TempHome home;
  const QString song = home.file("song.wav");
  ASSERT_TRUE(writeWav(song, 0.5, 44100, 2));
  auto provider = std::make_shared<ScalingProvider>(0.5f, song, 64, 36);
  auto delegate = std::make_shared<RecordingDelegate>(Size{64, 36});
  {
    VideoRenderer renderer;
    renderer.setOutputPath(home.file("out.mov"));
    renderer.renderWithProvider(provider, delegate);
    ASSERT_TRUE(waitForOutcome(*delegate));
  }
  EXPECT_EQ(delegate->finishedCount, 1);
  EXPECT_EQ(readMovie(home.file("out.mov")).framePresentationTimes.size(), 15u);
}

// Pictures of another size are placed unscaled with their lower left corner
// on the frame's lower left corner, on black; translucency blends over black.
TEST(PixelBuffer, PlacesThePictureAtTheLowerLeftOnBlack) {
  QImage small(4, 3, QImage::Format_ARGB32);
  small.fill(QColor(200, 100, 50, 255));
  small.setPixelColor(0, 0, QColor(255, 255, 255, 128));
  small.setDevicePixelRatio(2.0);
  const QImage out = movie::pixelBufferFromCGImage(small, 10, 8);
  ASSERT_EQ(out.size(), QSize(10, 8));
  EXPECT_EQ(out.pixel(0, 7), qRgb(200, 100, 50));
  EXPECT_EQ(out.pixel(3, 5), qRgb(200, 100, 50));
  EXPECT_EQ(out.pixel(4, 7), qRgb(0, 0, 0));
  EXPECT_EQ(out.pixel(0, 4), qRgb(0, 0, 0));
  EXPECT_NEAR(qRed(out.pixel(0, 5)), 128, 2);

  QImage big(12, 12, QImage::Format_RGB32);
  big.fill(Qt::red);
  big.setPixel(0, 11, qRgb(0, 0, 255));
  const QImage cut = movie::pixelBufferFromCGImage(big, 10, 8);
  EXPECT_EQ(cut.pixel(0, 7), qRgb(0, 0, 255));
  EXPECT_EQ(cut.pixel(9, 0), qRgb(255, 0, 0));
}
