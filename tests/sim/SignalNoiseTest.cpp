// SPDX-License-Identifier: GPL-3.0-or-later
// The gaussian noise `--ch1-noise` and `--ch2-noise` add to a signal: its rms as asked, a fixed
// function of the time and the channel (so runs repeat), and nothing at all when none is asked for.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sim/SignalGenerator.h"
#include "sim/SimOptions.h"

using namespace sim;

namespace {

TEST(SignalNoise, TheOptionsSetEachChannelsNoiseAndRefuseANegativeOrNoNumber) {
  const std::vector<std::string_view> args{"--ch1-noise", "0.25", "--ch2-noise=0.5"};
  const ParsedOptions parsed = ParseSimOptions(args);
  ASSERT_EQ(parsed.Error, "");
  EXPECT_EQ(parsed.Options.Signal[0].NoiseV, 0.25);
  EXPECT_EQ(parsed.Options.Signal[1].NoiseV, 0.5);
  EXPECT_EQ(ParseSimOptions(std::vector<std::string_view>{}).Options.Signal[0].NoiseV, 0.0);
  for (const std::string_view bad : {"-0.1", "loud", "nan"}) {
    const std::vector<std::string_view> wrong{"--ch2-noise", bad};
    EXPECT_NE(ParseSimOptions(wrong).Error, "") << bad;
  }
}

TEST(SignalNoise, IsGaussianOfTheRmsAskedAndNoneWithout) {
  const SignalShape clean{WaveShape::Sine, 1000, 1.0, 0.1};
  SignalShape noisy = clean;
  noisy.NoiseV = 0.2;
  double sum = 0;
  double squares = 0;
  int beyondTwoSigma = 0;
  constexpr int kSamples = 100'000;
  for (int us = 0; us < kSamples; ++us) {
    const SimTime t{us};
    // Without noise, the shape alone, as before there was any.
    EXPECT_NEAR(SignalVolts(clean, t, 0), 0.1 + std::sin(2 * std::numbers::pi * us / 1000.0), 1e-9);
    const double noise = SignalVolts(noisy, t, 0) - SignalVolts(clean, t, 0);
    sum += noise;
    squares += noise * noise;
    beyondTwoSigma += std::abs(noise) > 0.4 ? 1 : 0;
  }
  EXPECT_NEAR(sum / kSamples, 0.0, 0.005);
  EXPECT_NEAR(std::sqrt(squares / kSamples), 0.2, 0.004);
  // A gaussian has 4.55 % beyond two deviations; a uniform noise of that rms would have none.
  EXPECT_NEAR(beyondTwoSigma / double(kSamples), 0.0455, 0.004);
  // Each channel's noise is its own.
  EXPECT_NE(SignalVolts(noisy, SimTime{5}, 0), SignalVolts(noisy, SimTime{5}, 1));
}

}  // namespace
