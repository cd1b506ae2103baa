#include "scope/Measurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

using namespace scope;

namespace {

constexpr int kFull = 249;  ///< slots a full frame lets the screen draw

ChannelBuffer Frame(int count, const std::function<double(int)>& level) {
  ChannelBuffer channel{};
  for (int i = 0; i < count; ++i) {
    channel.Samples[i] = static_cast<std::int32_t>(std::clamp(std::lround(level(i)), -128L, 127L));
  }
  channel.LastIndex = count;
  return channel;
}

double Sine(int i, double amplitude, double period) {
  return amplitude * std::sin(2 * std::numbers::pi * i / period);
}

/// Repeatable noise of +-8 levels.
double Noise(int i) {
  return static_cast<double>((static_cast<unsigned>(i) * 1103515245u + 12345u) >> 16 & 15) - 8;
}

struct MeasureCase {
  const char* name;
  ChannelBuffer frame;
  int count;
  std::int32_t max, min;
  double period;  ///< 0: no period
};

TEST(Measurements, SyntheticFramesGiveTheirExtremesExactlyAndTheirPeriodWithinASample) {
  const ChannelBuffer noisy = Frame(kFull, [](int i) { return Sine(i, 100, 50) + Noise(i); });
  const auto [noisyMin, noisyMax] = std::minmax_element(noisy.Samples, noisy.Samples + kFull);
  const MeasureCase cases[] = {
      {"sine", Frame(kFull, [](int i) { return Sine(i, 100, 50); }), kFull, 100, -100, 50},
      {"square", Frame(kFull, [](int i) { return (i / 20) % 2 ? -80 : 80; }), kFull, 80, -80, 40},
      {"triangle", Frame(kFull, [](int i) { return 60 - 4 * std::abs(i % 60 - 30) + 0.0 * i; }),
       kFull, 60, -60, 60},
      {"dc", Frame(kFull, [](int) { return 37; }), kFull, 37, 37, 0},
      {"noisy sine", noisy, kFull, *noisyMax, *noisyMin, 50},
      {"clipped", Frame(kFull, [](int i) { return Sine(i, 300, 64); }), kFull, 127, -128, 64},
      {"one period only", Frame(kFull, [](int i) { return Sine(i, 90, 250); }), kFull, 90, -90, 0},
      {"two rising edges", Frame(kFull, [](int i) { return (i + 75) % 150 < 75 ? -50 : 50; }),
       kFull, 50, -50, 150},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChannelMeasurement m = MeasureChannel(c.frame);
    EXPECT_EQ(m.Count, c.count);
    EXPECT_EQ(m.MaxLevel, c.max);
    EXPECT_EQ(m.MinLevel, c.min);
    if (c.period == 0) {
      EXPECT_EQ(m.PeriodSamples, 0.0);
    } else {
      EXPECT_NEAR(m.PeriodSamples, c.period, 1.0);
    }
  }
}

TEST(Measurements, OnlyTheSlotsTheScreenDrawsCount) {
  ChannelBuffer channel = Frame(10, [](int i) { return i; });
  channel.Samples[10] = 120;  // not drawn: at LastIndex
  const ChannelMeasurement m = MeasureChannel(channel);
  EXPECT_EQ(m.Count, 10);
  EXPECT_EQ(m.MaxLevel, 9);
  EXPECT_DOUBLE_EQ(m.MeanLevel, 4.5);
  EXPECT_EQ(MeasureChannel(ChannelBuffer{}).Count, 0);
}

std::vector<std::string> LinesOf(const ChannelMeasurement& m, int millivolts, int micros) {
  FixedText lines[kMeasurementLines];
  MeasurementLines(m, millivolts, micros, lines);
  return {std::string(lines[0].View()), std::string(lines[1].View()), std::string(lines[2].View())};
}

TEST(Measurements, LinesGiveVoltsAtTheRangeAndTimeFromTheSampleInterval) {
  // 500mV a division (16 mV a level), 40 us a sample (1 mS a division); 125 samples at +50 and
  // 124 at -50 average 3.21 mV.
  const ChannelMeasurement square =
      MeasureChannel(Frame(kFull, [](int i) { return (i / 25) % 2 ? -50 : 50; }));
  EXPECT_EQ(LinesOf(square, 500, 40),
            (std::vector<std::string>{"Vpp   1.60V Frq   500Hz", "Max   800mV Per  2.00ms",
                                      "Min  -800mV Avg  3.21mV"}));
  // An empty store, or a range that no item gives: no values.
  EXPECT_EQ(LinesOf(MeasureChannel(ChannelBuffer{}), 500, 40),
            (std::vector<std::string>{"Vpp      -- Frq      --", "Max      -- Per      --",
                                      "Min      -- Avg      --"}));
  EXPECT_EQ(LinesOf(square, 0, 40)[0], "Vpp      -- Frq   500Hz");
  // A DC level has no period.
  EXPECT_EQ(LinesOf(MeasureChannel(Frame(kFull, [](int) { return 10; })), 1000, 40)[1],
            "Max   320mV Per      --");
}

}  // namespace
