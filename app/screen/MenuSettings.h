// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen menu's settings: its ticks and the folders last used, in a section of their own in
// the settings file. A file without the section means: nothing ticked, no folder yet. A key is
// written only when it is already in the file or differs from that default, so that a user who
// never touches the menu keeps a settings file without the section.

#include <cstdint>
#include <string>

#include "analysis/AnalysisOptions.h"
#include "scope/CursorRenderer.h"
#include "scope/Cursors.h"

namespace settings {
class SettingsStore;
}  // namespace settings

namespace app::screen {

struct MenuSettings {
  bool ReconnectAutomatically = false;
  bool Readouts = false;
  bool Measurements = false;
  bool Cursors = false;
  scope::CursorPositions CursorPositions;
  int CursorChannel = 0;                                   ///< 0 for CH1, 1 for CH2; kept as 1 or 2
  std::uint32_t CursorColor = scope::kDefaultCursorColor;  ///< 0x00BBGGRR, as the "Color" keys
  std::string PictureFolder;                               ///< empty: none yet
  std::string SamplesFolder;
  std::string RecordingFolder;
  bool RemoteControl = false;  ///< "Remote Control": take remote commands on the default port
  analysis::AnalysisOptions Analysis;  ///< the "Analysis" submenu's ticks, as keys "Analysis..."
};

MenuSettings ReadMenuSettings(const settings::SettingsStore& store);
void WriteMenuSettings(settings::SettingsStore& store, const MenuSettings& settings);

}  // namespace app::screen
