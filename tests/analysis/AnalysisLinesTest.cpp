// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using analysis::AnalysisChain;
using analysis::AnalysisOptions;
using scope::AcquisitionRecord;
using scope::MeasurementBlock;

namespace {

/// A square of CH1 between -`half` and +`half` levels, 20 samples a half period, on 1 V/div
/// at 1 ms/div (40 us a sample); CH2 flat.
void Square(AcquisitionRecord& record, int half) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(((i / 20) % 2 ? -half : half) + 128));
    bytes.push_back(128);
  }
  scope::FillRecordSamples(record, bytes.data(), bytes.size());
  for (scope::ChannelPanel& channel : record.Panel.Ch) channel = {5, false, 0, 150, 100, 200};
  record.Panel.TimeBaseIndex = 1;
  ++record.Sequence;
}

MeasurementBlock BlockOfCh1() {
  MeasurementBlock block{};
  block.Channels = 1;
  block.ChannelNumbers[0] = 1;
  return block;
}

std::vector<std::string> ExtraOf(const MeasurementBlock& block) {
  std::vector<std::string> lines;
  for (int i = 0; i < block.ExtraLines; ++i) lines.emplace_back(block.Extra[0][i].View());
  return lines;
}

TEST(AnalysisLines, TheNoteTellsTheRecordsAveragedAndCounted) {
  struct Case {
    bool Averaging, Statistics;
    int Records;
    const char* Tag;
  };
  const Case cases[] = {
      {false, false, 3, ""},      {true, false, 3, "avg 3/4"},     {true, false, 6, "avg 4"},
      {false, true, 3, "stat 3"}, {true, true, 5, "avg 4 stat 5"},
  };
  for (const Case& c : cases) {
    AnalysisChain chain;
    AnalysisOptions options;
    options.Averaging = c.Averaging;
    options.AverageCount = 4;
    options.Statistics = c.Statistics;
    chain.SetOptions(options);
    AcquisitionRecord record{};
    for (int n = 0; n < c.Records; ++n) {
      Square(record, 40);
      chain.Take(record);
    }
    scope::FixedText tag("stale");
    analysis::AnalysisTag(chain, tag);
    EXPECT_EQ(tag.View(), c.Tag);
  }
}

TEST(AnalysisLines, TheBlockGainsTheTickedLinesAndLosesThemWhenUnticked) {
  AnalysisChain chain;
  AcquisitionRecord record{};
  AnalysisOptions options;
  options.MoreMeasurements = true;
  options.Statistics = true;
  chain.SetOptions(options);
  for (const int half : {40, 60}) {
    Square(record, half);
    chain.Take(record);
  }
  MeasurementBlock block = BlockOfCh1();
  analysis::AddAnalysisLines(block, chain, record.Panel);
  // 1 V a division is 32 mV a level: Vpp 80 and 120 levels, 2.56 V and 3.84 V.
  EXPECT_EQ(ExtraOf(block),
            (std::vector<std::string>{"Rms   1.92V Amp   3.84V", "+Wd   800us -Wd   800us",
                                      "Ris< 32.0us Fal< 32.0us", "Dty   50.0%            ",
                                      "Vpp   3.20V sd    905mV", "Frq   625Hz sd   0.00Hz"}));
  EXPECT_EQ(block.Tag.View(), "stat 2");

  chain.SetOptions({});
  analysis::AddAnalysisLines(block, chain, record.Panel);
  EXPECT_EQ(block.ExtraLines, 0);
  EXPECT_EQ(block.Tag.Size(), 0u);
}

}  // namespace
