// SPDX-License-Identifier: GPL-3.0-or-later
// The save at close against a kill, with real processes: the real karu runs offscreen on a
// pseudo-terminal, gets SIGTERM (which closes the window and saves) and then SIGKILL 0 to 50 ms
// later (or within the time an undisturbed close takes, on a slow machine). Whenever the kill
// lands, the settings file must be entirely the old one or entirely the new one. The new file is
// written without a name, so no temporary file is left beside it, save one: a kill that lands
// while the complete new file is being named (a link that can wait milliseconds for the file
// system's journal) or before the rename over the old one leaves that name, holding the whole new
// file, and the next save removes it. No call puts an unnamed file in place of another in one
// step, so that window cannot be closed; a few kills in a hundred land in it.
//
// KARU_KILL_TEST_BINARY names another karu to put through the same loop (to compare builds).

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/KaruProcess.h"
#include "tests/support/PseudoTerminal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kKills = 100;
constexpr int kMaxKillDelayMs = 50;
constexpr milliseconds kStartTimeout{15000};  // a cold start of Qt under load can be slow
constexpr milliseconds kExitTimeout{10000};
constexpr char kSettingsName[] = "karu.ini";
constexpr char kFixedTemporaryName[] = ".karu.ini.tmp";

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// Every key in a form that karu reads but writes differently (blanks, hexadecimal), so that each
/// of the 24 keys changes in the saved file; a comment and an unknown key must survive.
std::string OldFile(const std::string& port) {
  return "; kept by hand\n"
         "[Position]\nLeft = 0x0A\nTop = 0x0C\nSnap = 1\nNote=keep me\n"
         "[CommPort]\nPortNo = " +
         port +
         " \nBaud = 57600 \n"
         "[Panel_Setting]\nTM_Div = 0x3\nV-Mode = 0x2\nTrig_Channel = 0x1\nTrig_Mode = 0x1\n"
         "Trig_Edge = 0x1\nTrig_Level = 0x40\nCH1_Range = 0x2\nCH2_Range = 0x3\n"
         "CH1_Position = 0x50\nCH2_Position = 0x60\nCH1_Gain = 0x70\nCH2_Gain = 0x71\n"
         "[Color]\nColor_CH1Pen = 0xFF\nColor_CH2Pen = 0xFF00\nColor_Body = 0xFF0000\n"
         "Color_Knob = 0x1\nColor_Bezel = 0x2\nColor_Screen = 0x3\nColor_Grid = 0x4\n";
}

class SettingsSaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karu-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    bin_ = folder_ / "bin";
    runtime_ = folder_ / "run";
    fs::create_directories(bin_);
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    const char* other = std::getenv("KARU_KILL_TEST_BINARY");
    const fs::path built = other ? fs::path(other) : fs::path(KARU_BINARY_DIR) / "karu";
    ASSERT_TRUE(fs::exists(built)) << "build the karu target first: " << built;
    fs::copy_file(built, bin_ / "karu");
  }

  /// A new line for each run: a line whose user was killed stays in exclusive use while its
  /// master side is open, as a device would until it is closed.
  bool NewLine() {
    line_.reset();
    line_ = std::make_unique<PseudoTerminal>();  // karu opens it by name, as it would a device
    port_ = line_->PortName();
    return line_->Ready();
  }

  void TearDown() override {
    line_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  /// Starts karu and waits for its first control frame on the line, by which time it has read
  /// its settings and its event loop, which closes the window on SIGTERM, runs.
  std::unique_ptr<ChildProcess> StartAndAwaitTheLine() {
    char drained[256];
    auto karu = std::make_unique<ChildProcess>(
        std::vector<std::string>{(bin_ / "karu").string()},
        EnvironmentWith({"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime_.string()}));
    if (!karu->Started()) return nullptr;
    const int master = line_->MasterSide();
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
      pollfd entry{master, POLLIN, 0};
      if (poll(&entry, 1, 20) > 0 && read(master, drained, sizeof drained) > 0) return karu;
      // Until karu opens the line, the master side reports a hang-up at once.
      if (entry.revents & POLLHUP) std::this_thread::sleep_for(milliseconds{5});
    }
    return nullptr;
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(bin_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder_, bin_, runtime_;
  std::unique_ptr<PseudoTerminal> line_;
  std::string port_;
};

TEST_F(SettingsSaveKillTest, KillDuringTheSaveLeavesTheOldOrTheNewFileAndNoTemporaryFiles) {
  const fs::path settings = bin_ / kSettingsName;

  // The new file: what an undisturbed close writes; only the port's name differs between runs.
  ASSERT_TRUE(NewLine());
  milliseconds closeTime{0};
  const std::string firstPort = port_;
  std::string oldText = OldFile(port_);
  WriteText(settings, oldText);
  {
    auto karu = StartAndAwaitTheLine();
    ASSERT_TRUE(karu) << "karu did not start on " << port_;
    const auto terminated = Clock::now();
    karu->Signal(SIGTERM);
    ASSERT_TRUE(karu->WaitExit(kExitTimeout).has_value()) << "karu did not end on SIGTERM";
    closeTime = std::chrono::duration_cast<milliseconds>(Clock::now() - terminated);
  }
  const std::string newTextOfFirstPort = ReadText(settings);
  std::string newText = newTextOfFirstPort;
  ASSERT_NE(newText, oldText);
  const std::string portLine = "PortNo=" + firstPort + "\n";
  const std::size_t portAt = newText.find(portLine);
  ASSERT_NE(portAt, std::string::npos) << newText;
  ASSERT_NE(newText.find("Note=keep me\n"), std::string::npos) << newText;
  ASSERT_EQ(Entries(), (std::set<std::string>{"karu", kSettingsName}));

  std::mt19937 random(20261216);
  // On a slow machine the close takes longer than the usual kill window: the window then spans
  // the whole close, so that the kills still land in every part of it.
  const int killWindowMs = std::max(kMaxKillDelayMs, static_cast<int>(closeTime.count()));
  std::uniform_int_distribution<int> delayMs(0, killWindowMs);
  int kept = 0, saved = 0, mixed = 0, withTemporary = 0, mostTemporaries = 0;
  std::string leftover;  // what a temporary file left by an earlier round holds, until a save
  for (int i = 0; i < kKills; ++i) {
    ASSERT_TRUE(NewLine());
    oldText = OldFile(port_);
    newText = newTextOfFirstPort;
    newText.replace(portAt, portLine.size(), "PortNo=" + port_ + "\n");
    WriteText(settings, oldText);
    auto karu = StartAndAwaitTheLine();
    ASSERT_TRUE(karu) << "karu did not start, round " << i;
    karu->Signal(SIGTERM);
    std::this_thread::sleep_for(milliseconds{delayMs(random)});
    karu->Signal(SIGKILL);
    ASSERT_TRUE(karu->WaitExit(kExitTimeout).has_value());

    const std::string text = ReadText(settings);
    (text == oldText ? kept : text == newText ? saved : mixed) += 1;
    EXPECT_TRUE(text == oldText || text == newText) << "round " << i << ":\n" << text;
    std::set<std::string> others = Entries();
    others.erase("karu");
    others.erase(kSettingsName);
    mostTemporaries = std::max(mostTemporaries, static_cast<int>(others.size()));
    if (others.empty()) {
      leftover.clear();
      continue;
    }
    ++withTemporary;
    ASSERT_EQ(others, std::set<std::string>{kFixedTemporaryName}) << "round " << i;
    // Never a half-written file: either this save's whole new file, named for the rename that
    // the kill cut off, or the one an earlier round left, which this save did not reach.
    const std::string left = ReadText(bin_ / kFixedTemporaryName);
    EXPECT_TRUE((left == newText && text == oldText) || (!leftover.empty() && left == leftover))
        << "round " << i << ", the temporary file holds:\n"
        << left;
    leftover = left;
  }
  std::printf(
      "%d kills 0-%d ms after SIGTERM (an undisturbed close took %d ms): %d old, %d new, %d "
      "mixed; a temporary file left %d times (at most %d at once)\n",
      kKills, killWindowMs, static_cast<int>(closeTime.count()), kept, saved, mixed, withTemporary,
      mostTemporaries);

  // The next undisturbed close leaves the settings file alone in the folder. The new line may
  // have another number than the last round's, so the file names it.
  ASSERT_TRUE(NewLine());
  WriteText(settings, OldFile(port_));
  newText = newTextOfFirstPort;
  newText.replace(portAt, portLine.size(), "PortNo=" + port_ + "\n");
  auto karu = StartAndAwaitTheLine();
  ASSERT_TRUE(karu);
  karu->Signal(SIGTERM);
  ASSERT_TRUE(karu->WaitExit(kExitTimeout).has_value());
  EXPECT_EQ(ReadText(settings), newText);
  EXPECT_EQ(Entries(), (std::set<std::string>{"karu", kSettingsName}));
}

}  // namespace
