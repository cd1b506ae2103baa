// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/PlaybackCommands.h"

#include <cmath>

namespace remote::command {

namespace {

/// The control of the recording playing, or a settings conflict in the queue when none plays.
PlaybackControl* Playing(Context& context) {
  PlaybackControl* control = context.Panel.Playback();
  if (!control) Fault(context, error::kSettingsConflict);
  return control;
}

}  // namespace

CommandResult PlaybackPause(Context& context) {
  if (PlaybackControl* control = Playing(context)) control->Pause();
  return NoReply();
}

CommandResult PlaybackResume(Context& context) {
  if (PlaybackControl* control = Playing(context)) control->Resume();
  return NoReply();
}

CommandResult PlaybackStep(Context& context) {
  if (PlaybackControl* control = Playing(context)) control->Step();
  return NoReply();
}

CommandResult PlaybackSetFrame(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto number = NumberIn(context, *p, "");
  if (!number) return NoReply();
  PlaybackControl* control = Playing(context);
  if (!control) return NoReply();
  if (*number != std::floor(*number) || *number < 1 ||
      *number > static_cast<double>(control->FrameCount())) {
    return Fault(context, error::kDataOutOfRange);
  }
  control->SeekFrame(static_cast<std::uint64_t>(*number));
  return NoReply();
}

CommandResult PlaybackAskFrame(Context& context) {
  const PlaybackControl* control = context.Panel.Playback();
  return Reply(std::to_string(control ? control->Frame() : 0));
}

CommandResult PlaybackSeek(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto seconds = NumberIn(context, *p, "S");
  if (!seconds) return NoReply();
  PlaybackControl* control = Playing(context);
  if (!control) return NoReply();
  if (!(*seconds >= 0) || std::isinf(*seconds)) return Fault(context, error::kDataOutOfRange);
  control->SeekSeconds(*seconds);
  return NoReply();
}

CommandResult PlaybackSetSpeed(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto speed = NumberIn(context, *p, "");
  if (!speed) return NoReply();
  PlaybackControl* control = Playing(context);
  if (control && !control->SetSpeed(*speed)) return Fault(context, error::kDataOutOfRange);
  return NoReply();
}

CommandResult PlaybackAskSpeed(Context& context) {
  const PlaybackControl* control = context.Panel.Playback();
  return Reply(Number(control ? control->Speed() : 1.0));
}

CommandResult PlaybackAskState(Context& context) {
  const PlaybackControl* control = context.Panel.Playback();
  if (!control) return Reply("STOP");
  if (control->Ended()) return Reply("END");
  return Reply(control->Paused() ? "PAUSE" : "PLAY");
}

}  // namespace remote::command
