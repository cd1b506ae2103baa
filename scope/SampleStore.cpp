// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/SampleStore.h"

namespace scope {

void SampleStore::StoreSample(std::int32_t position, std::int32_t value) {
  if (position < 0 || position >= kPositionsPerFrame) return;
  const std::int32_t index = position / 2;
  ChannelBuffer& channel = (position % 2 == 0) ? Ch1 : Ch2;
  channel.Samples[index] = value;
  channel.LastIndex = index;
}

}  // namespace scope
