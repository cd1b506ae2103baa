// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using analysis::AnalysisChain;
using analysis::AnalysisOptions;
using analysis::ReadingKind;
using scope::AcquisitionRecord;

namespace {

constexpr int kRange1V = 5;
constexpr int kTimeBase1ms = 1;

/// A record of both channels, CH1 at `ch1` with every odd sample `swing` higher, CH2 at `ch2`,
/// on the 1 V range at 1 ms a division.
void Fill(AcquisitionRecord& record, int ch1, int ch2, int swing = 0, int samples = 250) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < samples; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(ch1 + (i % 2) * swing + 128));
    bytes.push_back(static_cast<std::uint8_t>(ch2 + 128));
  }
  scope::FillRecordSamples(record, bytes.data(), bytes.size());
  for (scope::ChannelPanel& channel : record.Panel.Ch) {
    channel = {kRange1V, false, 0, 150, 100, 200};
  }
  record.Panel.TimeBaseIndex = kTimeBase1ms;
  ++record.Sequence;
}

AnalysisOptions Averaging(int count) {
  AnalysisOptions options;
  options.Averaging = true;
  options.AverageCount = count;
  return options;
}

TEST(AnalysisChainTest, WithNothingOnTheReadingIsTheRecordItselfAndEmptyBeforeTheFirst) {
  AnalysisChain chain;
  EXPECT_TRUE(chain.Reading().Empty());
  EXPECT_EQ(chain.Options(), AnalysisOptions{});
  AcquisitionRecord record{};
  Fill(record, 10, -20);
  chain.Take(record);
  EXPECT_EQ(&chain.Reading(), &record);
  // What the instrument does to its record (a signal loss empties it) shows at once.
  record.Count[0] = 0;
  chain.Restart();
  EXPECT_EQ(chain.Reading().Count[0], 0);
}

TEST(AnalysisChainTest, AveragingReadsTheRunningMeanOfTheLastNRecords) {
  AnalysisChain chain;
  chain.SetOptions(Averaging(4));
  AcquisitionRecord record{};
  // 0, 10, 20, 30: the mean so far after each; then 40 drops the 0.
  const int expected[] = {0, 5, 10, 15, 25};
  for (int n = 0; n < 5; ++n) {
    Fill(record, 10 * n, -10 * n);
    chain.Take(record);
    const AcquisitionRecord& reading = chain.Reading();
    EXPECT_EQ(chain.AveragesTaken(), std::min(n + 1, 4));
    EXPECT_EQ(reading.Levels[0][0], expected[n]) << n;
    EXPECT_EQ(reading.Levels[1][249], -expected[n]) << n;
    // The bytes agree with the levels, and the rest is the newest record's.
    EXPECT_EQ(reading.Bytes[0], expected[n] + 128);
    EXPECT_EQ(reading.Sequence, record.Sequence);
    EXPECT_EQ(reading.Count[0], 250);
  }
  // The screen draws the mean as it draws a frame.
  const scope::SampleStore* traces = chain.AveragedTraces();
  ASSERT_NE(traces, nullptr);
  EXPECT_EQ(traces->Ch1.Samples[0], 25);
  EXPECT_EQ(traces->Ch2.Samples[248], -25);
  EXPECT_EQ(traces->Ch1.LastIndex, 249);
  chain.Restart();
  EXPECT_EQ(chain.AveragedTraces(), nullptr);
  chain.Take(record);
  chain.SetOptions({});
  EXPECT_EQ(chain.AveragedTraces(), nullptr);
}

