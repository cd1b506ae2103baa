// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/Readouts.h"

#include <algorithm>

#include "scope/EngineeringText.h"
#include "wire/TriggerModes.h"

namespace scope {

namespace {

constexpr double kSecondsPerMicrosecond = 1e-6;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kMostHours = 99;

void AppendChannel(FixedText& out, const char* name, const ChannelPanel& channel) {
  out.Append(name);
  out.Append(' ');
  const std::int32_t millivolts = MillivoltsPerDivision(channel.RangeIndex);
  if (millivolts == 0) {
    out.Append('?');
  } else if (channel.GainCode == 0) {
    out.Append(RangeName(channel.RangeIndex));  // at X1 the range is the scale
  } else {
    AppendEngineering(out, VoltsPerDivision(channel), "V", Zeros::Keep);
  }
  if (channel.Ac) out.Append(" AC");
}

std::string_view TriggerStateName(TriggerState state) {
  switch (state) {
    case TriggerState::Triggered:
      return "Trig'd";
    case TriggerState::SingleDone:
      return "Done";
    case TriggerState::Held:
      return "Hold";
    case TriggerState::Waiting:
      break;
  }
  return "Wait";
}

std::string_view CauseName(OpenCause cause) {
  switch (cause) {
    case OpenCause::NotFound:
      return "not found";
    case OpenCause::Permission:
      return "no permission";
    case OpenCause::Busy:
      return "busy";
    case OpenCause::NotSerial:
      return "not serial";
    case OpenCause::BadSpeed:
      return "bad speed";
    case OpenCause::TerminalInUse:
      return "in use as a terminal";
    case OpenCause::SystemConsole:
      return "system console";
    case OpenCause::PseudoTerminalNotRetried:
      return "not retried";
    case OpenCause::Unknown:
      break;
  }
  return "not open";
}

/// "12s", "5m", "3h"; whole units, rounded down.
void AppendDuration(FixedText& out, std::int64_t ms) {
  const std::int64_t seconds = ms < 0 ? 0 : ms / kMsPerSecond;
  if (seconds < kSecondsPerMinute) {
    AppendInteger(out, seconds);
    out.Append('s');
  } else if (seconds < kSecondsPerHour) {
    AppendInteger(out, seconds / kSecondsPerMinute);
    out.Append('m');
  } else {
    AppendInteger(out, std::min(kMostHours, seconds / kSecondsPerHour));
    out.Append('h');
  }
}

}  // namespace

TriggerState TriggerStateOf(bool hold, int trigModeIndex, bool receiving, bool singleTaken) {
  if (hold) return TriggerState::Held;
  if (receiving) return TriggerState::Triggered;
  if (trigModeIndex == wire::kTriggerModeSingle && singleTaken) return TriggerState::SingleDone;
  return TriggerState::Waiting;
}

bool ReadoutTexts::operator==(const ReadoutTexts& other) const {
  return Ch1.View() == other.Ch1.View() && Ch2.View() == other.Ch2.View() &&
         Trigger.View() == other.Trigger.View() && Time.View() == other.Time.View() &&
         Line.View() == other.Line.View();
}

void MakeReadouts(const ScopePanel& panel, TriggerState trigger, const LineStatus& line,
                  ReadoutTexts& texts) {
  texts.Ch1.Clear();
  AppendChannel(texts.Ch1, "CH1", panel.Ch[0]);
  texts.Ch2.Clear();
  AppendChannel(texts.Ch2, "CH2", panel.Ch[1]);

  texts.Trigger.Clear();
  texts.Trigger.Append(TriggerSourceName(panel.TrigSourceIndex));
  texts.Trigger.Append(' ');
  texts.Trigger.Append(TriggerSlopeName(panel.TrigSlopeIndex));
  texts.Trigger.Append(' ');
  texts.Trigger.Append(TriggerModeName(panel.TrigModeIndex));
  texts.Trigger.Append(' ');
  texts.Trigger.Append(TriggerStateName(trigger));

  texts.Time.Clear();
  const std::int32_t micros = MicrosecondsPerDivision(panel.TimeBaseIndex);
  if (micros == 0) {
    texts.Time.Append('?');
  } else {
    const int magnification = panel.Magnify ? kMagnification : 1;
    AppendEngineering(texts.Time, micros * kSecondsPerMicrosecond / magnification, "s",
                      Zeros::Trim);
  }
  texts.Time.Append("/div");

  texts.Line.Clear();
  texts.Line.Append(line.PortName);
  texts.Line.Append(' ');
  AppendInteger(texts.Line, line.Speed);
  texts.Line.Append(' ');
  switch (line.State) {
    case LineState::Receiving:
      texts.Line.Append("receiving");
      break;
    case LineState::NoSignal:
      texts.Line.Append("no signal ");
      AppendDuration(texts.Line, line.SilentMs);
      break;
    case LineState::NotOpen:
      texts.Line.Append(CauseName(line.Cause));
      break;
    case LineState::HungUp:
      texts.Line.Append("hung up");
      break;
  }
}

}  // namespace scope
