// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's control-frame parser over any bytes: every frame it accepts is the last eleven
// bytes fed, starts with 0xFF, has bit 7 set in bytes 1..4 and ends with 0x00, and decodes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sim/ControlFrameParser.h"
#include "sim/DeviceSettings.h"

using namespace sim;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

ControlFrameParser parser;  // one for the process, reset for each input

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parser = ControlFrameParser{};
  std::size_t accepted = 0;
  std::size_t lastIgnored = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (parser.Feed(data[i])) {
      ++accepted;
      const ControlFrame& frame = parser.Frame();
      Check(i + 1 >= frame.size());
      for (std::size_t k = 0; k < frame.size(); ++k) {
        Check(frame[k] == data[i + 1 - frame.size() + k]);
      }
      Check(frame[0] == 0xFF && frame[frame.size() - 1] == 0x00);
      for (std::size_t k = 1; k <= 4; ++k) Check((frame[k] & 0x80) != 0);
      const DeviceSettings settings = DecodeControlFrame(frame);
      Check(settings.TriggerSource == 0 || settings.TriggerSource == 1);
      for (const ChannelSettings& channel : settings.Channel) {
        Check(VoltsPerDivision(channel.RangeCode) > 0);
        Check(GainFactor(channel.GainCode) >= 1.0);
      }
      Check(SampleInterval(settings.TimeBaseCode) > SimTime{0});
      TriggerModeOf(settings.TriggerModeCode);
    }
    Check(parser.IgnoredFrames() >= lastIgnored);
    lastIgnored = parser.IgnoredFrames();
  }
  // A frame accepted took eleven bytes, one ignored at least its 0xFF.
  Check(accepted * parser.Frame().size() + parser.IgnoredFrames() <= size);
  return 0;
}
