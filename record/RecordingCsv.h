// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole recording as CSV, written as it is read: one record in memory at a time, so a
// recording of any length exports in constant memory. The comment lines are those of Save
// Samples for the first frame's panel, again before each frame whose panel differs.

#include <cstdio>
#include <string>

#include "record/RecordReader.h"

namespace record {

struct CsvExport {
  bool Ok = false;
  std::uint64_t Frames = 0;
  std::uint64_t Rows = 0;
  std::string Error;  ///< why it stopped early (damaged recording, failed write)
};

/// Rows "frame,frame_time_s,time_s,ch1_level,ch1_div,ch1_V,ch2_level,ch2_div,ch2_V": the frame's
/// number from 0, its time from the recording's start, the sample's time within the frame, and
/// both channels' samples taken at that instant. A file cut off inside a record exports up to
/// its last whole one.
CsvExport ExportRecordingCsv(ByteSource& recording, std::FILE* out);

}  // namespace record
