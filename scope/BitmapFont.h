#pragma once
// A small bitmap font for the texts drawn into the scope screen: 5 x 7 pixel glyphs of the
// printable ASCII characters in 6 x 8 pixel cells. Drawing allocates nothing and touches only the
// glyphs' own pixels.

#include <cstdint>
#include <string_view>

#include "scope/ScreenPicture.h"

namespace scope {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kCellWidth = 6;   ///< a blank column after each glyph
constexpr int kCellHeight = 8;  ///< a blank row under each line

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

}  // namespace scope
