// SPDX-License-Identifier: GPL-3.0-or-later
// A recording played in the real window offscreen: the knobs follow each frame's recorded panel
// and stay so (a change asks whether to stop; Cancel puts the knob back), no port is open while
// it plays, stopping gives back the user's panel and port, the settings file keeps the user's
// panel, and steps and seeks show the frame they name; a damaged file plays up to the damage.

#include <QCloseEvent>
#include <QCoreApplication>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/PanelBinding.h"
#include "app/Playback.h"
#include "app/screen/MenuHooks.h"
#include "app/screen/ScreenMenu.h"
#include "record/RecordFormat.h"
#include "serial/ControlFrame.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"
#include "wire/Ranges.h"

using namespace app;

namespace {

constexpr int kRange500mV = 4;
constexpr int kRange1V = 5;
static_assert(wire::kRanges[kRange500mV].MillivoltsPerDivision == 500);
static_assert(wire::kRanges[kRange1V].MillivoltsPerDivision == 1000);
constexpr std::int64_t kFrameGapNs = 100'000'000;

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

/// A recording of `frames` whole frames 100 ms apart, taken under `panel`; frame i's samples all
/// read 20 + i, so that a frame tells its number.
std::vector<std::uint8_t> Recording(const scope::ScopePanel& panel, int frames) {
  const auto header = record::EncodeHeader(record::Header{});
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  const serial::ControlFrame control = serial::EncodeControlFrame(panel);
  for (int i = 0; i < frames; ++i) {
    bytes.push_back(record::kFrameKind);
    Put(bytes, static_cast<std::uint64_t>(i * kFrameGapNs), 8);
    bytes.insert(bytes.end(), control.begin(), control.end());
    Put(bytes, record::kMaxSamples, 2);
    bytes.insert(bytes.end(), record::kMaxSamples, static_cast<std::uint8_t>(20 + i));
  }
  return bytes;
}

class PlaybackTest : public FormTest {
 protected:
  /// The window on the device's port with CH1 at 1 V, and a recording made at 500 mV.
  TForm1& FormWithRecording(int frames = 5) {
    WriteSettings("[CommPort]\nPortNo=" + device.PortName() +
                  "\nBaud=57600\n[Panel_Setting]\nCH1_Range=" + std::to_string(kRange1V) + "\n");
    TForm1& window = MakeForm();
    EXPECT_EQ(window.Instrument.Port().Opened, 1);
    scope::ScopePanel recorded = window.Instrument.Panel();
    recorded.Ch[0].RangeIndex = recorded.Ch[1].RangeIndex = kRange500mV;
    recorded.TrigLevelPosition = 77;
    WriteFile(RecordingPath(), Recording(recorded, frames));
    window.ScreenMenu->AskOpenFileName = [this](const QString&, const QString& start,
                                                const QString&) {
      dialogStart = start.toStdString();
      return QString::fromStdString(RecordingPath());
    };
    return window;
  }
  std::string RecordingPath() const { return (folder / "made-at-500mV.krec").string(); }
  static void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  /// The level frame `number` (0 for the first) of Recording() holds.
  static std::int32_t LevelOfFrame(int number) { return 20 + number - 128; }
  std::int32_t ShownLevel() const { return form->Instrument.LastRecord().Levels[0][0]; }

