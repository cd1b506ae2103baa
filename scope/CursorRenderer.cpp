// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/CursorRenderer.h"

#include <algorithm>

#include "scope/BitmapFont.h"

namespace scope {

namespace {

// With dashes of 3 and gaps of 2, a dashed line covers pixels 0 to 2, 5 to 7, 10 to 12 and so on,
// starting from the left or top edge.
constexpr int kDashOn = 3;               ///< pixels drawn
constexpr int kDashOff = 2;              ///< then left, so that the traces show through
constexpr int kOutline = 1;              ///< the texts' outline around their glyphs
constexpr int kTextLeft = 2 * kOutline;  ///< clear of the screen's left edge line
constexpr int kLabelGap = 2;             ///< between the label and the trigger mark

// Fills with the brush already set on the picture, so the caller has to choose the colour first. A
// solid line is the same loop with dash and period both the full length, so it runs once.
void DrawLine(ScreenPicture& picture, CursorId id, int pixel, bool solid) {
  const bool across = !IsTimeCursor(id);  // a voltage cursor runs across the screen
  const int length = across ? kScreenWidth : kScreenHeight;
  const int dash = solid ? length : kDashOn;
  const int period = solid ? length : kDashOn + kDashOff;
  for (int start = 0; start < length; start += period) {
    // The last dash may be cut short, so that nothing is filled past the screen's edge.
    const int end = std::min(start + dash, length);
    if (across) {
      picture.FillRect(start, pixel, end, pixel + 1);
    } else {
      picture.FillRect(pixel, start, pixel + 1, end);
    }
  }
}

// Must cover every pixel DrawLine can touch for the same cursor. The gaps between dashes are
// included; Restore skips them because they hold the same pixel before and after drawing.
ScreenArea LineArea(CursorId id, int pixel) {
  if (IsTimeCursor(id)) return {pixel, 0, pixel + 1, kScreenHeight};
  return {0, pixel, kScreenWidth, pixel + 1};
}

/// A pixel as the picture keeps it (0xFFRRGGBB) in the 0x00BBGGRR form colours come in.
std::uint32_t ColorOfPixel(std::uint32_t pixel) {
  // Swaps the outer two colour bytes and drops the top one: 0xFFFF7000 becomes 0x000070FF.
  return (pixel & 0xFFu) << 16 | (pixel & 0xFF00u) | (pixel >> 16 & 0xFFu);
}

/// Text lines of kCellHeight each with their outline.
constexpr int OutlinedHeight(int lines) {
  return lines * kCellHeight + 2 * kOutline;
}

// CursorUnderlay::Save silently skips an area that does not fit, so the room is checked here. The
// readout takes (28 * 6 + 1) * (4 * 10 + 2) = 7098 pixels and the trigger label (12 * 6 + 1) * 12
// = 876, besides the four lines.
static_assert(2 * kScreenWidth + 2 * kScreenHeight +
                      (TextWidth(CursorTexts::kColumns) + kOutline) *
                          OutlinedHeight(CursorTexts::kLines) +
                      (TextWidth(kTriggerLabelColumns) + kOutline) * OutlinedHeight(1) <=
                  CursorUnderlay::kCapacity,
              "everything the cursors draw can be kept");

}  // namespace

ScreenArea CursorReadoutArea() {
  const int bottom = BottomStrip().Top;
  const int top = bottom - OutlinedHeight(CursorTexts::kLines);
  return {kTextLeft - kOutline, top, kTextLeft + TextWidth(CursorTexts::kColumns), bottom};
}

ScreenArea TriggerLevelLabelArea(int trigLevelPosition) {
  const int right = TriggerMarkArea(trigLevelPosition).Left - kLabelGap;
  const int height = OutlinedHeight(1);
  const int highest = TopStrip().Bottom;
  const int lowest = BottomStrip().Top - height;
  // Centred on the mark's row where there is room: position 100 gives a top of 94 for the 12 rows.
  // Near either strip the label stops at the strip's edge instead of following the mark.
  const int top = std::clamp(trigLevelPosition - height / 2, highest, lowest);
  return {right - TextWidth(kTriggerLabelColumns) - kOutline, top, right, top + height};
}

void RenderCursors(ScreenPicture& picture, const CursorPositions& cursors,
                   std::optional<CursorId> active, const CursorTexts& texts, const CursorInks& inks,
                   CursorUnderlay* keepUnder) {
  const ScreenArea readout = CursorReadoutArea();
  // Has to come before the first pixel is drawn, or the underlay would keep the cursors
  // themselves.
  if (keepUnder != nullptr) SaveUnderCursors(picture, cursors, *keepUnder);
  picture.SetBrushColor(inks.Cursor);
  // With no active cursor the comparison is false for each id, and all lines are dashed.
  for (CursorId id : kCursorIds) DrawLine(picture, id, cursors.At(id), active == id);

  int top = readout.Top + kOutline;
  for (int line = 0; line < CursorTexts::kLines; ++line) {
    DrawOutlinedText(picture, kTextLeft, top, texts.Line(line).View(), inks.Cursor, inks.Screen);
    top += kCellHeight;
  }
  if (keepUnder != nullptr) keepUnder->NoteDrawn(picture);
}

void SaveUnderCursors(const ScreenPicture& picture, const CursorPositions& cursors,
                      CursorUnderlay& keepUnder) {
  // All areas are saved before any drawing, so where lines cross each other or the readout, both
  // copies hold the same picture pixel.
  for (CursorId id : kCursorIds) keepUnder.Save(picture, LineArea(id, cursors.At(id)));
  keepUnder.Save(picture, CursorReadoutArea());
}

void RenderTriggerLevelLabel(ScreenPicture& picture, int trigLevelPosition, const FixedText& text,
                             const CursorInks& inks, CursorUnderlay* keepUnder) {
  const ScreenArea area = TriggerLevelLabelArea(trigLevelPosition);
  if (keepUnder != nullptr) keepUnder->Save(picture, area);
  // Longer text loses its end, so that the drawing stays inside the area just saved.
  const std::size_t length = std::min<std::size_t>(text.Size(), kTriggerLabelColumns);
  // Right-aligned: the last glyph's outline ends on the area's last column.
  const int left = area.Right - TextWidth(length);
  DrawOutlinedText(picture, left, area.Top + kOutline, text.View().substr(0, length), inks.Cursor,
                   inks.Screen);
  if (keepUnder != nullptr) keepUnder->NoteDrawn(picture);
}

void CursorUnderlay::Save(const ScreenPicture& picture, const ScreenArea& wanted) {
  const ScreenArea area{std::max(wanted.Left, 0), std::max(wanted.Top, 0),
                        std::min(wanted.Right, kScreenWidth),
                        std::min(wanted.Bottom, kScreenHeight)};
  if (area.Left >= area.Right || area.Top >= area.Bottom) return;
  const int width = area.Right - area.Left;
  const int pixels = width * (area.Bottom - area.Top);
  // An area is kept whole or not at all; one that is refused is never put back by Restore.
  if (areaCount_ == kMaxAreas || used_ + pixels > kCapacity) return;
  areas_[areaCount_++] = {area, used_};
  // Rows are packed without gaps, so pixel (x, y) lies at First + (y - Top) * width + (x - Left).
  for (int y = area.Top; y < area.Bottom; ++y, used_ += width) {
    std::copy_n(picture.Bits() + y * kScreenWidth + area.Left, width, under_ + used_);
  }
}

void CursorUnderlay::NoteDrawn(const ScreenPicture& picture) {
  // Starts after the areas already noted. A label drawn over the cursors later therefore leaves
  // their noted pixels alone, and its own saved pixels contain the cursors' drawing.
  for (; notedAreas_ < areaCount_; ++notedAreas_) {
    const ScreenArea& area = areas_[notedAreas_].Area;
    const int width = area.Right - area.Left;
    int index = areas_[notedAreas_].First;
    for (int y = area.Top; y < area.Bottom; ++y, index += width) {
      std::copy_n(picture.Bits() + y * kScreenWidth + area.Left, width, drawn_ + index);
    }
  }
}

// Areas lie in the buffers in the order saved, so dropping the last ones only moves the ends back.
// The picture is not touched, and a count outside the saved areas changes nothing.
void CursorUnderlay::KeepFirst(int areas) {
  if (areas < 0 || areas >= areaCount_) return;
  used_ = areas_[areas].First;
  areaCount_ = areas;
  notedAreas_ = std::min(notedAreas_, areas);
}

void CursorUnderlay::SaveAgain(const ScreenPicture& picture, const PictureArea& within) {
  // Only redrawn pixels are taken: elsewhere the picture still shows the cursors, which would be
  // stored as what lies under them.
  TakeAgain(picture, within, true, under_);
}

void CursorUnderlay::NoteDrawnAgain(const ScreenPicture& picture, const PictureArea& within) {
  TakeAgain(picture, within, false, drawn_);
}

void CursorUnderlay::TakeAgain(const ScreenPicture& picture, const PictureArea& within,
                               bool onlyRedrawn, std::uint32_t* kept) {
  for (int a = 0; a < notedAreas_; ++a) {
    const ScreenArea& area = areas_[a].Area;
    const int left = std::max(area.Left, within.Left);
    // PictureArea includes its right and bottom edges, ScreenArea does not: 10 to 19 becomes 10 up
    // to 20.
    const int right = std::min(area.Right, within.Right + 1);
    const int top = std::max(area.Top, within.Top);
    const int bottom = std::min(area.Bottom, within.Bottom + 1);
    if (left >= right || top >= bottom) continue;
    const int width = area.Right - area.Left;
    for (int y = top; y < bottom; ++y) {
      const int index = areas_[a].First + (y - area.Top) * width + (left - area.Left);
      const std::uint32_t* row = picture.Bits() + y * kScreenWidth;
      if (!onlyRedrawn) {
        std::copy_n(row + left, right - left, kept + index);
        continue;
      }
      for (int x = left; x < right; ++x) {
        if (picture.RedrawnAt(x, y)) kept[index + x - left] = row[x];
      }
    }
  }
}

void CursorUnderlay::Restore(ScreenPicture& picture) {
  // Only noted areas count: an area saved but never noted has no drawing to look for. The pixels
  // are compared as the picture keeps them.
  const std::uint32_t* bits = picture.Bits();
  int changed = 0;
  int shown = 0;
  for (int a = 0; a < notedAreas_; ++a) {
    const ScreenArea& area = areas_[a].Area;
    int i = areas_[a].First;
    for (int y = area.Top; y < area.Bottom; ++y) {
      for (int x = area.Left; x < area.Right; ++x, ++i) {
        // Pixels the drawing left unchanged cannot tell whether it is still there.
        if (under_[i] == drawn_[i]) continue;
        ++changed;
        shown += bits[y * kScreenWidth + x] == drawn_[i] ? 1 : 0;
      }
    }
  }
  // Exactly half is not enough: of 10 changed pixels, 5 still shown restore nothing and 6 do. With
  // none changed, nothing is restored either.
  if (2 * shown > changed) {
    // Last saved first, so that where a later drawing covered an earlier one, the earlier one
    // comes back before what lay under it. A run along a row that gets back one colour is filled
    // at once.
    for (int a = notedAreas_ - 1; a >= 0; --a) {
      const ScreenArea& area = areas_[a].Area;
      const int width = area.Right - area.Left;
      for (int y = area.Top; y < area.Bottom; ++y) {
        const int row = areas_[a].First + (y - area.Top) * width - area.Left;  // + x: its index
        // Reads the picture as it is now, so pixels brought back by an area handled earlier in
        // this loop count.
        const auto comesBack = [&](int x) {
          const int i = row + x;
          return under_[i] != drawn_[i] && bits[y * kScreenWidth + x] == drawn_[i];
        };
        for (int x = area.Left; x < area.Right;) {
          if (!comesBack(x)) {
            ++x;
            continue;
          }
          const std::uint32_t color = under_[row + x];
          int end = x + 1;
          while (end < area.Right && comesBack(end) && under_[row + end] == color) ++end;
          picture.SetBrushColor(ColorOfPixel(color));
          picture.FillRect(x, y, end, y + 1);
          x = end;
        }
      }
    }
  }
  // Done even when nothing was put back, so the next Save starts with empty buffers.
  areaCount_ = 0;
  notedAreas_ = 0;
  used_ = 0;
}

}  // namespace scope
