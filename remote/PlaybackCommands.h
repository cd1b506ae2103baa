// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PLAYback commands: a recording played in KARU, paused, stepped, moved to a frame or a
// time, and sped up or slowed down from a remote client. The window provides the control while
// a recording plays; without one, the settings answer a settings conflict and STATe? says STOP.

#include <cstdint>

#include "remote/CommandContext.h"

namespace remote {

/// The recording being played, as the remote commands drive it. Frames count from 1.
class PlaybackControl {
 public:
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  /// One frame on, pausing first.
  virtual void Step() = 0;
  /// Shows frame `number` (1 to FrameCount()).
  virtual void SeekFrame(std::uint64_t number) = 0;
  /// Shows the frame taken `seconds` after the first (clamped to the recording's length).
  virtual void SeekSeconds(double seconds) = 0;
  /// False for a speed outside x0.25 to x8.
  virtual bool SetSpeed(double speed) = 0;
  virtual double Speed() const = 0;
  virtual std::uint64_t Frame() const = 0;
  virtual std::uint64_t FrameCount() const = 0;
  virtual bool Paused() const = 0;
  /// Played to its last frame.
  virtual bool Ended() const = 0;

 protected:
  ~PlaybackControl() = default;
};

namespace command {

CommandResult PlaybackPause(Context& context);
CommandResult PlaybackResume(Context& context);
CommandResult PlaybackStep(Context& context);
CommandResult PlaybackSetFrame(Context& context);
CommandResult PlaybackAskFrame(Context& context);
CommandResult PlaybackSeek(Context& context);
CommandResult PlaybackSetSpeed(Context& context);
CommandResult PlaybackAskSpeed(Context& context);
/// STOP (nothing plays), PLAY, PAUSE or END.
CommandResult PlaybackAskState(Context& context);

}  // namespace command

}  // namespace remote
