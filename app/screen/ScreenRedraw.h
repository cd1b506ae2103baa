// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the screen's extras ask for the screen to be drawn again: the window that owns the screen
// provides it.

#include <cstdint>

namespace app::screen {

/// The colours the extras draw with, as the panel's colour set has them (0x00BBGGRR).
struct ScreenInks {
  std::uint32_t Screen;
  std::uint32_t Body;  ///< the panel's body, which readouts on a light screen take their ink from
  std::uint32_t Ch1;
  std::uint32_t Ch2;
};

class ScreenRedraw {
 public:
  /// Whether start-up is over and the screen may be drawn.
  virtual bool ScreenReady() const = 0;
  /// Draws the screen again as it was last drawn: with its traces, or cleared.
  virtual void RedrawScreen(bool withTraces) = 0;

 protected:
  ~ScreenRedraw() = default;
};

}  // namespace app::screen
