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
// The "Analysis" submenu's options.
constexpr char kAnalysisAveraging[] = "AnalysisAveraging";
constexpr char kAnalysisAverageCount[] = "AnalysisAverageCount";
constexpr char kAnalysisStatistics[] = "AnalysisStatistics";
constexpr char kAnalysisMoreMeasurements[] = "AnalysisMoreMeasurements";
constexpr char kAnalysisFftChannel[] = "AnalysisFftChannel";  ///< 0: none, 1: CH1, 2: CH2
constexpr char kAnalysisXy[] = "AnalysisXy";
constexpr char kAnalysisMathShown[] = "AnalysisMathShown";
constexpr char kAnalysisMath[] = "AnalysisMath";  ///< 0: add, 1: subtract, 2: multiply
constexpr char kAnalysisReference[2][20] = {"AnalysisReference1", "AnalysisReference2"};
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

/// A value out of its range comes back as the default.
void ReadAnalysisOptions(const SettingsStore& store, analysis::AnalysisOptions& options) {
  const analysis::AnalysisOptions defaults;
  options.Averaging = store.ReadBool(kSection, kAnalysisAveraging, false);
  const std::int32_t count =
      store.ReadInteger(kSection, kAnalysisAverageCount, defaults.AverageCount);
  if (count >= analysis::kFewestAveraged && count <= analysis::kMostAveraged) {
    options.AverageCount = count;
  }
  options.Statistics = store.ReadBool(kSection, kAnalysisStatistics, false);
  options.MoreMeasurements = store.ReadBool(kSection, kAnalysisMoreMeasurements, false);
  const std::int32_t fft = store.ReadInteger(kSection, kAnalysisFftChannel, 0);
  if (fft == 1 || fft == 2) options.FftChannel = fft - 1;
  options.Xy = store.ReadBool(kSection, kAnalysisXy, false);
  options.MathShown = store.ReadBool(kSection, kAnalysisMathShown, false);
  const std::int32_t math =
      store.ReadInteger(kSection, kAnalysisMath, static_cast<std::int32_t>(defaults.Math));
  if (math >= 0 && math <= static_cast<std::int32_t>(analysis::MathOperation::Multiply)) {
    options.Math = static_cast<analysis::MathOperation>(math);
  }
  for (int ch = 0; ch < 2; ++ch) {
    options.ReferenceShown[ch] = store.ReadBool(kSection, kAnalysisReference[ch], false);
  }
}

void WriteAnalysisOptions(SettingsStore& store, const analysis::AnalysisOptions& options) {
  const analysis::AnalysisOptions defaults;
  WriteBoolKey(store, kAnalysisAveraging, options.Averaging);
  WriteIntegerKey(store, kAnalysisAverageCount, options.AverageCount, defaults.AverageCount);
  WriteBoolKey(store, kAnalysisStatistics, options.Statistics);
  WriteBoolKey(store, kAnalysisMoreMeasurements, options.MoreMeasurements);
  WriteIntegerKey(store, kAnalysisFftChannel, options.FftChannel + 1, defaults.FftChannel + 1);
  WriteBoolKey(store, kAnalysisXy, options.Xy);
  WriteBoolKey(store, kAnalysisMathShown, options.MathShown);
  WriteIntegerKey(store, kAnalysisMath, static_cast<std::int32_t>(options.Math),
                  static_cast<std::int32_t>(defaults.Math));
  for (int ch = 0; ch < 2; ++ch) {
    WriteBoolKey(store, kAnalysisReference[ch], options.ReferenceShown[ch]);
  }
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
  ReadAnalysisOptions(store, settings.Analysis);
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
  WriteAnalysisOptions(store, settings.Analysis);
}

}  // namespace app::screen
