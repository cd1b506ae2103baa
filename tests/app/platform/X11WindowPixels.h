// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an X window shows, read back from the server on the application's own connection: the
// server carries out a connection's requests in order, so the answer holds everything asked of
// the window before it.

#include <QRect>
#include <cstdint>
#include <vector>

/// The pixels of `area` (in the window's own pixels) of the X window `window`, row by row, as
/// 0x00RRGGBB words; empty when the server gives none (no such window, not shown, off X11).
std::vector<std::uint32_t> X11WindowPixels(std::uint32_t window, QRect area);
