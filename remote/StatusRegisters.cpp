// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/StatusRegisters.h"

#include <utility>

namespace remote {

void StatusRegisters::Update(ErrorQueue& errors, const FrameStamp& lastFrame) {
  events_ |= errors.TakeEventBits();
  // Frames come in order and each starts under as many control frames as the one before or
  // more: if any frame since *OPC counts, the last one does.
  if (opcPending_ && lastFrame.Sequence > opcSequence_ &&
      lastFrame.ControlFramesBefore >= opcControlFrames_) {
    opcPending_ = false;
    events_ |= event::kOperationComplete;
  }
}

std::uint8_t StatusRegisters::TakeEvents() {
  return std::exchange(events_, 0);
}

std::uint8_t StatusRegisters::StatusByte(bool errorQueued, bool messageAvailable) const {
  std::uint8_t byte = 0;
  if (errorQueued) byte |= status::kErrorQueued;
  if (messageAvailable) byte |= status::kMessageAvailable;
  if ((events_ & eventEnable_) != 0) byte |= status::kEventSummary;
  if ((byte & serviceEnable_) != 0) byte |= status::kServiceRequest;
  return byte;
}

void StatusRegisters::ArmOperationComplete(const FrameStamp& lastFrame,
                                           std::uint64_t controlFramesBefore) {
  opcPending_ = true;
  opcSequence_ = lastFrame.Sequence;
  opcControlFrames_ = controlFramesBefore;
}

void StatusRegisters::Clear() {
  events_ = 0;
  opcPending_ = false;
}

}  // namespace remote
