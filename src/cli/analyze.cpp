// quorrel analyze SONG [--at SECONDS]... [--frames N] [--beats]
// Loads a song and prints the audio engine's analysis as one JSON object.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/BeatAnalysis.h"
#include "cli/Command.h"
#include "cli/ThemeSetup.h"

namespace {

const char *kName = "analyze";

// A float as its shortest decimal text, so the JSON number reads back as the
// same float (not its double widening's 17 digits).
double shortest(float v) {
  char text[48];
  const auto res = std::to_chars(text, text + sizeof text, v);
  return QByteArray(text, res.ptr - text).toDouble();
}

// Each value goes through shortest, so every list element reads back as the float the engine
// returned.
QJsonArray listOf(const std::vector<float> &values) {
  QJsonArray list;
  for (float v : values) list.append(shortest(v));
  return list;
}

// Options may come in any order. Each --at appends a time, so times keep their command-line order
// and may repeat. --frames keeps its last value, and the first word not starting with -- is the
// song.
int run(const QStringList &args) {
  QString song;
  std::vector<float> times;
  int frames = 1024;
  bool beats = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == "--at" || a == "--frames") {
      if (i + 1 >= args.size()) return cli::fail(kName, a + " needs a value");
      bool ok = false;
      const QString value = args[++i];
      if (a == "--at") {
        const float t = value.toFloat(&ok);
        // JSON has no NaN or infinity, and no song has such a time.
        if (!ok || !std::isfinite(t))
          return cli::fail(kName, "--at needs a finite number of seconds, got '" + value + "'");
        times.push_back(t);
      } else {
        frames = value.toInt(&ok);
        // 0 is accepted as a count; 44100 * 60 equals the 2646000 quoted in the message, so the
        // two must change together.
        if (!ok || frames < 0 || frames > 44100 * 60)
          return cli::fail(kName, "--frames needs a count from 0 to 2646000, got '" + value + "'");
      }
    } else if (a == "--beats") {
      beats = true;
    } else if (a.startsWith("--")) {
      return cli::fail(kName, "unknown option " + a);
    } else if (song.isEmpty()) {
      song = a;
    } else {
      return cli::fail(kName, "only one song can be analysed");
    }
  }
  if (song.isEmpty())
    return cli::fail(kName, "no song given (usage: quorrel analyze SONG [--at SECONDS]... [--beats])");
  QString error;
  // song is passed by address, so whatever resolveSong leaves in it is what the engine loads and
  // what "path" reports.
  if (!cli::resolveSong(&song, &error)) return cli::fail(kName, error);

  AudioEngine engine(song, nullptr);
  // The JSON is written only after the song has loaded.
  if (!engine.waitUntilLoaded()) return cli::fail(kName, "cannot load " + song + " (Audio convert Error)");

  QJsonObject out;
  out["path"] = engine.getAudioPath();
  out["totalTime"] = shortest(engine.getTotalTime());
  out["frames"] = engine.getAudioDataFrames();
  out["peakEnvelope"] = listOf(engine.getPeakData());
  QJsonArray atTimes;
  for (const float t : times) {
    QJsonObject at;
    at["time"] = shortest(t);
    at["rms"] = shortest(engine.getRMSForTime(t));
    at["rmsLeft"] = shortest(engine.getRMSLeftForTime(t));
    at["rmsRight"] = shortest(engine.getRMSRightForTime(t));
    // The peak and the three sample windows all use the --frames count, while the RMS and FFT
    // calls take only the time.
    at["peak"] = shortest(engine.getPeakForTime(t, frames));
    at["fft"] = listOf(engine.getFFTForTime(t));
    at["unnormalisedFft"] = listOf(engine.getUnnormalisedFFTForTime(t));
    at["audioData"] = listOf(engine.getAudioDataForTime(t, frames));
    // The third argument picks a channel: 0 is written as audioDataLeft and 1 as audioDataRight.
    at["audioDataLeft"] = listOf(engine.getAudioDataForTime(t, frames, 0));
    at["audioDataRight"] = listOf(engine.getAudioDataForTime(t, frames, 1));
    atTimes.append(at);
  }
  out["times"] = atTimes;
  // tempo, beats and tempoSections appear in the object only with --beats. If analyzeBeats returns
  // no grid, an empty BeatGrid stands in, so the keys are still written.
  if (beats) {
    // Never cancelled here, so always a grid.
    const BeatGrid grid =
        analyzeBeats(engine.getAudioData(), engine.getAudioDataFrames(), AudioEngine::kSampleRate)
            .value_or(BeatGrid{});
    QJsonArray list, sections;
    for (const Beat &b : grid.beats) list.append(QJsonObject{{"time", b.time}, {"downbeat", b.downbeat}});
    for (const TempoSection &s : grid.sections)
      sections.append(QJsonObject{{"start", s.start}, {"tempo", s.bpm}});
    out["tempo"] = grid.tempo;
    out["beats"] = list;
    out["tempoSections"] = sections;
  }
  // Compact JSON plus a newline makes one line on stdout. fwrite takes its byte count from the
  // QByteArray.
  const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n';
  std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
  return 0;
}

cli::Command::Register reg({kName, "print the audio analysis of a song as JSON",
                            "Usage: quorrel analyze SONG [--at SECONDS]... [--frames N] [--beats]\n\n"
                            "Loads SONG and prints one JSON object: path, totalTime, frames, peakEnvelope\n"
                            "and, for each --at time in the order given, the levels (rms, rmsLeft,\n"
                            "rmsRight), the peak over N frames, the spectrum (fft, unnormalisedFft) and\n"
                            "the sample windows audioData (mono), audioDataLeft and audioDataRight.\n"
                            "N defaults to 1024. --beats adds the song's tempo (BPM of its longest\n"
                            "stretch at one tempo), its beats (time in seconds and whether the beat\n"
                            "starts a bar) and tempoSections (start in seconds and tempo of each stretch).",
                            run});

}  // namespace
