// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pace of a recording played back: given the time now, which frame is due; pause, step, seek
// by time or by frame number, and the speed. Plain arithmetic over the index's frame times; the
// caller reads the frames and shows them. Times are ns on any steady clock of the caller's.

#include <cstddef>
#include <cstdint>

#include "record/RecordingIndex.h"

namespace record {

/// The speeds playing takes, slowest and fastest.
constexpr double kMinPlaySpeed = 0.25;
constexpr double kMaxPlaySpeed = 8.0;
/// How long a mark of the line shows, in recording time, from its own time on.
constexpr std::int64_t kMarkShownNs = 2'000'000'000;

class RecordingPlayer {
 public:
  /// Plays `index` (which must outlive the player and hold a frame) from its first frame.
  RecordingPlayer(const RecordingIndex& index, std::int64_t nowNs);

  /// Moves on to the newest frame due by `nowNs`; how many frames it moved by (0 when none is
  /// new): the frames Position() - n + 1 to Position() are those to show, in order.
  std::size_t Advance(std::int64_t nowNs);

  void Pause(std::int64_t nowNs);
  /// Plays on from where it stands; from the first frame again when it had ended.
  void Resume(std::int64_t nowNs);
  bool Paused() const { return paused_; }
  /// Played to the last frame (and stands there, paused).
  bool Ended() const { return ended_; }

  /// One frame on (delta 1) or back (-1), pausing first; whether the position changed.
  bool Step(int delta, std::int64_t nowNs);
  /// Goes to frame `number` (0 for the first; past the last: the last); playing goes on from it.
  void SeekFrame(std::size_t number, std::int64_t nowNs);
  /// Goes to `seconds` from the first frame (clamped to the recording), to the frame shown then.
  void SeekSeconds(double seconds, std::int64_t nowNs);

  /// False, changing nothing, for a speed outside kMinPlaySpeed..kMaxPlaySpeed (or not a number).
  bool SetSpeed(double speed, std::int64_t nowNs);
  double Speed() const { return speed_; }

  /// The frame shown (0 for the first) and how many there are.
  std::size_t Position() const { return position_; }
  std::size_t FrameCount() const { return index_.Frames.size(); }
  /// Where playing stands in the recording: ns from its first frame.
  std::int64_t PlayheadNs(std::int64_t nowNs) const;
  /// The latest mark at most kMarkShownNs before the playhead; null when none shows.
  const IndexedMark* MarkShown(std::int64_t nowNs) const;

 private:
  /// Anchors the clock: the playhead is `playheadNs` at `nowNs`.
  void Anchor(std::int64_t playheadNs, std::int64_t nowNs);
  /// The last frame taken at or before `playheadNs`.
  std::size_t FrameAt(std::int64_t playheadNs) const;
  std::int64_t LastTimeNs() const { return index_.Frames.back().TimeNs; }

  const RecordingIndex& index_;
  std::size_t position_ = 0;
  bool paused_ = false;
  bool ended_ = false;
  double speed_ = 1.0;
  std::int64_t anchorPlayheadNs_ = 0;
  std::int64_t anchorNowNs_ = 0;
};

}  // namespace record
