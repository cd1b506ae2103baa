// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven by remote commands: each change raises the control's own event as a click
// does, so the same handlers run and the panel, the control frame and the settings file hold it;
// *RST gives the first run's panel; the port reopens without a box; measurements and the waveform
// come from the frame on the screen.

#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <string>

#include "app/WindowRemotePanel.h"
#include "app/remote/RemoteServer.h"
#include "app/screen/ScreenMenu.h"
#include "remote/ClientSession.h"
#include "scope/CornerMark.h"
#include "scope/PanelScale.h"
#include "scope/ScreenPicture.h"
#include "settings/PanelKeys.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app;
using app::panel::CheckBox;
using app::panel::DropDownList;
using app::panel::TrackBar;

namespace {

class WindowRemotePanelTest : public FormTest {
 protected:
  /// Runs the lines through a client's session on the window; the replies.
  std::string Send(TForm1& window, const std::string& lines) {
    if (!session) {
      panel = std::make_unique<WindowRemotePanel>(window);
      session = std::make_unique<::remote::ClientSession>(*panel, "KARU,KARU,0,test");
    }
    EXPECT_EQ(session->Receive(lines), lines.size());
    std::string output(session->Output());
    session->TakeOutput(output.size());
    return output;
  }

  std::unique_ptr<WindowRemotePanel> panel;
  std::unique_ptr<::remote::ClientSession> session;
};

TEST_F(WindowRemotePanelTest, ChangesRaiseTheControlsOwnEventsAndReachTheFrameAndTheFile) {
  TForm1& window = MakeForm();
  QSignalSpy mode(window.CB_TRG_MD, &DropDownList::Change);
  QSignalSpy time(window.CB_TMDIV, &DropDownList::Change);
  QSignalSpy level(window.TB_TRGL, &TrackBar::Change);
  QSignalSpy hold(window.CB_HOLD, &CheckBox::Click);
  QSignalSpy magnifier(window.CB_HX5, &CheckBox::Click);
  EXPECT_EQ(Send(window,
                 "TIM:DIV 50ms;:CH2:RANG 2V;COUP AC;GAIN 0;:TRIG:SOUR CH2;SLOP FALL;MODE SING;"
                 "LEV:SLID 100;:HOLD ON;MAG ON;:DISP:VMOD CH2;:SYST:ERR?\n"),
            "0,\"No error\"\n");
  EXPECT_EQ(mode.count(), 1);
  EXPECT_EQ(time.count(), 1);
  EXPECT_EQ(level.count(), 1);
  EXPECT_EQ(hold.count(), 1);
  EXPECT_EQ(magnifier.count(), 1);
  // The SINGLE handler shows "Res." at the next tick, as after a pick.
  window.Timer1Timer(nullptr);
  EXPECT_FALSE(window.PB_RES->isHidden());

  const scope::ScopePanel sent = window.ReadPanel();
  EXPECT_EQ(sent.TimeBaseIndex, 6);
  EXPECT_EQ(sent.Ch[1].RangeIndex, 6);
  EXPECT_TRUE(sent.Ch[1].Ac);
  EXPECT_EQ(sent.Ch[1].GainCode, sent.Ch[1].GainMax) << "the slider's top end sends its maximum";
  EXPECT_EQ(sent.TrigSourceIndex, 1);
  EXPECT_EQ(sent.TrigSlopeIndex, 1);
  EXPECT_EQ(sent.TrigModeIndex, 2);
  EXPECT_EQ(sent.TrigLevelPosition, 100);
  EXPECT_EQ(Send(window, "TIM:DIV?;:CH2:RANG?;COUP?;:TRIG:MODE?;:HOLD?\n"),
            "5.000000E-02;2.000000E+00;AC;SINGLE;1\n");

  window.SaveSettings(SettingsPath(), true);
  const std::string saved = ReadSettings();
  for (const char* line : {"TM_Div=6\n", "CH2_Range=6\n", "Trig_Channel=1\n", "Trig_Edge=1\n",
                           "Trig_Mode=2\n", "Trig_Level=100\n", "V-Mode=1\n", "CH2_Gain=0\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }
}

TEST_F(WindowRemotePanelTest, ResetGivesTheFirstRunsPanelAndKeepsTheColours) {
  TForm1& window = MakeForm();
  const scope::ScopePanel firstRun = window.ReadPanel();
  window.ColorScreen = 0x00123456;
  Send(window,
       "TIM:DIV 1;:CH1:RANG 5;COUP AC;POS MIN;GAIN MIN;:TRIG:LEV MAX;MODE NORM;:HOLD ON;PILE ON;"
       "MAG ON;:DISP:VMOD BOTH\n");
  ASSERT_NE(window.ReadPanel().TimeBaseIndex, firstRun.TimeBaseIndex);
  Send(window, "*RST\n");
  const scope::ScopePanel reset = window.ReadPanel();
  EXPECT_EQ(reset.TimeBaseIndex, firstRun.TimeBaseIndex);
  EXPECT_EQ(reset.Ch[0].RangeIndex, firstRun.Ch[0].RangeIndex);
  EXPECT_EQ(reset.Ch[0].Ac, false);
  EXPECT_EQ(reset.Ch[0].Position, firstRun.Ch[0].Position);
  EXPECT_EQ(reset.Ch[0].GainCode, firstRun.Ch[0].GainCode);
  EXPECT_EQ(reset.TrigLevelPosition, firstRun.TrigLevelPosition);
  EXPECT_EQ(reset.TrigModeIndex, firstRun.TrigModeIndex);
  EXPECT_EQ(window.CB_VMODE->ItemIndex(), 0);
  EXPECT_FALSE(window.CB_HOLD->Checked());
  EXPECT_FALSE(window.CB_PILE->Checked());
  EXPECT_FALSE(window.CB_HX5->Checked());
  EXPECT_EQ(window.ColorScreen, 0x00123456u);
}

TEST_F(WindowRemotePanelTest, ThePortReopensWithoutABoxAndNgGoesToTheErrorQueue) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  TForm1& window = MakeForm();
  shown.clear();
  Send(window, "SYST:PORT \"" + device.PortName() + "\"\n");
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(Send(window, "SYST:PORT?;ERR?\n"), "\"" + device.PortName() + "\";0,\"No error\"\n");

  Send(window, "SYST:PORT \"ttyKARU9\"\n");
  EXPECT_NE(window.Instrument.Port().Opened, 1);
  const std::string ng = Send(window, "SYST:ERR?\n");
  EXPECT_EQ(ng.rfind("-240,\"Hardware error;port NG: /dev/ttyKARU9: not found", 0), 0u) << ng;
  EXPECT_EQ(window.ComboBox1->Text(), "ttyKARU9");  // the box shows it, as after an entry
  EXPECT_TRUE(shown.empty()) << shown.front();      // no beep, no box
}

/// The device sends the bytes, and the window's receive path takes them up to a frame end.
void Deliver(TForm1& window, PseudoTerminal& device, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(device.Send(bytes));
  ASSERT_TRUE(AwaitWaitingAtPort(window.Instrument.Port().Handle, bytes.size()));
  window.Instrument.PumpReceive();
}

TEST_F(WindowRemotePanelTest, ReadingsAndWaitsBelongToOneWholeFrameAndThePanelItWasTakenUnder) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  TForm1& window = MakeForm();
  Send(window, "SYST:PORT \"" + device.PortName() + "\";:CH1:RANG 1V;GAIN MIN;:TIM:DIV 1ms\n");
  ASSERT_EQ(window.Instrument.Port().Opened, 1);
  window.Instrument.SendControlFrame();

  // CH1 a square of +-50 levels, 40 samples a period; CH2 steady at 10 levels.
  std::vector<std::uint8_t> frame{0xFF};
  for (int slot = 0; slot < 250; ++slot) {
    frame.push_back(static_cast<std::uint8_t>(128 + ((slot / 20) % 2 ? -50 : 50)));
    frame.push_back(128 + 10);
  }
  frame.push_back(0x00);
  const std::vector<std::uint8_t> firstHalf(frame.begin(), frame.begin() + 251);
  const std::vector<std::uint8_t> secondHalf(frame.begin() + 251, frame.end());

  Deliver(window, device, firstHalf);
  EXPECT_EQ(Send(window, "WAV:PRE?\n"), "0,4.000000E-05,3.200000E-02,0\n") << "no whole frame yet";
  // The range changes in the middle of the frame, and goes out before its end.
  EXPECT_EQ(Send(window, "CH1:RANG 2V;:WAIT:FRAM? 1\n"), "");
  window.Instrument.SendControlFrame();
  Deliver(window, device, secondHalf);
  session->FrameTaken();
  EXPECT_TRUE(session->Waiting()) << "the frame started under the old range";

  // Every reading of the frame is on the scale it was taken under: 1 V/div, 32 mV a level.
  const ::remote::ChannelWaveform first = panel->Waveform(0);
  EXPECT_EQ(first.Levels.size(), 250u);
  EXPECT_DOUBLE_EQ(first.VoltsPerLevel, 0.032);
  EXPECT_EQ(first.Sequence, 1u);
  EXPECT_DOUBLE_EQ(panel->Measure(0).Vpp.Value, 3.2);
  Deliver(window, device, frame);
  session->FrameTaken();
  EXPECT_FALSE(session->Waiting());
  session->TakeOutput(session->Output().size());
  EXPECT_EQ(Send(window, "WAV:PRE?;:MEAS:VPP?;PER?\n"),
            "250,4.000000E-05,6.400000E-02,2;6.400000E+00;1.600000E-03\n")
      << "the next frame is on the new range";

  const std::string block = Send(window, "WAV:DATA? CH1\n");
  ASSERT_EQ(block.size(), 5u + 250u + 1u);
  EXPECT_EQ(block.substr(0, 5), "#3250") << "every sample, the last one too";
  for (int slot = 0; slot < 250; ++slot) {
    ASSERT_EQ(static_cast<std::uint8_t>(block[5 + slot]) ^ 0x80, frame[1 + 2 * slot]) << slot;
  }
}

}  // namespace

