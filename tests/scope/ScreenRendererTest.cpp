// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ScreenRenderer.h"
#include "tests/scope/GuardedPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr std::uint32_t kEarlierContent = 0x00123456;

// ---- geometry ----------------------------------------------------------------------------------

struct XCase {
  std::int32_t s;
  std::int32_t x;
};

TEST(ScreenGeometry, SampleToXRoundsToTheNearestColumn) {
  const XCase cases[] = {{0, 0},     {1, 1},     {2, 2},     {3, 4},   {4, 5},   {125, 156},
                         {248, 310}, {249, 311}, {250, 312}, {-1, -1}, {-3, -4}, {-250, -312}};
  for (const XCase& c : cases) EXPECT_EQ(SampleToX(c.s), c.x) << "s = " << c.s;
}

TEST(ScreenGeometry, MagnifiedPositionsSpanTheFullWidth) {
  const std::int32_t expected[51] = {
      0,   6,   12,  19,  25,  31,  37,  44,  50,  56,  62,  69,  75,  81,  87,  94,  100,
      106, 112, 119, 125, 131, 137, 144, 150, 156, 162, 168, 175, 181, 187, 193, 200, 206,
      212, 218, 225, 231, 237, 243, 250, 256, 262, 268, 275, 281, 287, 293, 300, 306, 312};
  for (int k = 0; k <= 50; ++k) EXPECT_EQ(SampleToX(5 * k), expected[k]) << "k = " << k;
}

TEST(ScreenGeometry, LevelToYPutsZeroOnTheCentreRow) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t v, y;
  } cases[] = {{0, 125},    {125, 0},    {-125, 250},        {126, -1},
               {-126, 251}, {-128, 253}, {kMax, 125 - kMax}, {kMin, kMax}};
  for (const auto& c : cases) EXPECT_EQ(LevelToY(c.v), c.y) << "v = " << c.v;
}

// ---- drawing -----------------------------------------------------------------------------------

class ScreenRendererTest : public ::testing::Test {
 protected:
  using Picture = std::vector<std::uint32_t>;

  Picture Snapshot() const { return Picture(picture_->Bits(), picture_->Bits() + kPixelCount); }

  // The background and graticule alone, as a reference to compare drawings with.
  Picture GridOnly() const {
    ScreenPicture reference;
    RenderGrid(reference, kColors);
    return Picture(reference.Bits(), reference.Bits() + kPixelCount);
  }

  /// Which channels a drawing shows.
  struct Shown {
    bool ch1;
    bool ch2;
  };
  static constexpr Shown kCh1Only{true, false};
  static constexpr Shown kBoth{true, true};

  void Render(Shown shown, bool magnify = false, int start = 0) {
    RenderTraces(*picture_, store_, TraceView{shown.ch1, shown.ch2, magnify, start}, kColors);
  }

  static void FillFlat(ChannelBuffer& channel, std::int32_t level, std::int32_t lastIndex) {
    std::fill(std::begin(channel.Samples), std::end(channel.Samples), level);
    channel.LastIndex = lastIndex;
  }

  // Paints the expected pixels of a flat trace into a reference picture: columns 0..lastX.
  static void ExpectRow(ScreenPicture& reference, std::uint32_t color, int row, int lastX) {
    reference.SetBrushColor(color);
    reference.FillRect(0, row, lastX + 1, row + 1);
  }

  std::unique_ptr<ScreenPicture> picture_ = std::make_unique<ScreenPicture>();
  SampleStore store_{};

  static constexpr int kPixelCount = kScreenWidth * kScreenHeight;
};

