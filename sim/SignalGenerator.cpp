// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SignalGenerator.h"

#include <array>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

struct NamedShape {
  std::string_view Name;
  WaveShape Shape;
};

constexpr std::array<NamedShape, 6> kShapes{{{"sine", WaveShape::Sine},
                                             {"square", WaveShape::Square},
                                             {"triangle", WaveShape::Triangle},
                                             {"sawtooth", WaveShape::Sawtooth},
                                             {"dc", WaveShape::Dc},
                                             {"noise", WaveShape::Noise}}};

constexpr double kMicrosPerSecond = 1e6;

// splitmix64: a well-mixed 64-bit value from any 64-bit key.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// -1 <= value < 1, uniform.
double NoiseAt(SimTime t, std::uint64_t seed) {
  const std::uint64_t bits = Mix(static_cast<std::uint64_t>(t.count()) ^ Mix(seed)) >> 11;
  return bits * (2.0 / 9007199254740992.0) - 1.0;  // 53 bits onto [-1, 1)
}

// Gaussian, mean 0 and deviation 1 (Box-Muller from two uniform values of t and the seed).
double GaussianAt(SimTime t, std::uint64_t seed) {
  // Apart from the plain noise's values.
  constexpr std::uint64_t kGaussianSalt = 0x6A09E667F3BCC909ull;
  const double u1 = (NoiseAt(t, seed ^ kGaussianSalt) + 1.0) / 2.0;  // 0 <= u1 < 1
  const double u2 = (NoiseAt(t, ~seed ^ kGaussianSalt) + 1.0) / 2.0;
  return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

// The shape over one period, phase 0 <= p < 1, peak 1. Sine, triangle and square start
// at phase 0 going up; the sawtooth ramps from -1 to +1.
double UnitWave(WaveShape shape, double p) {
  switch (shape) {
    case WaveShape::Sine:
      return std::sin(2.0 * std::numbers::pi * p);
    case WaveShape::Square:
      return p < 0.5 ? 1.0 : -1.0;
    case WaveShape::Triangle:
      if (p < 0.25) return 4.0 * p;
      if (p < 0.75) return 2.0 - 4.0 * p;
      return 4.0 * p - 4.0;
    case WaveShape::Sawtooth:
      return 2.0 * p - 1.0;
    case WaveShape::Dc:
      return 1.0;
    case WaveShape::Noise:
      break;
  }
  return 0.0;
}

}  // namespace

std::optional<WaveShape> WaveShapeFromName(std::string_view name) {
  for (const auto& entry : kShapes) {
    if (entry.Name == name) return entry.Shape;
  }
  return std::nullopt;
}

std::string_view WaveShapeName(WaveShape shape) {
  for (const auto& entry : kShapes) {
    if (entry.Shape == shape) return entry.Name;
  }
  return "?";
}

double SignalVolts(const SignalShape& signal, SimTime t, std::uint64_t noiseSeed) {
  double unit;
  if (signal.Shape == WaveShape::Noise) {
    unit = NoiseAt(t, noiseSeed);
  } else {
    // Divided last, so that an edge on a whole microsecond falls exactly on it.
    const double cycles = signal.FrequencyHz * static_cast<double>(t.count()) / kMicrosPerSecond;
    unit = UnitWave(signal.Shape, cycles - std::floor(cycles));
  }
  const double volts = signal.OffsetV + signal.AmplitudeV * unit;
  if (signal.NoiseV > 0) return volts + signal.NoiseV * GaussianAt(t, noiseSeed);
  return volts;
}

double SignalMeanVolts(const SignalShape& signal) {
  return signal.OffsetV + (signal.Shape == WaveShape::Dc ? signal.AmplitudeV : 0.0);
}

}  // namespace sim
