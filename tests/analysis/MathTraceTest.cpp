// SPDX-License-Identifier: GPL-3.0-or-later
// The math trace in volts: each operation sample for sample on its own scale, for channels on
// the same and on different ranges, and measured as a channel is.

#include "analysis/MathTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scope/PanelScale.h"

using analysis::MathOperation;
using analysis::MathTrace;

namespace {

constexpr int k200mV = 3, k500mV = 4, k1V = 5, k2V = 6;

/// CH1 a sine and CH2 a triangle of other periods, both inside the screen, on these ranges.
scope::AcquisitionRecord RecordOn(int ch1Range, int ch2Range, int ch2Gain = 0) {
  scope::AcquisitionRecord record{};
  record.Panel.Ch[0] = {ch1Range, false, 0, 150, 100, 200};
  record.Panel.Ch[1] = {ch2Range, false, ch2Gain, 150, 100, 200};
  record.Panel.TimeBaseIndex = 1;
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    record.Levels[0][i] =
        static_cast<std::int32_t>(std::lround(90 * std::sin(2 * std::numbers::pi * i / 50.0)));
    record.Levels[1][i] = (i % 40 < 20 ? i % 40 : 40 - i % 40) * 5 - 50;
  }
  record.Count[0] = record.Count[1] = scope::kSamplesPerChannel;
  record.Sequence = 1;
  return record;
}

double Math(MathOperation operation, double v1, double v2) {
  switch (operation) {
    case MathOperation::Add:
      return v1 + v2;
    case MathOperation::Subtract:
      return v1 - v2;
    case MathOperation::Multiply:
      return v1 * v2;
  }
  return 0;
}

TEST(MathTrace, EqualsTheOperationInVoltsSampleForSample) {
  struct Case {
    const char* what;
    int ch1Range, ch2Range, ch2Gain;
  } const cases[] = {
      {"both on 1V", k1V, k1V, 0},
      {"1V and 200mV", k1V, k200mV, 0},
      {"500mV and 2V at gain X2.5", k500mV, k2V, 150},
  };
  const MathOperation operations[] = {MathOperation::Subtract, MathOperation::Add,
                                      MathOperation::Multiply};
  for (const Case& c : cases) {
    const scope::AcquisitionRecord record = RecordOn(c.ch1Range, c.ch2Range, c.ch2Gain);
    const double v1PerLevel = scope::VoltsPerLevel(record.Panel.Ch[0]);
    const double v2PerLevel = scope::VoltsPerLevel(record.Panel.Ch[1]);
    for (const MathOperation operation : operations) {
      SCOPED_TRACE(std::string(c.what) + " " + analysis::MathName(operation));
      MathTrace math;
      math.Compute(record, operation);
      const double perLevel = math.Scale().VoltsPerLevel;
      ASSERT_GT(perLevel, 0.0);
      ASSERT_EQ(math.Samples().Count, scope::kSamplesPerChannel);
      EXPECT_DOUBLE_EQ(math.Scale().SecondsPerSample, 40e-6);
      int inside = 0;
      for (int i = 0; i < math.Samples().Count; ++i) {
        const double expected =
            Math(operation, record.Levels[0][i] * v1PerLevel, record.Levels[1][i] * v2PerLevel);
        const double level = expected / perLevel;
        if (std::abs(level) >= scope::kTopLevel) {
          EXPECT_EQ(math.Samples().Levels[i], level > 0 ? scope::kTopLevel : scope::kBottomLevel);
          continue;
        }
        ++inside;
        EXPECT_LE(std::abs(math.Samples().Levels[i] * perLevel - expected), 0.5 * perLevel + 1e-12)
            << "sample " << i;
      }
      EXPECT_GT(inside, scope::kSamplesPerChannel / 2);
    }
  }
}

TEST(MathTrace, ScalesAreCh1sForSumsAndTheProductsForProducts) {
  const scope::AcquisitionRecord record = RecordOn(k1V, k200mV);
  const double v1 = scope::VoltsPerLevel(record.Panel.Ch[0]);
  const double v2 = scope::VoltsPerLevel(record.Panel.Ch[1]);
  MathTrace math;
  math.Compute(record, MathOperation::Add);
  EXPECT_DOUBLE_EQ(math.Scale().VoltsPerLevel, v1);
  math.Compute(record, MathOperation::Multiply);
  EXPECT_DOUBLE_EQ(math.Scale().VoltsPerLevel, 125 * v1 * v2);
  EXPECT_FALSE(math.Scale().FromCentreLine);
}

TEST(MathTrace, IsEmptyWithoutBothChannelsAndCoversWhatBothHold) {
  MathTrace math;
  scope::AcquisitionRecord record = RecordOn(k1V, k1V);
  record.Count[1] = 100;
  math.Compute(record, MathOperation::Subtract);
  EXPECT_EQ(math.Samples().Count, 100);

  record.Count[1] = 0;
  math.Compute(record, MathOperation::Subtract);
  EXPECT_EQ(math.Samples().Count, 0);
  EXPECT_EQ(scope::MeasureChannel(math.Samples()).Count, 0);

  record = RecordOn(k1V, -1);  // CH2 without a range
  math.Compute(record, MathOperation::Add);
  EXPECT_EQ(math.Samples().Count, 0);
  EXPECT_EQ(math.Scale().VoltsPerLevel, 0.0);
}

TEST(MathTrace, MeasuresAsAChannelDoes) {
  // CH1 1 V peak on "1V", CH2 the same sine on "500mV": the difference is zero volts; with CH2
  // inverted it is a 2 V peak sine, 4 V from peak to peak.
  scope::AcquisitionRecord record = RecordOn(k1V, k500mV);
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    const double volts = std::sin(2 * std::numbers::pi * i / 25.0);
    record.Levels[0][i] = static_cast<std::int32_t>(std::lround(volts * 31.25));
    record.Levels[1][i] = static_cast<std::int32_t>(std::lround(-volts * 62.5));
  }
  MathTrace math;
  math.Compute(record, MathOperation::Subtract);
  const scope::MeasuredValues values =
      scope::ValuesOf(scope::MeasureChannel(math.Samples()), math.Scale());
  EXPECT_NEAR(values.Vpp, 4.0, 2 * math.Scale().VoltsPerLevel);
  EXPECT_NEAR(values.Frequency, 1000.0, 10.0);  // 25 samples of 40 us
  EXPECT_FALSE(values.TopClipped);
}

}  // namespace
