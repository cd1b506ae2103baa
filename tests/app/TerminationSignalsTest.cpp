// A request to end, with real processes: SIGTERM, SIGINT and SIGHUP save the settings as a close
// does and end the program with 0; a save that fails ends it with 1 and the reason on standard
// error; a request while the start-up NG box waits for a person ends the program all the same.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
  ChildProcess StartRunning(const fs::path& settings) {
    ChildProcess karu =
        sandbox.Start({"--port", device.Port(), "--baud", "38400", "--settings", settings.string()},
                      {"QT_QPA_PLATFORM=offscreen"});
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

}  // namespace
