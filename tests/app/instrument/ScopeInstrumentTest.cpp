// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument on its own, with no window: a panel of plain values, a pseudo-terminal for the
// device and a clock moved by hand. What it tells through its signals is what the window draws.

#include <poll.h>

#include <QSignalSpy>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/instrument/ScopeInstrument.h"
#include "scope/AcquisitionCycle.h"
#include "tests/app/instrument/InstrumentOnDeviceFixture.h"
#include "tests/support/StableLink.h"
#include "wire/TriggerModes.h"

using namespace app::instrument;
using namespace scope;
using namespace serial;

namespace {

constexpr std::size_t kFrameBytes = 11;
constexpr int kTimeBase1s = 10;

using ScopeInstrumentTest = InstrumentOnDeviceTest;

TEST_F(ScopeInstrumentTest, AFrameLightsTheLampFillsTheStoreAndIsToldOnceComplete) {
  OpenOnDevice();
  QSignalSpy lamp(&instrument, &ScopeInstrument::LampState);
  QSignalSpy completed(&instrument, &ScopeInstrument::FrameCompleted);
  QSignalSpy growing(&instrument, &ScopeInstrument::FrameGrowing);
  Tick();
  ASSERT_EQ(device.Receive(kFrameBytes).size(), kFrameBytes);

  DeviceSends({0xFF, 128 + 40, 128 - 20, 128 + 41, 0x00});
  Tick();
  EXPECT_EQ(completed.count(), 1);
  EXPECT_EQ(instrument.Samples().Ch1.Samples[0], 40);
  EXPECT_EQ(instrument.Samples().Ch2.Samples[0], -20);
  EXPECT_EQ(instrument.Samples().Ch1.Samples[1], 41);
  // The lamp is told every tick, before the tick receives: dark, then lit by the frame start.
  Tick();
  ASSERT_EQ(lamp.count(), 3);
  EXPECT_FALSE(lamp.at(1).at(0).toBool());
  EXPECT_TRUE(lamp.at(2).at(0).toBool());
  EXPECT_EQ(completed.count(), 1);
  EXPECT_EQ(growing.count(), 0);  // 2 mS a division: only frame ends redraw

  scope::ScopePanel slow = PlainPanel();
  slow.TimeBaseIndex = kTimeBase1s;
  instrument.SetPanel(slow);
  Tick();
  EXPECT_EQ(growing.count(), 1);
}

TEST_F(ScopeInstrumentTest, SilenceEmptiesTheStoreOutsideHoldAndSingle) {
  struct Case {
    const char* name;
    bool hold;
    int trigMode;
    bool lost;
  } const cases[] = {
      {"AUTO", false, 0, true},
      {"Hold", true, 0, false},
      {"SINGLE", false, wire::kTriggerModeSingle, false},
  };
  OpenOnDevice();
  Tick();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scope::ScopePanel panel = PlainPanel();
    panel.Hold = c.hold;
    panel.TrigModeIndex = c.trigMode;
    instrument.SetPanel(panel);
    instrument.Samples().Ch1.LastIndex = 5;
    instrument.Samples().Ch2.LastIndex = 4;
    instrument.Countdowns().NoSignalMs = kNoSignalReloadMs;  // the last sample has just come
    QSignalSpy lost(&instrument, &ScopeInstrument::SignalLost);
    Tick(kNoSignalReloadMs - 20);
    EXPECT_EQ(lost.count(), 0);
    Tick(20);
    EXPECT_EQ(lost.count(), c.lost ? 1 : 0);
    EXPECT_EQ(instrument.Samples().Ch1.LastIndex, c.lost ? 0 : 5);
    EXPECT_EQ(instrument.Samples().Ch2.LastIndex, c.lost ? 0 : 4);
  }
}