TEST(AnalysisChainTest, TheMeanStartsAfreshOnARestartAnotherPanelAnotherLengthOrAnotherCount) {
  struct Case {
    const char* What;
    void (*Change)(AnalysisChain&, AcquisitionRecord&);
  };
  const Case cases[] = {
      {"restart", [](AnalysisChain& chain, AcquisitionRecord&) { chain.Restart(); }},
      {"panel", [](AnalysisChain&, AcquisitionRecord& r) { r.Panel.Ch[0].RangeIndex = 4; }},
      {"length", [](AnalysisChain&, AcquisitionRecord& r) { Fill(r, 0, 0, 0, 100); }},
      {"count", [](AnalysisChain& chain, AcquisitionRecord&) { chain.SetOptions(Averaging(16)); }},
      {"off and on",
       [](AnalysisChain& chain, AcquisitionRecord&) {
         chain.SetOptions({});
         chain.SetOptions(Averaging(4));
       }},
  };
  for (const Case& c : cases) {
    AnalysisChain chain;
    chain.SetOptions(Averaging(4));
    AcquisitionRecord record{};
    Fill(record, 100, 0);
    chain.Take(record);
    chain.Take(record);
    Fill(record, 0, 0, 0, record.Count[0]);
    c.Change(chain, record);
    chain.Take(record);
    EXPECT_EQ(chain.AveragesTaken(), 1) << c.What;
    EXPECT_EQ(chain.Reading().Levels[0][0], 0) << c.What;
  }
}

TEST(AnalysisChainTest, AnAverageCountOutOfRangeIsKeptWithinIt) {
  AnalysisChain chain;
  chain.SetOptions(Averaging(1000));
  EXPECT_EQ(chain.AverageCount(), analysis::kMostAveraged);
  EXPECT_EQ(chain.Options().AverageCount, analysis::kMostAveraged);
  chain.SetOptions(Averaging(-3));
  EXPECT_EQ(chain.AverageCount(), analysis::kFewestAveraged);
}

TEST(AnalysisChainTest, StatisticsCountTheReadingsOfEveryRecordSinceTurnedOn) {
  AnalysisChain chain;
  AcquisitionRecord record{};
  Fill(record, 0, 0, 20);
  chain.Take(record);  // before statistics are on: not counted
  AnalysisOptions options;
  options.Statistics = true;
  chain.SetOptions(options);
  // Vpp of CH1: 20, 40, 60 levels of 1 V / 31.25.
  for (const int swing : {20, 40, 60}) {
    Fill(record, 0, 0, swing);
    chain.Take(record);
  }
  const double volts = 1.0 / 31.25;
  const auto& vpp = chain.Statistics().Of(0, ReadingKind::Vpp);
  EXPECT_EQ(vpp.Count, 3u);
  EXPECT_NEAR(vpp.Mean, 40 * volts, 1e-9);
  EXPECT_NEAR(vpp.Min, 20 * volts, 1e-9);
  EXPECT_NEAR(vpp.Max, 60 * volts, 1e-9);
  EXPECT_NEAR(vpp.Current, 60 * volts, 1e-9);
  EXPECT_NEAR(vpp.StandardDeviation(), 20 * volts, 1e-9);
  EXPECT_EQ(chain.Statistics().Records(), 3u);
  // A flat CH2 has no period: its frequency counts none, its Vpp (0) every record.
  EXPECT_EQ(chain.Statistics().Of(1, ReadingKind::Frequency).Count, 0u);
  EXPECT_TRUE(std::isnan(chain.Statistics().Of(1, ReadingKind::Frequency).Mean));
  EXPECT_EQ(chain.Statistics().Of(1, ReadingKind::Vpp).Count, 3u);

  chain.ResetStatistics();
  EXPECT_EQ(chain.Statistics().Of(0, ReadingKind::Vpp).Count, 0u);
  chain.Take(record);
  chain.SetMagnifier(true, 10);  // other slots: afresh
  EXPECT_EQ(chain.Statistics().Of(0, ReadingKind::Vpp).Count, 0u);
  chain.Take(record);
  chain.Restart();
  EXPECT_EQ(chain.Statistics().Records(), 0u);
}

TEST(AnalysisChainTest, StatisticsReadTheAveragedRecordWhileAveraging) {
  AnalysisChain chain;
  AnalysisOptions options = Averaging(2);
  options.Statistics = true;
  chain.SetOptions(options);
  AcquisitionRecord record{};
  Fill(record, 0, 0, 40);
  chain.Take(record);
  Fill(record, 0, 0, 0);
  chain.Take(record);  // the mean of 40 and 0: 20
  const auto& vpp = chain.Statistics().Of(0, ReadingKind::Vpp);
  EXPECT_NEAR(vpp.Current, 20 / 31.25, 1e-9);
  EXPECT_NEAR(vpp.Mean, 30 / 31.25, 1e-9);
}

}  // namespace
