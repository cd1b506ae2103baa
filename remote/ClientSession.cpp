// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ClientSession.h"

namespace remote {

ClientSession::ClientSession(RemotePanel& panel, std::string identity)
    : panel_(panel), processor_(panel, errors_, std::move(identity)) {}

ClientSession::ClientSession(RemotePanel& panel, RemoteAnalysis& analysis, std::string identity)
    : panel_(panel), processor_(panel, analysis, errors_, std::move(identity)) {}

std::size_t ClientSession::InputRoom() const {
  if (Waiting() || lineOpen_ || output_.size() >= kMaxOutputBytes) return 0;
  // One line's cap and its line end: a longer line is dropped as the bytes come.
  return kMaxLineBytes + 1 - input_.size();
}

std::size_t ClientSession::Receive(std::string_view bytes) {
  std::size_t taken = 0;
  while (taken < bytes.size() && InputRoom() > 0) {
    const std::string_view rest = bytes.substr(taken);
    const std::size_t end = rest.find('\n');
    if (overlong_) {
      // The rest of a line too long to keep: dropped up to its end.
      if (end == std::string_view::npos) return bytes.size();
      overlong_ = false;
      taken += end + 1;
      continue;
    }
    const std::size_t room = InputRoom();
    if (end == std::string_view::npos || end >= room) {
      const std::size_t part = rest.size() < room ? rest.size() : room;
      input_.append(rest.substr(0, part));
      taken += part;
      if (input_.size() > kMaxLineBytes) {
        input_.clear();
        overlong_ = true;
        errors_.Push(error::kInputOverrun, "line longer than 4096 bytes");
      }
      continue;
    }
    input_.append(rest.substr(0, end));
    taken += end + 1;
    line_ = ParseLine(input_);
    input_.clear();
    next_ = 0;
    lineOpen_ = true;
    processor_.StartLine();
    Run();
  }
  return taken;
}

void ClientSession::Run() {
  if (lineOpen_ && RunLine()) EndLine();
}

bool ClientSession::RunLine() {
  while (next_ < line_.Commands.size()) {
    processor_.SetMessageAvailable(!output_.empty() || replied_);
    const CommandResult result = processor_.Run(line_.Commands[next_++]);
    if (result.HasReply) AddReply(result.Reply);
    if (result.WaitFrames > 0) {
      waitFrames_ = result.WaitFrames;
      waitAsked_ = result.WaitFrames;
      waitReply_ = result.Wait;
      // The commands before have changed the panel already; the next control frame carries it.
      waitControlFrames_ = panel_.ControlFramesSent() + 1;
      waitLastSequence_ = panel_.LastFrame().Sequence;
      return false;
    }
  }
  return true;
}

void ClientSession::EndLine() {
  if (line_.Error != 0) errors_.Push(line_.Error, line_.Detail);
  if (replied_) output_ += replies_ + "\n";
  replies_.clear();
  replied_ = false;
  line_ = {};
  lineOpen_ = false;
}

void ClientSession::AddReply(std::string_view reply) {
  if (replied_) replies_ += ';';
  replies_ += reply;
  replied_ = true;
}

void ClientSession::FrameTaken() {
  if (!Waiting()) return;
  const FrameStamp frame = panel_.LastFrame();
  if (frame.Sequence <= waitLastSequence_ || frame.ControlFramesBefore < waitControlFrames_) {
    return;
  }
  waitLastSequence_ = frame.Sequence;
  if (--waitFrames_ > 0) return;
  EndWait(waitAsked_);
}

void ClientSession::WaitTimedOut() {
  if (!Waiting()) return;
  if (waitReply_ != WaitReply::FrameCount) {
    errors_.Push(error::kHardware, "no frame came within the wait");
  }
  EndWait(waitAsked_ - waitFrames_);
}

void ClientSession::EndWait(int framesTaken) {
  waitFrames_ = 0;
  switch (waitReply_) {
    case WaitReply::FrameCount:
      AddReply(std::to_string(framesTaken));
      break;
    case WaitReply::Complete:
      AddReply("1");
      break;
    case WaitReply::Nothing:
      break;
  }
  Run();
}

}  // namespace remote
