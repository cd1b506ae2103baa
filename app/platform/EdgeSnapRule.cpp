// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/EdgeSnapRule.h"

namespace app::platform {

SnappedPosition SnapToEdges(const WindowRect& window, int screenWidth, int screenHeight) {
  SnappedPosition position{window.Left, window.Top};
  if (window.Left < kSnapDistance) position.Left = 0;
  if (screenWidth - (window.Left + window.Width) < kSnapDistance) {
    position.Left = screenWidth - window.Width;
  }
  if (window.Top < kSnapDistance) position.Top = 0;
  if (screenHeight - (window.Top + window.Height) < kSnapDistance) {
    position.Top = screenHeight - window.Height;
  }
  return position;
}

}  // namespace app::platform
