// quorrel analyze SONG [--at SECONDS]... [--frames N]
// Loads a song and prints the audio engine's analysis as one JSON object.
#include <QFileInfo>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "cli/Command.h"

namespace {

const char *kName = "analyze";

void printNumber(std::string &out, double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  out += text;
}

void printList(std::string &out, const std::vector<float> &values) {
  out += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    printNumber(out, values[i]);
  }
  out += ']';
}

void printString(std::string &out, const QString &s) {
  out += '"';
  for (const char c : s.toStdString()) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

int run(const QStringList &args) {
  QString song;
  std::vector<float> times;
  int frames = 1024;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == "--at" || a == "--frames") {
      if (i + 1 >= args.size()) return cli::fail(kName, a + " needs a value");
      bool ok = false;
      const QString value = args[++i];
      if (a == "--at") {
        const float t = value.toFloat(&ok);
        if (!ok) return cli::fail(kName, "--at needs a number of seconds, got '" + value + "'");
        times.push_back(t);
      } else {
        frames = value.toInt(&ok);
        if (!ok || frames < 0 || frames > 44100 * 60)
          return cli::fail(kName, "--frames needs a count from 0 to 2646000, got '" + value + "'");
      }
    } else if (a.startsWith("--")) {
      return cli::fail(kName, "unknown option " + a);
    } else if (song.isEmpty()) {
      song = a;
    } else {
      return cli::fail(kName, "only one song can be analysed");
    }
  }
  if (song.isEmpty())
    return cli::fail(kName, "no song given (usage: quorrel analyze SONG [--at SECONDS]...)");
  if (!QFileInfo(song).isFile()) return cli::fail(kName, "no such file: " + song);

  AudioEngine engine(song, nullptr);
  if (!engine.waitUntilLoaded()) return cli::fail(kName, "cannot load " + song + " (Audio convert Error)");

  std::string out;
  // Appends ,"key":value to the object being written.
  auto number = [&out](const char *key, double v) {
    out += ",\"";
    out += key;
    out += "\":";
    printNumber(out, v);
  };
  auto list = [&out](const char *key, const std::vector<float> &values) {
    out += ",\"";
    out += key;
    out += "\":";
    printList(out, values);
  };
  out += "{\"path\":";
  printString(out, engine.getAudioPath());
  number("totalTime", engine.getTotalTime());
  out += ",\"frames\":";
  out += std::to_string(engine.getAudioDataFrames());
  list("peakEnvelope", engine.getPeakData());
  out += ",\"times\":[";
  for (size_t i = 0; i < times.size(); ++i) {
    const float t = times[i];
    if (i) out += ',';
    out += "{\"time\":";
    printNumber(out, t);
    number("rms", engine.getRMSForTime(t));
    number("rmsLeft", engine.getRMSLeftForTime(t));
    number("rmsRight", engine.getRMSRightForTime(t));
    number("peak", engine.getPeakForTime(t, frames));
    list("fft", engine.getFFTForTime(t));
    list("unnormalisedFft", engine.getUnnormalisedFFTForTime(t));
    list("audioData", engine.getAudioDataForTime(t, frames));
    list("audioDataLeft", engine.getAudioDataForTime(t, frames, 0));
    list("audioDataRight", engine.getAudioDataForTime(t, frames, 1));
    out += '}';
  }
  out += "]}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

cli::Command::Register reg({kName, "print the audio analysis of a song as JSON",
                            "Usage: quorrel analyze SONG [--at SECONDS]... [--frames N]\n\n"
                            "Loads SONG and prints one JSON object: path, totalTime, frames, peakEnvelope\n"
                            "and, for each --at time in the order given, the levels (rms, rmsLeft,\n"
                            "rmsRight), the peak over N frames, the spectrum (fft, unnormalisedFft) and\n"
                            "the sample windows audioData (mono), audioDataLeft and audioDataRight.\n"
                            "N defaults to 1024.",
                            run});

}  // namespace
