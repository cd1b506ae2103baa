// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample bytes of the frame being received, exactly as they came from the line, in a fixed
// block, from which the instrument takes its record of each frame. The frame start and end codes
// are not samples; bytes past the 500 positions a frame has are not kept, as the sample store
// drops them.

#include <array>
#include <cstdint>

#include "scope/SampleStore.h"
#include "serial/StreamDecoder.h"

namespace app::instrument {

class ReceivedFrame {
 public:
  /// Every byte read from the line, in order.
  void Take(int byte) {
    if (ended_ || byte == serial::kFrameStart) {
      count_ = 0;
      ended_ = false;
      started_ = byte == serial::kFrameStart;
    }
    if (byte == serial::kFrameStart) return;
    if (byte == serial::kFrameEnd) {
      ended_ = true;
      return;
    }
    if (count_ < bytes_.size()) bytes_[count_++] = static_cast<std::uint8_t>(byte);
  }
  /// The line was opened again: what came before belongs to no frame of it.
  void Reset() {
    count_ = 0;
    ended_ = false;
    started_ = false;
  }

  const std::uint8_t* Bytes() const { return bytes_.data(); }
  std::size_t Count() const { return count_; }
  /// Whether the frame's start was received: without it, the bytes are the tail of a frame.
  bool Started() const { return started_; }

 private:
  std::array<std::uint8_t, scope::kPositionsPerFrame> bytes_{};
  std::size_t count_ = 0;
  bool ended_ = false;
  bool started_ = false;
};

}  // namespace app::instrument
