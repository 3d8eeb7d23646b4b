// fuzz_seeds FOLDER: writes the fuzz targets' seed inputs into
// FOLDER/seeds/<target>/ and the inputs of faults found before into
// FOLDER/regressions/<target>/, all made by the program itself.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <plist/plist.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <limits>

#include "FuzzSupport.h"
#include "parameters/ParameterCodec.h"
#include "scene/Resources.h"
#include "support/DeepPlist.h"
#include "themes/framework/ThemeManager.h"

namespace {

QString g_root;

void write(const QString &kind, const char *target, const QByteArray &bytes, const QString &name = {}) {
  const QString folder = g_root + "/" + kind + "/" + target;
  QDir().mkpath(folder);
  const QString file =
      name.isEmpty() ? QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())
                     : name;
  QFile f(folder + "/" + file);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray binary(plist_t root, bool xml = false) {
  char *bytes = nullptr;
  uint32_t length = 0;
  if (xml)
    plist_to_xml(root, &bytes, &length);
  else
    plist_to_bin(root, &bytes, &length);
  QByteArray out(bytes, length);
  if (xml)
    plist_to_xml_free(bytes);
  else
    plist_to_bin_free(bytes);
  plist_free(root);
  return out;
}

QByteArray stateDict(plist_t themeId, const QByteArray &parameters, bool xml = false) {
  plist_t root = plist_new_dict();
  if (themeId) plist_dict_set_item(root, "themeId", themeId);
  plist_dict_set_item(root, "parameters", plist_new_data(parameters.constData(), parameters.size()));
  return binary(root, xml);
}

// Raw MPEG audio layer II frames of a tone (the format of each frame is its
// own, so two such streams joined change format where they meet).
QByteArray mp2(int channels, int rate, int frames) {
  const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
  AVCodecContext *c = codec ? avcodec_alloc_context3(codec) : nullptr;
  QByteArray out;
  if (!c) return out;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->sample_rate = rate;
  c->bit_rate = 128000;
  av_channel_layout_default(&c->ch_layout, channels);
  AVFrame *frame = av_frame_alloc();
  AVPacket *packet = av_packet_alloc();
  if (avcodec_open2(c, codec, nullptr) >= 0 && frame && packet) {
    int done = 0;
    while (true) {
      const bool more = done < frames;
      if (more) {
        frame->nb_samples = c->frame_size;
        frame->format = c->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) break;
        auto *s = reinterpret_cast<int16_t *>(frame->data[0]);
        for (int i = 0; i < c->frame_size; ++i)
          for (int ch = 0; ch < channels; ++ch)
            s[i * channels + ch] = int16_t(12000 * std::sin((done + i) * (0.06 + 0.03 * ch)));
        done += c->frame_size;
      }
      if (avcodec_send_frame(c, more ? frame : nullptr) < 0) break;
      av_frame_unref(frame);
      while (avcodec_receive_packet(c, packet) >= 0) {
        out.append(reinterpret_cast<const char *>(packet->data), packet->size);
        av_packet_unref(packet);
      }
      if (!more) break;
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  return out;
}

// Theme `id`'s parameter array data with every number parameter named like
// `name` set to `value`.
QByteArray withNumber(int id, const QString &name, float value) {
  ThemePtr theme = ThemeManager::createThemeByIndex(id, nullptr, Rect(0, 0, 160, 90), nullptr);
  if (!theme) return {};
  bool found = false;
  for (const ThemeParameterPtr &p : theme->parameters)
    if (p->type == ParameterTypeFloat && p->parameterName.contains(name, Qt::CaseInsensitive)) {
      p->valueNumber = Value::fromFloat(value);
      found = true;
    }
  return found ? theme->serialize() : QByteArray();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  fuzz::startApplication();
  g_root = QString::fromLocal8Bit(argv[1]);
  const float inf = std::numeric_limits<float>::infinity();

  for (int id = 0; id < ThemeManager::getNumThemes(); ++id) {
    ThemePtr theme = ThemeManager::createThemeByIndex(id, nullptr, Rect(0, 0, 160, 90), nullptr);
    if (!theme) continue;
    const QByteArray defaults = theme->serialize();
    // Edited: one entry in every list.
    for (const ThemeParameterPtr &p : theme->parameters) {
      write("seeds", "parameter_form", serializeParameter(*p));
      if (!p->valueList) continue;
      if (p->type == ParameterTypeColour)
        p->valueList->push_back(Value::fromColour(Colour{0.2f, 0.4f, 0.6f, 1}));
      else if (p->type == ParameterTypeFloat)
        p->valueList->push_back(p->valueNumber.value_or(Value()));
      else
        p->valueList->push_back(Value::fromString(p->valueString.value_or("x")));
    }
    const QByteArray edited = theme->serialize();
    for (const ThemeParameterPtr &p : theme->parameters)
      if (p->valueList) write("seeds", "parameter_form", serializeParameter(*p));
    write("seeds", "state_reader", defaults);
    write("seeds", "state_reader", stateDict(plist_new_uint(uint64_t(id)), edited));
    write("seeds", "state_reader", stateDict(plist_new_uint(uint64_t(id)), defaults, true));
    write("seeds", "theme_frame", fuzz::themeFrameInput(id, 128, defaults));
    write("seeds", "theme_frame", fuzz::themeFrameInput(id, 200, edited));

    // Faults found before: huge, infinite and NaN blur radii (an abort, an
    // overflow, the out-of-memory killer, a hang) and a list of 100 000
    // entries where 64 are allowed (minutes a frame).
    for (float blur : {1e10f, inf, 1e8f, 1e9f, 1e6f, -inf, std::nanf("")}) {
      const QByteArray state = withNumber(id, "Blur", blur);
      if (state.isEmpty()) continue;
      write("regressions", "theme_frame", fuzz::themeFrameInput(id, 128, state),
            QString("theme%1-blur-%2").arg(id).arg(double(blur)));
    }
  }
  ThemePtr horizon = ThemeManager::createThemeByIndex(0, nullptr, Rect(0, 0, 160, 90), nullptr);
  // (Each entry a little different: libplist writes many equal ones very slowly.)
  for (const ThemeParameterPtr &p : horizon->parameters) {
    if (!p->valueList || p->type != ParameterTypeFloat) continue;
    for (int i = 0; i < 100000; ++i)
      p->valueList->push_back(Value::fromFloat(1e10f * (1.0f + float(i) * 1e-6f)));
    break;  // one list, as found
  }
  const QByteArray longLists = horizon->serialize();
  write("regressions", "theme_frame", fuzz::themeFrameInput(0, 128, longLists), "horizon-100000-entries");
  write("regressions", "state_reader", stateDict(plist_new_uint(0), longLists), "horizon-100000-entries");
  write("regressions", "state_reader", stateDict(plist_new_uint(1ull << 32), longLists), "theme-2-to-the-32");
  write("regressions", "state_reader", stateDict(plist_new_real(std::nan("")), longLists), "theme-nan");

  // Songs: short tones in several layouts, a joined stereo/mono stream whose
  // format changes midway, and the start of the demo song.
  write("seeds", "song_memory", fuzz::toneWav(2205, 2, 44100));
  write("seeds", "song_memory", fuzz::toneWav(1102, 1, 22050));
  write("seeds", "song_memory", fuzz::toneWav(480, 6, 48000));
  write("seeds", "song_memory", mp2(2, 44100, 4608));
  const QByteArray joined = mp2(2, 44100, 4608) + mp2(1, 22050, 2304) + mp2(2, 48000, 2304);
  write("seeds", "song_memory", joined);
  write("regressions", "song_memory", joined, "stereo-then-mono-mp2");
  QFile demo(scene::resourcePath("quo.aif"));
  if (demo.open(QIODevice::ReadOnly)) write("seeds", "song_memory", demo.read(16384));
  // A header claiming 1.14 GHz (minutes and gigabytes of resampling before).
  write("regressions", "song_memory", fuzz::toneWav(65, 1, 1140000000), "rate-1.14-GHz");

  // Stored files nested far too deeply (stack overflows before), and the
  // property lists Quorrel writes, as whole files.
  const QByteArray deepXml = qtest::deepXmlPlist(50000), deepBinary = qtest::deepBinaryPlist(200000);
  ThemePtr bulgerTheme = ThemeManager::createThemeByIndex(8, nullptr, Rect(0, 0, 160, 90), nullptr);
  const QByteArray bulger = bulgerTheme ? bulgerTheme->serialize() : QByteArray();
  for (const char *target : {"plist_file", "state_reader"}) {
    write("regressions", target, deepXml, "xml-50000-deep");
    write("regressions", target, deepBinary, "binary-200000-deep");
    write("regressions", target, qtest::deepBinaryPlist(3, true), "binary-contains-itself");
    write("seeds", target, stateDict(plist_new_uint(8), bulger, true));
    write("seeds", target, stateDict(plist_new_uint(8), bulger));
  }
  write("regressions", "parameter_form", deepBinary, "binary-200000-deep");

  // Settings files: as Quorrel writes them, and with a value 100 000 lists deep.
  QByteArray deepVariant;
  for (int i = 0; i < 100000; ++i) deepVariant += "\\0\\0\\0\\t\\0\\0\\0\\x1";
  const QByteArray ini =
      "[General]\nfadeFlag=true\nfadeColour=0.1 0.2 0.3 1\noutputQuality=2\n"
      "projects=A, \"b, c\"\ncurrentProjectTitle=A\n"
      "state=\"@Variant(\\0\\0\\0\\b\\0\\0\\0\\x1\\0\\0\\0\\xe\\0t\\0h\\0\\x65\\0m\\0\\x65\\0I\\0\\x64"
      "\\0\\0\\0\\x2\\0\\0\\0\\x3)\"\n";
  write("seeds", "settings_file", ini);
  write("regressions", "settings_file",
        "[General]\nfadeTime=\"@Variant(" + deepVariant + "\\0\\0\\0\\x2\\0\\0\\0\\x1)\"\n",
        "value-100000-lists-deep");

  // Pictures: ordinary ones and slivers (a 1x100 picture became a bitmap of
  // 1280x128 000 in Bulger).
  auto png = [](int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  };
  write("seeds", "picture", png(40, 30));
  write("seeds", "picture", png(300, 20));
  write("regressions", "picture", png(1, 100), "sliver-1x100");
  write("regressions", "picture", png(1, 20000), "sliver-1x20000");

  // Breaking News with a 64 k unbroken word (seconds a frame before).
  ThemePtr news = ThemeManager::createThemeByIndex(11, nullptr, Rect(0, 0, 160, 90), nullptr);
  if (news) {
    for (const ThemeParameterPtr &p : news->parameters)
      if (p->type == ParameterTypeString) p->valueString = QString(65536, QChar('W'));
    write("regressions", "theme_frame", fuzz::themeFrameInput(11, 128, news->serialize()), "news-64k-word");
  }

  // Project folders: a usable one, and the findings (a FIFO, a link out, a
  // theme number out of range, a song that is not one).
  auto entry = [](int kind, const QByteArray &name, const QByteArray &content) {
    QByteArray e;
    e += char(kind);
    e += char(name.size());
    e += name;
    e += char(content.size() >> 8);
    e += char(content.size() & 0xFF);
    return e + content;
  };
  const QByteArray goodState = stateDict(plist_new_uint(3), QByteArray(), true);
  write("seeds", "project_folder", entry(0, "s", goodState) + entry(0, "image1.png", png(8, 8)));
  write("seeds", "project_folder",
        entry(0, "s", goodState) + entry(0, "a", fuzz::toneWav(2000, 2, 44100).left(8000)));
  write("regressions", "project_folder", entry(0, "s", goodState) + entry(1, "image2.png", {}), "fifo");
  write("regressions", "project_folder", entry(1, "s", {}), "fifo-as-state");
  write("regressions", "project_folder", entry(0, "s", goodState) + entry(2, "image3.png", "/etc/passwd"),
        "link-out");
  write("regressions", "project_folder", entry(0, "s", stateDict(plist_new_uint((1ull << 32) + 1), {}, true)),
        "theme-2-to-the-32-plus-1");
  write("regressions", "project_folder", entry(0, "s", goodState) + entry(0, "a", "garbage"), "garbage-song");

  // The single-instance socket: a request and the window's answer, whole and
  // in small pieces; the findings (a reply that never ends, a request far
  // longer than any path) and requests that are no usable path.
  auto socketInput = [](int piece, const QByteArray &bytes) {
    return QByteArray(1, char((piece - 1) >> 8)) + char((piece - 1) & 0xFF) + bytes;
  };
  const QByteArray request = "/home/user/Music/A song \xc3\xa9t\xc3\xa9.wav\n";
  write("seeds", "instance_socket", socketInput(4096, request));
  write("seeds", "instance_socket", socketInput(3, request));
  write("seeds", "instance_socket", socketInput(1, "\n"));
  write("seeds", "instance_socket", socketInput(2, "ok\n"));
  write("regressions", "instance_socket", socketInput(65536, QByteArray(1 << 20, 'x')), "endless-reply");
  write("regressions", "instance_socket", socketInput(1000, "/" + QByteArray(70000, 'a') + "\n"),
        "request-70000-bytes");
  write("regressions", "instance_socket", socketInput(7, QByteArray("/a\0b\n", 5)), "zero-byte");
  write("regressions", "instance_socket", socketInput(7, "/a\xff\xfe.wav\n"), "not-utf8");
  write("regressions", "instance_socket", socketInput(7, "song.wav\n"), "relative-path");
  return 0;
}
