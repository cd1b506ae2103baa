// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The readouts and the measurement block drawn into the screen picture over the traces. The
// readouts sit in strips along the top and bottom edges, the measurements in the top right corner;
// both are texts with a one-pixel outline in the screen's colour, so that they read over any trace
// and hide none beyond their outline, not even a clipped trace along an edge. Texts end left of
// the trigger mark's columns. Nothing outside the areas below is touched.

#include <cstdint>
#include <memory>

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
  /// Lines after each channel's three, as the analysis functions add them (the further
  /// measurements, the statistics); none unless ticked.
  static constexpr int kMostExtraLines = 6;
  FixedText Extra[2][kMostExtraLines];
  int ExtraLines = 0;  ///< each channel's, 0..kMostExtraLines
  FixedText Tag;       ///< a note of its own over the lines ("avg 5/16"), in the note's colour
  /// Whether RenderMeasurements draws both the same: every field it reads, the lines by their
  /// text. A field added above is added here too.
  bool operator==(const MeasurementBlock& other) const;
};
void RenderMeasurements(ScreenPicture& picture, const MeasurementBlock& block, bool belowTopStrip,
                        std::uint32_t screen);

/// What an overlay's drawing puts into a picture, kept as rectangles of one colour, so that a
/// redraw whose overlay shows the same as before paints the same pixels without drawing its texts
/// again. The drawing must paint opaque colours only and never read the picture it draws on (the
/// texts, marks and lines here do so); it is made again only when what it shows has changed.
/// Painting leaves the picture as the drawing itself would, its brush colour aside: each row's
/// stretches of drawn pixels in one colour, then the runs of other colours over them.
class OverlayLayer {
 public:
  static constexpr int kCapacity = 8192;  ///< rectangles

  OverlayLayer();
  ~OverlayLayer();
  OverlayLayer(const OverlayLayer&) = delete;
  OverlayLayer& operator=(const OverlayLayer&) = delete;

  /// Keeps what `draw(ScreenPicture&)` paints, in place of what the layer held.
  template <typename Draw>
  void Make(Draw&& draw) {
    Begin();
    draw(scratch_->OverBlack);
    draw(scratch_->OverWhite);
    End();
  }
  /// Nothing kept: Made() is false until the next Make().
  void Forget() { made_ = false; }
  /// A drawing is kept, and it fitted: Paint() paints all of it.
  bool Made() const { return made_ && complete_; }
  /// Paints the drawing kept, as one of the picture's layers (ScreenPicture::BeginLayer), within
  /// the picture's LayerRepaintArea(); nothing unless Made().
  void Paint(ScreenPicture& picture);
  /// The redraw did not paint the layer: what it shows is off, or was drawn straight.
  void Skipped() { painted_ = false; }
  /// The last redraw painted the layer.
  bool Painted() const { return painted_; }
  /// Whether a redraw may keep what the layer painted last time (ScreenPicture::RestoreBase):
  /// it was painted then and has not been made again since.
  bool PaintsAsLastTime() const { return painted_ && !fresh_ && Made(); }
  int Rectangles() const { return unders_ + overs_; }

 private:
  struct Rectangle {
    std::int16_t Left, Top, Right, Bottom;  ///< as FillRect takes them
    std::uint32_t Color;                    ///< 0x00BBGGRR
  };
  /// The drawing is made twice, over black and over white: a pixel it paints is the same in both.
  struct Scratch {
    ScreenPicture OverBlack;
    ScreenPicture OverWhite;
  };
  void Begin();
  void End();

  std::unique_ptr<Scratch> scratch_;
  /// The stretches painted first from the front, what lies over them from the back.
  std::unique_ptr<Rectangle[]> rectangles_;
  int unders_ = 0;
  int overs_ = 0;
  bool made_ = false;
  bool complete_ = false;
  bool painted_ = false;
  bool fresh_ = false;  ///< made since it was last painted
};

}  // namespace scope
