// SPDX-License-Identifier: GPL-3.0-or-later
// karu-sim --replay FILE --sr OUT and --wav OUT: their command line, and the real binary's files,
// lines and exit status.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "record/RecordFormat.h"
#include "record/RecordWriter.h"
#include "sim/SimOptions.h"
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kPatience{30};

struct BadLine {
  const char* Name;
  std::vector<std::string_view> Args;
  const char* Error;
};

class ExportOptionsRefused : public ::testing::TestWithParam<BadLine> {};

TEST_P(ExportOptionsRefused, WithTheReason) {
  const sim::ParsedOptions parsed = sim::ParseSimOptions(GetParam().Args);
  EXPECT_EQ(parsed.Error, GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ExportOptionsRefused,
    ::testing::Values(
        BadLine{"SessionWithoutReplay", {"--sr", "o.sr"}, "--sr and --wav go with --replay"},
        BadLine{"WavWithoutReplay", {"--wav=o.wav"}, "--sr and --wav go with --replay"},
        BadLine{
            "SessionToStandardOutput", {"--replay", "r", "--sr", "-"}, "--sr needs a file name"},
        BadLine{"WavWithoutName", {"--replay", "r", "--wav="}, "--wav needs a file name"},
        BadLine{"TwoExports",
                {"--replay", "r", "--csv", "o.csv", "--wav", "o.wav"},
                "--csv, --sr and --wav do not go together: one export at a time"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ExportOptions, TakeTheirFileAndAreInTheHelp) {
  const std::vector<std::string_view> args{"--replay", "r.krec", "--sr=o.sr"};
  const sim::ParsedOptions parsed = sim::ParseSimOptions(args);
  ASSERT_EQ(parsed.Error, "");
  EXPECT_EQ(parsed.Options.SrPath, "o.sr");
  EXPECT_EQ(parsed.Options.WavPath, "");
  const std::vector<std::string_view> wav{"--wav", "o.wav", "--replay", "r.krec"};
  EXPECT_EQ(sim::ParseSimOptions(wav).Options.WavPath, "o.wav");
  for (const char* option : {"--sr OUT", "--wav OUT", "OUT-1.sr"}) {
    EXPECT_NE(sim::SimHelpText().find(option), std::string_view::npos) << option;
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "karu-export-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  /// A recording of frames at these time-base codes, 1 V and 200 mV ranges.
  std::string Record(const std::vector<int>& timeBases) {
    const std::string path = (dir_ / "r.krec").string();
    record::RecordWriter writer;
    EXPECT_FALSE(writer.Start(path).has_value());
    const std::vector<std::uint8_t> samples(500, 150);
    for (std::size_t n = 0; n < timeBases.size(); ++n) {
      const wire::ControlFrame control{0xFF, 0x80 | 5 | 3 << 3,
                                       0x80, static_cast<std::uint8_t>(0x80 | timeBases[n]),
                                       0x80, 0x7D,
                                       100,  100,
                                       0,    0,
                                       0};
      writer.AppendFrame(writer.StartMonotonicNs() + static_cast<std::int64_t>(n) * 100'000'000,
                         control, samples.data(), samples.size());
    }
    return path;
  }

  /// Runs karu-sim with the options: its exit status (-1 when it did not exit in time), with
  /// its standard output and error.
  int Sim(const std::vector<std::string>& options, std::string& output, std::string& errors) {
    std::vector<std::string> argv{std::string(KARU_BINARY_DIR) + "/karu-sim"};
    argv.insert(argv.end(), options.begin(), options.end());
    const fs::path out = dir_ / "stdout.txt";
    const fs::path err = dir_ / "stderr.txt";
    int status = -1;
    {
      ChildProcess child(argv, EnvironmentWith({}), out, err);
      const std::optional<int> wait = child.WaitExit(kPatience);
      if (wait && WIFEXITED(*wait)) status = WEXITSTATUS(*wait);
    }
    output = ReadFile(out);
    errors = ReadFile(err);
    fs::remove(out);
    fs::remove(err);
    return status;
  }

  fs::path dir_;
};

// One time base: OUT itself and nothing on standard output; two: OUT-1 and OUT-2, each listed.
TEST_F(ExportCommand, WritesOneFileOrListsTheFilesOfEachStretch) {
  std::string output, errors;
  const std::string recording = Record({1, 1, 3});
  const std::string sr = (dir_ / "o.sr").string();
  ASSERT_EQ(Sim({"--replay", recording, "--sr", sr}, output, errors), 0) << errors;
  EXPECT_EQ(output, (dir_ / "o-1.sr").string() + "\n" + (dir_ / "o-2.sr").string() + "\n");
  EXPECT_EQ(ReadFile(dir_ / "o-1.sr").substr(0, 2), "PK");
  EXPECT_EQ(ReadFile(dir_ / "o-2.sr").substr(0, 2), "PK");
  EXPECT_FALSE(fs::exists(sr));

  const std::string one = Record({2, 2});
  const std::string wav = (dir_ / "o.wav").string();
  ASSERT_EQ(Sim({"--replay", one, "--wav", wav}, output, errors), 0) << errors;
  EXPECT_EQ(output, "");
  EXPECT_EQ(ReadFile(wav).substr(0, 4), "RIFF");
}

// A file that is no recording, a FIFO at OUT and a bad line: exit 1, 1 and 2, with the file and
// the reason on standard error, and an older OUT as it was.
TEST_F(ExportCommand, FailsWithTheReasonAndTheExitStatusOfCsv) {
  std::string output, errors;
  const std::string notRecording = (dir_ / "notes.txt").string();
  std::ofstream(notRecording) << "hello\n";
  const std::string wav = (dir_ / "o.wav").string();
  std::ofstream(wav) << "older\n";
  EXPECT_EQ(Sim({"--replay", notRecording, "--wav", wav}, output, errors), 1);
  EXPECT_EQ(errors.rfind("karu-sim: " + notRecording + ": ", 0), 0u) << errors;
  EXPECT_EQ(ReadFile(wav), "older\n");

  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Sim({"--replay", Record({1}), "--sr", fifo}, output, errors), 1);
  EXPECT_EQ(errors, "karu-sim: " + fifo + ": a FIFO, not a file\n");

  EXPECT_EQ(Sim({"--sr", "o.sr"}, output, errors), 2);
  EXPECT_NE(errors.find("--sr and --wav go with --replay"), std::string::npos) << errors;
}

}  // namespace
