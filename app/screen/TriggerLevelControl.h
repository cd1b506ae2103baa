// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trigger level slider as the screen's extras move it when the trigger mark is dragged. The
// window provides it from its slider.

namespace app::screen {

class TriggerLevelControl {
 public:
  virtual int Position() const = 0;
  /// Moves the slider as a user's move does: clamped to its range, with its handlers run, and
  /// carried by the next control frame.
  virtual void SetPosition(int position) = 0;
  virtual int Minimum() const = 0;
  virtual int Maximum() const = 0;

 protected:
  ~TriggerLevelControl() = default;
};

}  // namespace app::screen
