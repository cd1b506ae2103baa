// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordingPlayer.h"

#include <algorithm>
#include <cmath>

namespace record {

RecordingPlayer::RecordingPlayer(const RecordingIndex& index, std::int64_t nowNs) : index_(index) {
  Anchor(0, nowNs);
}

void RecordingPlayer::Anchor(std::int64_t playheadNs, std::int64_t nowNs) {
  anchorPlayheadNs_ = playheadNs;
  anchorNowNs_ = nowNs;
}

std::int64_t RecordingPlayer::PlayheadNs(std::int64_t nowNs) const {
  if (paused_) return anchorPlayheadNs_;
  // In double, clamped before it goes back to ns: a clock far ahead never overflows.
  const double elapsed = static_cast<double>(ElapsedNs(anchorNowNs_, nowNs)) * speed_;
  const double playhead =
      std::clamp(static_cast<double>(anchorPlayheadNs_) + std::max(elapsed, 0.0), 0.0,
                 static_cast<double>(LastTimeNs()));
  return static_cast<std::int64_t>(playhead);
}

std::size_t RecordingPlayer::FrameAt(std::int64_t playheadNs) const {
  const auto& frames = index_.Frames;
  const auto after = std::upper_bound(
      frames.begin(), frames.end(), playheadNs,
      [](std::int64_t time, const IndexedFrame& frame) { return time < frame.TimeNs; });
  return after == frames.begin() ? 0 : static_cast<std::size_t>(after - frames.begin()) - 1;
}

std::size_t RecordingPlayer::Advance(std::int64_t nowNs) {
  if (paused_) return 0;
  const std::size_t due = FrameAt(PlayheadNs(nowNs));
  const std::size_t moved = due > position_ ? due - position_ : 0;
  position_ += moved;
  if (position_ + 1 == FrameCount()) {  // on the last frame: nothing more will come
    ended_ = true;
    paused_ = true;
    Anchor(LastTimeNs(), nowNs);
  }
  return moved;
}

void RecordingPlayer::Pause(std::int64_t nowNs) {
  if (paused_) return;
  Anchor(PlayheadNs(nowNs), nowNs);
  paused_ = true;
}

void RecordingPlayer::Resume(std::int64_t nowNs) {
  if (!paused_) return;
  if (ended_) {
    position_ = 0;
    ended_ = false;
    Anchor(0, nowNs);
  } else {
    Anchor(anchorPlayheadNs_, nowNs);
  }
  paused_ = false;
}

bool RecordingPlayer::Step(int delta, std::int64_t nowNs) {
  Pause(nowNs);
  const std::size_t before = position_;
  if (delta > 0 && position_ + 1 < FrameCount()) ++position_;
  if (delta < 0 && position_ > 0) --position_;
  ended_ = position_ + 1 == FrameCount();
  Anchor(index_.Frames[position_].TimeNs, nowNs);
  return position_ != before;
}

void RecordingPlayer::SeekFrame(std::size_t number, std::int64_t nowNs) {
  position_ = std::min(number, FrameCount() - 1);
  ended_ = false;
  Anchor(index_.Frames[position_].TimeNs, nowNs);
}

void RecordingPlayer::SeekSeconds(double seconds, std::int64_t nowNs) {
  const double last = static_cast<double>(LastTimeNs());
  const double ns = std::isnan(seconds) ? 0.0 : std::clamp(seconds * 1e9, 0.0, last);
  const auto playhead = static_cast<std::int64_t>(std::llround(ns));  // 0.2 s is 200 ms whole
  position_ = FrameAt(playhead);
  ended_ = false;
  Anchor(playhead, nowNs);
}

bool RecordingPlayer::SetSpeed(double speed, std::int64_t nowNs) {
  if (!(speed >= kMinPlaySpeed && speed <= kMaxPlaySpeed)) return false;
  Anchor(PlayheadNs(nowNs), nowNs);
  speed_ = speed;
  return true;
}

const IndexedMark* RecordingPlayer::MarkShown(std::int64_t nowNs) const {
  const std::int64_t playhead = PlayheadNs(nowNs);
  const auto& marks = index_.Marks;
  const auto after = std::upper_bound(
      marks.begin(), marks.end(), playhead,
      [](std::int64_t time, const IndexedMark& mark) { return time < mark.TimeNs; });
  if (after == marks.begin()) return nullptr;
  const IndexedMark& mark = *(after - 1);
  return playhead - mark.TimeNs < kMarkShownNs ? &mark : nullptr;
}

}  // namespace record
