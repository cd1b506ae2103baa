#pragma once
// Geometry and drawing of the scope screen: graticule and traces into a ScreenPicture.

#include <cstdint>
#include <string_view>

#include "scope/SampleStore.h"
#include "scope/ScreenPicture.h"

struct ScreenColors {
  std::uint32_t Screen;  ///< background, 0x00BBGGRR
  std::uint32_t Grid;
  std::uint32_t CH1Pen;
  std::uint32_t CH2Pen;
};

/// What the panel says about how traces are drawn.
struct TraceView {
  std::string_view VMode;  ///< selected text of the V-Mode list: "CH1", "CH2", "BOTH", or other
  bool Magnify;            ///< "x5 Mag." ticked
  int MagnifyStart;        ///< position of the magnifier slider, 0..198
};

/// 312 * s / 250 rounded to nearest, halves away from zero.
std::int32_t SampleToX(std::int32_t s);
/// 125 - v: level +125 at row 0, 0 at row 125, -125 at row 250.
std::int32_t LevelToY(std::int32_t v);

/// Background and the 10 x 8 graticule with minor ticks on the centre axes, over the whole picture.
void RenderGrid(ScreenPicture& picture, const ScreenColors& colors);
/// Sets both Visible flags from view.VMode, then draws the visible channels (channel 2 last) up to
/// the slot below each channel's LastIndex.
void RenderTraces(ScreenPicture& picture, SampleStore& store, const TraceView& view,
                  const ScreenColors& colors);
