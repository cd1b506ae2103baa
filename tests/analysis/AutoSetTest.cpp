// SPDX-License-Identifier: GPL-3.0-or-later
// The auto-set stepper on records made by hand: what it starts from, records under an older
// panel, and its bound on steps. Real signals are in tests/sim/AutoSetAgainstSimulatorTest.cpp.

#include "analysis/AutoSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using analysis::AutoSet;
using analysis::AutoSetOutcome;
using scope::AcquisitionRecord;
using scope::ScopePanel;

namespace {

ScopePanel UserPanel() {
  ScopePanel panel{};
  for (scope::ChannelPanel& channel : panel.Ch) channel = {2, true, 75, 150, 30, 200};
  panel.TimeBaseIndex = 8;
  panel.TrigSourceIndex = 0;
  panel.TrigModeIndex = 2;
  panel.TrigLevelPosition = 40;
  panel.Hold = true;
  panel.Magnify = true;
  return panel;
}

/// A record taken under `panel`: a sine of `amplitude` levels and `period` samples on CH1, a
/// flat line on CH2.
AcquisitionRecord SineRecord(const ScopePanel& panel, double amplitude, double period) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    const double level = amplitude * std::sin(2 * std::numbers::pi * i / period);
    bytes.push_back(static_cast<std::uint8_t>(128 + std::lround(level)));
    bytes.push_back(128);
  }
  AcquisitionRecord record{};
  scope::FillRecordSamples(record, bytes.data(), bytes.size());
  record.Panel = panel;
  record.Sequence = 1;
  return record;
}

TEST(AutoSetTest, StartsCoarseFastFreeRunningCentredAndAtX1OnTheShownChannels) {
  AutoSet autoSet;
  const ScopePanel first = autoSet.Start(UserPanel(), false, true);
  EXPECT_EQ(first.Ch[1].RangeIndex, 7);
  EXPECT_EQ(first.Ch[1].GainCode, 0);
  EXPECT_EQ(first.Ch[1].Position, 100);
  EXPECT_TRUE(first.Ch[1].Ac);                // the coupling stays the user's
  EXPECT_EQ(first.Ch[0], UserPanel().Ch[0]);  // a channel not shown is left alone
  EXPECT_EQ(first.TimeBaseIndex, 0);
  EXPECT_EQ(first.TrigModeIndex, 0);
  EXPECT_EQ(first.TrigSourceIndex, 1);  // the shown channel
  EXPECT_EQ(first.TrigLevelPosition, 125);
  EXPECT_FALSE(first.Hold);
  EXPECT_FALSE(first.Magnify);
}

TEST(AutoSetTest, ARecordUnderAnOlderPanelAsksForTheSamePanelAgain) {
  AutoSet autoSet;
  const ScopePanel first = autoSet.Start(UserPanel(), true, false);
  const auto answer = autoSet.Next(SineRecord(UserPanel(), 60, 50));
  EXPECT_EQ(answer.Outcome, AutoSetOutcome::Step);
  EXPECT_EQ(answer.Panel, first);
  // Under the panel asked for, the sine makes progress: 40 levels at 5V are 100 at 2V.
  const auto next = autoSet.Next(SineRecord(first, 20, 50));
  EXPECT_EQ(next.Outcome, AutoSetOutcome::Step);
  EXPECT_EQ(next.Panel.Ch[0].RangeIndex, 6);
}

TEST(AutoSetTest, EndsWithinItsBoundWhateverComes) {
  AutoSet autoSet;
  autoSet.Start(UserPanel(), true, true);
  AutoSetOutcome outcome = AutoSetOutcome::Step;
  int records = 0;
  while (outcome == AutoSetOutcome::Step && records < 100) {
    outcome = autoSet.Next(SineRecord(UserPanel(), 60, 50)).Outcome;  // never the panel asked
    ++records;
  }
  EXPECT_EQ(outcome, AutoSetOutcome::Done);
  EXPECT_EQ(records, analysis::kMostAutoSetSteps);
}

TEST(AutoSetTest, AChannelWithoutSamplesCountsAsFlat) {
  AutoSet autoSet;
  const ScopePanel first = autoSet.Start(UserPanel(), true, true);
  AcquisitionRecord empty{};
  empty.Panel = first;
  empty.Sequence = 1;
  EXPECT_EQ(autoSet.Next(empty).Outcome, AutoSetOutcome::NoSignal);
  EXPECT_EQ(autoSet.NoRecord().Outcome, AutoSetOutcome::NoSignal);
  EXPECT_GE(autoSet.RecordWaitMs(), analysis::kAutoSetRecordWaitMs);
}

}  // namespace
