/*
 * Joins a movie's parts by copying their encoded video packets, in order, into one MovieWriter
 * that also adds the song's audio. openPart reads each part's tags and streams into a Part.
 * checkParts compares every part with the first one and with the song, and counts each part's
 * packets. joinParts then shifts each part's timestamps so the parts follow on from one another.
 * The first check that fails supplies the returned error, and the movie is kept only when the
 * writer's finish() succeeds.
 */
#include "export/MovieJoiner.h"

#include <QFileInfo>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "export/MovieWriter.h"
#include "scene/Files.h"

namespace movie {

namespace {

struct InputCloser {
  // avformat_close_input needs a pointer to the pointer, so it is given a local copy.
  void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// k and n come from the tag's two slash-separated numbers. first, end and total come from the
// three space-separated frame numbers.
struct Part {
  QString path;
  Input input;
  int videoStream = -1;
  int k = 0, n = 0;
  int64_t first = 0, end = 0, total = 0;
};

QString nameOf(const QString &path) {
  // For example, "/tmp/a.mov" gives "'a.mov'".
  return "'" + QFileInfo(path).fileName() + "'";
}

QString ordinal(int i) {
  return QString::number(i) + (i == 1 ? "st" : i == 2 ? "nd" : i == 3 ? "rd" : "th");
}

// Opens a part and reads what it says of itself; empty or the reason.
QString openPart(const QString &path, Part *part) {
  part->path = path;
  AVFormatContext *raw = nullptr;
  if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
    return nameOf(path) + " cannot be read as a movie";
  // The context is owned before stream probing, so it is closed even when probing fails.
  part->input.reset(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0) return nameOf(path) + " cannot be read as a movie";
  const AVDictionaryEntry *tag = av_dict_get(raw->metadata, "quorrel_part", nullptr, 0);
  const AVDictionaryEntry *frames = av_dict_get(raw->metadata, "quorrel_frames", nullptr, 0);
  if (!tag || !frames) return nameOf(path) + " is not a part made by quorrel render --segment";
  // Tags "2/3" and "100 200 300" give k 2, n 3, first 100, end 200 and total 300. Text that is not
  // a number reads as 0, which the later checks reject.
  const QStringList kn = QString::fromUtf8(tag->value).split('/');
  const QStringList f = QString::fromUtf8(frames->value).split(' ');
  if (kn.size() != 2 || f.size() != 3) return nameOf(path) + " has damaged part tags";
  part->k = kn[0].toInt();
  part->n = kn[1].toInt();
  part->first = f[0].toLongLong();
  part->end = f[1].toLongLong();
  part->total = f[2].toLongLong();
  if (av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0)
    return nameOf(path) + " has sound; parts are video only";
  part->videoStream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (part->videoStream < 0) return nameOf(path) + " has no video";
  return {};
}

bool sameEncoding(const AVCodecParameters *a, const AVCodecParameters *b) {
  // Extradata holds the codec's global header. It is compared byte for byte because the joined
  // movie keeps only the first part's copy.
  return a->codec_id == b->codec_id && a->width == b->width && a->height == b->height &&
         a->format == b->format && a->profile == b->profile && a->extradata_size == b->extradata_size &&
         (a->extradata_size == 0 || std::equal(a->extradata, a->extradata + a->extradata_size, b->extradata));
}

// Frames in a part's video (read on their own, so the part is copied from
// its start afterwards).
int64_t countFrames(const Part &p) {
  // The part is opened a second time, so the Part's own input is still at its start when it is
  // copied.
  AVFormatContext *raw = nullptr;
  if (avformat_open_input(&raw, p.path.toUtf8().constData(), nullptr, nullptr) < 0) return -1;
  Input input(raw);
  AVPacket *packet = av_packet_alloc();
  int64_t n = 0;
  while (av_read_frame(raw, packet) >= 0) {
    // Only packets of the chosen video stream are counted, and each one counts as a frame.
    if (packet->stream_index == p.videoStream) ++n;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return n;
}

QString checkParts(std::vector<Part> &parts, int64_t songFrames) {
  // Every part is measured against the first part's count and encoding.
  const int n = parts.front().n;
  const AVCodecParameters *encoding = parts.front().input->streams[parts.front().videoStream]->codecpar;
  for (size_t i = 0; i < parts.size(); ++i) {
    Part &p = parts[i];
    const int position = int(i) + 1;
    if (p.n != n)
      return QString("%1 is a part of %2, %3 of %4: they are not parts of one movie")
          .arg(nameOf(p.path))
          .arg(p.n)
          .arg(nameOf(parts.front().path))
          .arg(n);
    if (p.k != position)
      return QString("the %1 part given, %2, is part %3 of %4: give the parts in order")
          .arg(ordinal(position), nameOf(p.path))
          .arg(p.k)
          .arg(n);
    if (p.total != songFrames)
      return QString("%1 is a part of a movie of %2 frames, but the song makes %3")
          .arg(nameOf(p.path))
          .arg(p.total)
          .arg(songFrames);
    // If part 1 ends at frame 150, part 2 must start at 150.
    const int64_t expectedFirst = i == 0 ? 0 : parts[i - 1].end;
    if (p.first != expectedFirst)
      return QString("%1 starts at frame %2 where frame %3 is due")
          .arg(nameOf(p.path))
          .arg(p.first)
          .arg(expectedFirst);
    if (!sameEncoding(encoding, p.input->streams[p.videoStream]->codecpar))
      return QString("%1 was encoded with other settings (size or encoder parameters) than %2")
          .arg(nameOf(p.path), nameOf(parts.front().path));
    // Counting reads the whole file, so it runs after the cheaper checks.
    const int64_t frames = countFrames(p);
    if (frames != p.end - p.first)
      return QString("%1 holds %2 of its %3 frames: it is incomplete")
          .arg(nameOf(p.path))
          .arg(frames)
          .arg(p.end - p.first);
  }
  // Parts 1 and 2 of a 3-part movie pass the loop and are stopped here.
  if (int(parts.size()) != n)
    return QString("%1 parts given where the movie has %2").arg(parts.size()).arg(n);
  // If every part is in order but the last one ends at 880 of 900, the movie would be short.
  if (parts.back().end != songFrames)
    return QString("the parts end at frame %1 of %2").arg(parts.back().end).arg(songFrames);
  return {};
}

}  // namespace

JoinResult joinParts(const QStringList &paths, const QString &songPath, int64_t songFrames,
                     const QString &output) {
  JoinResult result;
  if (paths.isEmpty()) {
    result.error = "no parts given";
    return result;
  }
  std::vector<Part> parts(size_t(paths.size()));
  for (qsizetype i = 0; i < paths.size(); ++i) {
    // Done before anything is opened, so the output never overwrites one of its own inputs.
    if (sameFile(paths[i], output)) {
      result.error = nameOf(output) + " is one of the parts; the movie needs another file";
      return result;
    }
    // openPart returns an empty string on success, so only a non-empty error stops the join.
    result.error = openPart(paths[i], &parts[size_t(i)]);
    if (!result.error.isEmpty()) return result;
  }
  result.error = checkParts(parts, songFrames);
  if (!result.error.isEmpty()) return result;

  const AVCodecParameters *video = parts.front().input->streams[parts.front().videoStream]->codecpar;
  MovieSettings settings;
  settings.path = output;
  settings.width = video->width;
  settings.height = video->height;
  settings.audioPath = songPath;
  // A copied stream makes the writer skip its encoder, which writeVideoPacket requires.
  settings.copiedVideo = video;
  MovieWriter writer;
  if (!writer.open(settings)) {
    result.error = writer.error();
    return result;
  }
  AVPacket *packet = av_packet_alloc();
  for (Part &p : parts) {
    const AVStream *stream = p.input->streams[p.videoStream];
    // The part's times start at 0; in the movie it starts at its first frame.
    const int64_t offset =
        av_rescale_q(p.first * kFrameDuration, AVRational{1, kTimeScale}, stream->time_base);
    while (av_read_frame(p.input.get(), packet) >= 0) {
      if (packet->stream_index != p.videoStream) {
        av_packet_unref(packet);
        continue;
      }
      // Missing timestamps stay missing rather than becoming the offset.
      if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
      // The writer converts the packet to its own time base and muxes the song's audio up to this
      // frame.
      const bool written = writer.writeVideoPacket(packet, stream->time_base);
      av_packet_unref(packet);
      if (!written) {
        av_packet_free(&packet);
        result.error = writer.error();
        return result;
      }
      ++result.frames;
    }
  }
  av_packet_free(&packet);
  // finish() writes the rest of the audio and the trailer, and only then does the file take the
  // movie's name.
  if (!writer.finish()) {
    result.error = writer.error();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace movie
