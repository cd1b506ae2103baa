#include "app/screen/MenuSettings.h"

#include <string_view>

#include "settings/SettingsStore.h"

using settings::SettingsStore;

namespace app::screen {

namespace {

constexpr char kSection[] = "Screen_Menu";
constexpr char kReconnect[] = "Reconnect_Auto";
constexpr char kReadouts[] = "Show_Readouts";
constexpr char kMeasurements[] = "Show_Measurements";
constexpr char kPictureFolder[] = "Picture_Folder";
constexpr char kSamplesFolder[] = "Samples_Folder";
/// No value a user could write: tells a missing key from an empty one.
constexpr char kAbsent[] = "\x01";

bool InFile(const SettingsStore& store, std::string_view key) {
  return store.ReadString(kSection, key, kAbsent) != kAbsent;
}

void WriteBoolKey(SettingsStore& store, std::string_view key, bool value) {
  if (value || InFile(store, key)) store.WriteBool(kSection, key, value);
}

void WriteStringKey(SettingsStore& store, std::string_view key, const std::string& value) {
  if (!value.empty() || InFile(store, key)) store.WriteString(kSection, key, value);
}

}  // namespace

MenuSettings ReadMenuSettings(const SettingsStore& store) {
  MenuSettings settings;
  settings.ReconnectAutomatically = store.ReadBool(kSection, kReconnect, false);
  settings.Readouts = store.ReadBool(kSection, kReadouts, false);
  settings.Measurements = store.ReadBool(kSection, kMeasurements, false);
  settings.PictureFolder = store.ReadString(kSection, kPictureFolder, "");
  settings.SamplesFolder = store.ReadString(kSection, kSamplesFolder, "");
  return settings;
}

void WriteMenuSettings(SettingsStore& store, const MenuSettings& settings) {
  WriteBoolKey(store, kReconnect, settings.ReconnectAutomatically);
  WriteBoolKey(store, kReadouts, settings.Readouts);
  WriteBoolKey(store, kMeasurements, settings.Measurements);
  WriteStringKey(store, kPictureFolder, settings.PictureFolder);
  WriteStringKey(store, kSamplesFolder, settings.SamplesFolder);
}

}  // namespace app::screen
