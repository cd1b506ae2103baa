// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 24 keys that the front panel keeps in the settings file: their sections, names and
// defaults, each table in the order the keys are read and written.

#include <array>
#include <cstdint>
#include <string_view>

#include "settings/ColorScheme.h"

namespace settings {

namespace panel_keys {

constexpr std::string_view kPosition = "Position";
constexpr std::string_view kCommPort = "CommPort";
constexpr std::string_view kPanel = "Panel_Setting";
constexpr std::string_view kColor = "Color";

// [Position]: the window's place and the Snap box.
constexpr std::string_view kLeft = "Left";
constexpr std::string_view kTop = "Top";
constexpr std::string_view kSnap = "Snap";
constexpr int kDefaultLeft = 0;
constexpr int kDefaultTop = 0;
constexpr bool kDefaultSnap = false;

// [CommPort]: the typed port name and line speed, written only when the port is saved too.
constexpr std::string_view kPortNo = "PortNo";
constexpr std::string_view kBaud = "Baud";
constexpr std::string_view kDefaultPortNo = "ttyUSB0";  // the first USB serial adapter
constexpr std::string_view kDefaultBaud = "57600";

/// What a panel key holds when the file lacks it.
enum class ControlDefault {
  kItemIndex,    ///< a selection: DefaultIndex
  kHalfMaximum,  ///< a slider: half its maximum
  kMaximum,      ///< a slider: its maximum
};

struct ControlKey {
  std::string_view Key;
  ControlDefault Default;
  int DefaultIndex;  ///< for kItemIndex
};

// [Panel_Setting]: the selections and sliders.
constexpr std::array<ControlKey, 12> kControlKeys = {{
    {"TM_Div", ControlDefault::kItemIndex, 2},
    {"V-Mode", ControlDefault::kItemIndex, 0},
    {"Trig_Channel", ControlDefault::kItemIndex, 0},
    {"Trig_Mode", ControlDefault::kItemIndex, 0},
    {"Trig_Edge", ControlDefault::kItemIndex, 0},
    {"Trig_Level", ControlDefault::kHalfMaximum, 0},
    {"CH1_Range", ControlDefault::kItemIndex, 4},
    {"CH2_Range", ControlDefault::kItemIndex, 4},
    {"CH1_Position", ControlDefault::kHalfMaximum, 0},
    {"CH2_Position", ControlDefault::kHalfMaximum, 0},
    {"CH1_Gain", ControlDefault::kMaximum, 0},
    {"CH2_Gain", ControlDefault::kMaximum, 0},
}};

struct ColorKey {
  std::string_view Key;
  std::uint32_t Default;  ///< 0x00BBGGRR
};

// [Color]: the seven colours.
constexpr std::array<ColorKey, 7> kColorKeys = {{
    {"Color_CH1Pen", kDefaultColorCH1Pen},
    {"Color_CH2Pen", kDefaultColorCH2Pen},
    {"Color_Body", kDefaultColorBody},
    {"Color_Knob", kDefaultColorKnob},
    {"Color_Bezel", kDefaultColorBezel},
    {"Color_Screen", kDefaultColorScreen},
    {"Color_Grid", kDefaultColorGrid},
}};

}  // namespace panel_keys

}  // namespace settings