TEST_F(ScreenRendererTest, GridCoversThePictureWithLinesAndTicksAtTheirColumnsAndRows) {
  // Earlier content that the background must cover everywhere.
  picture_->SetBrushColor(kEarlierContent);
  picture_->FillRect(0, 0, kScreenWidth, kScreenHeight);

  RenderGrid(*picture_, kColors);

  const int verticals[] = {0, 31, 62, 93, 124, 155, 186, 217, 248, 279, 311};
  const int ticksAcross[] = {0,   6,   12,  18,  24,  31,  37,  43,  49,  55,  62,  68,  74,
                             80,  87,  93,  99,  105, 111, 118, 124, 130, 136, 143, 149, 155,
                             161, 167, 174, 180, 186, 192, 199, 205, 211, 217, 223, 230, 236,
                             242, 248, 255, 261, 267, 273, 279, 286, 292, 298, 304, 311};
  const int horizontals[] = {0, 31, 62, 93, 125, 156, 187, 218, 250};
  const int ticksDown[] = {0,   6,   12,  18,  25,  31,  37,  43,  50,  56,  62,  68,  75,  81,
                           87,  93,  100, 106, 112, 118, 125, 131, 137, 143, 150, 156, 162, 168,
                           175, 181, 187, 193, 200, 206, 212, 218, 225, 231, 237, 243, 250};

  std::vector<bool> grid(kPixelCount, false);
  auto mark = [&](int x, int y) { grid[y * kScreenWidth + x] = true; };
  for (int x : verticals)
    for (int y = 0; y <= 250; ++y) mark(x, y);
  for (int x : ticksAcross)
    for (int y = 123; y <= 127; ++y) mark(x, y);
  for (int y : horizontals)
    for (int x = 0; x <= 310; ++x) mark(x, y);
  for (int y : ticksDown)
    for (int x = 153; x <= 157; ++x) mark(x, y);

  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t expected = grid[y * kScreenWidth + x] ? kColors.Grid : kColors.Screen;
      ASSERT_EQ(picture_->ColorAt(x, y), expected) << "at " << x << "," << y;
    }
  }
}

struct FlatTraceCase {
  const char* name;
  std::int32_t lastIndex;
  int lastX;  ///< last painted column, -1 for none
};

class FlatTraceTest : public ScreenRendererTest,
                      public ::testing::WithParamInterface<FlatTraceCase> {};

// Level 0 everywhere except a spike at LastIndex: the trace runs along the centre row up to, not
// including, the point of the slot below LastIndex, and the spike never shows.
TEST_P(FlatTraceTest, DrawsUpToTheSlotBelowLastIndexOnly) {
  const FlatTraceCase& c = GetParam();
  FillFlat(store_.Ch1, 0, c.lastIndex);
  store_.Ch1.Samples[c.lastIndex] = 100;
  RenderGrid(*picture_, kColors);

  Render(kCh1Only);

  ScreenPicture expected;
  RenderGrid(expected, kColors);
  if (c.lastX >= 0) ExpectRow(expected, kColors.CH1Pen, LevelToY(0), c.lastX);
  EXPECT_EQ(Snapshot(), Picture(expected.Bits(), expected.Bits() + kPixelCount));
}

INSTANTIATE_TEST_SUITE_P(LastIndex, FlatTraceTest,
                         ::testing::Values(FlatTraceCase{"EmptyDrawsNothing", 0, -1},
                                           FlatTraceCase{"OneSampleDrawsNothing", 1, -1},
                                           FlatTraceCase{"TwoSamplesDrawOneStep", 2, 0},
                                           FlatTraceCase{"PartialFrame", 100, 123},
                                           FlatTraceCase{"CompleteFrameEndsAtX310", 249, 309}),
                         [](const ::testing::TestParamInfo<FlatTraceCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ScreenRendererTest, AKnownFrameIsDrawnThroughEachSamplePoint) {
  // A zig-zag with steep and shallow segments between levels -40 and +40.
  for (int i = 0; i < kSlotsPerChannel; ++i) store_.Ch1.Samples[i] = (i * 7) % 81 - 40;
  store_.Ch1.LastIndex = 249;
  RenderGrid(*picture_, kColors);

  Render(kCh1Only);

  for (int k = 0; k <= 247; ++k) {
    EXPECT_EQ(picture_->ColorAt(SampleToX(k), LevelToY(store_.Ch1.Samples[k])), kColors.CH1Pen)
        << "sample " << k;
  }
  // Every painted pixel lies within the box of one of the segments 0-1 .. 247-248.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (picture_->ColorAt(x, y) != kColors.CH1Pen) continue;
      bool onSegment = false;
      for (int k = 0; k <= 247 && !onSegment; ++k) {
        const int y0 = LevelToY(store_.Ch1.Samples[k]);
        const int y1 = LevelToY(store_.Ch1.Samples[k + 1]);
        onSegment = x >= SampleToX(k) && x <= SampleToX(k + 1) && y >= std::min(y0, y1) &&
                    y <= std::max(y0, y1);
      }
      ASSERT_TRUE(onSegment) << "stray pixel at " << x << "," << y;
    }
  }
}

