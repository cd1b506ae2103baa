// Runs the real karu-sim binary and talks to it over its pseudo-terminal, as the program does.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "serial/ControlFrame.h"
#include "serial/SerialPort.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds{10};
constexpr int kPollSliceMs = 20;
const std::string kSimulator = KARU_BINARY_DIR "/karu-sim";

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), kPollSliceMs));
}

// karu-sim as a child process, its standard output and error on pipes.
class SimulatorChild {
 public:
  explicit SimulatorChild(std::vector<std::string> args) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    args.insert(args.begin(), kSimulator);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kSimulator.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    stdout_ = out[0];
    stderr_ = err[0];
  }

  ~SimulatorChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
    if (stderr_ >= 0) close(stderr_);
  }

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  /// The first line on its standard output, without the newline.
  std::optional<std::string> FirstLine() {
    std::string line;
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, MsLeft(deadline)) <= 0) continue;
      char c;
      if (read(stdout_, &c, 1) != 1) return std::nullopt;
      if (c == '\n') return line;
      line += c;
    }
    return std::nullopt;
  }

  /// Everything it wrote on standard error until it closed it.
  std::string ErrorText() {
    std::string text;
    const auto deadline = Clock::now() + kPatience;
    char buffer[256];
    while (Clock::now() < deadline) {
      pollfd p{stderr_, POLLIN, 0};
      if (poll(&p, 1, MsLeft(deadline)) <= 0) continue;
      const ssize_t n = read(stderr_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  /// Its exit status, or -1 when it has not ended in time or ended by a signal.
  int WaitForExit() {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      poll(nullptr, 0, MsLeft(deadline));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
};

// The program's side of the line: the project's serial port on the pseudo-terminal's slave.
class ProgramSide {
 public:
  explicit ProgramSide(const std::string& portName) {
    open_ = port_.SetPort(portName) && port_.SetBaud(57600) && port_.Open();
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
        poll(&p, 1, MsLeft(deadline));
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
    poll(nullptr, 0, MsLeft(deadline));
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
  PanelSnapshot panel{};
  panel.RangeCh1Index = panel.RangeCh2Index = 5;
  panel.TimeBaseIndex = 1;
  panel.TrigLevelPosition = 125;
  panel.PositionCh1Max = panel.PositionCh2Max = 200;
  panel.PositionCh1 = 0;
  panel.PositionCh2 = 100;
  panel.GainCh1Max = panel.GainCh2Max = 150;
  panel.GainCh1 = panel.GainCh2 = 150;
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

  ASSERT_EQ(kill(sim.Pid(), SIGTERM), 0);
  EXPECT_EQ(sim.WaitForExit(), 0);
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

INSTANTIATE_TEST_SUITE_P(
    Starts, SimulatorProcessFails,
    ::testing::Values(
        FailingStart{"BadOption", {"--ch1", "cosine"}, 2, "karu-sim: --ch1 needs one of"},
        FailingStart{"MissingDevice",
                     {"--device", "ttyNoSuchPort7"},
                     1,
                     "karu-sim: cannot open /dev/ttyNoSuchPort7"},
        FailingStart{"UnwritableLog",
                     {"--log", "/nonexistent-dir/x.log"},
                     1,
                     "karu-sim: cannot open the log /nonexistent-dir/x.log"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