namespace {

int MarkPixels(TForm1& window) {
  const scope::ScreenArea area = scope::CornerMarkArea(5, scope::kRemoteMarkRow, false);
  const std::uint32_t ink = scope::ReadableTextColor(window.ColorScreen, window.ColorBody);
  int count = 0;
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) {
      count += window.Image1->Picture().ColorAt(x, y) == ink ? 1 : 0;
    }
  }
  return count;
}

TEST_F(WindowRemotePanelTest, TheScreenShowsTheRemoteMarkWhileClientsAreConnected) {
  TForm1& window = MakeForm();
  EXPECT_EQ(MarkPixels(window), 0);
  window.ScreenMenu->SetRemoteClients(2);
  EXPECT_GT(MarkPixels(window), 20);
  window.ScreenMenu->SetRemoteClients(0);
  EXPECT_EQ(MarkPixels(window), 0);
}

}  // namespace

namespace {

TEST_F(WindowRemotePanelTest, ARemotePortInUseIsToldOnceAndTheWindowRunsOnWithoutIt) {
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  platform::CommandLine commandLine;
  commandLine.RemotePort = holder.serverPort();
  testing::internal::CaptureStderr();
  TForm1& window = MakeForm(commandLine);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("karu: remote control: cannot listen on 127.0.0.1 port " +
                      std::to_string(holder.serverPort())),
            std::string::npos)
      << told;
  ASSERT_NE(window.RemoteServer, nullptr);
  EXPECT_FALSE(window.RemoteServer->Listening());
  EXPECT_TRUE(window.isEnabled());
}

