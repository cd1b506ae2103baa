// SPDX-License-Identifier: GPL-3.0-or-later
// The session (.sr) and WAV exports of a recording and of the last frame, read back by the tools
// people read them with (sigrok-cli, soxi and sox: each test that needs one skips without it),
// split where the time base changes, and never putting a file in place that is not whole.

#include "record/RecordingExport.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "record/RecordedPanel.h"
#include "scope/SamplesCsv.h"
#include "tests/record/RecordFiles.h"

namespace {

using record::ExportFormat;
using record::ExportOutcome;
using record::ExportRange;

// Time bases and ranges by their codes (wire/TimeBases.h, wire/Ranges.h).
constexpr int k1ms = 1;  // 40 us a sample: 25 kHz
constexpr int k5ms = 3;  // 200 us a sample: 5 kHz
constexpr int k1V = 5;   // 0.032 V a level (1 V / 31.25)
constexpr int k200mV = 3;
constexpr double kVoltsPerLevel1V = 0.032;
constexpr double kVoltsPerLevel200mV = 0.0064;
constexpr std::int64_t kFrameGapNs = 100'000'000;

wire::ControlFrame Control(int timeBase, int range1 = k1V, int range2 = k200mV) {
  return {0xFF, static_cast<std::uint8_t>(0x80 | range1 | range2 << 3),
          0x80, static_cast<std::uint8_t>(0x80 | timeBase),
          0x80, 0x7D,
          100,  100,
          0,    0,
          0};
}

/// The levels of frame n: CH1 a ramp over the whole screen, CH2 another one falling.
int Level(int channel, int n, int slot) {
  return channel == 0 ? (slot + n * 3) % 251 - 125 : 100 - (slot * 2 + n) % 200;
}

std::vector<std::uint8_t> Samples(int n, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] =
        static_cast<std::uint8_t>(128 + Level(static_cast<int>(i % 2), n, static_cast<int>(i / 2)));
  }
  return bytes;
}

struct FrameToRecord {
  wire::ControlFrame Control;
  std::size_t Count = 500;
};

/// What a command printed on its standard output, and whether it ended with 0.
struct Ran {
  bool Ok = false;
  std::string Output;
};

/// The command's standard output, its standard error too when asked (sox's stat writes there).
Ran RunCommand(const std::string& command, bool withErrors = false) {
  Ran ran;
  std::FILE* pipe = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.Output.append(buffer, n);
  ran.Ok = ::pclose(pipe) == 0;
  return ran;
}

bool HasTool(const std::string& name) {
  return RunCommand("command -v " + name).Ok;
}

/// sigrok-cli's rows of values: "CH1,CH2" per sample, in volts.
std::vector<std::pair<double, double>> SigrokRows(const std::string& session) {
  const Ran ran = RunCommand("sigrok-cli -i '" + session + "' -O csv");
  EXPECT_TRUE(ran.Ok) << session;
  std::vector<std::pair<double, double>> rows;
  std::istringstream lines(ran.Output);
  for (std::string line; std::getline(lines, line);) {
    // A row is two numbers and nothing else; the other lines are comments and labels.
    const char* text = line.c_str();
    char* end = nullptr;
    const double ch1 = std::strtod(text, &end);
    if (end == text || *end != ',') continue;
    const char* second = end + 1;
    const double ch2 = std::strtod(second, &end);
    if (end == second || *end != '\0') continue;
    rows.emplace_back(ch1, ch2);
  }
  return rows;
}

/// The number after a label of sox's stat; NaN when the label is missing.
double SoxValue(const std::string& stat, const std::string& label) {
  const std::size_t at = stat.find(label);
  return at == std::string::npos ? std::nan("")
                                 : std::strtod(stat.c_str() + at + label.size(), nullptr);
}

