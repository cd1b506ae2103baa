// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One connected client: the bytes it sent cut into lines, each line's commands run in their order,
// and the replies of a line joined by ';' and ended by a newline. A WAIT:FRAM?, *OPC? or *WAI
// holds back the rest of its line, and the lines after it, until its frames are taken or it
// times out. A frame counts only when it started after the control frame that carried every
// command before the wait had gone out, so that it was taken under the panel they set.
// Everything it holds is bounded: a line longer than kMaxLineBytes is dropped with an error, no
// more input is taken while kMaxOutputBytes of replies wait, and the error queue is bounded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "remote/CommandProcessor.h"
#include "remote/ErrorQueue.h"
#include "remote/RemotePanel.h"
#include "remote/ScpiParser.h"

namespace remote {

class ClientSession {
 public:
  static constexpr std::size_t kMaxLineBytes = 4096;
  /// Replies beyond this wait for the client to read before more input is taken.
  static constexpr std::size_t kMaxOutputBytes = 64 * 1024;

  /// The panel must outlive the session.
  ClientSession(RemotePanel& panel, std::string identity);
  /// With the screen's analysis functions beside the panel; both must outlive the session.
  ClientSession(RemotePanel& panel, RemoteAnalysis& analysis, std::string identity);

  /// How many more bytes Receive takes now: 0 while a command waits or replies pile up.
  std::size_t InputRoom() const;
  /// Takes at most InputRoom() bytes (the rest is the caller's to offer again) and runs every
  /// whole line it can.
  std::size_t Receive(std::string_view bytes);
  /// A frame was taken (the panel's LastFrame): counts towards a waiting command if it started
  /// under the panel as the commands before it set it; the wait's reply comes with the last.
  void FrameTaken();
  /// The wait times out: WAIT:FRAM? answers the frames taken so far; *OPC? answers 1 and puts
  /// an error in the queue, as its frame never came.
  void WaitTimedOut();
  bool Waiting() const { return waitFrames_ > 0; }
  /// The replies not yet taken; the caller sends them and takes them with TakeOutput.
  std::string_view Output() const { return output_; }
  void TakeOutput(std::size_t bytes) { output_.erase(0, bytes); }
  const ErrorQueue& Errors() const { return errors_; }
  /// The client's status registers and waveform choices.
  const ClientState& State() const { return processor_.State(); }

 private:
  /// Runs the current line and then further lines of the input, until a wait or no whole line.
  void Run();
  /// Runs the current line's commands from the next one; false when one waits.
  bool RunLine();
  void EndLine();
  /// The wait is over: its reply, then the rest of its line and the lines after it.
  void EndWait(int framesTaken);
  void AddReply(std::string_view reply);

  RemotePanel& panel_;
  ErrorQueue errors_;
  CommandProcessor processor_;
  std::string input_;      ///< the bytes of lines not yet run; at most one line's cap
  bool overlong_ = false;  ///< the line being received is too long: dropped up to its end
  ParsedLine line_;        ///< the line being run
  std::size_t next_ = 0;   ///< its next command
  bool lineOpen_ = false;  ///< a line is being run
  std::string replies_;    ///< its replies so far
  bool replied_ = false;   ///< whether it has a reply
  int waitFrames_ = 0;     ///< frames a WAIT:FRAM? still waits for, 0 when none waits
  int waitAsked_ = 0;
  WaitReply waitReply_ = WaitReply::FrameCount;
  std::uint64_t waitControlFrames_ = 0;  ///< a frame counts if this many went before its start
  std::uint64_t waitLastSequence_ = 0;   ///< the last frame counted or seen at the wait's start
  std::string output_;
};

}  // namespace remote
