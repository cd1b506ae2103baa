// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/AcquisitionRecord.h"

#include <algorithm>
#include <cstring>

namespace scope {

void FillRecordSamples(AcquisitionRecord& record, const std::uint8_t* bytes, std::size_t count) {
  count = std::min<std::size_t>(count, kPositionsPerFrame);
  if (count > 0) std::memcpy(record.Bytes, bytes, count);
  record.ByteCount = count;
  record.Count[0] = record.Count[1] = 0;
  for (std::size_t position = 0; position < count; ++position) {
    // Even positions are CH1's, odd ones CH2's, as the store takes them.
    const int channel = static_cast<int>(position % 2);
    record.Levels[channel][record.Count[channel]++] = std::int32_t{bytes[position]} - 128;
  }
}

ChannelSamples DrawnSamples(const ChannelBuffer& channel) {
  return {channel.Samples, std::clamp(channel.LastIndex, 0, kSlotsPerChannel - 1)};
}

}  // namespace scope