class RecordingExportTest : public RecordFolder {
 protected:
  /// A recording of these frames, kFrameGapNs apart, with a mark after the first.
  std::string Record(const std::vector<FrameToRecord>& frames, const std::string& name = "r.krec") {
    const std::string path = PathOf(name);
    record::RecordWriter writer;
    EXPECT_FALSE(writer.Start(path).has_value());
    for (std::size_t n = 0; n < frames.size(); ++n) {
      const auto samples = Samples(static_cast<int>(n), frames[n].Count);
      writer.AppendFrame(writer.StartMonotonicNs() + static_cast<std::int64_t>(n) * kFrameGapNs,
                         frames[n].Control, samples.data(), samples.size());
      if (n == 0) writer.AppendMark(writer.StartMonotonicNs() + 1, record::MarkKind::HangUp, "");
    }
    return path;
  }

  ExportOutcome Export(const std::string& recording, const std::string& out, ExportFormat format,
                       const ExportRange& range = ExportRange::All()) {
    return record::ExportRecordingFiles(recording, out, format, range);
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

/// The volts of frame n's slot on the 1 V and 200 mV ranges.
std::pair<double, double> Volts(int n, int slot) {
  return {Level(0, n, slot) * kVoltsPerLevel1V, Level(1, n, slot) * kVoltsPerLevel200mV};
}

// Three frames, the second cut short after a CH1 sample (its CH1 sample without a CH2 one is
// dropped), a mark between them: one session at 25 kHz with every sample in volts.
TEST_F(RecordingExportTest, ASessionHoldsBothChannelsInVoltsAtTheTimeBasesRate) {
  if (!HasTool("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is not installed";
  const std::string recording = Record({{Control(k1ms)}, {Control(k1ms), 499}, {Control(k1ms)}});
  const std::string out = PathOf("r.sr");
  const ExportOutcome outcome = Export(recording, out, ExportFormat::Sigrok);
  ASSERT_TRUE(outcome.Ok) << outcome.Why;
  EXPECT_EQ(outcome.Files, std::vector<std::string>{out});
  EXPECT_EQ(outcome.Frames, 3u);

  const Ran show = RunCommand("sigrok-cli -i '" + out + "' --show");
  EXPECT_NE(show.Output.find("Samplerate: 25000"), std::string::npos) << show.Output;
  EXPECT_NE(show.Output.find("Channels: 2\n- CH1: analog\n- CH2: analog"), std::string::npos)
      << show.Output;
  EXPECT_NE(show.Output.find("Analog sample count: 749"), std::string::npos) << show.Output;

  const auto rows = SigrokRows(out);
  ASSERT_EQ(rows.size(), 749u);
  std::size_t row = 0;
  for (int n = 0; n < 3; ++n) {
    for (int slot = 0; slot < (n == 1 ? 249 : 250); ++slot, ++row) {
      const auto [ch1, ch2] = Volts(n, slot);
      ASSERT_NEAR(rows[row].first, ch1, 0.005) << "frame " << n << " slot " << slot;
      ASSERT_NEAR(rows[row].second, ch2, 0.005) << "frame " << n << " slot " << slot;
    }
  }
}

// A WAV file: 2 channels, 16 bits, the time base's rate, and a level 256 in the samples, so the
// ramp's ends (+-125 levels, the screen's edges) peak at 32000 / 32768.
TEST_F(RecordingExportTest, AWavFileHasTheRateChannelsLengthAndPeakOfTheLevels) {
  if (!HasTool("soxi") || !HasTool("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string recording = Record({{Control(k5ms)}, {Control(k5ms)}});
  const std::string out = PathOf("r.wav");
  const ExportOutcome outcome = Export(recording, out, ExportFormat::Wav);
  ASSERT_TRUE(outcome.Ok) << outcome.Why;

  EXPECT_EQ(RunCommand("soxi -r '" + out + "'").Output, "5000\n");
  EXPECT_EQ(RunCommand("soxi -c '" + out + "'").Output, "2\n");
  EXPECT_EQ(RunCommand("soxi -b '" + out + "'").Output, "16\n");
  EXPECT_EQ(RunCommand("soxi -s '" + out + "'").Output, "500\n");
  const std::string stat = RunCommand("sox '" + out + "' -n stat", true).Output;
  EXPECT_NEAR(SoxValue(stat, "Maximum amplitude:"), 32000.0 / 32768, 1e-5) << stat;
  EXPECT_NEAR(SoxValue(stat, "Minimum amplitude:"), -32000.0 / 32768, 1e-5) << stat;
  // Left is CH1: its first sample is level -125, the right one CH2's 100.
  const auto bytes = FileBytes(out);
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t data = text.find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(static_cast<std::int16_t>(bytes[data + 8] | bytes[data + 9] << 8), -125 * 256);
  EXPECT_EQ(static_cast<std::int16_t>(bytes[data + 10] | bytes[data + 11] << 8), 100 * 256);
  EXPECT_NE(text.find("ICMT"), std::string::npos);
  EXPECT_NE(text.find("CH1 0.032 V per level (1V range, gain X1); CH2 0.0064 V per level "
                      "(200mV range, gain X1); volts = sample / 256 * volts per level; "
                      "5000 us/div, 200 us per sample; frames 0 to 1"),
            std::string::npos)
      << text.substr(0, data);
}

// The time base changes after two frames: one session per stretch, numbered before the suffix,
// each at its own rate. A frame from before the first control frame has no scales and is left
// out. The WAV splits where a range changes too, where the session (volts) does not.
TEST_F(RecordingExportTest, ARecordingWhoseTimeBaseChangesIsSplitIntoOneFilePerStretch) {
  const wire::ControlFrame none{};
  const std::string recording =
      Record({{none}, {Control(k1ms)}, {Control(k1ms)}, {Control(k5ms)}, {Control(k5ms, k200mV)}});
  const ExportOutcome session = Export(recording, PathOf("s.sr"), ExportFormat::Sigrok);
  ASSERT_TRUE(session.Ok) << session.Why;
  EXPECT_EQ(session.Files, (std::vector<std::string>{PathOf("s-1.sr"), PathOf("s-2.sr")}));
  EXPECT_EQ(session.Unscaled, 1u);
  EXPECT_EQ(session.Frames, 4u);
  const ExportOutcome wav = Export(recording, PathOf("w.wav"), ExportFormat::Wav);
  ASSERT_TRUE(wav.Ok) << wav.Why;
  EXPECT_EQ(wav.Files,
            (std::vector<std::string>{PathOf("w-1.wav"), PathOf("w-2.wav"), PathOf("w-3.wav")}));
  EXPECT_EQ(Entries(),
            (std::set<std::string>{"r.krec", "s-1.sr", "s-2.sr", "w-1.wav", "w-2.wav", "w-3.wav"}));

  if (HasTool("sigrok-cli")) {
    const Ran first = RunCommand("sigrok-cli -i '" + PathOf("s-1.sr") + "' --show");
    EXPECT_NE(first.Output.find("Samplerate: 25000"), std::string::npos) << first.Output;
    EXPECT_NE(first.Output.find("Analog sample count: 500"), std::string::npos) << first.Output;
    const Ran second = RunCommand("sigrok-cli -i '" + PathOf("s-2.sr") + "' --show");
    EXPECT_NE(second.Output.find("Samplerate: 5000"), std::string::npos) << second.Output;
    EXPECT_NE(second.Output.find("Analog sample count: 500"), std::string::npos) << second.Output;
    // The second stretch's last frame is on the 200 mV range on CH1 too.
    const auto rows = SigrokRows(PathOf("s-2.sr"));
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_NEAR(rows[250].first, Level(0, 4, 0) * kVoltsPerLevel200mV, 0.005);
  }
  if (HasTool("soxi")) {
    EXPECT_EQ(RunCommand("soxi -r '" + PathOf("w-1.wav") + "'").Output, "25000\n");
    EXPECT_EQ(RunCommand("soxi -r '" + PathOf("w-3.wav") + "'").Output, "5000\n");
    EXPECT_EQ(RunCommand("soxi -s '" + PathOf("w-3.wav") + "'").Output, "250\n");
  }
}

// The range: frames by number or by time from the recording's start, for each format; a CSV of
// a range numbers its frames from the range's first.
TEST_F(RecordingExportTest, ARangeTakesOnlyItsFrames) {
  const std::string recording =
      Record({{Control(k1ms)}, {Control(k1ms), 499}, {Control(k1ms)}, {Control(k5ms)}});
  struct Case {
    const char* What;
    ExportRange Range;
    std::uint64_t Frames;
  };
  for (const Case& c : {Case{"frame 1", ExportRange::Frames(1, 1), 1},
                        Case{"frames 1 on", ExportRange::Frames(1, 99), 3},
                        Case{"0.05 s to 0.25 s", ExportRange::Seconds(0.05, 0.25), 2},
                        Case{"up to 0.2 s, not including it", ExportRange::Seconds(0, 0.2), 2}}) {
    const ExportOutcome wav = Export(recording, PathOf("x.wav"), ExportFormat::Wav, c.Range);
    ASSERT_TRUE(wav.Ok) << c.What << ": " << wav.Why;
    EXPECT_EQ(wav.Frames, c.Frames) << c.What;
  }
  const ExportOutcome csv =
      Export(recording, PathOf("x.csv"), ExportFormat::Csv, ExportRange::Frames(1, 1));
  ASSERT_TRUE(csv.Ok) << csv.Why;
  const auto bytes = FileBytes(PathOf("x.csv"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\n0,0.100000,0.000000,"), std::string::npos) << text.substr(0, 600);
  EXPECT_EQ(text.find("\n1,"), std::string::npos);
  std::size_t rows = 0;
  for (std::size_t at = text.find("\n0,"); at != std::string::npos;
       at = text.find("\n0,", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 250u);  // 499 samples: the last row holds CH1 only

  if (HasTool("sigrok-cli")) {
    ASSERT_TRUE(
        Export(recording, PathOf("x.sr"), ExportFormat::Sigrok, ExportRange::Frames(1, 1)).Ok);
    const auto rows = SigrokRows(PathOf("x.sr"));
    ASSERT_EQ(rows.size(), 249u);
    EXPECT_NEAR(rows[0].first, Volts(1, 0).first, 0.005);
  }
}

// What cannot be exported says why and writes nothing.
TEST_F(RecordingExportTest, WhatCannotBeExportedIsRefusedWithTheReasonAndWritesNothing) {
  const wire::ControlFrame none{};
  std::vector<FrameToRecord> switching;
  for (int n = 0; n <= 100; ++n) switching.push_back({Control(n % 2 == 0 ? k1ms : k5ms), 2});
  struct Case {
    const char* What;
    std::vector<FrameToRecord> Frames;
    ExportRange Range;
    const char* Why;
  };
  for (const Case& c :
       {Case{"no frame", {}, ExportRange::All(), "no frame to export"},
        Case{"a range past the end",
             {{Control(k1ms)}},
             ExportRange::Frames(5, 9),
             "no frame to export"},
        Case{"frames without a control frame",
             {{none}, {none}},
             ExportRange::All(),
             "before any control frame"},
        Case{"a time base that changes at every frame, 101 stretches", switching,
             ExportRange::All(), "changes more than 99 times (at frame 100): export a part"}}) {
    const std::string recording = Record(c.Frames);
    for (const ExportFormat format : {ExportFormat::Sigrok, ExportFormat::Wav}) {
      const ExportOutcome outcome = Export(recording, PathOf("out"), format, c.Range);
      EXPECT_FALSE(outcome.Ok) << c.What;
      EXPECT_NE(outcome.Why.find(recording + ": "), std::string::npos) << outcome.Why;
      EXPECT_NE(outcome.Why.find(c.Why), std::string::npos) << c.What << ": " << outcome.Why;
      EXPECT_EQ(Entries(), std::set<std::string>{"r.krec"}) << c.What;
    }
  }
  const ExportOutcome missing = Export(PathOf("none.krec"), PathOf("out.sr"), ExportFormat::Sigrok);
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.Why, PathOf("none.krec") + ": No such file or directory");
  // A FIFO as the recording: refused at once, not waited on for a writer.
  ASSERT_EQ(::mkfifo(PathOf("pipe.krec").c_str(), 0600), 0);
  for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Sigrok}) {
    const ExportOutcome pipe = Export(PathOf("pipe.krec"), PathOf("out"), format);
    EXPECT_EQ(pipe.Why, PathOf("pipe.krec") + ": not a file that a recording can be read from");
  }
}

// An older file at OUT stands until the new one is whole: a recording damaged after its first
// frame, a disk that fills, and a split whose second name is a folder each leave it as it was
// and nothing else behind; a good export then replaces it.
TEST_F(RecordingExportTest, AnOlderFileIsReplacedOnlyByAWholeExport) {
  const std::string good = Record({{Control(k1ms)}, {Control(k1ms)}}, "good.krec");
  const std::string damaged = Record({{Control(k1ms)}, {Control(k1ms)}}, "damaged.krec");
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    // Past the first frame and the mark: the second frame's kind byte.
    file.seekp(record::kHeaderBytes + record::kMaxRecordBytes + record::kMarkFixedBytes);
    file.put('X');
  }
  const std::string split = Record({{Control(k1ms)}, {Control(k5ms)}}, "split.krec");
  for (const ExportFormat format : {ExportFormat::Sigrok, ExportFormat::Wav}) {
    const std::string suffix = format == ExportFormat::Sigrok ? ".sr" : ".wav";
    const std::string out = PathOf("out" + suffix);
    std::ofstream(out) << "older\n";
    const std::set<std::string> before = Entries();

    const ExportOutcome broken = Export(damaged, out, format);
    EXPECT_FALSE(broken.Ok);
    EXPECT_NE(broken.Why.find(damaged + ": "), std::string::npos) << broken.Why;

    std::filesystem::create_directory(PathOf("out-2" + suffix));
    const ExportOutcome blocked = Export(split, out, format);
    EXPECT_EQ(blocked.Why, PathOf("out-2" + suffix) + ": a folder, not a file");
    std::filesystem::remove(PathOf("out-2" + suffix));
    {
      const FileSizeLimit limit(1024);
      ASSERT_TRUE(limit.Set());
      const ExportOutcome full = Export(good, out, format);
      EXPECT_FALSE(full.Ok);
      EXPECT_NE(full.Why.find(out + ": "), std::string::npos) << full.Why;
    }
    const auto kept = FileBytes(out);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "older\n");
    EXPECT_EQ(Entries(), before);

    ASSERT_TRUE(Export(good, out, format).Ok);
    const auto replaced = FileBytes(out);
    ASSERT_GE(replaced.size(), 4u);
    EXPECT_EQ(std::string(replaced.begin(), replaced.begin() + 4),
              format == ExportFormat::Sigrok ? "PK\x03\x04" : "RIFF");
  }
}

// A FIFO, a device or a folder at OUT is refused unopened: the export neither waits for a reader
// nor writes into /dev.
TEST_F(RecordingExportTest, AFifoADeviceOrAFolderAtTheNameIsRefused) {
  const std::string recording = Record({{Control(k1ms)}});
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FifoReleaser releaser(fifo, std::chrono::seconds(5));
  struct Case {
    std::string Path;
    const char* Why;
  };
  for (const Case& c : {Case{fifo, "a FIFO, not a file"}, Case{"/dev/null", "a device, not a file"},
                        Case{folder_.string(), "a folder, not a file"}}) {
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Sigrok, ExportFormat::Wav}) {
      const ExportOutcome outcome = Export(recording, c.Path, format);
      EXPECT_FALSE(outcome.Ok);
      EXPECT_EQ(outcome.Why, c.Path + ": " + c.Why);
    }
  }
  EXPECT_FALSE(releaser.Released()) << "an export opened the FIFO";
}

TEST(ExportNames, PartsAreNumberedBeforeTheSuffixAndTheSuffixNamesTheFormat) {
  struct Case {
    const char* Out;
    const char* Second;
  };
  for (const Case& c :
       {Case{"rec.sr", "rec-2.sr"}, Case{"a/b.c/rec.wav", "a/b.c/rec-2.wav"},
        Case{"a.d/rec", "a.d/rec-2"}, Case{"a/.sr", "a/.sr-2"}, Case{"x.tar.sr", "x.tar-2.sr"}}) {
    EXPECT_EQ(record::PartName(c.Out, 2), c.Second) << c.Out;
  }
  struct Named {
    const char* Name;
    ExportFormat Format;
  };
  for (const Named& n : {Named{"f.sr", ExportFormat::Sigrok}, Named{"f.SR", ExportFormat::Sigrok},
                         Named{"f.Wav", ExportFormat::Wav}, Named{"f.csv", ExportFormat::Csv},
                         Named{"f.sr.csv", ExportFormat::Csv}, Named{"wav", ExportFormat::Csv},
                         Named{"f", ExportFormat::Csv}}) {
    EXPECT_EQ(record::ExportFormatOfName(n.Name), n.Format) << n.Name;
  }
}

// Save Samples' other formats: the last frame, on the panel given, as one session or WAV file
// of its 250 slots; the CSV is Save Samples' own; a record with no frame (or no scales) is
// refused.
TEST_F(RecordingExportTest, TheLastFrameExportsAsASessionAWavOrCsv) {
  scope::AcquisitionRecord frame{};
  const auto samples = Samples(0, 500);
  scope::FillRecordSamples(frame, samples.data(), samples.size());
  frame.Sequence = 1;
  const scope::ScopePanel panel = record::PanelOfControlFrame(Control(k1ms));
  std::string why;
  ASSERT_TRUE(record::ExportLastFrame(frame, panel, PathOf("f.csv"), ExportFormat::Csv, why))
      << why;
  const auto csv = FileBytes(PathOf("f.csv"));
  EXPECT_EQ(std::string(csv.begin(), csv.end()), scope::SamplesCsv(frame, panel));
  ASSERT_TRUE(record::ExportLastFrame(frame, panel, PathOf("f.sr"), ExportFormat::Sigrok, why))
      << why;
  ASSERT_TRUE(record::ExportLastFrame(frame, panel, PathOf("f.wav"), ExportFormat::Wav, why))
      << why;
  if (HasTool("sigrok-cli")) {
    const auto rows = SigrokRows(PathOf("f.sr"));
    ASSERT_EQ(rows.size(), 250u);
    EXPECT_NEAR(rows[249].first, Volts(0, 249).first, 0.005);
    EXPECT_NEAR(rows[249].second, Volts(0, 249).second, 0.005);
  }
  if (HasTool("soxi")) {
    EXPECT_EQ(RunCommand("soxi -s '" + PathOf("f.wav") + "'").Output, "250\n");
  }

  const scope::AcquisitionRecord empty{};
  EXPECT_FALSE(record::ExportLastFrame(empty, panel, PathOf("e.wav"), ExportFormat::Wav, why));
  EXPECT_NE(why.find("no frame to export"), std::string::npos) << why;
  const scope::ScopePanel unscaled = record::PanelOfControlFrame(wire::ControlFrame{});
  EXPECT_FALSE(record::ExportLastFrame(frame, unscaled, PathOf("e.sr"), ExportFormat::Sigrok, why));
  EXPECT_NE(why.find("before any control frame"), std::string::npos) << why;
  EXPECT_EQ(Entries(), (std::set<std::string>{"f.csv", "f.sr", "f.wav"}));
}

}  // namespace
