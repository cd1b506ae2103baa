// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording, or the screen's last frame, exported where other tools read it: CSV, a session
// file (.sr) or a WAV file. Each is written in constant memory into a file that takes its name
// only once it is whole: an older file of that name stands until then, and stays as it was when
// the export fails. A FIFO, a device or a folder at the name is refused, unopened.
//
// A session holds one sample rate and a WAV also one scale per channel, so a recording whose
// time base changes (for a WAV: or a channel's range or gain) is split: one file per stretch of
// frames, named after OUT with "-1", "-2", ... before its suffix (rec.sr: rec-1.sr, rec-2.sr),
// while a recording of one stretch goes to OUT itself. Frames taken before the first control
// frame have no scales and are left out of sessions and WAV files (the CSV keeps them).

#include <cstdint>
#include <string>
#include <vector>

#include "record/ExportFrames.h"
#include "scope/AcquisitionRecord.h"
#include "scope/PanelScale.h"

namespace record {

enum class ExportFormat { Csv, Sigrok, Wav };

/// The format a file name's suffix asks for: ".sr" a session, ".wav" a WAV file (in any case),
/// anything else CSV.
ExportFormat ExportFormatOfName(const std::string& name);

/// The most files one export splits into.
constexpr std::size_t kMaxExportParts = 100;

struct ExportOutcome {
  bool Ok = false;
  std::vector<std::string> Files;  ///< written, in the order of their frames
  std::uint64_t Frames = 0;        ///< frames written
  std::uint64_t Unscaled = 0;      ///< frames of the range left out as they had no scales
  std::string Why;                 ///< why it failed: the file (or recording) and the cause
};

/// The name of part `number` (from 1) of a split export to `out`.
std::string PartName(const std::string& out, std::size_t number);

/// Exports the frames of `range` of the recording at path `recording` to `out`. A CSV of a
/// range numbers its frames from the range's first one; its times count from the recording's
/// start as always.
ExportOutcome ExportRecordingFiles(const std::string& recording, const std::string& out,
                                   ExportFormat format, const ExportRange& range);

/// The same, for a caller that needs only whether it worked and why not.
bool ExportRecording(const std::string& recording, const std::string& out, ExportFormat format,
                     ExportRange range, std::string& why);

/// The instrument's last whole frame on the panel given, as CSV (scope::SamplesCsv's text), a
/// session or a WAV file. False with `why` set when there is no frame with scales yet (a session
/// or WAV needs them) or the file could not be written.
bool ExportLastFrame(const scope::AcquisitionRecord& record, const scope::ScopePanel& panel,
                     const std::string& out, ExportFormat format, std::string& why);

}  // namespace record
