// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the panel from the settings file at start-up and saving it at close: one read of the
// file for each, and one atomic replace at close.

#include <array>

#include "app/KARUmain.h"
#include "app/platform/PlatformHooks.h"
#include "app/screen/MenuSettings.h"
#include "app/screen/ScreenMenu.h"
#include "settings/PanelKeys.h"
#include "settings/SettingsStore.h"
#include "settings/WindowPlacement.h"

using app::panel::DropDownList;
using app::panel::TrackBar;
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
using settings::panel_keys::kControlKeys;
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

/// A selection or a slider of the panel: one of the two is set.
struct PanelControl {
  DropDownList* list;
  TrackBar* bar;
};

/// The controls of kControlKeys, row for row.
std::array<PanelControl, kControlKeys.size()> PanelControls(TForm1& form) {
  return {{
      {form.CB_TMDIV, nullptr},
      {form.CB_VMODE, nullptr},
      {form.CB_TRG_CH, nullptr},
      {form.CB_TRG_MD, nullptr},
      {form.CB_TRG_EG, nullptr},
      {nullptr, form.TB_TRGL},
      {form.CB_RNG1, nullptr},
      {form.CB_RNG2, nullptr},
      {nullptr, form.TB_OFS1},
      {nullptr, form.TB_OFS2},
      {nullptr, form.TB_GAIN1},
      {nullptr, form.TB_GAIN2},
  }};
}

int ControlDefaultValue(const ControlKey& key, const PanelControl& control) {
  switch (key.Default) {
    case ControlDefault::kHalfMaximum:
      return control.bar->Max() / 2;
    case ControlDefault::kMaximum:
      return control.bar->Max();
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

  const auto controls = PanelControls(*this);
  for (std::size_t i = 0; i < kControlKeys.size(); ++i) {
    const int value = store.ReadInteger(kPanel, kControlKeys[i].Key,
                                        ControlDefaultValue(kControlKeys[i], controls[i]));
    if (controls[i].list) {
      controls[i].list->SetItemIndex(value);
    } else {
      controls[i].bar->SetPosition(value);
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
  const auto controls = PanelControls(*this);
  for (std::size_t i = 0; i < kControlKeys.size(); ++i) {
    store.WriteInteger(
        kPanel, kControlKeys[i].Key,
        controls[i].list ? controls[i].list->ItemIndex() : controls[i].bar->Position());
  }
  for (std::size_t i = 0; i < kColorKeys.size(); ++i) {
    store.WriteInteger(kColor, kColorKeys[i].Key,
                       static_cast<std::int32_t>(this->*kColorMembers[i]));
  }
  WriteMenuSettings(store, ScreenMenu->Settings());
  store.Commit();  // every write above reaches the file here, in one replace
}

void TForm1::ResetPanelToDefaults() {
  const auto controls = PanelControls(*this);
  for (std::size_t i = 0; i < kControlKeys.size(); ++i) {
    const int value = ControlDefaultValue(kControlKeys[i], controls[i]);
    if (controls[i].list) {
      controls[i].list->Pick(value);
    } else {
      controls[i].bar->setValue(value);  // as a user's move: its handlers run
    }
  }
  for (panel::CheckBox* box : {CB_ACC1, CB_ACC2, CB_HOLD, CB_PILE, CB_HX5}) box->setChecked(false);
  TB_HX5->setValue(TB_HX5->minimum());
}

}  // namespace app
