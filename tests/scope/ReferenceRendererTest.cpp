// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ReferenceRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "scope/AcquisitionRecord.h"
#include "scope/BitmapFont.h"
#include "scope/SampleStore.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

constexpr std::uint32_t kScreen = 0x00400000;  // the default screen colour
constexpr std::uint32_t kCh1Pen = 0x0000FFFF;
constexpr std::uint32_t kCh2Pen = 0x00FFFF00;
constexpr std::uint32_t kDimmedCh1 = 0x00207F7F;  // halfway from kCh1Pen to kScreen
constexpr TraceView kBoth{true, true, false, 0};

std::unique_ptr<GuardedPicture> Blank() {
  auto guarded = std::make_unique<GuardedPicture>();
  guarded->picture.SetBrushColor(kScreen);
  guarded->picture.FillRect(0, 0, kScreenWidth, kScreenHeight);
  return guarded;
}

struct Levels {
  std::int32_t at[kSamplesPerChannel];
};

Levels Flat(std::int32_t level) {
  Levels levels{};
  for (std::int32_t& l : levels.at) l = level;
  return levels;
}

int CountOf(const ScreenPicture& picture, std::uint32_t color, int top = 0,
            int bottom = kScreenHeight - 1) {
  int count = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) count += picture.ColorAt(x, y) == color ? 1 : 0;
  }
  return count;
}

TEST(ReferenceRendererTest, BlendsEachComponentHalfwayToTheScreen) {
  struct Case {
    std::uint32_t pen, screen, blended;
  };
  const Case cases[] = {
      {kCh1Pen, kScreen, kDimmedCh1},       {0x00FFFFFF, 0x00000000, 0x007F7F7F},
      {0x00000000, 0x00FFFFFF, 0x007F7F7F}, {0x00123456, 0x00123456, 0x00123456},
      {0x000000FF, 0x00FF0000, 0x007F007F},  // no carry between components
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendHalfway(c.pen, c.screen), c.blended) << std::hex << c.pen;
}

TEST(ReferenceRendererTest, ATraceIsDrawnDimmedAtItsLevelsWithItsLabel) {
  auto guarded = Blank();
  const Levels levels = Flat(50);
  RenderReference(guarded->picture, {levels.at, kSamplesPerChannel, 0, 4, kCh1Pen}, kBoth, kScreen);
  const int row = LevelToY(50);
  // The whole width but the last pixel, which a line leaves for the next one.
  for (int x = 0; x < kScreenWidth - 1; ++x) {
    ASSERT_EQ(guarded->picture.ColorAt(x, row), kDimmedCh1) << "x " << x;
  }
  EXPECT_EQ(CountOf(guarded->picture, kDimmedCh1, 0, row - 1), 0);
  // "R1 500mV" in the bottom left corner, in the same dimmed ink.
  const int top = ReferenceLabelTop(0);
  EXPECT_GT(CountOf(guarded->picture, kDimmedCh1, top, top + kCellHeight), 20);
  EXPECT_LT(top + kCellHeight, ReferenceLabelTop(1) + kCellHeight);
  EXPECT_LE(ReferenceLabelTop(1) + kCellHeight, kScreenHeight);
  EXPECT_TRUE(guarded->GuardsIntact());
}

TEST(ReferenceRendererTest, TheLiveTraceDrawnAfterLiesOnTop) {
  auto guarded = Blank();
  const Levels levels = Flat(0);
  RenderReference(guarded->picture, {levels.at, kSamplesPerChannel, 1, 3, kCh2Pen}, kBoth, kScreen);
  SampleStore store{};
  for (int i = 0; i < kSlotsPerChannel; ++i) {
    store.Ch1.Samples[i] = 0;
    store.Ch2.Samples[i] = 90;
  }
  store.Ch1.LastIndex = store.Ch2.LastIndex = kSlotsPerChannel - 1;
  RenderTraces(guarded->picture, store, kBoth, {kScreen, 0x00808080, kCh1Pen, kCh2Pen});
  const int row = LevelToY(0);
  EXPECT_EQ(guarded->picture.ColorAt(100, row), kCh1Pen);
  EXPECT_EQ(CountOf(guarded->picture, BlendHalfway(kCh2Pen, kScreen), row, row), 0);
  // Its label, below the traces, still shows.
  EXPECT_GT(CountOf(guarded->picture, BlendHalfway(kCh2Pen, kScreen), ReferenceLabelTop(1),
                    ReferenceLabelTop(1) + kCellHeight),
            20);
}

TEST(ReferenceRendererTest, LevelsOffTheScreenAndEmptyOrMagnifiedReferencesStayInThePicture) {
  auto guarded = Blank();
  Levels wild{};
  for (int i = 0; i < kSamplesPerChannel; ++i) wild.at[i] = i % 2 == 0 ? 100000 : -100000;
  RenderReference(guarded->picture, {wild.at, kSamplesPerChannel, 0, 7, kCh1Pen}, kBoth, kScreen);
  RenderReference(guarded->picture, {wild.at, kSamplesPerChannel, 1, -1, kCh2Pen},
                  {true, true, true, 198}, kScreen);
  EXPECT_TRUE(guarded->GuardsIntact());

  auto blank = Blank();
  const Levels levels = Flat(0);
  RenderReference(blank->picture, {levels.at, 0, 0, 4, kCh1Pen}, kBoth, kScreen);
  EXPECT_EQ(CountOf(blank->picture, kScreen), kScreenWidth * kScreenHeight);

  // Magnified from slot 200: fifty slots across the width, as the live traces.
  Levels ramp{};
  for (int i = 0; i < kSamplesPerChannel; ++i) ramp.at[i] = i < 200 ? -100 : 100;
  auto magnified = Blank();
  RenderReference(magnified->picture, {ramp.at, kSamplesPerChannel, 0, 4, kCh1Pen},
                  {true, true, true, 200}, kScreen);
  EXPECT_EQ(magnified->picture.ColorAt(150, LevelToY(100)), kDimmedCh1);
  EXPECT_EQ(CountOf(magnified->picture, kDimmedCh1, LevelToY(-100), LevelToY(-100)), 0);
}

}  // namespace
