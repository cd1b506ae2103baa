// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reference traces on the screen: drawn under the live traces, dimmed (the channel's pen blended
// halfway to the screen's colour), at the scale they were taken under, with a short label
// ("R1 500mV") in the bottom left corner, one line a reference.

#include <cstdint>
#include <string_view>

#include "scope/ScreenPicture.h"
#include "scope/ScreenRenderer.h"

namespace scope {

/// A colour (0x00BBGGRR) halfway to another, each component rounded down.
std::uint32_t BlendHalfway(std::uint32_t color, std::uint32_t towards);

struct ReferenceDrawing {
  const std::int32_t* Levels;  ///< as received, +125 at the top edge
  int Count;                   ///< 0: nothing to draw
  int Reference;               ///< 0 or 1: "R1", "R2", and the label's line
  int RangeIndex;              ///< of the scales it was taken under, for the label
  std::uint32_t Pen;           ///< the pen of the channel it was taken from
};

/// Left column and top row of reference `reference`'s label.
int ReferenceLabelLeft();
int ReferenceLabelTop(int reference);

/// Draws one reference, with the magnifier of the view as the live traces have it.
void RenderReference(ScreenPicture& picture, const ReferenceDrawing& reference,
                     const TraceView& view, std::uint32_t screenColor);

}  // namespace scope