  PseudoTerminal device;
  std::string dialogStart;
};

TEST_F(PlaybackTest, TheKnobsFollowTheRecordingWithoutAPortAndTheUsersComeBackAtStop) {
  TForm1& window = FormWithRecording();
  window.ScreenMenu->OpenRecording();
  ASSERT_TRUE(window.Player->Playing());
  EXPECT_NE(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(window.L_PORT_STATUS->text().toStdString(), "playing " + RecordingPath());
  EXPECT_EQ(window.CB_RNG1->ItemIndex(), kRange500mV);
  EXPECT_EQ(window.CB_RNG2->ItemIndex(), kRange500mV);
  EXPECT_EQ(window.TB_TRGL->Position(), 77);
  EXPECT_EQ(window.Instrument.LastRecord().Panel.Ch[0].RangeIndex, kRange500mV);
  EXPECT_EQ(ShownLevel(), LevelOfFrame(0));
  EXPECT_EQ(window.Player->StripText(), "PLAY 1/5 0:00:00.0 x1");
  EXPECT_TRUE(shown.empty()) << shown.front();

  // A tick of the instrument's cycle neither opens the port nor clears the played frame.
  clock.now += 1000;
  window.Instrument.Tick();
  EXPECT_EQ(window.Instrument.LastRecord().ByteCount, record::kMaxSamples);

  window.ScreenMenu->StopPlaying();
  EXPECT_FALSE(window.Player->Playing());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(window.ComboBox1->Text().toStdString(), device.PortName());
  EXPECT_EQ(window.CB_RNG1->ItemIndex(), kRange1V);
  EXPECT_EQ(window.Instrument.Panel().Ch[0].RangeIndex, kRange1V);
  EXPECT_EQ(window.ScreenMenu->Settings().RecordingFolder, folder.string());
}

TEST_F(PlaybackTest, ClosingWhilePlayingSavesTheUsersPanelNotTheRecordings) {
  TForm1& window = FormWithRecording();
  window.ScreenMenu->OpenRecording();
  ASSERT_EQ(window.CB_RNG1->ItemIndex(), kRange500mV);
  QCloseEvent close;
  QCoreApplication::sendEvent(&window, &close);
  EXPECT_TRUE(close.isAccepted());
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("CH1_Range=" + std::to_string(kRange1V)), std::string::npos) << saved;
  EXPECT_NE(saved.find("PortNo=" + device.PortName()), std::string::npos) << saved;
}

TEST_F(PlaybackTest, AKnobChangeAsksWhetherToStopAndCancelPutsItBack) {
  TForm1& window = FormWithRecording();
  window.ScreenMenu->OpenRecording();
  answers = {false};
  window.CB_RNG1->Pick(kRange1V + 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Stop playing the recording?"), std::string::npos) << shown[0];
  EXPECT_TRUE(window.Player->Playing());
  EXPECT_EQ(window.CB_RNG1->ItemIndex(), kRange500mV);
  EXPECT_EQ(window.Instrument.Panel().Ch[0].RangeIndex, kRange500mV);

  // A change the recording does not set (Hold is the screen's) asks nothing.
  window.CB_HOLD->setChecked(true);
  EXPECT_EQ(shown.size(), 1u);
  window.CB_HOLD->setChecked(false);

  answers = {true};
  window.CB_RNG2->Pick(kRange500mV - 1);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_FALSE(window.Player->Playing());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(window.CB_RNG2->ItemIndex(), kRange500mV - 1);  // the user's change counts
  EXPECT_EQ(window.CB_RNG1->ItemIndex(), kRange1V);         // the rest is the user's panel
}

TEST_F(PlaybackTest, APortEntryWhilePlayingAsksAndOpensOnlyWhenPlayingStops) {
  TForm1& window = FormWithRecording();
  window.ScreenMenu->OpenRecording();
  PseudoTerminal other;
  answers = {false, true};
  window.ComboBox1->SetText(QString::fromStdString(other.PortName()));
  window.ComboBox1Change(window.ComboBox1);
  EXPECT_TRUE(window.Player->Playing());
  EXPECT_NE(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(window.ComboBox1->Text().toStdString(), device.PortName());  // the entry went back

  window.ComboBox1->SetText(QString::fromStdString(other.PortName()));
  window.ComboBox1Change(window.ComboBox1);
  EXPECT_FALSE(window.Player->Playing());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(window.ComboBox1->Text().toStdString(), other.PortName());
  ASSERT_EQ(shown.size(), 4u);  // two questions, then the open's beep and OK box
  EXPECT_NE(shown[1].find("Stop playing"), std::string::npos) << shown[1];
}

TEST_F(PlaybackTest, AnAutoSetWhilePlayingMovesNoHeldKnobAndAsksNothing) {
  TForm1& window = FormWithRecording(5);
  window.ScreenMenu->OpenRecording();
  window.AutoSet.Start();
  for (int frame = 0; frame < 4 && window.AutoSet.Run().Running(); ++frame) {
    window.Player->StepBy(1);
  }
  EXPECT_TRUE(window.Player->Playing());
  EXPECT_EQ(window.CB_RNG1->ItemIndex(), kRange500mV);
  EXPECT_EQ(window.TB_TRGL->Position(), 77);
  for (const std::string& told : shown) EXPECT_EQ(told.find("ask:"), std::string::npos) << told;
}

TEST_F(PlaybackTest, StepsAndSeeksShowTheFrameTheyName) {
  TForm1& window = FormWithRecording(5);
  window.ScreenMenu->OpenRecording();
  Playback& player = *window.Player;
  player.StepBy(1);
  EXPECT_TRUE(player.Paused());
  EXPECT_EQ(player.Frame(), 2u);
  EXPECT_EQ(ShownLevel(), LevelOfFrame(1));
  player.SeekFrame(5);
  EXPECT_EQ(ShownLevel(), LevelOfFrame(4));
  player.StepBy(-1);
  EXPECT_EQ(player.Frame(), 4u);
  EXPECT_EQ(ShownLevel(), LevelOfFrame(3));
  player.SeekSeconds(0.25);
  EXPECT_EQ(player.Frame(), 3u);
  EXPECT_EQ(ShownLevel(), LevelOfFrame(2));
  EXPECT_TRUE(player.SetSpeed(4));
  EXPECT_EQ(player.StripText(), "PLAY 3/5 0:00:00.2 x4 PAUSE");
  const std::uint64_t sequence = window.Instrument.LastRecord().Sequence;
  player.Resume();
  player.SeekFrame(1);
  EXPECT_EQ(window.Instrument.LastRecord().Sequence, sequence + 1);  // each frame shown is a record
}

TEST_F(PlaybackTest, ExportFramesWritesTheMarkedRangeOnly) {
  TForm1& window = FormWithRecording(5);
  window.ScreenMenu->OpenRecording();
  Playback& player = *window.Player;
  player.SeekFrame(2);
  player.MarkRangeStart();
  player.SeekFrame(3);
  player.MarkRangeEnd();
  EXPECT_NE(player.StripText().find(" [2-3]"), std::string::npos) << player.StripText();
  const std::string out = (folder / "two-frames.csv").string();
  screen::Menu().AskSaveFileName = [&](const QString&, const QString&, const QString&,
                                       const QString&) { return QString::fromStdString(out); };
  window.ScreenMenu->ExportFrames();
  screen::ResetMenuHooks();
  std::ifstream csv(out);
  std::map<int, int> rowsOfLevel;  // CH1's level is the frame's number plus 20, less 128
  for (std::string line; std::getline(csv, line);) {
    if (line.empty() || line[0] == '#' || !std::isdigit(static_cast<unsigned char>(line[0]))) {
      continue;
    }
    std::stringstream fields(line);
    std::string field;
    for (int column = 0; column < 4; ++column) std::getline(fields, field, ',');
    ++rowsOfLevel[std::stoi(field)];
  }
  EXPECT_EQ(rowsOfLevel.size(), 2u);
  EXPECT_EQ(rowsOfLevel[LevelOfFrame(1)], 250);
  EXPECT_EQ(rowsOfLevel[LevelOfFrame(2)], 250);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(PlaybackTest, ADamagedRecordingPlaysUpToTheDamageAndSaysSo) {
  TForm1& window = FormWithRecording();
  scope::ScopePanel recorded = window.Instrument.Panel();
  std::vector<std::uint8_t> bytes = Recording(recorded, 3);
  const std::size_t thirdFrame = bytes.size() - record::kFrameFixedBytes - record::kMaxSamples;
  bytes[thirdFrame] = 'Z';
  WriteFile(RecordingPath(), bytes);
  window.ScreenMenu->OpenRecording();
  ASSERT_TRUE(window.Player->Playing());
  EXPECT_EQ(window.Player->FrameCount(), 2u);
  window.Player->SeekFrame(2);
  window.Player->Advance();
  ASSERT_TRUE(window.Player->Ended());
  EXPECT_EQ(window.Player->MarkText(), "DAMAGED AT BYTE " + std::to_string(thirdFrame));
}

TEST_F(PlaybackTest, ARecordingItCannotPlayIsRefusedWithTheReasonAndThePortOpens) {
  WriteSettings("[CommPort]\nPortNo=" + device.PortName() + "\nBaud=57600\n");
  const std::string path = (folder / "newer.krec").string();
  auto header = record::EncodeHeader(record::Header{});
  header[8] = 9;  // version 9
  WriteFile(path, std::vector<std::uint8_t>(header.begin(), header.end()));
  platform::CommandLine commandLine;
  commandLine.PlayFile = path;
  TForm1& window = MakeForm(commandLine);
  EXPECT_FALSE(window.Player->Playing());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("recording version 9 is not supported"), std::string::npos) << shown[0];
}

TEST_F(PlaybackTest, PlayFromTheCommandLineOpensNoPort) {
  WriteSettings("[CommPort]\nPortNo=" + device.PortName() + "\nBaud=57600\n");
  WriteFile(RecordingPath(), Recording(scope::ScopePanel{}, 2));
  platform::CommandLine commandLine;
  commandLine.PlayFile = RecordingPath();
  TForm1& window = MakeForm(commandLine);
  EXPECT_TRUE(window.Player->Playing());
  EXPECT_NE(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(window.Player->FrameCount(), 2u);
}

}  // namespace