TEST_F(WindowRemotePanelTest, TheMenusTickIsKeptInItsSectionAndWrittenOnlyOnceUsed) {
  TForm1& window = MakeForm();
  window.SaveSettings(SettingsPath(), true);
  EXPECT_EQ(ReadSettings().find("Remote_Control"), std::string::npos);
  EXPECT_EQ(window.RemoteServer, nullptr);  // nothing asked for it: no socket at all
  form.reset();
  WriteSettings("[Screen_Menu]\nRemote_Control=1\n");
  // On a port of the system's choosing rather than the tick's 5025, which may be taken here.
  platform::CommandLine commandLine;
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  commandLine.RemotePort = probe.serverPort();
  probe.close();
  TForm1& ticked = MakeForm(commandLine);
  EXPECT_TRUE(ticked.ScreenMenu->Settings().RemoteControl);
  ticked.SaveSettings(SettingsPath(), true);
  EXPECT_NE(ReadSettings().find("[Screen_Menu]\nRemote_Control=1\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(WindowRemotePanelTest, TheRemoteControlServesBeforeTheStartUpBox) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  platform::CommandLine commandLine;
  commandLine.RemotePort = probe.serverPort();
  probe.close();
  WriteSettings("[CommPort]\nPortNo=ttyKARU9\nBaud=57600\n");
  bool servingAtTheBox = false;
  int boxes = 0;
  platform::Platform().ShowMessage = [&](const QString&) {
    ++boxes;
    servingAtTheBox = Form1 && Form1->RemoteServer && Form1->RemoteServer->Listening();
  };
  MakeForm(commandLine);
  ASSERT_EQ(boxes, 1) << "the port's NG box";
  EXPECT_TRUE(servingAtTheBox);
}

}  // namespace

namespace {

TEST_F(WindowRemotePanelTest, SingleArmsThroughResAndTheTriggerStatusFollowsTheReadouts) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  TForm1& window = MakeForm();
  Send(window, "SYST:PORT \"" + device.PortName() + "\";:STOP\n");
  EXPECT_EQ(Send(window, ":TRIG:STAT?\n"), "STOP\n") << "held";
  QSignalSpy armed(&window.Instrument, &instrument::ScopeInstrument::ResetRequested);
  EXPECT_EQ(Send(window, ":SING;:TRIG:STAT?;:TRIG:MODE?;:HOLD?\n"), "WAIT;SINGLE;0\n");
  EXPECT_EQ(armed.count(), 1) << "Res. was pressed";
  EXPECT_TRUE(window.Instrument.ResetPending());

  std::vector<std::uint8_t> frame{0xFF};
  for (int slot = 0; slot < 250; ++slot) frame.insert(frame.end(), {128 + 20, 128});
  frame.push_back(0x00);
  window.Instrument.SendControlFrame();
  Deliver(window, device, frame);
  EXPECT_EQ(Send(window, ":TRIG:STAT?\n"), "TD\n");
  window.Instrument.Countdowns().NoSignalMs = 0;  // the device sends nothing after its frame
  EXPECT_EQ(Send(window, ":TRIG:STAT?\n"), "STOP\n") << "SINGLE has taken its frame";
  Send(window, ":SING\n");
  EXPECT_EQ(Send(window, ":TRIG:STAT?\n"), "WAIT\n") << "re-armed";
}

TEST_F(WindowRemotePanelTest, BenchScalesGoThroughTheControlsAndThePictureIsTheScreens) {
  TForm1& window = MakeForm();
  QSignalSpy gain(window.TB_GAIN1, &TrackBar::Change);
  EXPECT_EQ(Send(window, ":CHAN1:SCAL 0.3;:CHAN1:SCAL?;:TRIG:LEV 0.2;:TRIG:LEV?;:SYST:ERR?\n"),
            "2.994012E-01;2.011976E-01;0,\"No error\"\n");
  EXPECT_EQ(gain.count(), 1);
  const scope::ScopePanel sent = window.ReadPanel();
  EXPECT_EQ(sent.Ch[0].RangeIndex, 4);
  EXPECT_EQ(sent.Ch[0].GainCode, 67);
  EXPECT_EQ(scope::TriggerLevelOf(sent.TrigLevelPosition), 21) << "0.2 V at 9.58 mV a level";

  const std::string reply = Send(window, ":DISP:DATA? PNG\n");
  ASSERT_EQ(reply.rfind("#", 0), 0u);
  const std::size_t digits = static_cast<std::size_t>(reply[1] - '0');
  const std::size_t length = std::stoul(reply.substr(2, digits));
  ASSERT_EQ(reply.size(), 2 + digits + length + 1);
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(reply.data() + 2 + digits),
                                 static_cast<int>(length), "PNG"));
  EXPECT_EQ(image.size(), QSize(scope::kScreenWidth, scope::kScreenHeight));
  // The buffer keeps 0xFFRRGGBB, as the picture Save Picture writes.
  const std::uint32_t* pixels = window.Image1->Picture().Bits();
  for (const QPoint at : {QPoint(0, 0), QPoint(156, 125), QPoint(311, 250)}) {
    EXPECT_EQ(image.pixel(at), pixels[at.y() * scope::kScreenWidth + at.x()]);
  }
}

}  // namespace
