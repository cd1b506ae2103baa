// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cursors drawn into the screen picture: a 1-pixel line across the screen for each, dashed so
// that the traces show through, solid for the one the keyboard moves; their readout as outlined
// text in the bottom-left corner, above the bottom readout strip; and, while the trigger mark is
// dragged, the trigger level beside it. Nothing is allocated.

#include <cstdint>
#include <optional>

#include "scope/Cursors.h"
#include "scope/FixedText.h"
#include "scope/OverlayRenderer.h"
#include "scope/ScreenPicture.h"

namespace scope {

/// The cursors' own ink before ReadableTextColor: an orange apart from both default pens that
/// stands out from the default dark screen and from white.
constexpr std::uint32_t kDefaultCursorColor = 0x000070FF;  ///< 0x00BBGGRR

struct CursorInks {
  std::uint32_t Screen;  ///< the outline around the texts: the screen's colour
  std::uint32_t Cursor;  ///< lines and texts
};

/// The readout's lines, with their outline: above BottomStrip(), from the left edge.
ScreenArea CursorReadoutArea();
/// Characters the trigger level's label can take: "Trig* -1.23V".
constexpr int kTriggerLabelColumns = 12;
/// The trigger level's label left of the trigger mark at that slider position, kept between the
/// readout strips.
ScreenArea TriggerLevelLabelArea(int trigLevelPosition);

class CursorUnderlay;

/// The four lines, then the readout over them. `active` is drawn solid. What the drawing covers
/// is kept in `keepUnder` when one is given.
void RenderCursors(ScreenPicture& picture, const CursorPositions& cursors,
                   std::optional<CursorId> active, const CursorTexts& texts, const CursorInks& inks,
                   CursorUnderlay* keepUnder = nullptr);
/// What RenderCursors keeps in `keepUnder` before it draws: for painting the same drawing from an
/// OverlayLayer, followed by keepUnder.NoteDrawn() after it.
void SaveUnderCursors(const ScreenPicture& picture, const CursorPositions& cursors,
                      CursorUnderlay& keepUnder);
/// The text right-aligned in TriggerLevelLabelArea.
void RenderTriggerLevelLabel(ScreenPicture& picture, int trigLevelPosition, const FixedText& text,
                             const CursorInks& inks, CursorUnderlay* keepUnder = nullptr);

/// What lay under the cursors' drawing. A picture that keeps its pixels from one redraw to the
/// next ("Pile") gets it back before the cursors are drawn elsewhere or no more; a picture drawn
/// afresh in between gets nothing back.
class CursorUnderlay {
 public:
  /// The lines and texts of RenderCursors and RenderTriggerLevelLabel fit, with room for a
  /// taller font.
  static constexpr int kCapacity = 12288;  ///< pixels

  /// Before drawing: keeps the area's pixels (clipped to the picture; what does not fit is not
  /// kept).
  void Save(const ScreenPicture& picture, const ScreenArea& area);
  /// After drawing: notes what the drawing left in the areas saved since the last note.
  void NoteDrawn(const ScreenPicture& picture);
  /// When most of the pixels the drawing changed still show it, the picture was not drawn afresh:
  /// puts back what lay under them where they still show the drawing (a trace drawn over them
  /// since stays). Then forgets everything.
  void Restore(ScreenPicture& picture);
  bool Empty() const { return areaCount_ == 0; }

  // A picture whose layers were kept (ScreenPicture::LayersKept) still shows the cursors where
  // nothing was restored or drawn: what lay under them there is what was kept last time.
  /// The areas saved so far.
  int Areas() const { return areaCount_; }
  /// Forgets the areas saved after the first `areas`.
  void KeepFirst(int areas);
  /// Save() again for the areas kept, where the picture was restored or drawn on since
  /// (ScreenPicture::RedrawnAt), within `within`.
  void SaveAgain(const ScreenPicture& picture, const PictureArea& within);
  /// NoteDrawn() again for the areas kept, within `within`: where the layer was painted again.
  void NoteDrawnAgain(const ScreenPicture& picture, const PictureArea& within);

 private:
  static constexpr int kMaxAreas = 8;
  struct Saved {
    ScreenArea Area;
    int First;  ///< index of its first pixel in the buffers
  };
  /// Copies the pixels of each noted area within `within` from the picture into `kept`; only
  /// those RedrawnAt() when told.
  void TakeAgain(const ScreenPicture& picture, const PictureArea& within, bool onlyRedrawn,
                 std::uint32_t* kept);

  Saved areas_[kMaxAreas];
  int areaCount_ = 0;
  int notedAreas_ = 0;
  int used_ = 0;
  std::uint32_t under_[kCapacity];  ///< as the picture keeps its pixels
  std::uint32_t drawn_[kCapacity];
};

}  // namespace scope
