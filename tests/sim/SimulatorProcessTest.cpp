// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real karu-sim binary and talks to it over its pseudo-terminal, as the program does.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record/RecordFormat.h"
#include "record/RecordWriter.h"
#include "scope/PanelScale.h"
#include "serial/ControlFrame.h"
#include "serial/SerialPort.h"
#include "tests/support/SimulatorChild.h"
#include "wire/ControlFrameLayout.h"

using namespace serial;

namespace {

using Clock = std::chrono::steady_clock;
const std::string kSimulator = KARU_BINARY_DIR "/karu-sim";

// The program's side of the line: the project's serial port on the pseudo-terminal's slave.
class ProgramSide {
 public:
  explicit ProgramSide(const std::string& portName) {
    open_ = port_.SetPort(portName) && port_.SetBaudText("57600") && port_.Open();
  }
  bool IsOpen() const { return open_; }

  bool Write(const std::vector<std::uint8_t>& bytes) {
    const auto count = static_cast<std::uint32_t>(bytes.size());
    return port_.Write(bytes.data(), count) == count;
  }

  /// The next `count` whole frames (0xFF, 500 samples, 0x00) that arrive from here on; a frame
  /// already under way when this is called is skipped.
  std::vector<std::vector<std::uint8_t>> NextFrames(std::size_t count) {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> current;
    bool inFrame = false;
    const auto deadline = Clock::now() + kPatience;
    while (frames.size() < count && Clock::now() < deadline) {
      const int b = port_.ReadByte();
      if (b < 0) {
        pollfd p{port_.Handle, POLLIN, 0};
        poll(&p, 1, PollSliceBefore(deadline));
        continue;
      }
      if (b == 0xFF) {
        current.assign(1, 0xFF);
        inFrame = true;
      } else if (inFrame) {
        current.push_back(static_cast<std::uint8_t>(b));
        if (b == 0x00) {
          frames.push_back(current);
          inFrame = false;
        }
      }
    }
    return frames;
  }

 private:
  SerialPort port_;
  bool open_ = false;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileContainsSoon(const std::string& path, const std::string& needle) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (ReadFile(path).find(needle) != std::string::npos) return true;
    poll(nullptr, 0, PollSliceBefore(deadline));
  }
  return false;
}

std::string Hex(const ControlFrame& frame) {
  std::string text;
  char part[4];
  for (std::uint8_t b : frame) {
    std::snprintf(part, sizeof part, " %02X", unsigned{b});
    text += part;
  }
  return text;
}

class SimulatorProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kSimulator.c_str(), X_OK), 0) << kSimulator << " has not been built";
    char dir[] = "/tmp/karu-sim-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    logPath_ = dir_ + "/control.log";
  }
  void TearDown() override {
    std::remove(logPath_.c_str());
    rmdir(dir_.c_str());
  }

  std::string dir_;
  std::string logPath_;
};

TEST_F(SimulatorProcess, ServesFramesTakesControlFramesAndStopsCleanlyOnSigterm) {
  SimulatorChild sim({"--log", logPath_});
  ASSERT_TRUE(sim.Started());
  const auto port = sim.FirstLine();
  ASSERT_TRUE(port.has_value());
  ASSERT_TRUE(port->starts_with("pts/")) << *port;

  ProgramSide line(*port);
  ASSERT_TRUE(line.IsOpen()) << "cannot open /dev/" << *port;

  // Power-on settings: 1 V/div, both traces centred; a 1 V sine on CH1, a 0.5 V square on CH2.
  const auto frames = line.NextFrames(3);
  ASSERT_EQ(frames.size(), 3u);
  for (const auto& frame : frames) {
    ASSERT_EQ(frame.size(), 502u);
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
      ASSERT_GE(frame[i], 128 - 33) << "byte " << i;
      ASSERT_LE(frame[i], 128 + 33) << "byte " << i;
    }
  }

  // CH1 moved to the top of its travel: the whole trace rises by 100 levels.
  scope::ScopePanel panel{};
  panel.Ch[0].RangeIndex = panel.Ch[1].RangeIndex = 5;
  panel.TimeBaseIndex = 1;
  panel.TrigLevelPosition = 125;
  panel.Ch[0].PositionMax = panel.Ch[1].PositionMax = 200;
  panel.Ch[0].Position = 0;
  panel.Ch[1].Position = 100;
  panel.Ch[0].GainMax = panel.Ch[1].GainMax = 150;
  panel.Ch[0].GainCode = panel.Ch[1].GainCode = wire::SentCode(150, 150);  // slider at x1
  const ControlFrame control = EncodeControlFrame(panel);
  std::vector<std::uint8_t> bytes{0x12, 0xFF, 0x85};  // noise and a cut-off frame first
  bytes.insert(bytes.end(), control.begin(), control.end());
  ASSERT_TRUE(line.Write(bytes));
  EXPECT_TRUE(FileContainsSoon(logPath_, Hex(control) + " | CH1 1V DC pos 200 gain 0"))
      << ReadFile(logPath_);

  const auto shifted = line.NextFrames(2);  // the first may have been on its way already
  ASSERT_EQ(shifted.size(), 2u);
  for (std::size_t k = 0; k < 250; ++k) {
    EXPECT_GE(shifted[1][1 + 2 * k], 128 + 100 - 33) << "CH1 sample " << k;
    EXPECT_LE(shifted[1][2 + 2 * k], 128 + 33) << "CH2 sample " << k;
  }

  EXPECT_EQ(sim.Stop(), 0) << "karu-sim did not end cleanly on SIGTERM";
}

