// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one table of the panel's controls: each control with the key the settings file keeps it
// under, the name a remote command gives it, and the field of the panel's value it sets. The
// control frame, the screen, the settings file and the remote control all go through it, so that
// a new control is one row.

#include <optional>
#include <span>

#include "remote/RemotePanel.h"
#include "scope/PanelScale.h"
#include "settings/PanelKeys.h"

namespace app {

class TForm1;

namespace panel {
class CheckBox;
class DropDownList;
class TrackBar;
}  // namespace panel

struct PanelBinding {
  // The control: one of the three is set.
  panel::DropDownList* TForm1::*List = nullptr;
  panel::TrackBar* TForm1::*Slider = nullptr;
  panel::CheckBox* TForm1::*Tick = nullptr;
  /// Its row of the settings file's [Panel_Setting]; none for the ticks and the magnifier's
  /// slider, which the file does not keep.
  const settings::panel_keys::ControlKey* Key = nullptr;
  // Its remote name, of the kind of the control.
  std::optional<::remote::PanelList> RemoteList{};
  std::optional<::remote::PanelSlider> RemoteSlider{};
  std::optional<::remote::PanelTick> RemoteTick{};
  /// Puts the control's value (item index, position or tick) into the panel's value; the
  /// slider's maximum for the fields that need it. None for the screen's own settings (V-Mode,
  /// Pile), which the instrument does not keep.
  void (*Set)(scope::ScopePanel& panel, int value, int maximum) = nullptr;
};

/// Every control, the settings file's rows first and in its order.
std::span<const PanelBinding> PanelBindings();

/// The panel's value as the controls hold it now.
scope::ScopePanel ReadPanelValue(const TForm1& form);

/// The binding of a remote name; every name has one.
const PanelBinding& BindingOf(::remote::PanelList list);
const PanelBinding& BindingOf(::remote::PanelSlider slider);
const PanelBinding& BindingOf(::remote::PanelTick tick);

}  // namespace app
