#include "scope/Measurements.h"

#include <algorithm>
#include <limits>

#include "scope/EngineeringText.h"
#include "scope/PanelScale.h"

namespace scope {

namespace {

constexpr std::int64_t kHysteresisFraction = 8;  ///< of the peak-to-peak, on either side
constexpr std::int64_t kMinimumHysteresis = 2;   ///< levels
constexpr double kMicrovoltsPerVolt = 1e6;
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr int kValueWidth = 7;  ///< "-12.3mV", "1.00kHz"
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

/// Crossings of one direction: the first one, the last one and how many.
struct Crossings {
  double first = 0.0;
  double last = 0.0;
  int count = 0;
  void Add(double at) {
    if (count++ == 0) first = at;
    last = at;
  }
  double Period() const { return count >= 2 ? (last - first) / (count - 1) : 0.0; }
};

/// Where between slots i - 1 and i the samples pass `threshold` (both counted twice over, so that
/// the mid level of an odd peak-to-peak stays whole).
double CrossingPoint(const std::int32_t* samples, int i, std::int64_t threshold2) {
  const double before = 2.0 * samples[i - 1];
  const double after = 2.0 * samples[i];
  if (after == before) return i;
  return (i - 1) + (threshold2 - before) / (after - before);
}

double Period(const ChannelBuffer& channel, int count, std::int32_t max, std::int32_t min) {
  const std::int64_t mid2 = std::int64_t{max} + min;  // twice the mid level
  const std::int64_t spread = std::int64_t{max} - min;
  const std::int64_t hysteresis2 = 2 * std::max(kMinimumHysteresis, spread / kHysteresisFraction);
  const std::int64_t high2 = mid2 + hysteresis2;
  const std::int64_t low2 = mid2 - hysteresis2;

  enum class Side { Unknown, Low, High } side = Side::Unknown;
  Crossings rising;
  Crossings falling;
  for (int i = 0; i < count; ++i) {
    const std::int64_t sample2 = 2 * std::int64_t{channel.Samples[i]};
    if (sample2 >= high2 && side != Side::High) {
      if (side == Side::Low) rising.Add(CrossingPoint(channel.Samples, i, high2));
      side = Side::High;
    } else if (sample2 <= low2 && side != Side::Low) {
      if (side == Side::High) falling.Add(CrossingPoint(channel.Samples, i, low2));
      side = Side::Low;
    }
  }
  // The direction with more crossings spans more of the frame.
  return rising.count >= falling.count ? (rising.count >= 2 ? rising.Period() : falling.Period())
                                       : falling.Period();
}

void AppendValue(FixedText& line, double value, std::string_view unit) {
  FixedText text;
  AppendEngineering(text, value, unit, Zeros::Keep);
  for (std::size_t n = text.Size(); n < kValueWidth; ++n) line.Append(' ');
  line.Append(text.View());
}

void AppendField(FixedText& line, std::string_view label, double value, std::string_view unit) {
  line.Append(label);
  line.Append(' ');
  AppendValue(line, value, unit);
}

}  // namespace

ChannelMeasurement MeasureChannel(const ChannelBuffer& channel) {
  ChannelMeasurement result{};
  const int count = std::clamp<std::int32_t>(channel.LastIndex, 0, kSlotsPerChannel);
  if (count == 0) return result;
  std::int32_t max = channel.Samples[0];
  std::int32_t min = channel.Samples[0];
  std::int64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    max = std::max(max, channel.Samples[i]);
    min = std::min(min, channel.Samples[i]);
    sum += channel.Samples[i];
  }
  result.Count = count;
  result.MaxLevel = max;
  result.MinLevel = min;
  result.MeanLevel = static_cast<double>(sum) / count;
  result.PeriodSamples = Period(channel, count, max, min);
  return result;
}

void MeasurementLines(const ChannelMeasurement& m, std::int32_t millivoltsPerDivision,
                      std::int32_t microsecondsPerSample, FixedText (&lines)[kMeasurementLines]) {
  const bool levels = m.Count > 0 && millivoltsPerDivision > 0;
  // A level is 0.032 division: 32 x mV/div microvolts.
  const double voltsPerLevel =
      kMilliDivisionsPerLevel * static_cast<double>(millivoltsPerDivision) / kMicrovoltsPerVolt;
  const auto volts = [&](double level) { return levels ? level * voltsPerLevel : kNoValue; };
  const double period = m.Count > 0 && m.PeriodSamples > 0 && microsecondsPerSample > 0
                            ? m.PeriodSamples * microsecondsPerSample / kMicrosecondsPerSecond
                            : kNoValue;

  for (FixedText& line : lines) line.Clear();
  AppendField(lines[0], "Vpp", volts(double(m.MaxLevel) - m.MinLevel), "V");
  AppendField(lines[0], " Frq", 1.0 / period, "Hz");
  AppendField(lines[1], "Max", volts(m.MaxLevel), "V");
  AppendField(lines[1], " Per", period, "s");
  AppendField(lines[2], "Min", volts(m.MinLevel), "V");
  AppendField(lines[2], " Avg", volts(m.MeanLevel), "V");
  for (FixedText& line : lines) line.PadTo(kMeasurementColumns);
}

}  // namespace scope