TEST_F(SimulatorProcess, KeepsServingWhenTheProgramClosesAndReopensThePort) {
  SimulatorChild sim({});
  ASSERT_TRUE(sim.Started());
  const auto port = sim.FirstLine();
  ASSERT_TRUE(port.has_value());
  {
    ProgramSide first(*port);
    ASSERT_EQ(first.NextFrames(1).size(), 1u);
  }
  ProgramSide second(*port);
  ASSERT_TRUE(second.IsOpen());
  EXPECT_EQ(second.NextFrames(2).size(), 2u);
  ASSERT_EQ(kill(sim.Pid(), SIGINT), 0);
  EXPECT_EQ(sim.WaitForExit(), 0);
}

struct FailingStart {
  const char* Name;
  std::vector<std::string> Args;
  int Status;
  const char* Message;
};

class SimulatorProcessFails : public SimulatorProcess,
                              public ::testing::WithParamInterface<FailingStart> {};

TEST_P(SimulatorProcessFails, WithAClearMessageAndItsExitStatus) {
  SimulatorChild sim(GetParam().Args);
  ASSERT_TRUE(sim.Started());
  const std::string error = sim.ErrorText();
  EXPECT_EQ(sim.WaitForExit(), GetParam().Status);
  EXPECT_NE(error.find(GetParam().Message), std::string::npos) << error;
}

// A recording of four whole frames 50 ms apart, played back to the program over the line, told
// about by --info and written out by --csv, each by the real binary.
TEST_F(SimulatorProcess, PlaysARecordingBackFrameByFrameDescribesItAndExportsIt) {
  const std::string recording = dir_ + "/r.krec";
  const std::string csv = dir_ + "/r.csv";
  std::vector<std::vector<std::uint8_t>> sent;
  {
    record::RecordWriter writer;
    ASSERT_FALSE(writer.Start(recording).has_value());
    const wire::ControlFrame panel{0xFF, 0xA4, 0x80, 0x82, 0x80, 0x7D, 0x64, 0x64, 0, 0, 0};
    for (int n = 0; n < 4; ++n) {
      std::vector<std::uint8_t> samples(500);
      for (int i = 0; i < 500; ++i) samples[i] = static_cast<std::uint8_t>(1 + (n * 31 + i) % 254);
      writer.AppendFrame(writer.StartMonotonicNs() + n * 50'000'000, panel, samples.data(),
                         samples.size());
      samples.insert(samples.begin(), 0xFF);
      samples.push_back(0x00);
      sent.push_back(samples);
    }
  }
  {
    SimulatorChild sim({"--replay", recording, "--log", logPath_});
    ASSERT_TRUE(sim.Started());
    const auto port = sim.FirstLine();
    ASSERT_TRUE(port.has_value());
    ProgramSide line(*port);
    ASSERT_TRUE(line.IsOpen());
    const ControlFrame control = EncodeControlFrame(scope::ScopePanel{});
    ASSERT_TRUE(line.Write({control.begin(), control.end()}));
    EXPECT_EQ(line.NextFrames(4), sent);
    EXPECT_TRUE(FileContainsSoon(logPath_, Hex(control))) << ReadFile(logPath_);
    EXPECT_EQ(sim.Stop(), 0);
  }
  {
    SimulatorChild info({"--info", recording});
    EXPECT_EQ(info.FirstLine(), "recording: " + recording);
    EXPECT_EQ(info.WaitForExit(), 0);
  }
  {
    SimulatorChild exporter({"--replay", recording, "--csv", csv});
    EXPECT_EQ(exporter.WaitForExit(), 0) << exporter.ErrorText();
    const std::string text = ReadFile(csv);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7 + 4 * 250);
    EXPECT_NE(text.find("\n3,0.150000,0.019920,"), std::string::npos);
  }
  std::remove(recording.c_str());
  std::remove(csv.c_str());
}

