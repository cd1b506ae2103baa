// SPDX-License-Identifier: GPL-3.0-or-later
// The extra drawings in place of or over the traces: the spectrum's geometry and texts, XY's
// mapping and a circle of two sines 90 degrees apart, and the math trace.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "scope/MathTraceRenderer.h"
#include "scope/OverlayRenderer.h"
#include "scope/ScreenRenderer.h"
#include "scope/SpectrumRenderer.h"
#include "scope/XyRenderer.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00000000, 0x00404040, 0x0000FFFF, 0x00FFFF00};
constexpr std::uint32_t kPen = 0x0000FF00;

/// The pixels that differ from the bare graticule.
std::vector<std::pair<int, int>> DrawnOverGrid(const ScreenPicture& picture) {
  ScreenPicture grid;
  RenderGrid(grid, kColors);
  std::vector<std::pair<int, int>> drawn;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (picture.ColorAt(x, y) != grid.ColorAt(x, y)) drawn.emplace_back(x, y);
    }
  }
  return drawn;
}

TEST(SpectrumGeometry, TenDecibelsADivisionDownFromTenDbvAndBinsAcross) {
  struct Row {
    double dbv;
    int row;
  } const rows[] = {{10.0, 0},  {0.0, 31},    {-3.0, 41},    {-30.0, 125}, {-70.0, 250},
                    {20.0, -1}, {-71.0, 251}, {-200.0, 251}, {NAN, 251}};
  for (const Row& r : rows) EXPECT_EQ(SpectrumRowOf(r.dbv), r.row) << r.dbv << " dBV";
  EXPECT_EQ(SpectrumColumnOf(0, 126), 0);
  EXPECT_EQ(SpectrumColumnOf(125, 126), kScreenWidth - 1);
  EXPECT_EQ(SpectrumColumnOf(10, 126), 25);  // 311 * 10 / 125 = 24.9
  EXPECT_EQ(SpectrumColumnOf(3, 1), 0);
}

TEST(SpectrumRenderer, DrawsTheBinsJoinedInItsPenAndNothingElse) {
  std::vector<double> dbv(126, -60.0);
  dbv[10] = -3.0;
  GuardedPicture guarded;
  RenderGrid(guarded.picture, kColors);
  RenderSpectrum(guarded.picture, dbv.data(), 126, kPen);
  EXPECT_TRUE(guarded.GuardsIntact());
  const auto drawn = DrawnOverGrid(guarded.picture);
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) EXPECT_EQ(guarded.picture.ColorAt(x, y), kPen);
  // The floor's line across the whole width, and the peak's top at its row.
  for (const int x : {0, 100, kScreenWidth - 1}) {
    EXPECT_EQ(guarded.picture.ColorAt(x, SpectrumRowOf(-60.0)), kPen) << x;
  }
  EXPECT_EQ(guarded.picture.ColorAt(SpectrumColumnOf(10, 126), SpectrumRowOf(-3.0)), kPen);
  int top = kScreenHeight;
  for (const auto& [x, y] : drawn) top = std::min(top, y);
  EXPECT_EQ(top, SpectrumRowOf(-3.0));
}

TEST(SpectrumRenderer, BinsOffTheScreenStayOffIt) {
  std::vector<double> dbv(126, 40.0);
  dbv[60] = -200.0;
  GuardedPicture guarded;
  RenderGrid(guarded.picture, kColors);
  RenderSpectrum(guarded.picture, dbv.data(), 126, kPen);
  EXPECT_TRUE(guarded.GuardsIntact());
  // Only the steep lines down to the floor and back cross the screen.
  for (const auto& [x, y] : DrawnOverGrid(guarded.picture)) {
    EXPECT_NEAR(x, SpectrumColumnOf(60, 126), 3) << y;
  }
}

TEST(SpectrumTexts, SayTheScaleThePeakAndAnAlias) {
  struct Case {
    int channel;
    bool valid;
    double hz, dbv;
    bool alias;
    std::string scale, peak;
  } const cases[] = {
      {0, true, 1000.0, -3.01, false, "FFT CH1 10dB/div top +10dBV", "1.00kHz -3.0dBV"},
      {1, true, 48800.0, -12.34, true, "FFT CH2 10dB/div top +10dBV", "48.8kHz -12.3dBV ALIAS?"},
      {0, false, 0.0, 0.0, true, "FFT CH1 10dB/div top +10dBV", "--"},
  };
  for (const Case& c : cases) {
    const SpectrumTexts texts = SpectrumTextsOf(c.channel, c.valid, c.hz, c.dbv, c.alias);
    EXPECT_EQ(texts.Scale.View(), c.scale);
    EXPECT_EQ(texts.Peak.View(), c.peak);
  }
}

