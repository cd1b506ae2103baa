// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the program's control frames in the bytes that reach the device: 0xFF, then ten more
// bytes, of which bytes 1..4 have bit 7 set and byte 10 is 0x00.

#include <cstddef>
#include <cstdint>

#include "wire/ControlFrameLayout.h"

namespace sim {

/// The frame as the parser hands it on, named without its namespace on the device's side.
using wire::ControlFrame;

class ControlFrameParser {
 public:
  /// Takes one byte; true when it completed a well-formed frame, which Frame() then holds.
  bool Feed(std::uint8_t byte);
  const ControlFrame& Frame() const { return frame_; }
  /// Frames that were complete in length but malformed, since construction.
  std::size_t IgnoredFrames() const { return ignored_; }

 private:
  bool WellFormed() const;

  ControlFrame frame_{};
  std::size_t filled_ = 0;  ///< bytes of the frame in progress; 0 while looking for 0xFF
  std::size_t ignored_ = 0;
};

}  // namespace sim
