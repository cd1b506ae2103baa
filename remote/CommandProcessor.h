// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one parsed command against the panel: finds its header in the table of commands, reads its
// parameters, sets or asks, and puts every fault in the error queue instead of a reply.

#include <string>
#include <vector>

#include "remote/ErrorQueue.h"
#include "remote/RemoteAnalysis.h"
#include "remote/RemotePanel.h"
#include "remote/ScpiParser.h"
#include "remote/StatusRegisters.h"

namespace remote {

/// The reply to a command that cannot be answered as a number: no such value.
constexpr std::string_view kNotANumber = "9.91E+37";
/// The most frames one WAIT:FRAM? may wait for.
constexpr int kMaxWaitFrames = 1000;

/// What a waiting command answers once its frames are taken.
enum class WaitReply {
  FrameCount,  ///< WAIT:FRAM? N: N, or the frames taken so far when the wait times out
  Complete,    ///< *OPC?: 1
  Nothing,     ///< *WAI
};

struct CommandResult {
  bool HasReply = false;
  std::string Reply;  ///< text or a definite-length block, without the line end
  /// The rest of the line waits for this many whole frames taken under the panel as every
  /// command before has set it (they started after the next control frame went out).
  int WaitFrames = 0;
  WaitReply Wait = WaitReply::FrameCount;
};

/// How a WAV:DATA? without a channel sends the samples.
enum class WaveformFormat {
  Byte,   ///< a block of unsigned bytes: the level plus 128, as the device sent it
  Ascii,  ///< volts, separated by commas
};

/// What one client has chosen and what has happened to it, beside its error queue.
struct ClientState {
  StatusRegisters Status;
  int WaveformSource = 0;  ///< 0 or 1: the channel of WAV:DATA? and WAV:PRE? without one
  WaveformFormat Format = WaveformFormat::Byte;
  /// WAV:SOUR or WAV:FORM was sent: WAV:DATA? and WAV:PRE? without a channel take the common
  /// form from then on; before, they answer KARU's own form for CH1, as they always did.
  bool CommonWaveform = false;
  /// A reply waits to be read (MAV); the session tells before each command.
  bool MessageAvailable = false;
  /// The auto-set this client started last, until its end has been reported; 0 for none.
  std::uint64_t AutoSetAwaited = 0;
};

class CommandProcessor {
 public:
  /// identity: the reply to *IDN?. The panel and the queue must outlive the processor.
  CommandProcessor(RemotePanel& panel, ErrorQueue& errors, std::string identity);
  /// With the screen's analysis functions beside the panel; it too must outlive the processor.
  /// Without them, their commands answer an execution error.
  CommandProcessor(RemotePanel& panel, RemoteAnalysis& analysis, ErrorQueue& errors,
                   std::string identity);

  /// A new line begins: headers start at the root again.
  void StartLine() { path_.clear(); }
  /// Runs one command. A header without a leading ':' after a ';' is looked up first under the
  /// previous command's subsystem ("TRIG:SOUR CH1;SLOP FALL"), then from the root.
  CommandResult Run(const ParsedCommand& command);
  /// The session tells whether replies wait unread, for the status byte's MAV.
  void SetMessageAvailable(bool available) { state_.MessageAvailable = available; }
  const ClientState& State() const { return state_; }

  struct Entry;

 private:
  const Entry* Find(const std::vector<Mnemonic>& header, bool common, int& suffix,
                    bool& suffixOutOfRange) const;

  RemotePanel& panel_;
  RemoteAnalysis* analysis_ = nullptr;
  ErrorQueue& errors_;
  std::string identity_;
  std::vector<Mnemonic> path_;  ///< the subsystem of the previous command in this line
  ClientState state_;
};

}  // namespace remote