TEST(SpectrumTexts, SitRightAlignedAboveTheBottomStrip) {
  GuardedPicture guarded;
  RenderGrid(guarded.picture, kColors);
  RenderSpectrumTexts(guarded.picture, SpectrumTextsOf(0, true, 1000.0, -3.0, true), kPen,
                      kColors.Screen);
  EXPECT_TRUE(guarded.GuardsIntact());
  const auto drawn = DrawnOverGrid(guarded.picture);
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) {
    EXPECT_LT(y, BottomStrip().Top);
    EXPECT_GT(y, BottomStrip().Top - 3 * 10);
    EXPECT_GT(x, kScreenWidth / 3);
    EXPECT_LT(x, kScreenWidth - 5);  // clear of the trigger mark's columns
  }
}

TEST(XyMapping, EachChannelsLevelsReachTheScreensEdges) {
  struct Point {
    std::int32_t level;
    std::int32_t x, y;
  } const points[] = {{-125, 0, 250}, {0, 156, 125}, {125, 312, 0}, {1, 157, 124}, {-1, 155, 126}};
  for (const Point& p : points) {
    EXPECT_EQ(XyLevelToX(p.level), p.x) << p.level;
    EXPECT_EQ(XyLevelToY(p.level), p.y) << p.level;
  }
  // Far-off levels stay far off, without overflow.
  EXPECT_GT(XyLevelToX(std::numeric_limits<std::int32_t>::max()), kScreenWidth);
  EXPECT_LT(XyLevelToX(std::numeric_limits<std::int32_t>::min()), 0);
}

TEST(XyRenderer, TwoSinesNinetyDegreesApartMakeACircle) {
  constexpr double kRadius = 80.0;  // levels
  std::int32_t ch1[kSamplesPerChannel];
  std::int32_t ch2[kSamplesPerChannel];
  for (int i = 0; i < kSamplesPerChannel; ++i) {
    const double phase = 2 * std::numbers::pi * i / 50.0;
    ch1[i] = static_cast<std::int32_t>(std::lround(kRadius * std::sin(phase)));
    ch2[i] = static_cast<std::int32_t>(std::lround(kRadius * std::cos(phase)));
  }
  // The mapping: every pair lies within a level of the radius.
  for (int i = 0; i < kSamplesPerChannel; ++i) {
    EXPECT_NEAR(std::hypot(ch1[i], ch2[i]), kRadius, 1.0) << i;
  }
  GuardedPicture guarded;
  RenderGrid(guarded.picture, kColors);
  RenderXy(guarded.picture, {ch1, kSamplesPerChannel}, {ch2, kSamplesPerChannel}, kPen);
  EXPECT_TRUE(guarded.GuardsIntact());
  // The pixels: each, taken back to levels, lies within a level of the radius and the half
  // pixel (0.4 levels across) that a line rounds to, and the circle goes all round.
  const auto drawn = DrawnOverGrid(guarded.picture);
  ASSERT_GT(drawn.size(), 300u);
  bool quadrant[4] = {};
  for (const auto& [x, y] : drawn) {
    EXPECT_EQ(guarded.picture.ColorAt(x, y), kPen);
    const double across = x * 250.0 / kScreenWidth - 125.0;
    const double up = 125.0 - y;
    EXPECT_NEAR(std::hypot(across, up), kRadius, 1.5) << x << "," << y;
    quadrant[(across >= 0 ? 0 : 1) + (up >= 0 ? 0 : 2)] = true;
  }
  for (bool q : quadrant) EXPECT_TRUE(q);
}

