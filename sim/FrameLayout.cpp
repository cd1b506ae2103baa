// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/FrameLayout.h"

namespace sim {

FrameSlot SlotOf(int index) {
  if (index <= 0) return {FrameSlot::Kind::Start, 0, 0};
  if (index >= kFrameBytes - 1) return {FrameSlot::Kind::End, 0, 0};
  // Index 1 is sample 0 of CH1, index 2 is sample 0 of CH2, and index 500 is sample 249 of CH2.
  return {FrameSlot::Kind::Sample, (index - 1) / 2, (index - 1) % 2};
}

FramePlan PlanFrame(SimTime start, SimTime interval) {
  // The comparison is strict: an interval of 400 us makes exactly 100 ms and is still sent after
  // the sweep.
  return {start, interval, interval * kSamplesPerSweep > kRealTimeFrameThreshold};
}

SimTime SampleTime(const FramePlan& plan, int sample) {
  return plan.Start + plan.Interval * sample;
}

SimTime SweepEnd(const FramePlan& plan) {
  return SampleTime(plan, kSamplesPerSweep - 1);
}

SimTime ReadyAt(const FramePlan& plan, int index) {
  // Without streaming even the start byte waits until the last sample is taken.
  if (!plan.Streaming) return SweepEnd(plan);
  const FrameSlot slot = SlotOf(index);
  switch (slot.What) {
    case FrameSlot::Kind::Start:
      return plan.Start;
    case FrameSlot::Kind::Sample:
      return SampleTime(plan, slot.Sample);
    case FrameSlot::Kind::End:
      break;
  }
  return SweepEnd(plan);
}

}  // namespace sim