TEST_F(ScopeInstrumentTest, LineStateIsToldWhenItChangesWithTheCauseOfAFailedOpen) {
  QSignalSpy changes(&instrument, &ScopeInstrument::LineStateChanged);
  auto last = [&] {
    return std::pair{changes.last().at(0).value<LineState>(),
                     changes.last().at(1).value<OpenCause>()};
  };

  EXPECT_FALSE(instrument.OpenPort("ttyKARUnothing", "57600"));
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(last(), std::pair(LineState::NotOpen, OpenCause::NotFound));

  OpenOnDevice();
  ASSERT_EQ(changes.count(), 2);
  EXPECT_EQ(last().first, LineState::NoSignal);
  Tick();
  Tick();
  EXPECT_EQ(changes.count(), 2);  // nothing changed, nothing told

  device.Drain();
  DeviceSends({0xFF, 128, 128});
  Tick();
  ASSERT_EQ(changes.count(), 3);
  EXPECT_EQ(last().first, LineState::Receiving);
  EXPECT_EQ(instrument.Line().State, LineState::Receiving);
  EXPECT_EQ(instrument.Line().PortName, device.PortName());

  Tick(kNoSignalReloadMs);
  ASSERT_EQ(changes.count(), 4);
  EXPECT_EQ(last().first, LineState::NoSignal);

  device.HangUp();
  for (int tick = 0; tick < 10 && !instrument.Port().HungUp(); ++tick) Tick();
  ASSERT_TRUE(instrument.Port().HungUp());
  EXPECT_EQ(last().first, LineState::HungUp);
  EXPECT_EQ(instrument.Line().State, LineState::HungUp);
}

TEST_F(ScopeInstrumentTest, ResetRequestGoesOutInExactlyOneFrame) {
  OpenOnDevice();
  QSignalSpy requested(&instrument, &ScopeInstrument::ResetRequested);
  instrument.RequestReset();
  EXPECT_EQ(requested.count(), 1);
  EXPECT_TRUE(instrument.ResetPending());

  Tick();
  const std::vector<std::uint8_t> first = device.Receive(kFrameBytes);
  ASSERT_EQ(first.size(), kFrameBytes);
  EXPECT_EQ(first[4] & 0x08, 0x08);
  EXPECT_FALSE(instrument.ResetPending());
  Tick(kSendPeriodMs);
  const std::vector<std::uint8_t> second = device.Receive(kFrameBytes);
  ASSERT_EQ(second.size(), kFrameBytes);
  EXPECT_EQ(second[4] & 0x08, 0x00);
}

// Each instrument keeps its own decoder state: a second one, on a line of its own, starts afresh
// and never moves the first one's running index.
TEST_F(ScopeInstrumentTest, TwoInstrumentsKeepTheirOwnStreams) {
  OpenOnDevice();
  PseudoTerminal otherDevice;
  ASSERT_TRUE(otherDevice.Ready());
  ScopeInstrument other;
  other.SetPanel(PlainPanel());
  other.SetClock(clock);
  ASSERT_TRUE(other.OpenPort(otherDevice.PortName(), "57600"));

  DeviceSends({0xFF, 1, 2, 3, 4, 5});
  Tick();
  EXPECT_EQ(instrument.Receive().RxIndex, 5);
  EXPECT_EQ(other.Receive().RxIndex, 0);
  ASSERT_TRUE(otherDevice.Send(std::vector<std::uint8_t>{0xFF, 9, 0x00}));
  for (int tick = 0; tick < 100 && other.Receive().RxIndex == 0; ++tick) {
    pollfd entry{other.Port().Handle, POLLIN, 0};
    poll(&entry, 1, 20);
    other.Tick();
  }
  EXPECT_EQ(other.Receive().RxIndex, 2);
  EXPECT_EQ(instrument.Receive().RxIndex, 5);
  EXPECT_EQ(other.Samples().Ch1.Samples[0], 9 - 128);
}

