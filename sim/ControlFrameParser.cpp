// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ControlFrameParser.h"

namespace sim {

bool ControlFrameParser::Feed(std::uint8_t byte) {
  // Only byte 0 of a frame can be 0xFF, so a 0xFF always starts a new frame; one that arrives
  // inside a frame means the earlier frame was cut short.
  if (byte == wire::kStartCode) {
    if (filled_ > 0) ++ignored_;
    frame_[wire::kStartByte] = byte;
    filled_ = 1;
    return false;
  }
  if (filled_ == 0) return false;  // garbage between frames
  frame_[filled_++] = byte;
  if (filled_ < frame_.size()) return false;
  filled_ = 0;
  if (WellFormed()) return true;
  ++ignored_;
  return false;
}

bool ControlFrameParser::WellFormed() const {
  for (std::size_t i = wire::kFirstMarkedByte; i <= wire::kLastMarkedByte; ++i) {
    if ((frame_[i] & wire::kMarkBit) == 0) return false;
  }
  return frame_[wire::kEndByte] == wire::kEndCode;
}

}  // namespace sim
