// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/AcquisitionCycle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace scope;

namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::string RowName(const char* name) {
  return name;
}

struct ElapsedCase {
  const char* name;
  std::uint32_t lastTick;
  std::uint32_t now;
  std::int32_t elapsed;
};

class MeasureElapsedTest : public testing::TestWithParam<ElapsedCase> {};

TEST_P(MeasureElapsedTest, GivesTheGapModulo2To32AndRemembersNow) {
  std::uint32_t lastTick = GetParam().lastTick;
  EXPECT_EQ(MeasureElapsed(lastTick, GetParam().now), GetParam().elapsed);
  EXPECT_EQ(lastTick, GetParam().now);
}

// clang-format off
const ElapsedCase kElapsedCases[] = {
  {"RegularTick",               1000,        1020,        20},
  {"FirstTickAfterStart",       0,           123456789,   123456789},
  {"FirstTickAfter25DaysUp",    0,           0x80000010u, kInt32Min + 0x10},
  {"AcrossTheWrap",             0xFFFFFFF0u, 0x00000004u, 20},
  {"OneBeforeTheWrap",          0xFFFFFFFFu, 0,           1},
  {"NoTimePassed",              0xFFFFFFFFu, 0xFFFFFFFFu, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Ticks, MeasureElapsedTest, testing::ValuesIn(kElapsedCases),
                         [](const auto& info) { return RowName(info.param.name); });

struct RunDownCase {
  const char* name;
  std::int32_t countdownMs;
  std::int32_t elapsedMs;
  std::int32_t after;
};

class RunDownTest : public testing::TestWithParam<RunDownCase> {};

TEST_P(RunDownTest, LosesElapsedAndStopsAtZero) {
  std::int32_t countdown = GetParam().countdownMs;
  RunDown(countdown, GetParam().elapsedMs);
  EXPECT_EQ(countdown, GetParam().after);
}

// clang-format off
const RunDownCase kRunDownCases[] = {
  {"OvershootStopsAtZero",       20,  30,        0},
  {"ExactlyRunsOut",             50,  50,        0},
  {"OneLeft",                    50,  49,        1},
  {"PartOfTheWay",               300, 20,        280},
  {"NoTimePassed",               100, 0,         100},
  {"LateTickExpiresAtOnce",      300, 100000,    0},
  {"HugeGapExpires",             300, kInt32Max, 0},
  {"IdleStaysIdle",              0,   20,        0},
  {"IdleStaysIdleWithoutTime",   0,   0,         0},
  {"IdleStaysIdleAfterHugeGap",  0,   kInt32Max, 0},
  {"IdleStaysIdleOnNegative",    0,   -20,       0},
  // A gap of 2^31 ms or more reads as negative: it must not wind the countdown back up.
  {"NegativeLeavesItAsItIs",     300, -20,       300},
  {"MostNegativeLeavesItAsItIs", 300, kInt32Min, 300},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Countdowns, RunDownTest, testing::ValuesIn(kRunDownCases),
                         [](const auto& info) { return RowName(info.param.name); });

// Ticks 20 ms apart across the wrap of the tick counter: a lamp lit by a frame start goes out at
// the first tick at which 50 ms have been counted off, the third.
TEST(AcquisitionCycle, CountdownRunsOnMeasuredTimeAcrossTheWrap) {
  std::uint32_t lastTick = 0xFFFFFFD0u;
  std::uint32_t now = lastTick;
  std::int32_t trigLampMs = kTrigLampReloadMs;
  const std::int32_t expected[] = {30, 10, 0, 0};
  for (std::int32_t after : expected) {
    now += kTimerIntervalMs;
    RunDown(trigLampMs, MeasureElapsed(lastTick, now));
    EXPECT_EQ(trigLampMs, after) << "tick at " << now;
  }
  EXPECT_LT(now, 0x100u) << "the ticks crossed the wrap";
}

TEST(AcquisitionCycle, RefreshesEveryTickFrom100msOnAndWithoutSelection) {
  // Index -1 (nothing selected), then "500 uS" .. "  1  S".
  const bool expected[] = {true,  false, false, false, false, false,
                           false, false, true,  true,  true,  true};
  for (int index = -1; index <= 10; ++index)
    EXPECT_EQ(RefreshesEveryTick(index), expected[index + 1]) << "time base index " << index;
}

struct ClearCase {
  const char* name;
  std::int32_t noSignalMs;
  int trigModeIndex;
  bool holdTicked;
  bool clears;
};

class ClearsForNoSignalTest : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearsForNoSignalTest, OnlyWhenStoppedOutsideSingleAndHold) {
  const ClearCase& c = GetParam();
  EXPECT_EQ(ClearsForNoSignal(c.noSignalMs, c.trigModeIndex, c.holdTicked), c.clears);
}

// clang-format off
const ClearCase kClearCases[] = {
  {"AutoStopped",          0,   0,  false, true},
  {"NormStopped",          0,   1,  false, true},
  {"NoModeStopped",        0,   -1, false, true},
  {"SingleStopped",        0,   2,  false, false},
  {"SingleHoldStopped",    0,   2,  true,  false},
  {"AutoHoldStopped",      0,   0,  true,  false},
  {"NormHoldStopped",      0,   1,  true,  false},
  {"AutoSignalPresent",    1,   0,  false, false},
  {"NormSignalPresent",    300, 1,  false, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Modes, ClearsForNoSignalTest, testing::ValuesIn(kClearCases),
                         [](const auto& info) { return RowName(info.param.name); });

}  // namespace