TEST_F(ScopeInstrumentTest, TheRecordIsTheLastWholeFrameOnThePanelSentBeforeItStarted) {
  OpenOnDevice();
  QSignalSpy taken(&instrument, &ScopeInstrument::RecordTaken);
  Tick();  // the first control frame goes out: range 1V
  const std::vector<std::uint8_t> firstControl = device.Receive(kFrameBytes);
  ASSERT_EQ(firstControl.size(), kFrameBytes);
  EXPECT_TRUE(instrument.LastRecord().Empty());

  // The range changes and goes out in the middle of the frame.
  DeviceSends({0xFF, 128 + 10, 128 - 10, 128 + 20});
  instrument.PumpReceive();
  scope::ScopePanel turned = PlainPanel();
  turned.Ch[0].RangeIndex = 6;
  instrument.SetPanel(turned);
  instrument.SendControlFrame();
  DeviceSends({128 - 20, 0x00});
  instrument.PumpReceive();
  ASSERT_EQ(taken.count(), 1);
  const scope::AcquisitionRecord& record = instrument.LastRecord();
  EXPECT_EQ(record.Sequence, 1u);
  EXPECT_EQ(record.Panel.Ch[0].RangeIndex, 5) << "the range the frame was taken under";
  EXPECT_EQ(record.ControlFramesBefore, 1u);
  EXPECT_TRUE(std::equal(firstControl.begin(), firstControl.end(), record.Control.begin()))
      << "the recording keeps the control frame the frame was taken under";
  ASSERT_EQ(record.Count[0], 2);
  ASSERT_EQ(record.Count[1], 2) << "every sample, and not the frame end";
  EXPECT_EQ(record.Levels[0][1], 20);
  EXPECT_EQ(record.Levels[1][1], -20);

  // A held frame and the tail of a frame without its start are no records; the next one is.
  scope::ScopePanel held = turned;
  held.Hold = true;
  instrument.SetPanel(held);
  DeviceSends({0xFF, 1, 2, 0x00});
  instrument.PumpReceive();
  instrument.SetPanel(turned);
  DeviceSends({3, 4, 0x00});
  instrument.PumpReceive();
  EXPECT_EQ(taken.count(), 1);
  DeviceSends({0xFF, 5, 6, 0x00});
  instrument.PumpReceive();
  ASSERT_EQ(taken.count(), 2);
  EXPECT_EQ(instrument.LastRecord().Sequence, 2u);
  EXPECT_EQ(instrument.LastRecord().Panel.Ch[0].RangeIndex, 6);
  EXPECT_EQ(instrument.LastRecord().Levels[0][0], 5 - 128);
}

TEST_F(ScopeInstrumentTest, ASilentLineCountsItsSilenceFromItsOpeningAndItsLastByte) {
  OpenOnDevice();
  Tick(kNoSignalReloadMs);
  ASSERT_EQ(instrument.Line().State, scope::LineState::NoSignal);
  EXPECT_EQ(instrument.Line().SilentMs, kNoSignalReloadMs) << "not from the machine's start";
  DeviceSends({0xFF, 1, 2});
  Tick();
  Tick(5'000);
  EXPECT_EQ(instrument.Line().SilentMs, 5'000);
}

TEST_F(ScopeInstrumentTest, AQuietReopeningTellsThePortOpenedOnlyWhenItDid) {
  auto device = std::make_unique<PseudoTerminal>();
  ASSERT_TRUE(device->Ready());
  const StableLink link("/dev/" + device->PortName());
  if (!link.Ready()) GTEST_SKIP() << "/dev/shm cannot take the link";
  QSignalSpy opened(&instrument, &ScopeInstrument::PortOpened);
  ASSERT_TRUE(instrument.OpenPort(link.PortName(), "57600"));
  ASSERT_EQ(opened.count(), 1);

  device.reset();  // the device goes: the link leads nowhere
  Tick();          // the read sees the hang-up
  for (int retry = 0; retry < 3; ++retry) instrument.Reconnection().Retry();
  EXPECT_NE(instrument.Port().Opened, 1);
  EXPECT_EQ(opened.count(), 1) << "a retry that opened nothing is no reopening";
}

}  // namespace
