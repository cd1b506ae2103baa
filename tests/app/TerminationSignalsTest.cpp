// SPDX-License-Identifier: GPL-3.0-or-later
// A request to end, with real processes: SIGTERM, SIGINT and SIGHUP save the settings as a close
// does and end the program with 0; a save that fails ends it with 1 and the reason on standard
// error; a request while the start-up NG box waits for a person ends the program all the same.
// On a slow disk (a preloaded library makes the real karu's writes crawl or stop) a save that keeps
// moving gets its time; one that stops, or a loop that never gets to the request, ends the program
// with 1, the reason on standard error and no temporary file beside the settings.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/KaruProcess.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

/// A pseudo-terminal for the device side: KARU opens its slave by name ("pts/3").
class DeviceLine {
 public:
  DeviceLine() {
    int slave = -1;
    char path[128] = {};
    if (openpty(&master_, &slave, path, nullptr, nullptr) != 0) return;
    close(slave);  // only KARU holds the slave side, as it would a real device
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    port_ = std::string(path).substr(5);
  }
  ~DeviceLine() {
    if (master_ >= 0) close(master_);
  }
  DeviceLine(const DeviceLine&) = delete;
  DeviceLine& operator=(const DeviceLine&) = delete;

  const std::string& Port() const { return port_; }

  /// Whether KARU has sent anything: its control frames come only once its timer runs in an
  /// event loop with the port open.
  bool Heard() {
    char chunk[64];
    while (read(master_, chunk, sizeof chunk) > 0) heard_ = true;  // EIO: the slave is not open
    return heard_;
  }

 private:
  int master_ = -1;
  std::string port_;
  bool heard_ = false;
};

struct SignalCase {
  const char* Name;
  int Signal;
};

void PrintTo(const SignalCase& row, std::ostream* out) {
  *out << row.Name;
}

class TerminationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox.Ready()) << "build the karu target first";
    ASSERT_FALSE(device.Port().empty()) << "no pseudo-terminal";
  }

  /// Starts KARU offscreen on the device line with the given settings file and waits until it
  /// runs: it talks to the device.
  ChildProcess StartRunning(const fs::path& settings, std::vector<std::string> environment = {}) {
    environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    ChildProcess karu = sandbox.Start(
        {"--port", device.Port(), "--baud", "38400", "--settings", settings.string()}, environment);
    EXPECT_TRUE(Eventually([&] { return device.Heard(); })) << sandbox.Errors();
    return karu;
  }

  /// The exit code once the process has ended; -2 when it did not end in time.
  static int EndOf(ChildProcess& karu) {
    const std::optional<int> status = karu.WaitExit(kProcessPatience);
    return status ? ExitCode(*status) : -2;
  }

  KaruSandbox sandbox;
  DeviceLine device;
};

