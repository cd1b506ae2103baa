// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one parsed command against the panel: finds its header in the table of commands, reads its
// parameters, sets or asks, and puts every fault in the error queue instead of a reply.

#include <string>
#include <vector>

#include "remote/ErrorQueue.h"
#include "remote/RemotePanel.h"
#include "remote/ScpiParser.h"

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

class CommandProcessor {
 public:
  /// identity: the reply to *IDN?. The panel and the queue must outlive the processor.
  CommandProcessor(RemotePanel& panel, ErrorQueue& errors, std::string identity);

  /// A new line begins: headers start at the root again.
  void StartLine() { path_.clear(); }
  /// Runs one command. A header without a leading ':' after a ';' is looked up first under the
  /// previous command's subsystem ("TRIG:SOUR CH1;SLOP FALL"), then from the root.
  CommandResult Run(const ParsedCommand& command);

  struct Entry;

 private:
  const Entry* Find(const std::vector<Mnemonic>& header, bool common, int& suffix,
                    bool& suffixOutOfRange) const;

  RemotePanel& panel_;
  ErrorQueue& errors_;
  std::string identity_;
  std::vector<Mnemonic> path_;  ///< the subsystem of the previous command in this line
};

}  // namespace remote
