#pragma once
// The form's seven colours, in the order of the settings file's colour keys.

#include <array>
#include <cstdint>

#include "app/KARUmain.h"
#include "settings/PanelKeys.h"

using ColorMember = std::uint32_t TForm1::*;

/// The colours of panel_keys::kColorKeys, row for row.
inline constexpr std::array<ColorMember, panel_keys::kColorKeys.size()> kColorMembers = {
    &TForm1::ColorCH1Pen, &TForm1::ColorCH2Pen, &TForm1::ColorBody, &TForm1::ColorKnob,
    &TForm1::ColorBezel,  &TForm1::ColorScreen, &TForm1::ColorGrid,
};