class TerminationSignalTest : public TerminationTest,
                              public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminationSignalTest, SavesTheSettingsAndEndsWithZero) {
  const fs::path settings = sandbox.Folder() / "bench.ini";
  std::ofstream(settings) << "[Panel_Setting]\nV-Mode=2\n[Mine]\nNote=kept\n";
  ChildProcess karu = StartRunning(settings);

  karu.Signal(GetParam().Signal);
  EXPECT_EQ(EndOf(karu), 0) << sandbox.Errors();
  const std::string saved = FileText(settings);
  EXPECT_NE(saved.find("PortNo=" + device.Port() + "\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Baud=38400\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("V-Mode=2\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Note=kept\n"), std::string::npos) << saved;
  EXPECT_FALSE(fs::exists(sandbox.SettingsBeside()));  // --settings named the file
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TerminationTest, FailedSaveEndsWithOneAndTheReasonOnStandardError) {
  // A folder that cannot be made, even by root: its parent is a plain file.
  std::ofstream(sandbox.Folder() / "plain") << "not a folder";
  const fs::path settings = sandbox.Folder() / "plain" / "karu.ini";
  ChildProcess karu = StartRunning(settings);

  karu.Signal(SIGTERM);
  EXPECT_EQ(EndOf(karu), 1);
  const std::string errors = sandbox.Errors();
  EXPECT_NE(errors.find("karu: "), std::string::npos) << errors;
  EXPECT_NE(errors.find(settings.string()), std::string::npos) << errors;
  EXPECT_NE(errors.find("Not a directory"), std::string::npos) << errors;
}

TEST_F(TerminationTest, RequestWhileTheStartupNgBoxIsUpEndsTheProgram) {
  ASSERT_TRUE(OnPath("Xvfb") && OnPath("xdotool")) << "install xvfb and xdotool (scripts/deps)";
  PrivateXServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  ChildProcess karu = sandbox.Start({"--port", "ttyKARU9", "--baud", "9600"},
                                    {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display()});
  ASSERT_TRUE(Eventually([&] { return !x.ShownWindows("^Karu$").empty(); }))
      << "no NG box; errors: " << sandbox.Errors();
  EXPECT_EQ(x.ShownWindows("KARU Ver"), "");  // the box comes before the window

  karu.Signal(SIGTERM);
  EXPECT_EQ(EndOf(karu), 0) << sandbox.Errors();
  const std::string saved = FileText(sandbox.SettingsBeside());
  EXPECT_NE(saved.find("PortNo=ttyKARU9\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Baud=9600\n"), std::string::npos) << saved;
}

/// KARU with the preloaded slow disk (tests/preload/SlowDisk.cpp) under a folder of its own,
/// which holds the settings file.
class SlowDiskTest : public TerminationTest {
 protected:
  static constexpr char kOldSettings[] = "[Panel_Setting]\nV-Mode=2\n";
  static constexpr std::chrono::seconds kLongestEnd{60};  ///< past the backstop's 30 s

  void SetUp() override {
    TerminationTest::SetUp();
    fs::create_directory(sandbox.Folder() / "slow");
    folder = fs::canonical(sandbox.Folder() / "slow");
    settings = folder / "karu.ini";
    stopped = sandbox.Folder() / "stopped";
    std::ofstream(settings) << kOldSettings;
  }

  /// The environment that lays the slow disk under the folder (another where given), acting as
  /// the settings say.
  std::vector<std::string> Disk(std::vector<std::string> settings,
                                const fs::path& slowFolder = {}) const {
    settings.insert(settings.end(),
                    {"LD_PRELOAD=" KARU_SLOW_DISK,
                     "KARU_SLOW_DISK_FOLDER=" + (slowFolder.empty() ? folder : slowFolder).string(),
                     "KARU_SLOW_DISK_STOPPED=" + stopped.string(),
                     // The sanitizers' runtime wants to be loaded first; the preload comes before.
                     "ASAN_OPTIONS=verify_asan_link_order=0"});
    return settings;
  }

  std::set<std::string> NamesInTheFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder;
  fs::path settings;
  fs::path stopped;  ///< made by the slow disk when a call of the program stops for good
};

TEST_F(SlowDiskTest, ASaveThatKeepsMovingPastTheGraceIsNotCut) {
  // With hand-written keys that the save keeps, some 2.3 KB: at 64 bytes a quarter second, the
  // save takes about 9 s, well past the 5 s the loop has to get to the request.
  std::ofstream notes(settings, std::ios::app);
  notes << "[Mine]\n";
  for (int line = 10; line < 38; ++line) {
    notes << "Note" << line << "=" << std::string(60, 'n') << "\n";
  }
  notes.close();
  ChildProcess karu = StartRunning(settings, Disk({"KARU_SLOW_DISK=crawl"}));

  const auto asked = std::chrono::steady_clock::now();
  karu.Signal(SIGTERM);
  const std::optional<int> status = karu.WaitExit(kLongestEnd);
  const auto took = std::chrono::steady_clock::now() - asked;
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(ExitCode(*status), 0) << sandbox.Errors();
  EXPECT_GT(took, std::chrono::seconds(7)) << "the disk did not slow the save down";
  const std::string saved = FileText(settings);
  EXPECT_NE(saved.find("PortNo=" + device.Port() + "\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Note37=" + std::string(60, 'n') + "\n"), std::string::npos) << saved;
  EXPECT_EQ(NamesInTheFolder(), std::set<std::string>{"karu.ini"});
}

struct StuckDiskCase {
  const char* Name;
  std::vector<std::string> Disk;
};

void PrintTo(const StuckDiskCase& row, std::ostream* out) {
  *out << row.Name;
}

class StuckDiskTest : public SlowDiskTest, public ::testing::WithParamInterface<StuckDiskCase> {};

TEST_P(StuckDiskTest, EndsWithOneTheReasonAndNoTemporaryFile) {
  ChildProcess karu = StartRunning(settings, Disk(GetParam().Disk));
  karu.Signal(SIGTERM);
  ASSERT_TRUE(Eventually([&] { return fs::exists(stopped); })) << sandbox.Errors();
  // The save hangs while its file has the temporary name.
  EXPECT_TRUE(fs::exists(folder / ".karu.ini.tmp"));

  const std::optional<int> status = karu.WaitExit(kLongestEnd);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(ExitCode(*status), 1);
  const std::string errors = sandbox.Errors();
  EXPECT_NE(errors.find("karu: the settings were not saved: writing " + settings.string() +
                        " made no progress for 30 s\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(FileText(settings), kOldSettings);
  EXPECT_EQ(NamesInTheFolder(), std::set<std::string>{"karu.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Disks, StuckDiskTest,
    ::testing::Values(
        // A network file system without unnamed files: the file has its name while written.
        StuckDiskCase{"WriteWithoutUnnamedFiles",
                      {"KARU_SLOW_DISK=stuck-write", "KARU_SLOW_DISK_NO_UNNAMED=1"}},
        // Written unnamed, then named for the rename, which hangs.
        StuckDiskCase{"Rename", {"KARU_SLOW_DISK=stuck-rename"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SlowDiskTest, ALoopThatNeverGetsToTheRequestEndsWithOneAndTheReason) {
  // The window's control frame write to the device never returns: the event loop is stuck.
  ChildProcess karu =
      sandbox.Start({"--port", device.Port(), "--baud", "38400", "--settings", settings.string()},
                    Disk({"KARU_SLOW_DISK=stuck-write", "QT_QPA_PLATFORM=offscreen"}, "/dev/pts"));
  ASSERT_TRUE(Eventually([&] { return fs::exists(stopped); })) << sandbox.Errors();

  const auto asked = std::chrono::steady_clock::now();
  karu.Signal(SIGTERM);
  const std::optional<int> status = karu.WaitExit(kProcessPatience);
  const auto took = std::chrono::steady_clock::now() - asked;
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_GE(took, std::chrono::seconds(5));  // the loop's grace
  const std::string errors = sandbox.Errors();
  EXPECT_NE(errors.find("karu: the settings were not saved: the request to end was not acted on "
                        "within 5 s\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(FileText(settings), kOldSettings);
}

}  // namespace
