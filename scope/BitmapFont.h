// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small bitmap font for the texts drawn into the scope screen: 5 x 7 pixel glyphs of the
// printable ASCII characters, two rows more for the descenders, in 6 x 10 pixel cells. Drawing
// allocates nothing and touches only the glyphs' own pixels.

#include <cstdint>
#include <string_view>

#include "scope/ScreenPicture.h"

namespace scope {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 9;  ///< 7 above the base line, 2 below
constexpr int kCellWidth = 6;    ///< a blank column after each glyph
constexpr int kCellHeight = 10;  ///< a blank row under each line

/// The pixels of a character's glyph: bit `row` of column byte `column` (0..4) is lit. Characters
/// outside the printable ASCII range show as "?".
bool GlyphPixel(char c, int column, int row);

/// Width in pixels of a text of `length` characters.
constexpr int TextWidth(std::size_t length) {
  return static_cast<int>(length) * kCellWidth;
}

/// Draws the text's glyphs with their top-left corner at (left, top) in the colour (0x00BBGGRR),
/// clipped to the picture.
void DrawText(ScreenPicture& picture, int left, int top, std::string_view text,
              std::uint32_t color);
/// The same glyphs over a one-pixel outline in `outline` (the screen's colour): the text reads
/// over any trace while hiding no more of it than the outline's pixels.
void DrawOutlinedText(ScreenPicture& picture, int left, int top, std::string_view text,
                      std::uint32_t color, std::uint32_t outline);

}  // namespace scope
