// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ReferenceRenderer.h"

#include "scope/BitmapFont.h"
#include "scope/FixedText.h"
#include "scope/PanelScale.h"
#include "scope/SampleStore.h"

namespace scope {

namespace {

constexpr int kMagnifyStep = kMagnification;  ///< screen positions a slot takes, magnified
/// Time positions 0..250 span the full width, as for the live traces.
constexpr std::int32_t kTimePositions = 250;
constexpr int kLabelMargin = 2;
/// The labels sit above the bottom edge, reference 1 above reference 2.
constexpr int kLabelLines = 2;

}  // namespace

std::uint32_t BlendHalfway(std::uint32_t color, std::uint32_t towards) {
  std::uint32_t blended = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t a = (color >> shift) & 0xFFu;
    const std::uint32_t b = (towards >> shift) & 0xFFu;
    blended |= ((a + b) / 2) << shift;
  }
  return blended;
}

int ReferenceLabelLeft() {
  return kLabelMargin;
}

int ReferenceLabelTop(int reference) {
  return kScreenHeight - kLabelMargin - (kLabelLines - reference) * kCellHeight;
}

void RenderReference(ScreenPicture& picture, const ReferenceDrawing& reference,
                     const TraceView& view, std::uint32_t screenColor) {
  if (reference.Count <= 0 || reference.Reference < 0 || reference.Reference > 1) return;
  const std::uint32_t pen = BlendHalfway(reference.Pen, screenColor);
  const int start = view.Magnify ? view.MagnifyStart : 0;
  const int step = view.Magnify ? kMagnifyStep : 1;
  if (start >= 0 && start < reference.Count) {
    picture.SetPenColor(pen);
    picture.MoveTo(SampleToX(0), LevelToY(reference.Levels[start]));
    for (int k = 1;; ++k) {
      const int i = start + k;
      const std::int32_t s = k * step;
      if (i >= reference.Count || s > kTimePositions) break;
      picture.LineTo(SampleToX(s), LevelToY(reference.Levels[i]));
    }
  }
  FixedText label;
  label.Append(reference.Reference == 0 ? "R1 " : "R2 ");
  label.Append(RangeName(reference.RangeIndex));
  DrawOutlinedText(picture, ReferenceLabelLeft(), ReferenceLabelTop(reference.Reference),
                   label.View(), pen, screenColor);
}

}  // namespace scope
