// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument on its own, with no window: a panel of plain values, a pseudo-terminal for the
// device and a clock moved by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/instrument/ScopeInstrument.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TestApplication.h"

/// The panel as plain values that a test sets: ranges 1V, DC, positions centred, gains X1, 2 ms.
inline scope::ScopePanel PlainPanel() {
  scope::ScopePanel panel{};
  panel.Ch[0] = panel.Ch[1] = {5, false, 0, 150, 100, 200};
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  return panel;
}

class InstrumentOnDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(device.Ready());
    clock.now = 1'000'000;
    instrument.SetClock(clock);
    instrument.SetPanel(PlainPanel());
  }

  void OpenOnDevice() { ASSERT_TRUE(instrument.OpenPort(device.PortName(), "57600")); }

  void Tick(std::uint32_t ms = 20) {
    clock.now += ms;
    instrument.Tick();
  }

  /// The device sends bytes; returns once they wait at the port (bounded).
  void DeviceSends(const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(device.Send(bytes));
    ASSERT_TRUE(AwaitWaitingAtPort(instrument.Port().Handle, bytes.size()));
  }

  PseudoTerminal device;
  FakeClock clock;
  app::instrument::ScopeInstrument instrument;
};
