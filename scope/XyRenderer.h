// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// XY: CH1's level across, CH2's level down the screen, each on its own scale as the traces use
// it: +-125 levels to the screen's edges (CH1's -125 at the left edge, +125 at the right; CH2's
// +125 at the top). The sample pairs are joined in time order by lines in CH2's pen.

#include <cstdint>

#include "scope/AcquisitionRecord.h"
#include "scope/ScreenPicture.h"

namespace scope {

/// The column of a CH1 level: 312 * (level + 125) / 250, rounded as SampleToX rounds.
std::int32_t XyLevelToX(std::int32_t level);
/// The row of a CH2 level: as LevelToY.
std::int32_t XyLevelToY(std::int32_t level);

/// The pairs both channels hold, joined in `pen` (0x00BBGGRR).
void RenderXy(ScreenPicture& picture, ChannelSamples ch1, ChannelSamples ch2, std::uint32_t pen);

}  // namespace scope
