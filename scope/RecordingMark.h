// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mark a running recording puts on the screen: "REC 01:23:45 12.3 MB" in red, the first of the
// corner marks (scope/CornerMark). Made and drawn in fixed buffers.

#include <cstdint>

#include "scope/FixedText.h"
#include "scope/OverlayRenderer.h"
#include "scope/ScreenPicture.h"

namespace scope {

constexpr std::uint32_t kRecordingMarkColor = 0x000000FF;  ///< red, 0x00BBGGRR

/// "REC hh:mm:ss size": hours grow past 99 as needed; the size in MB (10^6 bytes) with one
/// decimal, from 1000 MB on in GB with two.
void MakeRecordingMark(FixedText& text, std::int64_t seconds, std::uint64_t bytes);

/// Where a mark of that many characters lies, its one-pixel outline included.
ScreenArea RecordingMarkArea(std::size_t length, bool belowTopStrip);

/// The mark as outlined text over the picture, outlined in the screen's colour.
void RenderRecordingMark(ScreenPicture& picture, const FixedText& text, bool belowTopStrip,
                         std::uint32_t screen);

}  // namespace scope
