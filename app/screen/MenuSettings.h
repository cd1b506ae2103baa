#pragma once
// The screen menu's settings: its ticks and the folders last used, in a section of their own in
// the settings file. A file without the section means: nothing ticked, no folder yet. A key is
// written only when it is already in the file or differs from that default, so that a user who
// never touches the menu keeps a settings file without the section.

#include <string>

namespace settings {
class SettingsStore;
}  // namespace settings

namespace app::screen {

struct MenuSettings {
  bool ReconnectAutomatically = false;
  bool Readouts = false;
  bool Measurements = false;
  std::string PictureFolder;  ///< empty: none yet
  std::string SamplesFolder;
};

MenuSettings ReadMenuSettings(const settings::SettingsStore& store);
void WriteMenuSettings(settings::SettingsStore& store, const MenuSettings& settings);

}  // namespace app::screen