// A file that is no recording, and a recording damaged after its first frame: --csv fails, and
// leaves no file (nor a part of one) under OUT or beside it, and an older OUT as it was.
TEST_F(SimulatorProcess, AFailedCsvExportLeavesNoPartOfTheFileAndKeepsTheOlderOne) {
  const std::string notRecording = dir_ + "/notes.txt";
  std::ofstream(notRecording) << "hello\n";
  const std::string damaged = dir_ + "/damaged.krec";
  {
    record::RecordWriter writer;
    ASSERT_FALSE(writer.Start(damaged).has_value());
    const wire::ControlFrame panel{0xFF, 0xA4, 0x80, 0x82, 0x80, 0x7D, 0x64, 0x64, 0, 0, 0};
    const std::vector<std::uint8_t> samples(500, 130);
    writer.AppendFrame(writer.StartMonotonicNs(), panel, samples.data(), samples.size());
    writer.AppendFrame(writer.StartMonotonicNs() + 1, panel, samples.data(), samples.size());
  }
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(record::kHeaderBytes + record::kMaxRecordBytes);
    file.put('X');  // the second record is no record
  }
  const std::string csv = dir_ + "/out.csv";
  for (const std::string& input : {notRecording, damaged}) {
    std::remove(csv.c_str());
    SimulatorChild fresh({"--replay", input, "--csv", csv});
    EXPECT_EQ(fresh.WaitForExit(), 1) << input;
    EXPECT_EQ(access(csv.c_str(), F_OK), -1)
        << input << " left " << ReadFile(csv).size() << " bytes";

    std::ofstream(csv) << "older\n";
    SimulatorChild over({"--replay", input, "--csv", csv});
    EXPECT_NE(over.ErrorText().find("karu-sim: " + input + ": "), std::string::npos) << input;
    EXPECT_EQ(over.WaitForExit(), 1) << input;
    EXPECT_EQ(ReadFile(csv), "older\n") << input;
  }
  std::remove(csv.c_str());
  std::remove(notRecording.c_str());
  std::remove(damaged.c_str());
  EXPECT_EQ(rmdir(dir_.c_str()), 0) << "something was left in " << dir_;
}

TEST_F(SimulatorProcess, VersionNamesTheProgramAndEndsWithZeroWithoutMakingALine) {
  SimulatorChild sim({"--version"});
  ASSERT_TRUE(sim.Started());
  EXPECT_EQ(sim.FirstLine(), "karu-sim 0.25");  // no port name: nothing was served
  EXPECT_EQ(sim.ErrorText(), "");
  EXPECT_EQ(sim.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SimulatorProcessFails,
    ::testing::Values(
        FailingStart{"BadOption", {"--ch1", "cosine"}, 2, "karu-sim: --ch1 needs one of"},
        FailingStart{"MissingDevice",
                     {"--device", "ttyNoSuchPort7"},
                     1,
                     "karu-sim: cannot open /dev/ttyNoSuchPort7"},
        FailingStart{"NoSuchRecording",
                     {"--replay", "/nonexistent-dir/r.krec"},
                     1,
                     "karu-sim: /nonexistent-dir/r.krec: No such file or directory"},
        FailingStart{"NotARecording",
                     {"--info", "/dev/null"},
                     1,
                     "karu-sim: /dev/null: too short for a recording's header"},
        FailingStart{"UnwritableLog",
                     {"--log", "/nonexistent-dir/x.log"},
                     1,
                     "karu-sim: cannot open the log /nonexistent-dir/x.log"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
