// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen's cursors: two time cursors (screen columns) and two voltage cursors (screen rows),
// where they may go, which one a pointer grabs, how they step, and what they read on the time base
// and the volt scale in force. Plain values in, fixed texts out; nothing is allocated.

#include <array>
#include <cstdint>

#include "scope/FixedText.h"
#include "scope/PanelScale.h"

namespace scope {

enum class CursorId { T1, T2, V1, V2 };
constexpr int kCursorCount = 4;
constexpr std::array<CursorId, kCursorCount> kCursorIds{CursorId::T1, CursorId::T2, CursorId::V1,
                                                        CursorId::V2};

/// A pointer this close to a cursor's line, in pixels, grabs it.
constexpr int kCursorGrabPixels = 3;

/// Time cursors stand for columns, voltage cursors for rows.
constexpr bool IsTimeCursor(CursorId id) {
  return id == CursorId::T1 || id == CursorId::T2;
}

/// The four cursors' places on the screen, each kept within it.
class CursorPositions {
 public:
  /// T1 and T2 two divisions in from the left and right, V1 and V2 two divisions above and below
  /// the centre line.
  CursorPositions();

  /// The column of a time cursor, the row of a voltage cursor.
  int At(CursorId id) const { return pixels_[static_cast<int>(id)]; }
  /// Puts a cursor on a column or row, clamped to the screen.
  void Set(CursorId id, int pixel);
  /// Moves a cursor by pixels: right for a time cursor, down for a voltage cursor.
  void MoveByPixels(CursorId id, int pixels);
  /// Moves a cursor to the next division mark towards the right or down (`divisions` > 0), or
  /// the left or up, that many times: whole divisions of time, the rows nearest whole divisions
  /// of volts. From a mark that is exactly one division of the quantity.
  void MoveByDivisions(CursorId id, int divisions);

  /// The cursor whose line is nearest the point, when it lies within kCursorGrabPixels of it;
  /// with two as near, the first of T1, T2, V1, V2. False when none is that near.
  bool Nearest(int x, int y, CursorId& nearest) const;

  bool operator==(const CursorPositions&) const = default;

 private:
  std::array<int, kCursorCount> pixels_;
};

constexpr int kCentreRow = 125;  ///< the row of level 0

/// Screen level (+125 top, -125 bottom) of a row, and the row of a level.
constexpr int LevelOfRow(int row) {
  return kCentreRow - row;
}
constexpr int RowOfLevel(int level) {
  return kCentreRow - level;
}
/// The time position (0..250 across the screen, where the traces' points lie) nearest a column.
int TimePositionOfColumn(int column);
/// The column of a time position, as the traces draw it.
int ColumnOfTimePosition(int position);

/// The trigger level slider's position whose level (TriggerLevelOf) lies on a row of the screen,
/// kept within the slider's range.
int TriggerPositionOfRow(int row, int minimum, int maximum);

/// What the cursors measure: times in seconds from the frame's first sample, volts from the
/// screen's centre line on the chosen channel's scale. NaN where the panel leaves it unknown (no
/// time base, no range).
struct CursorReadings {
  double T1, T2, Dt, InverseDt;  ///< s, s, s (T2 - T1), Hz (of |Dt|; NaN for no Dt)
  double V1, V2, Dv;             ///< V, V, V (V2 - V1)
  bool FromOffCentre;            ///< the channel's position is off centre: V1, V2 are not from 0 V
};
CursorReadings ReadCursors(const CursorPositions& cursors, const ScopePanel& panel, int channel);

/// The readout's lines, in the order they are drawn.
struct CursorTexts {
  static constexpr int kLines = 4;
  /// Characters the longest line can take: "CH1 V1* -1.23mV  V2* -1.23mV".
  static constexpr int kColumns = 28;
  FixedText Times;      ///< "t1 1.00ms  t2 4.00ms"
  FixedText TimeDelta;  ///< "dt 3.00ms  1/dt 333Hz"
  FixedText Volts;      ///< "CH1 V1 1.00V  V2 -1.00V"; "V1*", "V2*" when off centre
  FixedText VoltDelta;  ///< "dV -2.00V"
  const FixedText& Line(int index) const;
};
void MakeCursorTexts(const CursorReadings& readings, int channel, CursorTexts& texts);

/// The trigger level in volts as the trigger mark is dragged: "1.00V", "1.00V*" off centre.
void MakeTriggerLevelText(const ScopePanel& panel, FixedText& text);

}  // namespace scope
