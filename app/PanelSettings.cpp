// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the panel from the settings file at start-up and saving it at close: one read of the
// file for each, and one atomic replace at close.

#include <array>

#include "app/KARUmain.h"
#include "app/PanelBinding.h"
#include "app/platform/PlatformHooks.h"
#include "app/screen/MenuSettings.h"
#include "app/screen/ScreenMenu.h"
#include "settings/PanelKeys.h"
#include "settings/SettingsStore.h"
#include "settings/WindowPlacement.h"

using app::platform::Platform;
using app::screen::ReadMenuSettings;
using app::screen::WriteMenuSettings;
using settings::PlaceWindow;
using settings::SettingsStore;
using settings::WindowPlacement;

namespace app {

namespace {

using settings::panel_keys::ControlDefault;
using settings::panel_keys::ControlKey;
using settings::panel_keys::kBaud;
using settings::panel_keys::kColor;
using settings::panel_keys::kColorKeys;
using settings::panel_keys::kCommPort;
using settings::panel_keys::kDefaultBaud;
using settings::panel_keys::kDefaultLeft;
using settings::panel_keys::kDefaultPortNo;
using settings::panel_keys::kDefaultSnap;
using settings::panel_keys::kDefaultTop;
using settings::panel_keys::kLeft;
using settings::panel_keys::kPanel;
using settings::panel_keys::kPortNo;
using settings::panel_keys::kPosition;
using settings::panel_keys::kSnap;
using settings::panel_keys::kTop;

int ControlDefaultValue(const TForm1& form, const PanelBinding& binding) {
  const ControlKey& key = *binding.Key;
  switch (key.Default) {
    case ControlDefault::kHalfMaximum:
      return (form.*binding.Slider)->Max() / 2;
    case ControlDefault::kMaximum:
      return (form.*binding.Slider)->Max();
    case ControlDefault::kItemIndex:
      break;
  }
  return key.DefaultIndex;
}

}  // namespace

void TForm1::LoadSettings(const std::string& fileName) {
  const SettingsStore store(fileName);
  const int storedLeft = store.ReadInteger(kPosition, kLeft, kDefaultLeft);
  const int storedTop = store.ReadInteger(kPosition, kTop, kDefaultTop);
  CB_SNAP->SetChecked(store.ReadBool(kPosition, kSnap, kDefaultSnap));  // not Ready: moves nothing

  const QSize screen = Platform().PrimaryScreenSize();
  const WindowPlacement placement =
      PlaceWindow(storedLeft, storedTop, screen.width(), screen.height());
  centreOnFirstShow_ = placement.Centre;
  move(placement.Left, y());
  move(x(), placement.Top);

  ComboBox1->SetText(QString::fromStdString(store.ReadString(kCommPort, kPortNo, kDefaultPortNo)));
  CB_Br1->SetText(QString::fromStdString(store.ReadString(kCommPort, kBaud, kDefaultBaud)));

  for (const PanelBinding& binding : PanelBindings()) {
    if (!binding.Key) continue;
    const int value =
        store.ReadInteger(kPanel, binding.Key->Key, ControlDefaultValue(*this, binding));
    if (binding.List) {
      (this->*binding.List)->SetItemIndex(value);
    } else {
      (this->*binding.Slider)->SetPosition(value);
    }
  }
  for (std::size_t i = 0; i < kColorKeys.size(); ++i) {
    this->*kColorMembers[i] = static_cast<std::uint32_t>(store.ReadInteger(
        kColor, kColorKeys[i].Key, static_cast<std::int32_t>(kColorKeys[i].Default)));
  }
  ApplyColors();
  ScreenMenu->Apply(ReadMenuSettings(store));
}

void TForm1::SaveSettings(const std::string& fileName, bool WithPort) {
  SettingsStore store(fileName);
  store.WriteInteger(kPosition, kLeft, x());
  store.WriteInteger(kPosition, kTop, y());
  store.WriteBool(kPosition, kSnap, CB_SNAP->Checked());
  if (WithPort) {
    store.WriteString(kCommPort, kPortNo, ComboBox1->Text().toStdString());
    store.WriteString(kCommPort, kBaud, CB_Br1->Text().toStdString());
  }
  for (const PanelBinding& binding : PanelBindings()) {
    if (!binding.Key) continue;
    store.WriteInteger(
        kPanel, binding.Key->Key,
        binding.List ? (this->*binding.List)->ItemIndex() : (this->*binding.Slider)->Position());
  }
  for (std::size_t i = 0; i < kColorKeys.size(); ++i) {
    store.WriteInteger(kColor, kColorKeys[i].Key,
                       static_cast<std::int32_t>(this->*kColorMembers[i]));
  }
  WriteMenuSettings(store, ScreenMenu->Settings());
  store.Commit();  // every write above reaches the file here, in one replace
}

void TForm1::ResetPanelToDefaults() {
  for (const PanelBinding& binding : PanelBindings()) {
    if (!binding.Key) continue;
    const int value = ControlDefaultValue(*this, binding);
    if (binding.List) {
      (this->*binding.List)->Pick(value);
    } else {
      (this->*binding.Slider)->setValue(value);  // as a user's move: its handlers run
    }
  }
  for (const PanelBinding& binding : PanelBindings()) {
    if (binding.Tick) (this->*binding.Tick)->setChecked(false);
  }
  TB_HX5->setValue(TB_HX5->minimum());
}

}  // namespace app
