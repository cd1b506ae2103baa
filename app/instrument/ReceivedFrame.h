// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample bytes of the frame being received, exactly as they came from the line, in a fixed
// block, for whoever keeps frames (a recording). The frame start and end codes are not samples;
// bytes past the 500 positions a frame has are not kept, as the sample store drops them.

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
    }
    if (byte == serial::kFrameStart) return;
    if (byte == serial::kFrameEnd) {
      ended_ = true;
      return;
    }
    if (count_ < bytes_.size()) bytes_[count_++] = static_cast<std::uint8_t>(byte);
  }
  /// The frame that just ended was kept from the store by Hold.
  void SetHeld(bool held) { held_ = held; }

  const std::uint8_t* Bytes() const { return bytes_.data(); }
  std::size_t Count() const { return count_; }
  bool Held() const { return held_; }

 private:
  std::array<std::uint8_t, scope::kPositionsPerFrame> bytes_{};
  std::size_t count_ = 0;
  bool ended_ = false;
  bool held_ = false;
};

}  // namespace app::instrument
