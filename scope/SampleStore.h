// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The latest frame of both channels, as a fixed block: nothing here is ever allocated.

#include <cstdint>

namespace scope {

constexpr int kSlotsPerChannel = 251;    ///< slots 0..250; slot 250 is never written
constexpr int kPositionsPerFrame = 500;  ///< running positions 0..499, channels interleaved

struct ChannelBuffer {
  std::int32_t Samples[kSlotsPerChannel];  ///< levels (received byte - 128) in arrival order
  std::int32_t LastIndex;                  ///< slot most recently written, 0..249 (not a count)
  std::int32_t Visible;                    ///< 0 or 1, set from V-Mode at every trace drawing
};

struct SampleStore {
  ChannelBuffer Ch1;
  ChannelBuffer Ch2;

  /// Even positions go to channel 1, odd to channel 2, at slot position / 2; positions outside
  /// 0..499 are dropped without touching anything.
  void StoreSample(std::int32_t position, std::int32_t value);
};

}  // namespace scope