TEST(XyRenderer, DrawsOnlyThePairsBothChannelsHold) {
  std::int32_t ch1[3] = {0, 100, 100};
  std::int32_t ch2[1] = {0};
  GuardedPicture guarded;
  RenderGrid(guarded.picture, kColors);
  RenderXy(guarded.picture, {ch1, 3}, {ch2, 1}, kPen);
  const auto drawn = DrawnOverGrid(guarded.picture);
  ASSERT_EQ(drawn.size(), 1u);  // the one pair as a dot at the centre
  EXPECT_EQ(drawn[0], std::make_pair(156, 125));
  RenderXy(guarded.picture, {nullptr, 0}, {ch2, 1}, kPen);
  RenderXy(guarded.picture, {ch1, 3}, {ch2, 0}, kPen);
  EXPECT_EQ(DrawnOverGrid(guarded.picture).size(), 1u);
}

TEST(MathTraceRenderer, DrawsTheLevelsAsAChannelsTraceIs) {
  std::int32_t levels[kSamplesPerChannel];
  for (int i = 0; i < kSamplesPerChannel; ++i) levels[i] = i < 110 ? 40 : -40;
  /// Whether a pixel of column x strictly between the two levels is in the pen.
  auto stepAt = [](const ScreenPicture& picture, int x) {
    for (int y = LevelToY(40) + 1; y < LevelToY(-40); ++y) {
      if (picture.ColorAt(x, y) == kPen) return true;
    }
    return false;
  };
  GuardedPicture guarded;
  RenderGrid(guarded.picture, kColors);
  RenderMathTrace(guarded.picture, {levels, kSamplesPerChannel}, false, 0, kPen);
  EXPECT_TRUE(guarded.GuardsIntact());
  EXPECT_EQ(guarded.picture.ColorAt(SampleToX(10), LevelToY(40)), kPen);
  EXPECT_EQ(guarded.picture.ColorAt(SampleToX(200), LevelToY(-40)), kPen);
  EXPECT_TRUE(stepAt(guarded.picture, SampleToX(110)) || stepAt(guarded.picture, SampleToX(109)));

  // Under x5 Mag. from slot 100 the step (slot 110) is at time position 50.
  GuardedPicture magnified;
  RenderGrid(magnified.picture, kColors);
  RenderMathTrace(magnified.picture, {levels, kSamplesPerChannel}, true, 100, kPen);
  EXPECT_EQ(magnified.picture.ColorAt(SampleToX(20), LevelToY(40)), kPen);
  EXPECT_EQ(magnified.picture.ColorAt(SampleToX(100), LevelToY(-40)), kPen);
  EXPECT_NE(magnified.picture.ColorAt(SampleToX(100), LevelToY(40)), kPen);
  EXPECT_TRUE(stepAt(magnified.picture, SampleToX(48)));
  EXPECT_FALSE(stepAt(magnified.picture, SampleToX(110)));
}

TEST(MathTraceRenderer, DrawsNothingForNoSamplesOrAStartPastThem) {
  std::int32_t levels[10] = {};
  GuardedPicture guarded;
  RenderGrid(guarded.picture, kColors);
  RenderMathTrace(guarded.picture, {levels, 0}, false, 0, kPen);
  RenderMathTrace(guarded.picture, {levels, 10}, true, 10, kPen);
  RenderMathTrace(guarded.picture, {levels, 10}, true, -1, kPen);
  RenderMathTrace(guarded.picture, {nullptr, 10}, false, 0, kPen);
  RenderMathLabel(guarded.picture, {levels, 0}, 0, "CH1-CH2", kPen, kColors.Screen);
  EXPECT_TRUE(guarded.GuardsIntact());
  EXPECT_TRUE(DrawnOverGrid(guarded.picture).empty());
}

TEST(MathTraceRenderer, LabelSitsAtTheLeftByTheTrace) {
  const struct {
    std::int32_t level;
    bool above;
  } cases[] = {{0, true}, {120, false}, {-124, true}};
  for (const auto& c : cases) {
    std::int32_t levels[5] = {c.level, c.level, c.level, c.level, c.level};
    GuardedPicture guarded;
    RenderGrid(guarded.picture, kColors);
    RenderMathLabel(guarded.picture, {levels, 5}, 0, "CH1-CH2", kPen, kColors.Screen);
    EXPECT_TRUE(guarded.GuardsIntact());
    const auto drawn = DrawnOverGrid(guarded.picture);
    ASSERT_FALSE(drawn.empty()) << c.level;
    for (const auto& [x, y] : drawn) {
      EXPECT_LT(x, 50);
      EXPECT_EQ(y < LevelToY(c.level), c.above) << c.level << " at row " << y;
    }
  }
}

}  // namespace