struct ShownCase {
  const char* name;
  bool ch1;
  bool ch2;
};

class ShownChannelsTest : public ScreenRendererTest,
                          public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownChannelsTest, DrawsTheChannelsTheViewShows) {
  const ShownCase& c = GetParam();
  FillFlat(store_.Ch1, 50, 249);
  FillFlat(store_.Ch2, -50, 249);
  store_.Ch1.Visible = c.ch1 ? 0 : 1;  // stale flags, to be replaced
  store_.Ch2.Visible = c.ch2 ? 0 : 1;
  RenderGrid(*picture_, kColors);

  Render({c.ch1, c.ch2});

  EXPECT_EQ(store_.Ch1.Visible, c.ch1 ? 1 : 0);
  EXPECT_EQ(store_.Ch2.Visible, c.ch2 ? 1 : 0);
  ScreenPicture expected;
  RenderGrid(expected, kColors);
  if (c.ch1) ExpectRow(expected, kColors.CH1Pen, LevelToY(50), 309);
  if (c.ch2) ExpectRow(expected, kColors.CH2Pen, LevelToY(-50), 309);
  EXPECT_EQ(Snapshot(), Picture(expected.Bits(), expected.Bits() + kPixelCount));
}

INSTANTIATE_TEST_SUITE_P(
    Views, ShownChannelsTest,
    ::testing::Values(ShownCase{"Neither", false, false}, ShownCase{"Ch1", true, false},
                      ShownCase{"Ch2", false, true}, ShownCase{"Both", true, true}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenRendererTest, Channel2LiesOnTopWhereTheTracesMeet) {
  FillFlat(store_.Ch1, 0, 249);
  FillFlat(store_.Ch2, 0, 249);

  Render(kBoth);

  for (int x = 0; x <= 309; ++x) ASSERT_EQ(picture_->ColorAt(x, 125), kColors.CH2Pen) << x;
}

// The persistence mode relies on traces being added to whatever the picture holds.
TEST_F(ScreenRendererTest, TracesAddToTheEarlierPictureWithoutErasingIt) {
  picture_->SetBrushColor(kEarlierContent);
  picture_->FillRect(0, 0, kScreenWidth, kScreenHeight);
  FillFlat(store_.Ch1, 50, 249);
  Render(kCh1Only);
  FillFlat(store_.Ch1, 60, 249);
  Render(kCh1Only);

  ScreenPicture expected;
  expected.SetBrushColor(kEarlierContent);
  expected.FillRect(0, 0, kScreenWidth, kScreenHeight);
  ExpectRow(expected, kColors.CH1Pen, LevelToY(50), 309);
  ExpectRow(expected, kColors.CH1Pen, LevelToY(60), 309);
  EXPECT_EQ(Snapshot(), Picture(expected.Bits(), expected.Bits() + kPixelCount));
}

TEST_F(ScreenRendererTest, MagnifierAtItsLastPositionSpreadsSamples198To248OverTheWidth) {
  // Levels -25..+25 on the magnified window, +100 everywhere else (including LastIndex).
  FillFlat(store_.Ch1, 100, 249);
  for (int i = 198; i <= 248; ++i) store_.Ch1.Samples[i] = i - 223;
  RenderGrid(*picture_, kColors);

  Render(kCh1Only, true, 198);

  for (int k = 0; k <= 49; ++k) {
    EXPECT_EQ(picture_->ColorAt(SampleToX(5 * k), LevelToY(k - 25)), kColors.CH1Pen)
        << "sample " << 198 + k;
  }
  const bool reachesRightEdge = picture_->ColorAt(311, LevelToY(25)) == kColors.CH1Pen ||
                                picture_->ColorAt(311, LevelToY(24)) == kColors.CH1Pen;
  EXPECT_TRUE(reachesRightEdge);
  for (int y = 0; y < kScreenHeight; ++y) {
    if (y >= LevelToY(25) && y <= LevelToY(-25)) continue;
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_NE(picture_->ColorAt(x, y), kColors.CH1Pen) << "sample outside the window at " << y;
    }
  }
}

