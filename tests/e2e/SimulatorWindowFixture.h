// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window against karu-sim in a child process: the window on the simulator's
// pseudo-terminal at 57600 baud with both channels shown, its countdowns on the real millisecond
// clock, and the waiting on the event loop that such tests share.

#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/instrument/MonotonicTickClock.h"
#include "tests/support/FormFixture.h"
#include "tests/support/SimulatorChild.h"

class SimulatorWindowTest : public FormTest {
 protected:
  static constexpr int kEventSliceMs = 10;  ///< events are handled in slices this long in waits

  /// Starts karu-sim with `options`, its control log at LogPath(), and builds the window on its
  /// port; `moreSettings` follows the port and the panel in the settings file.
  void StartWindowOnSimulator(std::vector<std::string> options,
                              const std::string& moreSettings = "") {
    options.insert(options.end(), {"--log", LogPath()});
    sim = std::make_unique<SimulatorChild>(options, SimulatorChild::ErrorOutput::Inherited);
    ASSERT_TRUE(sim->Started());
    const auto port = sim->FirstLine();
    ASSERT_TRUE(port.has_value()) << "karu-sim did not tell its port";
    ASSERT_TRUE(port->starts_with("pts/")) << *port;

    WriteSettings("[CommPort]\nPortNo=" + *port + "\nBaud=57600\n[Panel_Setting]\nV-Mode=2\n" +
                  moreSettings);
    MakeForm();
    form->Instrument.SetClock(realClock);  // before the first tick: the countdowns run on real time
    ASSERT_EQ(form->Instrument.Port().Opened, 1);
  }

  void TearDown() override {
    form.reset();
    if (sim) {
      EXPECT_EQ(sim->Stop(), 0) << "karu-sim did not end cleanly on SIGTERM";
    }
    FormTest::TearDown();
  }

  /// Lets the event loop run until done() holds; false when kPatience passes first.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      QTest::qWait(kEventSliceMs);
    }
    return true;
  }

  std::string LogPath() const { return (folder / "control.log").string(); }

  std::unique_ptr<SimulatorChild> sim;
  app::instrument::MonotonicTickClock realClock;
};
