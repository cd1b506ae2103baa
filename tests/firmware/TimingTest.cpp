// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's clocks worked out on the host: the UART's divisor for 57600 baud at 16 MHz and its
// error, Timer1's setting for every time base, and the time bases against wire/.

#include <gtest/gtest.h>

#include <cmath>

#include "firmware/core/Protocol.h"
#include "firmware/core/Timing.h"
#include "wire/TimeBases.h"

namespace {

constexpr std::uint32_t kCpuHz = 16'000'000;

TEST(FirmwareTimingTest, DoubleSpeedGives57600WithinOnePercent) {
  const std::uint16_t ubrr = KaruUbrr(kCpuHz, 57600, 1);
  EXPECT_EQ(ubrr, 34);  // 16 MHz / (8 x 35) = 57143 baud
  const std::int32_t ppm = KaruBaudErrorPpm(kCpuHz, 57600, 1, ubrr);
  EXPECT_NEAR(ppm, -7937, 1);
  // 8N1 tolerates about 2 % between the two ends; the adapter's own error adds to this.
  EXPECT_LT(std::abs(ppm), 10'000);
}

TEST(FirmwareTimingTest, NormalSpeedWouldBeTwoPercentOff) {
  const std::uint16_t ubrr = KaruUbrr(kCpuHz, 57600, 0);
  EXPECT_EQ(ubrr, 16);
  EXPECT_GT(KaruBaudErrorPpm(kCpuHz, 57600, 0, ubrr), 20'000);  // why U2X is set
}

TEST(FirmwareTimingTest, TheTimeBasesAreWiresAndTimer1HitsEachExactly) {
  ASSERT_EQ(KARU_TIME_BASES, wire::kTimeBases.size());
  constexpr std::uint32_t kPrescalers[] = {0, 1, 8, 64, 256, 1024};
  for (std::uint8_t code = 0; code < KARU_TIME_BASES; ++code) {
    SCOPED_TRACE(wire::kTimeBases[code].Text);
    EXPECT_EQ(KaruTimeBaseSampleMicroseconds(code),
              wire::MicrosecondsPerSample(wire::kTimeBases[code]));
    const std::uint16_t interval = KaruSampleIntervalUs(code);
    KaruTimer1 timer{};
    ASSERT_TRUE(KaruTimer1For(kCpuHz, interval, &timer));
    ASSERT_GE(timer.ClockSelect, 1);
    ASSERT_LE(timer.ClockSelect, 5);
    const std::uint64_t cycles =
        std::uint64_t{kPrescalers[timer.ClockSelect]} * (timer.Compare + 1u);
    EXPECT_EQ(cycles, std::uint64_t{interval} * 16u);
  }
}

TEST(FirmwareTimingTest, TimeBaseZeroGetsTheFastestPairAndTheRestTheirOwn) {
  EXPECT_EQ(KaruSampleIntervalUs(0), KARU_FASTEST_PAIR_US);
  EXPECT_GT(KaruSampleIntervalUs(0), KaruTimeBaseSampleMicroseconds(0));
  for (std::uint8_t code = 1; code < KARU_TIME_BASES; ++code) {
    EXPECT_EQ(KaruSampleIntervalUs(code), KaruTimeBaseSampleMicroseconds(code));
  }
  EXPECT_EQ(KaruSampleIntervalUs(15), 40000);  // a code beyond the list is the slowest
}

TEST(FirmwareTimingTest, SweepsOver100MillisecondsStreamAndAutoWaits100Milliseconds) {
  for (std::uint8_t code = 0; code < KARU_TIME_BASES; ++code) {
    SCOPED_TRACE(wire::kTimeBases[code].Text);
    const std::int32_t sweepUs = wire::MicrosecondsPerSample(wire::kTimeBases[code]) * 250;
    EXPECT_EQ(KaruStreamsSamples(code) != 0, sweepUs > 100'000);
    const std::uint32_t waitUs =
        std::uint32_t{KaruAutoTimeoutSamples(code)} * KaruSampleIntervalUs(code);
    EXPECT_GE(waitUs, 100'000u);
    EXPECT_LT(waitUs, 100'000u + KaruSampleIntervalUs(code));
  }
}

TEST(FirmwareTimingTest, AnIntervalNoPrescalerReachesIsRefused) {
  KaruTimer1 timer{};
  EXPECT_FALSE(KaruTimer1For(kCpuHz, 5'000'000, &timer));  // beyond 1024 x 65536 cycles
}

}  // namespace
