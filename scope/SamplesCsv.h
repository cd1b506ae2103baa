// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame that the sample store holds, as CSV text for a spreadsheet: comment lines ("#") with
// the scales and the trigger, a header row, and one row per sample position.

#include <cstdint>
#include <string>

#include "scope/AcquisitionRecord.h"
#include "scope/PanelScale.h"
#include "scope/SampleStore.h"

namespace scope {

/// Rows 0..249: the index, the time from the frame's start in seconds, and for each channel the
/// level as received, in divisions from the screen's centre, and in volts on the screen's scale
/// (VoltsPerLevel, the V/div readout's). A channel's cells are empty from its LastIndex on (the
/// slots the screen does not draw); a scale that no list item gives leaves its cells empty. Volts
/// are to the microvolt, exact at X1.
std::string SamplesCsv(const SampleStore& store, const ScopePanel& panel);
/// A record's frame: every sample it holds (250 rows of a full frame), on the scales given.
std::string SamplesCsv(const AcquisitionRecord& record, const ScopePanel& panel);

/// The comment lines after the first: time per division, each channel's scale and coupling, the
/// trigger, and what the columns mean.
void AppendSettingsComments(std::string& out, const ScopePanel& panel);
/// ",level,div,V" of one sample; the volts empty for a scale that no list item gives.
void AppendSampleCells(std::string& out, std::int32_t level, const ChannelPanel& channel);
/// numerator / 10^decimals written out exactly.
void AppendFixed(std::string& out, std::int64_t numerator, int decimals);

}  // namespace scope
