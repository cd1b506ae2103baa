// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the analysis functions add to the screen's measurement block: a note of the averaging
// and the statistics over the lines ("avg 5/16 stat 37"), and after each channel's lines the
// further measurements ("More Measurements") and the statistics of Vpp and Frq, mean and
// standard deviation ("Vpp   2.06V sd 12.3mV"). With none of them ticked the block stays as
// it is. Fixed texts: nothing is allocated per redraw.

#include "analysis/AnalysisChain.h"
#include "scope/FixedText.h"
#include "scope/OverlayRenderer.h"

namespace analysis {

constexpr int kStatisticsLines = 2;

/// "Vpp   2.06V sd 12.3mV" / "Frq 1.00kHz sd 1.23Hz": the mean and standard deviation of a
/// channel's Vpp and frequency; "--" for none yet.
void StatisticsLines(const ReadingStatistics& statistics, int channel,
                     scope::FixedText (&lines)[kStatisticsLines]);

/// The note: "avg 16" (or "avg 5/16" while fewer are in) and "stat 37" (records counted).
void AnalysisTag(const AnalysisChain& chain, scope::FixedText& tag);

/// Adds the chain's lines to a block whose channels' lines are filled (ChannelNumbers 1 or 2),
/// measured on `panel` (the reading panel, the magnifier's span included).
void AddAnalysisLines(scope::MeasurementBlock& block, const AnalysisChain& chain,
                      const scope::ScopePanel& panel);

}  // namespace analysis
