// SPDX-License-Identifier: GPL-3.0-or-later
// :AUToscale: started through the analysis functions, and its end without a signal reported once
// into the queue of the client that asked for it.

#include <gtest/gtest.h>

#include <string>

#include "remote/CommandProcessor.h"
#include "tests/remote/CommandProcessorFixture.h"

using remote::CommandProcessor;
using remote::ErrorQueue;

namespace {

/// Auto-sets that start when asked and end when the test says.
class AutoSetAnalysis : public FakeRemoteAnalysis {
 public:
  std::uint64_t StartAutoSet() override {
    if (!available) return 0;
    if (progress.Ended == progress.Started) ++progress.Started;
    return progress.Started;
  }
  remote::AutoSetProgress AutoSet() const override { return progress; }
  void End(bool noSignal) {
    progress.Ended = progress.Started;
    progress.NoSignal = noSignal;
  }

  bool available = true;
  remote::AutoSetProgress progress;
};

using AutoSetCommandsTest = AnalysisProcessorTest<AutoSetAnalysis>;

TEST_F(AutoSetCommandsTest, AnEndWithoutASignalLeavesOneErrorForTheClientThatAsked) {
  Run(processor, ":AUToscale");
  EXPECT_EQ(analysis.progress.Started, 1u);
  // Still running: nothing to report yet.
  EXPECT_EQ(Run(processor, "SYST:ERR?"), "0,\"No error\"");
  analysis.End(true);
  EXPECT_EQ(Run(processor, "SYST:ERR?"), "-200,\"Execution error;no signal\"");
  EXPECT_EQ(Run(processor, "SYST:ERR?"), "0,\"No error\"");

  // Another client did not ask: its queue stays empty.
  ErrorQueue otherErrors;
  CommandProcessor other{panel, analysis, otherErrors, "KARU"};
  EXPECT_EQ(Run(other, "SYST:ERR?"), "0,\"No error\"");
}

TEST_F(AutoSetCommandsTest, AnEndWithASignalLeavesNoError) {
  Run(processor, "AUT");
  analysis.End(false);
  EXPECT_EQ(Run(processor, "SYST:ERR?"), "0,\"No error\"");
  // A later run of someone else's that finds no signal is not this client's.
  analysis.StartAutoSet();
  analysis.End(true);
  EXPECT_EQ(Run(processor, "SYST:ERR?"), "0,\"No error\"");
}

TEST_F(AutoSetCommandsTest, WithoutAnAutoSetToRunItIsAnExecutionError) {
  analysis.available = false;
  Run(processor, ":AUToscale");
  EXPECT_EQ(Run(processor, "SYST:ERR?"), "-200,\"Execution error;AUTOSCALE not available\"");

  ErrorQueue bareErrors;
  CommandProcessor bare{panel, bareErrors, "KARU"};
  Run(bare, ":AUT");
  EXPECT_EQ(bareErrors.Pop(), "-200,\"Execution error;AUT not available\"");
}

}  // namespace
