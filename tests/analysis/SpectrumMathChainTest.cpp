// SPDX-License-Identifier: GPL-3.0-or-later
// The chain's spectrum and math: made from the record it reads now, and the spectrum's source
// remembered while none is shown.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/AnalysisChain.h"

using analysis::AnalysisChain;
using analysis::AnalysisOptions;

namespace {

scope::AcquisitionRecord SineOnCh2(double periodSamples) {
  scope::AcquisitionRecord record{};
  record.Panel.Ch[0] = {5, false, 0, 150, 100, 200};
  record.Panel.Ch[1] = record.Panel.Ch[0];
  record.Panel.TimeBaseIndex = 1;  // 100 Hz a bin
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    record.Levels[1][i] = static_cast<std::int32_t>(
        std::lround(60 * std::sin(2 * std::numbers::pi * i / periodSamples)));
  }
  record.Count[0] = record.Count[1] = scope::kSamplesPerChannel;
  record.Sequence = 1;
  return record;
}

TEST(SpectrumMathChain, SpectrumAndMathFollowTheRecordAsItIsNow) {
  AnalysisChain chain;
  scope::AcquisitionRecord record = SineOnCh2(25.0);  // 1 kHz
  chain.Take(record);
  EXPECT_EQ(chain.SpectrumOf(1).Peak().Bin, 10);
  EXPECT_EQ(chain.MathOf(analysis::MathOperation::Subtract).Samples().Levels[5],
            -record.Levels[1][5]);
  // The instrument's record changes in place (the next frame, or a signal loss emptying it).
  record = SineOnCh2(12.5);
  EXPECT_EQ(chain.SpectrumOf(1).Peak().Bin, 20);
  record.Count[0] = record.Count[1] = 0;
  EXPECT_FALSE(chain.SpectrumOf(1).Valid());
  EXPECT_EQ(chain.MathOf(analysis::MathOperation::Add).Samples().Count, 0);
}

TEST(SpectrumMathChain, RemembersTheSpectrumsSourceWhileNoneIsShown) {
  AnalysisChain chain;
  EXPECT_EQ(chain.SpectrumSource(), 0);
  AnalysisOptions options;
  options.FftChannel = 1;
  chain.SetOptions(options);
  EXPECT_EQ(chain.SpectrumSource(), 1);
  options.FftChannel = -1;
  chain.SetOptions(options);
  EXPECT_EQ(chain.SpectrumSource(), 1);
  options.FftChannel = 7;  // no such channel: ignored
  chain.SetOptions(options);
  EXPECT_EQ(chain.SpectrumSource(), 1);
  options.FftChannel = 0;
  chain.SetOptions(options);
  EXPECT_EQ(chain.SpectrumSource(), 0);
}

}  // namespace
