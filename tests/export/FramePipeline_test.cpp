// The export's middle stage: frames painted side by side come out in order,
// no more than the allowed number are in flight, and a frame without a
// picture ends the video.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <thread>

#include "export/FramePipeline.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A frame whose picture's first pixel carries its number (grey level), so the
// YUV frame that comes out tells which one it was.
QImage numbered(int k) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(k * 20, k * 20, k * 20));
  return image;
}

int lumaOf(const movie::FramePtr &frame) {
  return frame ? frame->data[0][0] : -1;
}

}  // namespace

// The later frames finish first (frame 0 waits until the bound is reached),
// yet the encoder side gets them in order, and the producer never gets more
// than the bound ahead of the encoder.
TEST(FramePipeline, HandsFramesOnInOrderWithinTheBound) {
  constexpr int kFrames = 10, kInFlight = 3;
  movie::FramePipeline pipeline(16, 16, kInFlight);
  std::atomic<int> taken{0};
  std::atomic<bool> open{false};
  std::vector<int> lumas;
  std::thread encoder([&] {
    while (auto result = pipeline.next()) {
      ASSERT_FALSE(result->failed);
      lumas.push_back(lumaOf(result->frame));
      ++taken;
    }
  });
  for (int k = 0; k < kFrames; ++k) {
    ASSERT_TRUE(pipeline.submit(k, [k, &open](QImage) {
      while (k == 0 && !open) std::this_thread::yield();
      return numbered(k);
    }));
    if (k == kInFlight - 1) open = true;
    // The encoder may have taken one frame it has not counted yet.
    EXPECT_LE(k + 1 - taken.load(), kInFlight + 1) << k;
  }
  pipeline.close();
  encoder.join();
  ASSERT_EQ(lumas.size(), size_t(kFrames));
  for (int k = 1; k < kFrames; ++k) EXPECT_GT(lumas[k], lumas[k - 1]) << k;
}

// A raster without a picture (the provider had none) ends the video there;
// abort releases a producer waiting for room.
TEST(FramePipeline, NullPictureEndsAndAbortReleasesTheProducer) {
  {
    movie::FramePipeline pipeline(8, 8, 4);
    ASSERT_TRUE(pipeline.submit(0, [](QImage) { return numbered(1); }));
    ASSERT_TRUE(pipeline.submit(1, [](QImage) { return QImage(); }));
    pipeline.close();
    auto first = pipeline.next();
    ASSERT_TRUE(first && first->frame);
    auto second = pipeline.next();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->frame);
    EXPECT_FALSE(second->failed);
    EXPECT_FALSE(pipeline.next());
  }
  {
    movie::FramePipeline pipeline(8, 8, 1);
    ASSERT_TRUE(pipeline.submit(0, [](QImage) { return numbered(1); }));
    std::atomic<bool> refused{false};
    std::thread producer([&] { refused = !pipeline.submit(1, [](QImage) { return numbered(2); }); });
    pipeline.abort();
    producer.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(pipeline.next());
  }
}

// One frame in flight at a time, so frame k is converted before frame k + 1
// is painted: each raster after the first gets the last picture back as its
// canvas (the same memory) and paints over it, unless something else still
// holds that picture (the default provider keeps its own copy), which must
// never be handed out. The YUV frames, whose memory is reused as well, still
// carry each frame's own picture.
TEST(FramePipeline, HandsFreePicturesBackAsCanvases) {
  constexpr int kFrames = 5;
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "pictures held elsewhere" : "pictures free");
    movie::FramePipeline pipeline(16, 16, 1);
    std::vector<QImage> kept;
    std::vector<const uchar *> memory, canvases;
    std::vector<int> lumas;
    std::thread encoder([&] {
      while (auto result = pipeline.next()) lumas.push_back(lumaOf(result->frame));
    });
    for (int k = 0; k < kFrames; ++k) {
      ASSERT_TRUE(pipeline.submit(k, [&, k](QImage canvas) {
        canvases.push_back(canvas.isNull() ? nullptr : canvas.constBits());
        QImage picture = canvas.isNull() ? QImage(16, 16, QImage::Format_RGB32) : std::move(canvas);
        picture.fill(QColor(k * 20, k * 20, k * 20));
        memory.push_back(picture.constBits());
        if (held) kept.push_back(picture);
        return picture;
      }));
    }
    pipeline.close();
    encoder.join();
    ASSERT_EQ(canvases.size(), size_t(kFrames));
    EXPECT_EQ(canvases[0], nullptr);
    for (int k = 1; k < kFrames; ++k) EXPECT_EQ(canvases[k], held ? nullptr : memory[k - 1]) << k;
    ASSERT_EQ(lumas.size(), size_t(kFrames));
    for (int k = 1; k < kFrames; ++k) EXPECT_GT(lumas[k], lumas[k - 1]) << k;
  }
}
