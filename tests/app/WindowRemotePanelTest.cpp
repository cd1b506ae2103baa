// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven by remote commands: each change raises the control's own event as a click
// does, so the same handlers run and the panel, the control frame and the settings file hold it;
// *RST gives the first run's panel; the port reopens without a box; measurements and the waveform
// come from the frame on the screen.

#include <QSignalSpy>
#include <QTcpServer>
#include <string>

#include "app/WindowRemotePanel.h"
#include "app/remote/RemoteServer.h"
#include "app/screen/ScreenMenu.h"
#include "remote/ClientSession.h"
#include "scope/CornerMark.h"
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
                 "LEV 100;:HOLD ON;MAG ON;:DISP:VMOD CH2;:SYST:ERR?\n"),
            "0,\"No error\"\n");
  EXPECT_EQ(mode.count(), 1);
  EXPECT_EQ(time.count(), 1);
  EXPECT_EQ(level.count(), 1);
  EXPECT_EQ(hold.count(), 1);
  EXPECT_EQ(magnifier.count(), 1);
  // The SINGLE handler shows "Res." at the next tick, as after a pick.
  window.Timer1Timer(nullptr);
  EXPECT_FALSE(window.PB_RES->isHidden());

  const serial::PanelSnapshot sent = window.ReadPanel();
  EXPECT_EQ(sent.TimeBaseIndex, 6);
  EXPECT_EQ(sent.RangeCh2Index, 6);
  EXPECT_TRUE(sent.AcCh2);
  EXPECT_EQ(sent.GainCh2, 0);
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
  const serial::PanelSnapshot firstRun = window.ReadPanel();
  window.ColorScreen = 0x00123456;
  Send(window,
       "TIM:DIV 1;:CH1:RANG 5;COUP AC;POS MIN;GAIN MIN;:TRIG:LEV MAX;MODE NORM;:HOLD ON;PILE ON;"
       "MAG ON;:DISP:VMOD BOTH\n");
  ASSERT_NE(window.ReadPanel().TimeBaseIndex, firstRun.TimeBaseIndex);
  Send(window, "*RST\n");
  const serial::PanelSnapshot reset = window.ReadPanel();
  EXPECT_EQ(reset.TimeBaseIndex, firstRun.TimeBaseIndex);
  EXPECT_EQ(reset.RangeCh1Index, firstRun.RangeCh1Index);
  EXPECT_EQ(reset.AcCh1, false);
  EXPECT_EQ(reset.PositionCh1, firstRun.PositionCh1);
  EXPECT_EQ(reset.GainCh1, firstRun.GainCh1);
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

TEST_F(WindowRemotePanelTest, MeasurementsAndTheWaveformReadTheFrameOnTheScreen) {
  TForm1& window = MakeForm();
  Send(window, "CH1:RANG 1V;GAIN MAX;:TIM:DIV 1ms\n");
  scope::ChannelBuffer& ch1 = window.Instrument.Samples().Ch1;
  for (int slot = 0; slot < 200; ++slot) ch1.Samples[slot] = (slot / 20) % 2 ? -50 : 50;
  ch1.LastIndex = 200;
  // 100 levels at 1 V/div, a level 32 mV; a period of 40 samples of 40 us.
  EXPECT_EQ(Send(window, "MEAS:VPP?;VMAX?;PER?;:WAV:PRE?\n"),
            "3.200000E+00;1.600000E+00;1.600000E-03;200,4.000000E-05,3.200000E-02\n");
  const std::string block = Send(window, "WAV:DATA? CH1\n");
  ASSERT_EQ(block.size(), 5u + 200u + 1u);
  EXPECT_EQ(block.substr(0, 5), "#3200");
  EXPECT_EQ(static_cast<signed char>(block[5]), 50);
  EXPECT_EQ(static_cast<signed char>(block[5 + 20]), -50);
  EXPECT_EQ(Send(window, "MEAS:VPP? CH2\n"), "9.91E+37\n");  // nothing received on CH2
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
