// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WindowPlacement.h"

namespace settings {

namespace {
constexpr int kOffScreenMargin = 65;  ///< less than this of the window on screen: centre it
}

WindowPlacement PlaceWindow(int storedLeft, int storedTop, int screenWidth, int screenHeight) {
  WindowPlacement placement{};
  placement.Centre =
      storedLeft > screenWidth - kOffScreenMargin || storedTop > screenHeight - kOffScreenMargin;
  placement.Left = storedLeft < 0 ? 0 : storedLeft;
  placement.Top = storedTop < 0 ? 0 : storedTop;
  return placement;
}

int CentredCoordinate(int screenSize, int windowSize) {
  const int centred = (screenSize - windowSize) / 2;
  return centred < 0 ? 0 : centred;
}

}  // namespace settings
