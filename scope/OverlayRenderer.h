// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The readouts and the measurement block drawn into the screen picture over the traces. The
// readouts sit in strips along the top and bottom edges, the measurements in the top right corner;
// both are texts with a one-pixel outline in the screen's colour, so that they read over any trace
// and hide none beyond their outline, not even a clipped trace along an edge. Texts end left of
// the trigger mark's columns. Nothing outside the areas below is touched.

#include <cstdint>

#include "scope/FixedText.h"
#include "scope/Measurements.h"
#include "scope/Readouts.h"
#include "scope/ScreenPicture.h"

namespace scope {

struct OverlayColors {
  std::uint32_t Screen;  ///< the texts' outline, 0x00BBGGRR
  std::uint32_t Text;    ///< trigger, time and line readouts
  std::uint32_t CH1Pen;
  std::uint32_t CH2Pen;
};

/// left..right-1, top..bottom-1 of the picture.
struct ScreenArea {
  int Left, Top, Right, Bottom;
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

/// The preferred colour when it stands out from the screen's background, else white or black.
std::uint32_t ReadableTextColor(std::uint32_t screen, std::uint32_t preferred);

/// The readout strips along the top and bottom edges: where their texts and outlines may fall.
ScreenArea TopStrip();
ScreenArea BottomStrip();
/// The trigger level's mark on the right edge, for the trigger slider's position.
ScreenArea TriggerMarkArea(int trigLevelPosition);
/// The measurement block of that many text rows in the top right corner, the channels' labels
/// included, under the top strip when readouts show.
ScreenArea MeasurementArea(int rows, bool belowTopStrip);

/// Both strips with their texts, then the trigger mark in the trigger source's colour.
void RenderReadouts(ScreenPicture& picture, const ReadoutTexts& texts, int trigLevelPosition,
                    int trigSourceIndex, const OverlayColors& colors);

/// The measurement lines of up to two channels, each in its pen colour after its label ("CH1"),
/// under a note when they cover only the part of the frame that the magnifier shows.
struct MeasurementBlock {
  FixedText Lines[2][kMeasurementLines];
  std::uint32_t Colors[2];
  int ChannelNumbers[2];  ///< 1 or 2, the label beside the lines; any other number draws none
  int Channels;           ///< 0..2
  bool Magnified;
  std::uint32_t Note;  ///< the note's colour
};
void RenderMeasurements(ScreenPicture& picture, const MeasurementBlock& block, bool belowTopStrip,
                        std::uint32_t screen);

}  // namespace scope
