// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/MenuSettings.h"

#include <array>
#include <string_view>
#include <utility>

#include "settings/SettingsStore.h"

using settings::SettingsStore;

namespace app::screen {

namespace {

constexpr char kSection[] = "Screen_Menu";
constexpr char kReconnect[] = "Reconnect_Auto";
constexpr char kReadouts[] = "Show_Readouts";
constexpr char kMeasurements[] = "Show_Measurements";
constexpr char kCursors[] = "Show_Cursors";
constexpr char kCursorChannel[] = "Cursor_Channel";
constexpr char kCursorColor[] = "Cursor_Color";
/// The cursors' places: columns for T1 and T2, rows for V1 and V2.
constexpr std::array<std::pair<scope::CursorId, const char*>, scope::kCursorCount> kCursorKeys{{
    {scope::CursorId::T1, "Cursor_T1"},
    {scope::CursorId::T2, "Cursor_T2"},
    {scope::CursorId::V1, "Cursor_V1"},
    {scope::CursorId::V2, "Cursor_V2"},
}};
constexpr std::int32_t kLargestColor = 0xFFFFFF;
constexpr char kPictureFolder[] = "Picture_Folder";
constexpr char kSamplesFolder[] = "Samples_Folder";
constexpr char kRecordingFolder[] = "Recording_Folder";
constexpr char kRemoteControl[] = "Remote_Control";
/// No value a user could write: tells a missing key from an empty one.
constexpr char kAbsent[] = "\x01";

bool InFile(const SettingsStore& store, std::string_view key) {
  return store.ReadString(kSection, key, kAbsent) != kAbsent;
}

void WriteBoolKey(SettingsStore& store, std::string_view key, bool value) {
  if (value || InFile(store, key)) store.WriteBool(kSection, key, value);
}

void WriteIntegerKey(SettingsStore& store, std::string_view key, std::int32_t value,
                     std::int32_t byDefault) {
  if (value != byDefault || InFile(store, key)) store.WriteInteger(kSection, key, value);
}

void WriteStringKey(SettingsStore& store, std::string_view key, const std::string& value) {
  if (!value.empty() || InFile(store, key)) store.WriteString(kSection, key, value);
}

}  // namespace

MenuSettings ReadMenuSettings(const SettingsStore& store) {
  const MenuSettings defaults;
  MenuSettings settings;
  settings.ReconnectAutomatically = store.ReadBool(kSection, kReconnect, false);
  settings.Readouts = store.ReadBool(kSection, kReadouts, false);
  settings.Measurements = store.ReadBool(kSection, kMeasurements, false);
  settings.Cursors = store.ReadBool(kSection, kCursors, false);
  // A place off the screen comes back on its edge; a channel other than 2, CH1; a colour that is
  // none, the default.
  for (const auto& [id, key] : kCursorKeys) {
    settings.CursorPositions.Set(id,
                                 store.ReadInteger(kSection, key, defaults.CursorPositions.At(id)));
  }
  settings.CursorChannel = store.ReadInteger(kSection, kCursorChannel, 1) == 2 ? 1 : 0;
  const std::int32_t color =
      store.ReadInteger(kSection, kCursorColor, static_cast<std::int32_t>(defaults.CursorColor));
  if (color >= 0 && color <= kLargestColor)
    settings.CursorColor = static_cast<std::uint32_t>(color);
  settings.PictureFolder = store.ReadString(kSection, kPictureFolder, "");
  settings.SamplesFolder = store.ReadString(kSection, kSamplesFolder, "");
  settings.RecordingFolder = store.ReadString(kSection, kRecordingFolder, "");
  settings.RemoteControl = store.ReadBool(kSection, kRemoteControl, false);
  return settings;
}

void WriteMenuSettings(SettingsStore& store, const MenuSettings& settings) {
  WriteBoolKey(store, kReconnect, settings.ReconnectAutomatically);
  WriteBoolKey(store, kReadouts, settings.Readouts);
  WriteBoolKey(store, kMeasurements, settings.Measurements);
  WriteBoolKey(store, kCursors, settings.Cursors);
  const MenuSettings defaults;
  for (const auto& [id, key] : kCursorKeys) {
    WriteIntegerKey(store, key, settings.CursorPositions.At(id), defaults.CursorPositions.At(id));
  }
  WriteIntegerKey(store, kCursorChannel, settings.CursorChannel + 1, defaults.CursorChannel + 1);
  WriteIntegerKey(store, kCursorColor, static_cast<std::int32_t>(settings.CursorColor),
                  static_cast<std::int32_t>(defaults.CursorColor));
  WriteStringKey(store, kPictureFolder, settings.PictureFolder);
  WriteStringKey(store, kSamplesFolder, settings.SamplesFolder);
  WriteStringKey(store, kRecordingFolder, settings.RecordingFolder);
  WriteBoolKey(store, kRemoteControl, settings.RemoteControl);
}

}  // namespace app::screen
