// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ClientSession.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/remote/FakeRemotePanel.h"

using remote::ClientSession;

namespace {

class ClientSessionTest : public testing::Test {
 protected:
  /// Offers the bytes as a socket would, again and again while the session takes some.
  std::size_t Send(std::string_view bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size()) {
      const std::size_t now = session.Receive(bytes.substr(taken));
      if (now == 0) break;
      taken += now;
    }
    return taken;
  }
  std::string TakeOutput() {
    std::string output(session.Output());
    session.TakeOutput(output.size());
    return output;
  }

  FakeRemotePanel panel;
  ClientSession session{panel, "KARU,KARU,0,1.0"};
};

TEST_F(ClientSessionTest, ALineRunsWhenItsEndArrivesAndItsRepliesShareOneLine) {
  Send("*IDN?;HOLD ON;HO");
  EXPECT_EQ(TakeOutput(), "");
  Send("LD?\r\nSYST:ERR:COUN?\nHOLD OFF\n");
  EXPECT_EQ(TakeOutput(), "KARU,KARU,0,1.0;1\n0\n");
  EXPECT_FALSE(panel.ticks[static_cast<std::size_t>(remote::PanelTick::Hold)]);
}

TEST_F(ClientSessionTest, ASyntaxFaultDropsTheRestOfItsLineOnly) {
  Send("HOLD ON;HOLD?;TIM::DIV 1;PILE ON\nSYST:ERR?\n");
  EXPECT_EQ(TakeOutput(), "1\n-102,\"Syntax error;:DIV 1;PILE ON\"\n");
  EXPECT_FALSE(panel.ticks[static_cast<std::size_t>(remote::PanelTick::Pile)]);
}

TEST_F(ClientSessionTest, AWaitHoldsBackTheRestOfItsLineAndTheLinesAfterIt) {
  EXPECT_EQ(Send("*OPC?;WAIT:FRAM? 2;*IDN?\nHOLD ON\n"), 25u);  // up to the waiting line's end
  EXPECT_TRUE(session.Waiting());
  EXPECT_EQ(session.InputRoom(), 0u);
  panel.TakeFrameUnderThePanel();
  session.FrameTaken();  // *OPC? is complete; WAIT:FRAM? 2 waits
  EXPECT_TRUE(session.Waiting());
  panel.TakeFrameUnderThePanel();
  session.FrameTaken();
  EXPECT_EQ(TakeOutput(), "");
  panel.TakeFrameUnderThePanel();
  session.FrameTaken();
  EXPECT_EQ(TakeOutput(), "1;2;KARU,KARU,0,1.0\n");
  EXPECT_FALSE(panel.ticks[static_cast<std::size_t>(remote::PanelTick::Hold)]);
  Send("HOLD ON\n");
  EXPECT_TRUE(panel.ticks[static_cast<std::size_t>(remote::PanelTick::Hold)]);
}

TEST_F(ClientSessionTest, AWaitThatTimesOutAnswersTheFramesTaken) {
  Send("WAIT:FRAM? 5\n");
  panel.TakeFrameUnderThePanel();
  session.FrameTaken();
  session.WaitTimedOut();
  EXPECT_EQ(TakeOutput(), "1\n");
  panel.TakeFrameUnderThePanel();
  session.FrameTaken();  // no wait left: nothing more
  session.WaitTimedOut();
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ClientSessionTest, AWaitCountsOnlyNewFramesThatStartedAfterTheNextControlFrame) {
  panel.TakeFrameUnderThePanel();
  Send("TIM:DIV 5ms;:WAIT:FRAM? 1\n");
  session.FrameTaken();  // the frame that was there before the wait
  EXPECT_TRUE(session.Waiting());
  // A frame ends that started before the control frame with the new time base went out.
  panel.frame = {panel.frame.Sequence + 1, panel.controlFramesSent};
  ++panel.controlFramesSent;
  session.FrameTaken();
  EXPECT_TRUE(session.Waiting()) << "taken under the old panel";
  panel.frame = {panel.frame.Sequence + 1, panel.controlFramesSent};
  session.FrameTaken();
  EXPECT_EQ(TakeOutput(), "1\n");
}

TEST_F(ClientSessionTest, OperationCompleteWaitsForAFrameAndATimeoutIsAnError) {
  Send("*WAI;*IDN?\n");
  EXPECT_EQ(TakeOutput(), "");
  panel.TakeFrameUnderThePanel();
  session.FrameTaken();
  EXPECT_EQ(TakeOutput(), "KARU,KARU,0,1.0\n");
  Send("*OPC?\n");
  panel.frame.Sequence++;  // a new frame, but it started before the next control frame went
  session.FrameTaken();
  EXPECT_TRUE(session.Waiting()) << "*OPC? waits for a frame of its own";
  session.WaitTimedOut();
  EXPECT_EQ(TakeOutput(), "1\n");
  Send("SYST:ERR?\n");
  EXPECT_EQ(TakeOutput(), "-240,\"Hardware error;no frame came within the wait\"\n");
}