struct MagnifierCase {
  const char* name;
  int start;
  std::int32_t lastIndex;
  bool drawsSomething;
};

class MagnifierWindowTest : public ScreenRendererTest,
                            public ::testing::WithParamInterface<MagnifierCase> {};

TEST_P(MagnifierWindowTest, DrawsOnlyWhenTwoSamplesLieBelowLastIndex) {
  const MagnifierCase& c = GetParam();
  FillFlat(store_.Ch1, 30, c.lastIndex);
  FillFlat(store_.Ch2, -30, c.lastIndex);
  RenderGrid(*picture_, kColors);

  Render(kBoth, true, c.start);

  EXPECT_EQ(Snapshot() != GridOnly(), c.drawsSomething);
}

INSTANTIATE_TEST_SUITE_P(Starts, MagnifierWindowTest,
                         ::testing::Values(MagnifierCase{"StartAtLastIndex", 150, 150, false},
                                           MagnifierCase{"StartAboveLastIndex", 198, 100, false},
                                           MagnifierCase{"OnlyTheStartSampleBelow", 150, 151,
                                                         false},
                                           MagnifierCase{"TwoSamplesBelow", 150, 152, true},
                                           MagnifierCase{"EmptyStore", 0, 0, false},
                                           MagnifierCase{"StartBeyondTheSlots", 100000, 249, false},
                                           MagnifierCase{"NegativeStart", -5, 249, false}),
                         [](const ::testing::TestParamInfo<MagnifierCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ScreenRendererTest, LevelsBeyondTheScreenAreClippedAtItsEdges) {
  auto g = std::make_unique<GuardedPicture>();

  const std::int32_t extremes[] = {126,
                                   -128,
                                   5000,
                                   -1000,
                                   std::numeric_limits<std::int32_t>::max(),
                                   -126,
                                   std::numeric_limits<std::int32_t>::min()};
  for (int i = 0; i < kSlotsPerChannel; ++i) {
    store_.Ch1.Samples[i] = extremes[i % 7];
    store_.Ch2.Samples[i] = extremes[(i + 3) % 7];
  }
  store_.Ch1.LastIndex = 249;
  store_.Ch2.LastIndex = 249;
  RenderGrid(g->picture, kColors);

  RenderTraces(g->picture, store_, TraceView{true, true, false, 0}, kColors);
  RenderTraces(g->picture, store_, TraceView{true, true, true, 198}, kColors);

  ASSERT_TRUE(g->GuardsIntact());
  bool topRowReached = false;
  bool bottomRowReached = false;
  for (int x = 0; x < kScreenWidth; ++x) {
    topRowReached = topRowReached || g->picture.ColorAt(x, 0) == kColors.CH2Pen;
    bottomRowReached = bottomRowReached || g->picture.ColorAt(x, 250) == kColors.CH2Pen;
  }
  EXPECT_TRUE(topRowReached);
  EXPECT_TRUE(bottomRowReached);
}

// The copied grid must be the drawn grid, pixels and drawing state, whatever came before and
// however the colours change between redraws.
TEST(CachedGridTest, GivesWhatDrawingTheGridGivesAsTheColoursChange) {
  const ScreenColors other{0x00102030, 0x00A0B0C0, 0x0000FFFF, 0x00FFFF00};
  auto drawn = std::make_unique<ScreenPicture>();
  auto copied = std::make_unique<ScreenPicture>();
  CachedGrid cache;
  for (const ScreenColors& colors : {kColors, kColors, other, kColors}) {
    copied->SetBrushColor(kEarlierContent);
    copied->FillRect(0, 0, 40, 40);
    RenderGrid(*drawn, colors);
    cache.Render(*copied, colors);
    // A trace drawn on top continues from the state the grid left.
    drawn->LineTo(200, 100);
    copied->LineTo(200, 100);
    EXPECT_TRUE(
        std::equal(drawn->Bits(), drawn->Bits() + kScreenWidth * kScreenHeight, copied->Bits()))
        << "background " << colors.Screen;
  }
}

}  // namespace
