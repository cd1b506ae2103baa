// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven colours of the panel, in the 0x00BBGGRR form, and their defaults.

#include <cstdint>

namespace settings {

constexpr std::uint32_t kDefaultColorCH1Pen = 0x0000FFFF;  ///< yellow
constexpr std::uint32_t kDefaultColorCH2Pen = 0x00FFFF00;  ///< cyan
constexpr std::uint32_t kDefaultColorBody = 0x0099D9DB;    ///< pale khaki
constexpr std::uint32_t kDefaultColorKnob = 0x00B1CDBD;    ///< pale grey-green
constexpr std::uint32_t kDefaultColorBezel = 0x00FF8080;   ///< light blue
constexpr std::uint32_t kDefaultColorScreen = 0x00400000;  ///< very dark blue
constexpr std::uint32_t kDefaultColorGrid = 0x00000080;    ///< maroon

constexpr int RedOf(std::uint32_t color) {
  return static_cast<int>(color & 0xFF);
}
constexpr int GreenOf(std::uint32_t color) {
  return static_cast<int>((color >> 8) & 0xFF);
}
constexpr int BlueOf(std::uint32_t color) {
  return static_cast<int>((color >> 16) & 0xFF);
}
/// 0x00BBGGRR from red, green, blue; the high byte stays 0.
constexpr std::uint32_t ColorFromRgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
         (static_cast<std::uint32_t>(b & 0xFF) << 16);
}

}  // namespace settings
