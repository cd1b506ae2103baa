// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/DeviceSettings.h"

#include <algorithm>
#include <cstddef>

#include "wire/GainLaw.h"
#include "wire/Ranges.h"
#include "wire/TriggerModes.h"

namespace sim {

namespace {

/// The ranges' and modes' texts go out as C strings: a text must be a whole literal.
constexpr bool WholeLiteral(std::string_view text) {
  // Looks one character past the view, which a whole literal fills with its terminator. A view
  // that stops inside a longer literal finds another character there and fails the assertion at
  // compile time.
  return text.data()[text.size()] == '\0';
}
// RangeName() and TriggerModeName() hand out `data()` without a length, and the log prints it with
// %s, so each text has to end in a terminator.
static_assert(std::all_of(wire::kRanges.begin(), wire::kRanges.end(),
                          [](const wire::Range& range) { return WholeLiteral(range.Text); }));
static_assert(std::all_of(wire::kTriggerModes.begin(), wire::kTriggerModes.end(), WholeLiteral));

/// The time bases' names in the log: the panel's texts without their blanks ("  1 mS" is "1mS").
constexpr std::size_t kLongestTimeBaseText =
    std::max_element(wire::kTimeBases.begin(), wire::kTimeBases.end(),
                     [](const wire::TimeBase& a, const wire::TimeBase& b) {
                       return a.Text.size() < b.Text.size();
                     })
        ->Text.size();
using CompactName = std::array<char, kLongestTimeBaseText + 1>;
// Built at compile time. `names{}` fills each entry with zeros and an entry is one longer than the
// longest text, so a terminator remains after the copied characters.
constexpr std::array<CompactName, wire::kTimeBases.size()> kTimeBaseNames = [] {
  std::array<CompactName, wire::kTimeBases.size()> names{};
  for (std::size_t code = 0; code < names.size(); ++code) {
    std::size_t length = 0;
    for (const char c : wire::kTimeBases[code].Text) {
      if (c != ' ') names[code][length++] = c;
    }
  }
  return names;
}();

// Keeps any code a valid index into the table: 13 becomes 10, the last entry, and a negative code
// becomes 0.
int ClampedTimeBase(int code) {
  return std::clamp(code, 0, int(wire::kTimeBases.size()) - 1);
}

}  // namespace

DeviceSettings DecodeControlFrame(const wire::ControlFrame& frame) {
  DeviceSettings s{};
  for (std::size_t ch = 0; ch < s.Channel.size(); ++ch) {
    ChannelSettings& channel = s.Channel[ch];
    // Both channels' range codes share one byte: the shift brings this channel's field down to bit
    // 0 and the mask drops everything above it.
    channel.RangeCode = (frame[wire::kRangeByte] >> wire::kRangeShift[ch]) & wire::kRangeMask;
    channel.AcCoupled = (frame[wire::kCouplingByte] & wire::kAcBit[ch]) != 0;
    channel.Position = frame[wire::kPositionByte[ch]];
    channel.GainCode = frame[wire::kGainByte[ch]];
  }
  s.TimeBaseCode = frame[wire::kTimeBaseByte] & wire::kTimeBaseMask;
  // Source, slope, reset and mode are all packed into this one byte, and each is picked out by its
  // own mask.
  const std::uint8_t trigger = frame[wire::kTriggerByte];
  s.TriggerSource = (trigger & wire::kTriggerSourceBit) ? 1 : 0;
  s.TriggerFalling = (trigger & wire::kTriggerSlopeBit) != 0;
  s.ResetRequest = (trigger & wire::kTriggerResetBit) != 0;
  s.TriggerModeCode = trigger & wire::kTriggerModeMask;
  s.TriggerLevelCode = frame[wire::kTriggerLevelByte];
  return s;
}

// The mask keeps the index inside the table without an error path, so a code that is too large
// wraps to another range instead of being clamped. Code 0 is 20 mV, which gives 0.02.
double VoltsPerDivision(int rangeCode) {
  constexpr double kMillivoltsPerVolt = 1000.0;
  return wire::kRanges[rangeCode & wire::kRangeMask].MillivoltsPerDivision / kMillivoltsPerVolt;
}

SimTime SampleInterval(int timeBaseCode) {
  return SimTime{wire::MicrosecondsPerSample(wire::kTimeBases[ClampedTimeBase(timeBaseCode)])};
}

TriggerMode TriggerModeOf(int code) {
  switch (code) {
    case wire::kTriggerModeNormal:
      return TriggerMode::Normal;
    case wire::kTriggerModeSingle:
      return TriggerMode::Single;
    default:
      return TriggerMode::Auto;
  }
}

double GainFactor(int gainCode) {
  return wire::GainFactor(gainCode, wire::kGainCodeMax);
}

double TriggerLevel(int levelCode) {
  return wire::TriggerScreenLevel(levelCode);
}

const char* RangeName(int rangeCode) {
  return wire::kRanges[rangeCode & wire::kRangeMask].Text.data();
}

// Unlike SampleInterval(), which runs codes 11..15 at the slowest time base, this says "none" for
// them, so the log shows that no time base was chosen.
const char* TimeBaseName(int timeBaseCode) {
  if (timeBaseCode < 0 || timeBaseCode >= int(kTimeBaseNames.size())) return "none";
  return kTimeBaseNames[timeBaseCode].data();
}

// Codes 3..7 have no entry in the table; the text matches TriggerModeOf(), which lets them run as
// Auto, and the question mark sets them apart from a real code 0.
const char* TriggerModeName(int code) {
  if (code < 0 || code >= int(wire::kTriggerModes.size())) return "AUTO?";
  return wire::kTriggerModes[code].data();
}

}  // namespace sim
