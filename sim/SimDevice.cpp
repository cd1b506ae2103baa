// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimDevice.h"

#include "sim/InputFrontEnd.h"
#include "sim/Trigger.h"

namespace sim {

SimDevice::SimDevice(const SignalShape& ch1, const SignalShape& ch2, bool freeRunning)
    : signals_{ch1, ch2}, freeRunning_(freeRunning) {
  Arm(SimTime{0});
}

void SimDevice::Apply(const DeviceSettings& settings, SimTime now) {
  const DeviceSettings old = settings_;
  settings_ = settings;
  const bool single = TriggerModeOf(settings.TriggerModeCode) == TriggerMode::Single;
  const bool wasSingle = TriggerModeOf(old.TriggerModeCode) == TriggerMode::Single;
  const bool newTimeBase =
      SampleInterval(settings.TimeBaseCode) != SampleInterval(old.TimeBaseCode);
  if (newTimeBase || (single && (!wasSingle || settings.ResetRequest))) {
    sending_ = false;  // the rest of that frame is never sent; the next 0xFF restarts the receiver
    Arm(now);
  } else if (acquisition_ == Acquisition::SingleDone && !single) {
    Arm(now);
  } else if (settings.TriggerSource != old.TriggerSource) {
    havePrevious_ = false;  // a level of the other channel is no start for a crossing
  }
}

std::size_t SimDevice::Produce(SimTime now, std::span<std::uint8_t> out) {
  std::size_t n = 0;
  for (;;) {
    if (acquisition_ == Acquisition::WaitingToRearm && rearmAt_ <= now) Arm(rearmAt_);
    if (acquisition_ == Acquisition::Armed) SearchTrigger(now);
    if (!sending_ && acquisition_ == Acquisition::Captured) StartSending();
    if (!sending_) return n;
    while (n < out.size() && nextByte_ < kFrameBytes && ReadyAt(sendingPlan_, nextByte_) <= now) {
      out[n++] = ByteOf(sendingPlan_, nextByte_++);
    }
    if (nextByte_ < kFrameBytes) return n;  // waiting for samples or for room on the line
    sending_ = false;
  }
}

void SimDevice::Arm(SimTime from) {
  acquisition_ = Acquisition::Armed;
  armedAt_ = from;
  searchAt_ = from;
  havePrevious_ = false;
}

void SimDevice::SearchTrigger(SimTime now) {
  if (freeRunning_) {
    // The sweep that ends now: every sample of it is ready at once.
    const SimTime interval = SampleInterval(settings_.TimeBaseCode);
    captured_ = PlanFrame(now - interval * (kSamplesPerSweep - 1), interval);
    acquisition_ = Acquisition::Captured;
    return;
  }
  if (searchAt_ < now - kMaxTriggerLookBack) {
    searchAt_ = now - kMaxTriggerLookBack;
    havePrevious_ = false;
  }
  const SimTime interval = SampleInterval(settings_.TimeBaseCode);
  const TriggerMode mode = TriggerModeOf(settings_.TriggerModeCode);
  const double level = TriggerLevel(settings_.TriggerLevelCode);
  for (; searchAt_ <= now; searchAt_ += interval) {
    const double current = LevelOf(settings_.TriggerSource, searchAt_);
    const bool triggered =
        havePrevious_ && CrossesTrigger(previousLevel_, current, level, settings_.TriggerFalling);
    const bool freeRun = mode == TriggerMode::Auto && searchAt_ - armedAt_ >= kAutoTriggerTimeout;
    if (triggered || freeRun) {
      const SimTime start = triggered ? CrossingTime(searchAt_ - interval, searchAt_) : searchAt_;
      captured_ = PlanFrame(start, interval);
      acquisition_ = Acquisition::Captured;
      return;
    }
    previousLevel_ = current;
    havePrevious_ = true;
  }
}

SimTime SimDevice::CrossingTime(SimTime before, SimTime after) const {
  // The signal is known at every instant, so the crossing is found to the microsecond: the
  // sweep then starts on the trigger level instead of up to one sample interval past it.
  const double level = TriggerLevel(settings_.TriggerLevelCode);
  while (after - before > SimTime{1}) {
    const SimTime middle = before + (after - before) / 2;
    const double value = LevelOf(settings_.TriggerSource, middle);
    const bool reached = settings_.TriggerFalling ? value <= level : value >= level;
    (reached ? after : before) = middle;
  }
  return after;
}

void SimDevice::StartSending() {
  sendingPlan_ = captured_;
  nextByte_ = 0;
  sending_ = true;
  if (freeRunning_) {
    acquisition_ = Acquisition::Armed;  // the next sweep is taken as soon as it is looked for
  } else if (TriggerModeOf(settings_.TriggerModeCode) == TriggerMode::Single) {
    acquisition_ = Acquisition::SingleDone;
  } else {
    acquisition_ = Acquisition::WaitingToRearm;
    rearmAt_ = SweepEnd(captured_);
  }
}

double SimDevice::LevelOf(int channel, SimTime t) const {
  const SignalShape& signal = signals_[channel];
  return ScreenLevel(SignalVolts(signal, t, static_cast<std::uint64_t>(channel)),
                     SignalMeanVolts(signal), settings_.Channel[channel]);
}

std::uint8_t SimDevice::ByteOf(const FramePlan& plan, int index) const {
  const FrameSlot slot = SlotOf(index);
  switch (slot.What) {
    case FrameSlot::Kind::Start:
      return kFrameStartByte;
    case FrameSlot::Kind::Sample:
      return SampleByte(LevelOf(slot.Channel, SampleTime(plan, slot.Sample)));
    case FrameSlot::Kind::End:
      break;
  }
  return kFrameEndByte;
}

}  // namespace sim
