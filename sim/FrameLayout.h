// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One frame of the sample stream and when each of its bytes is ready to go out.
//
//  index    byte
//  0        0xFF start
//  1..500   samples, CH1 and CH2 taken at the same instant, CH1 first: sample (index-1)/2
//  501      0x00 end

#include <cstdint>

#include "sim/DeviceSettings.h"
#include "sim/SimTime.h"

namespace sim {

constexpr int kFrameBytes = 2 * kSamplesPerSweep + 2;
constexpr std::uint8_t kFrameStartByte = 0xFF;
constexpr std::uint8_t kFrameEndByte = 0x00;
/// Frames longer than this go out sample by sample as they are taken, so that the picture grows
/// on the screen; shorter ones go out once the sweep is complete.
constexpr SimTime kRealTimeFrameThreshold = std::chrono::milliseconds{100};

struct FrameSlot {
  enum class Kind { Start, Sample, End };
  Kind What;
  int Sample;   ///< 0..249, for samples
  int Channel;  ///< 0 = CH1, 1 = CH2, for samples
};

FrameSlot SlotOf(int index);

struct FramePlan {
  SimTime Start;     ///< the instant of sample 0: the trigger, or the free-run start
  SimTime Interval;  ///< between two samples of one channel
  bool Streaming;    ///< sent as taken rather than after the sweep
};

FramePlan PlanFrame(SimTime start, SimTime interval);
SimTime SampleTime(const FramePlan& plan, int sample);
/// The instant the last sample is taken.
SimTime SweepEnd(const FramePlan& plan);
/// The earliest instant byte `index` may go out.
SimTime ReadyAt(const FramePlan& plan, int index);

}  // namespace sim
