// SPDX-License-Identifier: GPL-3.0-or-later
// "Reconnect Automatically" on a real pseudo-terminal that goes away and comes back under the
// same name: a symbolic link under /dev that the test points at a new karu-sim's pseudo-terminal
// each round, as a USB adapter pulled out and plugged back in comes back under its old name. A
// pseudo-terminal's own name (pts/N) is not retried once its pty is gone.

#include <dirent.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument/MonotonicTickClock.h"
#include "scope/Readouts.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SimulatorChild.h"
#include "tests/support/TerminalSession.h"

using namespace app::instrument;
using namespace serial;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kEventSliceMs = 10;
constexpr int kRounds = 20;
/// The device is back: the trace must resume within this (a retry a second, then a frame).
constexpr milliseconds kResumeWithin{2500};
/// The window never stops handling its ticks for longer than this.
constexpr milliseconds kLongestTickGap{500};
/// New ptys made, at most, to find one with the number of a pty just gone.
constexpr int kNumberTries = 256;

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

/// A new pty under `name`, the number of one just gone; the others made meanwhile are held until
/// then, so that each try gets another number. nullptr when none got it.
std::unique_ptr<PseudoTerminal> PtyNamed(const std::string& name) {
  std::vector<std::unique_ptr<PseudoTerminal>> others;
  for (int i = 0; i < kNumberTries; ++i) {
    auto pty = std::make_unique<PseudoTerminal>();
    if (!pty->Ready()) break;
    if (pty->PortName() == name) return pty;
    others.push_back(std::move(pty));
  }
  return nullptr;
}

class ReconnectTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    portName = "karu" + std::to_string(getpid() % 100000);
    linkPath = "/dev/" + portName;
    std::filesystem::remove(linkPath);
  }

  void TearDown() override {
    form.reset();
    sim.reset();
    std::error_code ignored;
    std::filesystem::remove(linkPath, ignored);
    std::filesystem::remove(linkPath + ".new", ignored);
    FormTest::TearDown();
  }

  /// A new simulator, and the link pointed at its pseudo-terminal in one step.
  void DeviceComesBack() {
    sim = std::make_unique<SimulatorChild>(std::vector<std::string>{},
                                           SimulatorChild::ErrorOutput::Inherited);
    ASSERT_TRUE(sim->Started());
    const auto port = sim->FirstLine();
    ASSERT_TRUE(port.has_value()) << "karu-sim did not tell its port";
    const std::string fresh = linkPath + ".new";
    std::filesystem::remove(fresh);
    std::filesystem::create_symlink("/dev/" + *port, fresh);
    std::filesystem::rename(fresh, linkPath);
  }

  /// The simulator ends and the name is gone, as when the adapter is pulled out.
  void DeviceGoesAway() {
    ASSERT_EQ(sim->Stop(), 0);
    std::filesystem::remove(linkPath);
  }

  /// Builds the window on the link's name at 57600 baud, both channels shown, on real time.
  void StartWindow(bool reconnect) {
    std::string settings =
        "[CommPort]\nPortNo=" + portName + "\nBaud=57600\n" + "[Panel_Setting]\nV-Mode=2\n";
    if (reconnect) settings += "[Screen_Menu]\nReconnect_Auto=1\n";
    WriteSettings(settings);
    MakeForm();
    form->Instrument.SetClock(realClock);
    QObject::connect(form->Timer1, &QTimer::timeout, form.get(), [this] {
      const auto now = Clock::now();
      if (lastTick != Clock::time_point{}) longestGap = std::max(longestGap, now - lastTick);
      lastTick = now;
    });
  }

  bool Receiving() const {
    return form->Instrument.Port().Opened == 1 && form->Instrument.Countdowns().NoSignalMs > 0;
  }

  /// Runs the event loop until done() holds or `patience` passes; how long it took.
  milliseconds RunUntil(const std::function<bool()>& done, milliseconds patience = kPatience) {
    const auto start = Clock::now();
    while (!done() && Clock::now() - start < patience) QTest::qWait(kEventSliceMs);
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }

  std::string portName;
  std::string linkPath;
  std::unique_ptr<SimulatorChild> sim;
  MonotonicTickClock realClock;
  Clock::time_point lastTick{};
  Clock::duration longestGap{};
};

TEST_F(ReconnectTest, TickedTheTraceResumesQuietlyEveryTimeTheDeviceComesBack) {
  DeviceComesBack();
  StartWindow(true);
  ASSERT_TRUE(shown.empty()) << shown.front();
  ASSERT_LT(RunUntil([&] { return Receiving(); }), kPatience) << "no trace at start";

  int descriptorsAfterFirstRound = -1;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DeviceGoesAway();
    ASSERT_LT(RunUntil([&] { return form->Instrument.Port().Opened == 0; }), kPatience)
        << "the hang-up went unnoticed";
    DeviceComesBack();
    const milliseconds resumed = RunUntil([&] { return Receiving(); });
    ASSERT_LE(resumed, kResumeWithin) << "the trace did not resume in time";
    if (round == 1) descriptorsAfterFirstRound = OpenDescriptors();
  }
  EXPECT_EQ(OpenDescriptors(), descriptorsAfterFirstRound) << "descriptors grew over the rounds";
  EXPECT_LT(longestGap, kLongestTickGap) << "the window stopped ticking for a while";
  EXPECT_TRUE(shown.empty()) << "a retry was reported: " << shown.front();
}

