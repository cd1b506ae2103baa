// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a window dropped near an edge of the primary screen ends up.

namespace app::platform {

/// A window rectangle in screen pixels, frame and title bar included.
struct WindowRect {
  int Left, Top, Width, Height;
};

struct SnappedPosition {
  int Left, Top;
};

constexpr int kSnapDistance = 20;  ///< pixels; a gap of 19 snaps, 20 does not, a negative gap does

/// Each edge test uses the rectangle as given; the right test decides over the left one and the
/// bottom test over the top one.
SnappedPosition SnapToEdges(const WindowRect& window, int screenWidth, int screenHeight);

}  // namespace app::platform
