#pragma once
// What a written movie holds, read back with libavformat.
#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

namespace clitest {

// Width, height and frame count of the movie's video, and whether it has
// sound; zeros when it cannot be read.
struct Video {
  int width = 0, height = 0, frames = 0;
  bool audio = false;
};

inline Video probe(const QString &path) {
  Video v;
  AVFormatContext *fc = nullptr;
  if (avformat_open_input(&fc, path.toUtf8().constData(), nullptr, nullptr) < 0) return v;
  if (avformat_find_stream_info(fc, nullptr) >= 0) {
    v.audio = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    const int index = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
      v.width = fc->streams[index]->codecpar->width;
      v.height = fc->streams[index]->codecpar->height;
      AVPacket *packet = av_packet_alloc();
      while (av_read_frame(fc, packet) >= 0) {
        if (packet->stream_index == index) ++v.frames;
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
    }
  }
  avformat_close_input(&fc);
  return v;
}

}  // namespace clitest