TEST_F(ClientSessionTest, AnOverlongLineIsDroppedWithAnOverrunAndTheNextLineRuns) {
  const std::string longLine = "HOLD ON;" + std::string(ClientSession::kMaxLineBytes * 3, ' ');
  EXPECT_EQ(Send(longLine), longLine.size());  // taken and dropped as it comes, never kept
  EXPECT_EQ(Send("x\n*IDN?\nSYST:ERR?\n"), 18u);
  EXPECT_EQ(TakeOutput(),
            "KARU,KARU,0,1.0\n-363,\"Input buffer overrun;line longer than 4096 bytes\"\n");
  EXPECT_FALSE(panel.ticks[static_cast<std::size_t>(remote::PanelTick::Hold)]);
}

TEST_F(ClientSessionTest, ALineOfTheLongestLengthStillRuns) {
  std::string line = "*IDN?";
  line += std::string(ClientSession::kMaxLineBytes - line.size(), ' ') + "\n";
  EXPECT_EQ(Send(line), line.size());
  EXPECT_EQ(TakeOutput(), "KARU,KARU,0,1.0\n");
}

TEST_F(ClientSessionTest, InputWaitsWhileRepliesPileUpUnread) {
  panel.waveforms[0].Levels.assign(250, 7);
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "WAV:DATA?\n";
  const std::size_t taken = Send(lines);
  EXPECT_LT(taken, lines.size());
  EXPECT_GE(session.Output().size(), ClientSession::kMaxOutputBytes);
  EXPECT_LT(session.Output().size(), ClientSession::kMaxOutputBytes + 300);
  EXPECT_EQ(session.InputRoom(), 0u);
  TakeOutput();
  EXPECT_GT(session.InputRoom(), 0u);
  EXPECT_GT(Send(std::string_view(lines).substr(taken)), 0u);
}

TEST_F(ClientSessionTest, ErrorsSetTheirClassesEventBitAndReadingTheRegisterClearsIt) {
  Send("FOO\n*ESR?\n*ESR?\nTIM:DIV 3ms;*ESR?\nSYST:ERR:COUN?\n");
  EXPECT_EQ(TakeOutput(), "32\n0\n16\n2\n") << "CME, then EXE; the queue keeps its errors";
  Send(std::string(ClientSession::kMaxLineBytes + 10, ' ') + "\n*ESR?\n");
  EXPECT_EQ(TakeOutput(), "8\n") << "an input overrun is a device error";
}

TEST_F(ClientSessionTest, TheStatusByteSummarisesTheQueueTheRepliesAndTheEnabledEvents) {
  Send("*STB?\n");
  EXPECT_EQ(TakeOutput(), "0\n");
  Send("*IDN?;*STB?\n");
  EXPECT_EQ(TakeOutput(), "KARU,KARU,0,1.0;16\n") << "MAV: a reply waits";
  Send("*ESE 32;*SRE 32;FOO;*STB?;*ESE?;*SRE?\n");
  EXPECT_EQ(TakeOutput(), "100;32;32\n") << "EAV, ESB and MSS";
  Send("*CLS;*STB?;*ESR?;SYST:ERR?\n");
  EXPECT_EQ(TakeOutput(), "0;0;0,\"No error\"\n") << "*CLS clears events and queue, not masks";
  Send("*ESE?\n");
  EXPECT_EQ(TakeOutput(), "32\n");
}

TEST_F(ClientSessionTest, OperationCompleteIsSetOnceAFrameTakenUnderTheCommandsBeforeHasEnded) {
  panel.TakeFrameUnderThePanel();
  Send("TIM:DIV 5ms;*OPC;*IDN?;*ESR?\n");
  EXPECT_EQ(TakeOutput(), "KARU,KARU,0,1.0;0\n") << "*OPC holds nothing back";
  EXPECT_FALSE(session.Waiting());
  // A frame that started before the control frame with the new time base went out.
  panel.frame = {panel.frame.Sequence + 1, panel.controlFramesSent};
  ++panel.controlFramesSent;
  Send("*ESR?\n");
  EXPECT_EQ(TakeOutput(), "0\n");
  panel.frame = {panel.frame.Sequence + 1, panel.controlFramesSent};
  Send("*ESR?\n*ESR?\n");
  EXPECT_EQ(TakeOutput(), "1\n0\n");
  Send("*OPC;*CLS\n");
  panel.TakeFrameUnderThePanel();
  Send("*ESR?\n");
  EXPECT_EQ(TakeOutput(), "0\n") << "*CLS drops a pending *OPC";
}

TEST_F(ClientSessionTest, EachClientHasItsOwnRegistersAndWaveformChoice) {
  ClientSession other{panel, "KARU,KARU,0,1.0"};
  Send("FOO;*ESE 4;:WAV:SOUR CHAN2\n");
  other.Receive("*ESR?;*ESE?;:WAV:SOUR?\n");
  EXPECT_EQ(std::string(other.Output()), "0;0;CHAN1\n");
  Send("*ESR?;*ESE?;:WAV:SOUR?\n");
  EXPECT_EQ(TakeOutput(), "32;4;CHAN2\n");
}

}  // namespace
