// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the window goes at start-up from the stored Left and Top.

namespace settings {

struct WindowPlacement {
  int Left;  ///< stored value raised to 0 when negative
  int Top;
  bool Centre;  ///< centre on the screen at the first showing instead
};

/// A stored position more than 65 pixels short of the right or bottom screen edge is centred.
WindowPlacement PlaceWindow(int storedLeft, int storedTop, int screenWidth, int screenHeight);

/// Centred position, each raised to 0 when negative.
int CentredCoordinate(int screenSize, int windowSize);

}  // namespace settings
