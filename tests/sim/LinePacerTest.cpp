// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/LinePacer.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(LinePacer, CharactersInTenBitsEach) {
  EXPECT_EQ(LinePacer::CharactersIn(seconds{1}, 57600), 5760);
  EXPECT_EQ(LinePacer::CharactersIn(seconds{1}, 38400), 3840);
  EXPECT_EQ(LinePacer::CharactersIn(milliseconds{1}, 9600), 0);  // 0.96: not a whole one yet
  EXPECT_EQ(LinePacer::CharactersIn(milliseconds{100}, 57600), 576);
}

// Sends everything the pacer allows, in steps, and checks it against the elapsed time.
struct BusyLine {
  std::uint32_t Baud;
  SimTime Step;
  SimTime Span;
};

class LinePacerBusy : public ::testing::TestWithParam<BusyLine> {};

TEST_P(LinePacerBusy, CarriesExactlyWhatTheElapsedTimeAllowsAndNeverMore) {
  const BusyLine line = GetParam();
  LinePacer pacer(line.Baud, SimTime{0});
  std::int64_t sent = 0;
  SimTime now{0};
  while (now + line.Step <= line.Span) {
    now += line.Step;
    const std::size_t n = pacer.Allowance(now);
    pacer.Sent(n);
    sent += static_cast<std::int64_t>(n);
    ASSERT_LE(sent, LinePacer::CharactersIn(now, line.Baud)) << "at " << now.count() << " us";
  }
  EXPECT_EQ(sent, LinePacer::CharactersIn(now, line.Baud));
}

INSTANTIATE_TEST_SUITE_P(Speeds, LinePacerBusy,
                         ::testing::Values(BusyLine{57600, microseconds{2000}, seconds{3}},
                                           BusyLine{57600, microseconds{137}, seconds{1}},
                                           BusyLine{12345, milliseconds{1},
                                                    seconds{35}},  // odd speed, epoch moves
                                           BusyLine{4'000'000, milliseconds{5}, seconds{100}},
                                           BusyLine{300, milliseconds{7}, seconds{25}}));

TEST(LinePacer, SlotsPassedWhileIdleAreGone) {
  LinePacer pacer(57600, SimTime{0});
  EXPECT_EQ(pacer.Allowance(milliseconds{5}), 28u);
  pacer.Idle(milliseconds{5});
  EXPECT_EQ(pacer.Allowance(milliseconds{5}), 0u);
  EXPECT_EQ(pacer.Allowance(milliseconds{6}), 6u);  // 5.76 characters in the next millisecond
}

TEST(LinePacer, ALongPauseLeavesAtMostTheCreditLimit) {
  LinePacer pacer(57600, SimTime{0});
  const auto limit = static_cast<std::size_t>(LinePacer::CharactersIn(kMaxLineCredit, 57600));
  EXPECT_EQ(pacer.Allowance(seconds{3}), limit);
  pacer.Sent(limit);
  EXPECT_EQ(pacer.Allowance(seconds{3}), 0u);
  EXPECT_EQ(pacer.Allowance(seconds{3600}), limit);  // an hour away: still only the limit
  pacer.Sent(limit);
  const auto nextMs = LinePacer::CharactersIn(kMaxLineCredit + milliseconds{1}, 57600) - limit;
  EXPECT_EQ(pacer.Allowance(seconds{3600} + milliseconds{1}), static_cast<std::size_t>(nextMs));
}

TEST(LinePacer, AVerySlowLineStillGetsItsCharacters) {
  LinePacer pacer(50, SimTime{0});  // 5 characters a second; the credit limit is one character
  EXPECT_EQ(pacer.Allowance(milliseconds{199}), 0u);
  EXPECT_EQ(pacer.Allowance(milliseconds{200}), 1u);
}

}  // namespace
