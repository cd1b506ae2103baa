// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ControlLog.h"

#include <algorithm>
#include <cstdio>

#include "sim/DeviceSettings.h"

namespace sim {

namespace {

// Appends to buffer at `used`; returns the new length, kept within the buffer.
std::size_t Append(ControlLogBuffer& buffer, std::size_t used, const char* format, auto... args) {
  // At or past the end, `buffer.size() - used` would leave no room or wrap round as an unsigned
  // value, so nothing more is written.
  if (used >= buffer.size()) return used;
  const int n = std::snprintf(buffer.data() + used, buffer.size() - used, format, args...);
  if (n < 0) return used;
  // snprintf returns the length the whole text would have had, even when it was cut. With 250
  // characters used and 20 more wanted, 270 is brought down to 255, the place of the terminator,
  // and later appends then leave the text as it is.
  return std::min(buffer.size() - 1, used + static_cast<std::size_t>(n));
}

std::size_t AppendChannel(ControlLogBuffer& buffer, std::size_t used, int number,
                          const ChannelSettings& channel) {
  return Append(buffer, used, " | CH%d %s %s pos %d gain %d", number, RangeName(channel.RangeCode),
                channel.AcCoupled ? "AC" : "DC", channel.Position, channel.GainCode);
}

}  // namespace

std::string_view FormatControlLogLine(SimTime at, const wire::ControlFrame& frame,
                                      ControlLogBuffer& buffer) {
  // SimTime counts microseconds: 12345678 gives 12345 ms, printed as "12.345".
  const long long ms = at.count() / 1000;
  std::size_t used = Append(buffer, 0, "%lld.%03lld", ms / 1000, ms % 1000);
  for (const std::uint8_t byte : frame) used = Append(buffer, used, " %02X", unsigned{byte});
  const DeviceSettings s = DecodeControlFrame(frame);
  used = AppendChannel(buffer, used, 1, s.Channel[0]);
  used = AppendChannel(buffer, used, 2, s.Channel[1]);
  used = Append(buffer, used, " | %s/div | CH%d %s %s level %d%s", TimeBaseName(s.TimeBaseCode),
                s.TriggerSource + 1, s.TriggerFalling ? "fall" : "rise",
                TriggerModeName(s.TriggerModeCode), s.TriggerLevelCode,
                s.ResetRequest ? " reset" : "");
  // The view points into the caller's buffer, so it holds only until that buffer is reused or
  // destroyed.
  return {buffer.data(), used};
}

}  // namespace sim
