// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/Cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "scope/EngineeringText.h"
#include "scope/ScreenPicture.h"
#include "scope/ScreenRenderer.h"
#include "wire/Ranges.h"
#include "wire/TimeBases.h"

namespace scope {

namespace {

constexpr int kLastColumn = kScreenWidth - 1;
constexpr int kLastRow = kScreenHeight - 1;
constexpr int kTimePositions = wire::kSamplesPerSweep;  ///< 0..250 span the screen's width
constexpr int kPositionsPerDivision = wire::kSamplesPerSweep / wire::kDivisionsPerSweep;
constexpr int kLevelDivisions = 4;  ///< above and below the centre line
constexpr double kSecondsPerMicrosecond = 1e-6;
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

/// The whole level nearest a number of divisions from the centre line, halves away from it.
constexpr int LevelOfDivision(int divisions) {
  const double levels = wire::kLevelsPerDivision * divisions;
  return static_cast<int>(levels + (levels < 0 ? -0.5 : 0.5));
}

/// Levels of the division marks, bottom to top: -125, -94, -63, -31, 0, 31, 63, 94, 125.
constexpr std::array<int, 2 * kLevelDivisions + 1> kDivisionLevels = [] {
  std::array<int, 2 * kLevelDivisions + 1> levels{};
  for (int k = -kLevelDivisions; k <= kLevelDivisions; ++k) {
    levels[k + kLevelDivisions] = LevelOfDivision(k);
  }
  return levels;
}();
static_assert(kDivisionLevels.back() == kCentreRow, "the top mark is the top row");

int ClampTo(CursorId id, int pixel) {
  return std::clamp(pixel, 0, IsTimeCursor(id) ? kLastColumn : kLastRow);
}

/// The next time position on a whole division, to the right (step > 0) or left.
int NextDivisionPosition(int position, int step) {
  const int division = position / kPositionsPerDivision;  // positions are >= 0 here
  if (step > 0) return (division + 1) * kPositionsPerDivision;
  const bool onMark = position % kPositionsPerDivision == 0;
  return (onMark ? division - 1 : division) * kPositionsPerDivision;
}

/// The next division mark's level, above (up) or below the level; the level itself past the last.
int NextDivisionLevel(int level, bool up) {
  if (up) {
    for (int mark : kDivisionLevels) {
      if (mark > level) return mark;
    }
  } else {
    for (auto mark = kDivisionLevels.rbegin(); mark != kDivisionLevels.rend(); ++mark) {
      if (*mark < level) return *mark;
    }
  }
  return level;
}

/// Seconds from the frame's first sample to a column: under the magnifier the screen shows five
/// positions a sample from the magnifier's first slot.
double SecondsAt(int column, const ScopePanel& panel) {
  const std::int32_t microsPerSample = MicrosecondsPerSample(panel.TimeBaseIndex);
  if (microsPerSample <= 0) return kUnknown;
  const double position = TimePositionOfColumn(column);
  const double samples = panel.Magnify ? panel.MagnifyStart + position / kMagnification : position;
  return samples * microsPerSample * kSecondsPerMicrosecond;
}

void AppendSeconds(FixedText& out, double seconds) {
  AppendEngineering(out, seconds, "s", Zeros::Keep);
}

void AppendVolts(FixedText& out, double volts) {
  AppendEngineering(out, volts, "V", Zeros::Keep);
}

constexpr std::string_view kChannelNames[2] = {"CH1", "CH2"};

}  // namespace

CursorPositions::CursorPositions()
    : pixels_{ColumnOfTimePosition(2 * kPositionsPerDivision),
              ColumnOfTimePosition(kTimePositions - 2 * kPositionsPerDivision),
              RowOfLevel(kDivisionLevels[kLevelDivisions + 2]),
              RowOfLevel(kDivisionLevels[kLevelDivisions - 2])} {}

void CursorPositions::Set(CursorId id, int pixel) {
  pixels_[static_cast<int>(id)] = ClampTo(id, pixel);
}

void CursorPositions::MoveByPixels(CursorId id, int pixels) {
  // Both far beyond the screen: the sum cannot overflow before the clamp.
  constexpr int kFarther = 4 * kScreenWidth;
  Set(id, At(id) + std::clamp(pixels, -kFarther, kFarther));
}

void CursorPositions::MoveByDivisions(CursorId id, int divisions) {
  const int step = divisions > 0 ? 1 : -1;
  // More steps than the screen has divisions change nothing more.
  const long long steps =
      std::min(std::llabs(static_cast<long long>(divisions)), wire::kDivisionsPerSweep + 1LL);
  for (long long i = 0; i < steps; ++i) {
    if (IsTimeCursor(id)) {
      const int position = NextDivisionPosition(TimePositionOfColumn(At(id)), step);
      Set(id, ColumnOfTimePosition(std::clamp(position, 0, kTimePositions)));
    } else {
      // Down the screen is down in level.
      Set(id, RowOfLevel(NextDivisionLevel(LevelOfRow(At(id)), step < 0)));
    }
  }
}

bool CursorPositions::Nearest(int x, int y, CursorId& nearest) const {
  int best = kCursorGrabPixels + 1;
  for (CursorId id : kCursorIds) {
    const int distance = std::abs((IsTimeCursor(id) ? x : y) - At(id));
    if (distance < best) {
      best = distance;
      nearest = id;
    }
  }
  return best <= kCursorGrabPixels;
}

int TimePositionOfColumn(int column) {
  // The inverse of the traces' SampleToX, rounded to the nearest position.
  const int clamped = std::clamp(column, 0, kLastColumn);
  return (clamped * kTimePositions + kScreenWidth / 2) / kScreenWidth;
}

int ColumnOfTimePosition(int position) {
  return std::clamp(SampleToX(position), 0, kLastColumn);
}

int TriggerPositionOfRow(int row, int minimum, int maximum) {
  // TriggerLevelOf(p) = centre - p, and a level's row is centre - level: the row is the position.
  const int level = LevelOfRow(std::clamp(row, 0, kLastRow));
  const int position = TriggerLevelOf(0) - level;
  return minimum <= maximum ? std::clamp(position, minimum, maximum) : position;
}

CursorReadings ReadCursors(const CursorPositions& cursors, const ScopePanel& panel, int channel) {
  CursorReadings readings{};
  readings.T1 = SecondsAt(cursors.At(CursorId::T1), panel);
  readings.T2 = SecondsAt(cursors.At(CursorId::T2), panel);
  readings.Dt = readings.T2 - readings.T1;
  readings.InverseDt = readings.Dt != 0.0 ? 1.0 / std::fabs(readings.Dt) : kUnknown;

  const ChannelPanel& scale = panel.Ch[channel == 1 ? 1 : 0];
  const double voltsPerLevel = VoltsPerLevel(scale);
  const bool known = std::isfinite(voltsPerLevel) && voltsPerLevel > 0.0;
  readings.V1 = known ? LevelOfRow(cursors.At(CursorId::V1)) * voltsPerLevel : kUnknown;
  readings.V2 = known ? LevelOfRow(cursors.At(CursorId::V2)) * voltsPerLevel : kUnknown;
  readings.Dv = readings.V2 - readings.V1;
  readings.FromOffCentre = PositionOffCentre(scale);
  return readings;
}

const FixedText& CursorTexts::Line(int index) const {
  switch (index) {
    case 0:
      return Times;
    case 1:
      return TimeDelta;
    case 2:
      return Volts;
    default:
      return VoltDelta;
  }
}

void MakeCursorTexts(const CursorReadings& readings, int channel, CursorTexts& texts) {
  texts.Times.Clear();
  texts.Times.Append("t1 ");
  AppendSeconds(texts.Times, readings.T1);
  texts.Times.Append("  t2 ");
  AppendSeconds(texts.Times, readings.T2);

  texts.TimeDelta.Clear();
  texts.TimeDelta.Append("dt ");
  AppendSeconds(texts.TimeDelta, readings.Dt);
  texts.TimeDelta.Append("  1/dt ");
  AppendEngineering(texts.TimeDelta, readings.InverseDt, "Hz", Zeros::Keep);

  // Levels count from the centre line; off centre that is not 0 V, and the labels say so. A
  // difference holds wherever the centre is.
  const std::string_view mark = readings.FromOffCentre ? "* " : " ";
  texts.Volts.Clear();
  texts.Volts.Append(kChannelNames[channel == 1 ? 1 : 0]);
  texts.Volts.Append(" V1");
  texts.Volts.Append(mark);
  AppendVolts(texts.Volts, readings.V1);
  texts.Volts.Append("  V2");
  texts.Volts.Append(mark);
  AppendVolts(texts.Volts, readings.V2);

  texts.VoltDelta.Clear();
  texts.VoltDelta.Append("dV ");
  AppendVolts(texts.VoltDelta, readings.Dv);
}

void MakeTriggerLevelText(const ScopePanel& panel, FixedText& text) {
  // The control frame's source bit is set for any index but 0.
  const ChannelPanel& source = panel.Ch[panel.TrigSourceIndex == 0 ? 0 : 1];
  const double voltsPerLevel = VoltsPerLevel(source);
  const bool known = std::isfinite(voltsPerLevel) && voltsPerLevel > 0.0;
  text.Clear();
  text.Append(PositionOffCentre(source) ? "Trig* " : "Trig ");
  AppendVolts(text, known ? TriggerLevelOf(panel.TrigLevelPosition) * voltsPerLevel : kUnknown);
}

}  // namespace scope
