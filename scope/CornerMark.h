// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Short state marks in the top left corner of the screen, one to a text row ("REC 00:01:05 0.3 MB"
// while recording, "REM 2" while remote clients are connected), under the readouts' top strip
// while it shows: clear of the measurements (top right), the trigger mark (right edge) and the
// cursors' readout (bottom left). Outlined text, as the measurements are, so that no trace is
// hidden behind a patch.

#include <cstdint>
#include <string_view>

#include "scope/OverlayRenderer.h"
#include "scope/ScreenPicture.h"

namespace scope {

/// The text rows of the marks, from the top.
constexpr int kRecordingMarkRow = 0;
constexpr int kRemoteMarkRow = 1;

/// The pixels a mark of `length` characters may touch on its row, its outline included.
ScreenArea CornerMarkArea(std::size_t length, int row, bool belowTopStrip);

/// Draws the mark in `color` outlined in the screen's colour.
void RenderCornerMark(ScreenPicture& picture, std::string_view text, int row, bool belowTopStrip,
                      std::uint32_t color, std::uint32_t screen);

}  // namespace scope