TEST_F(ReconnectTest, TickedAFailedOpenAtStartUpIsRetriedUntilTheDeviceIsThere) {
  StartWindow(true);
  // Start-up reports its failed open as it always does; the retries after it are quiet.
  ASSERT_EQ(shown,
            (std::vector<std::string>{"beep", "message:\u3000ＣＯＭポート初期化 ＮＧ\u3000"}));
  shown.clear();

  DeviceComesBack();
  EXPECT_LE(RunUntil([&] { return Receiving(); }), kResumeWithin);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ReconnectTest, UntickedNothingIsRetried) {
  DeviceComesBack();
  StartWindow(false);
  ASSERT_LT(RunUntil([&] { return Receiving(); }), kPatience);
  DeviceGoesAway();
  ASSERT_LT(RunUntil([&] {
              return form->Instrument.Port().Opened == 0 &&
                     form->Instrument.Countdowns().NoSignalMs == 0;
            }),
            kPatience);
  DeviceComesBack();

  // Well past the time a ticked retry takes, the port stays closed and nothing comes in.
  RunUntil(
      [&] {
        return form->Instrument.Port().Opened != 0 || form->Instrument.Countdowns().NoSignalMs > 0;
      },
      kResumeWithin);
  EXPECT_EQ(form->Instrument.Port().Opened, 0);
  EXPECT_EQ(form->Instrument.Countdowns().NoSignalMs, 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_LT(longestGap, kLongestTickGap);
}

// The device's name comes back, but as someone's terminal (a terminal window that got the freed
// pseudo-terminal number): the retries refuse it, quietly, and not one byte reaches it.
TEST_F(ReconnectTest, TickedATerminalInUseUnderTheDevicesNameIsNeverOpened) {
  DeviceComesBack();
  StartWindow(true);
  ASSERT_LT(RunUntil([&] { return Receiving(); }), kPatience);
  DeviceGoesAway();
  ASSERT_LT(RunUntil([&] { return form->Instrument.Port().Opened == 0; }), kPatience);

  TerminalSession shell;
  ASSERT_TRUE(shell.Ready());
  std::filesystem::create_symlink(shell.Path(), linkPath);
  // Well past the time a retry takes.
  RunUntil([&] { return form->Instrument.Port().Opened != 0; }, kResumeWithin);
  EXPECT_EQ(form->Instrument.Port().Opened, 0);
  EXPECT_EQ(form->Instrument.Port().LastFailure(), PortFailure::TerminalInUse);
  EXPECT_EQ(shell.BytesWritten(), 0);
  EXPECT_TRUE(shown.empty()) << "a retry was reported: " << shown.front();
}

// The device was a pty under its own name: once it is gone, a new pty that gets its number (a
// terminal window's, before its shell takes it) is no device of KARU's. The retries leave it,
// the "COM Port" page and the readout say why, and choosing the name again opens it.
TEST_F(ReconnectTest, TickedAPtysOwnNameIsNotReopenedOnceItsPtyIsGone) {
  auto device = std::make_unique<PseudoTerminal>();
  ASSERT_TRUE(device->Ready());
  portName = device->PortName();
  StartWindow(true);
  ASSERT_EQ(form->Instrument.Port().Opened, 1);
  device->HangUp();
  ASSERT_LT(RunUntil([&] { return form->Instrument.Port().Opened == 0; }), kPatience);
  device.reset();
  const auto fresh = PtyNamed(portName);
  if (fresh == nullptr) {
    GTEST_SKIP() << "none of " << kNumberTries << " new pseudo-terminals got " << portName;
  }

  const std::string told =
      "/dev/" + portName +
      ": not reopened automatically: a pseudo-terminal's number passes to the next one made once "
      "it is gone; choose the device's port again";
  const auto statusLine = [&] { return form->L_PORT_STATUS->text().toStdString(); };
  EXPECT_LT(RunUntil([&] { return statusLine() == told; }, kResumeWithin), kResumeWithin)
      << statusLine();
  // Well past two more retries: still nothing opened, and the page still tells it.
  RunUntil([&] { return form->Instrument.Port().Opened != 0; }, kResumeWithin);
  EXPECT_EQ(form->Instrument.Port().Opened, 0);
  std::uint8_t byte = 0;  // a read, since the master side reports a hang-up with no slave open
  EXPECT_LE(read(fresh->MasterSide(), &byte, 1), 0) << "a retry wrote into " << portName;
  EXPECT_EQ(statusLine(), told);
  scope::ReadoutTexts readouts;
  scope::MakeReadouts(form->Instrument.Panel(), scope::TriggerState::Waiting,
                      form->Instrument.Line(), readouts);
  EXPECT_EQ(readouts.Line.View(), portName + " 57600 not retried");
  EXPECT_TRUE(shown.empty()) << "a retry was reported: " << shown.front();

  // SYST:PORT, as the port box: a choice by hand opens the name, whoever's pty it is now.
  std::string why;
  EXPECT_TRUE(form->OpenPortFromRemote(portName, "57600", why)) << why;
  EXPECT_EQ(form->Instrument.Port().Opened, 1);
}

}  // namespace
