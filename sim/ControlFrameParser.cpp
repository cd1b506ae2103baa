#include "sim/ControlFrameParser.h"

namespace {
constexpr std::uint8_t kStart = 0xFF;
constexpr std::uint8_t kEnd = 0x00;
}  // namespace

bool ControlFrameParser::Feed(std::uint8_t byte) {
  // Only byte 0 of a frame can be 0xFF, so a 0xFF always starts a new frame; one that arrives
  // inside a frame means the earlier frame was cut short.
  if (byte == kStart) {
    if (filled_ > 0) ++ignored_;
    frame_[0] = byte;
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
  for (std::size_t i = 1; i <= 4; ++i) {
    if ((frame_[i] & 0x80) == 0) return false;
  }
  return frame_[10] == kEnd;
}
