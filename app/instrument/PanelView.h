// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The front panel as the instrument and the screen's extras read it: plain values, read when they
// are needed, never written. The main window provides it from its controls.

#include "scope/PanelScale.h"
#include "serial/ControlFrame.h"

namespace app::instrument {

class PanelView {
 public:
  /// The panel's settings as a control frame carries them; the reset request is the instrument's
  /// and is false here.
  virtual serial::PanelSnapshot PanelSettings() const = 0;
  /// "Hold" is ticked: frames that start now are not stored.
  virtual bool HoldTicked() const = 0;
  /// "x5 Mag." is ticked.
  virtual bool MagnifierTicked() const = 0;
  /// The first slot that the magnifier shows (its slider).
  virtual int MagnifierStart() const = 0;

 protected:
  ~PanelView() = default;
};

/// The panel read into the plain values of the screen's arithmetic in scope/.
scope::ScopePanel ReadScopePanel(const PanelView& panel);
/// The scales of a control frame's settings; the magnifier and Hold read as off.
scope::ScopePanel ScalesOfSettings(const serial::PanelSnapshot& panel);

}  // namespace app::instrument
