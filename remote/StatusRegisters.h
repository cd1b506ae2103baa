// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One client's status registers as IEEE 488.2 has them: the standard event status register
// with its enable mask, and the status byte built from it, the error queue and the replies
// waiting, with its service request enable mask. *OPC arms the operation complete event, which
// is set once a whole frame has been taken under the panel as the commands before it set it.

#include <cstdint>

#include "remote/ErrorQueue.h"
#include "remote/RemotePanel.h"

namespace remote {

// The bits of the status byte.
// clang-format off
namespace status {
constexpr std::uint8_t kErrorQueued      = 0x04;  // EAV: the error queue is not empty
constexpr std::uint8_t kMessageAvailable = 0x10;  // MAV: a reply waits to be read
constexpr std::uint8_t kEventSummary     = 0x20;  // ESB: an enabled event is set
constexpr std::uint8_t kServiceRequest   = 0x40;  // MSS: an enabled bit of the byte is set
}  // namespace status
// clang-format on

class StatusRegisters {
 public:
  /// Takes the events of the errors pushed since the last call, and the operation complete
  /// event once its frame is there; every reading of the registers does this first.
  void Update(ErrorQueue& errors, const FrameStamp& lastFrame);
  /// *ESR?: the event register, cleared by the reading.
  std::uint8_t TakeEvents();
  std::uint8_t EventEnable() const { return eventEnable_; }
  void SetEventEnable(std::uint8_t mask) { eventEnable_ = mask; }
  std::uint8_t ServiceEnable() const { return serviceEnable_; }
  /// *SRE: bit 6 cannot be enabled, as the standard says.
  void SetServiceEnable(std::uint8_t mask) {
    serviceEnable_ = mask & static_cast<std::uint8_t>(~status::kServiceRequest);
  }
  /// *STB?: the status byte, with MSS when an enabled bit is set.
  std::uint8_t StatusByte(bool errorQueued, bool messageAvailable) const;
  /// *OPC: complete once a frame ends that started after the control frame numbered
  /// controlFramesBefore had gone out, and is newer than lastFrame.
  void ArmOperationComplete(const FrameStamp& lastFrame, std::uint64_t controlFramesBefore);
  bool OperationPending() const { return opcPending_; }
  /// *CLS: the events and a pending *OPC go; the enable masks stay.
  void Clear();
  /// *RST: a pending *OPC goes; the registers stay.
  void Reset() { opcPending_ = false; }

 private:
  std::uint8_t events_ = 0;
  std::uint8_t eventEnable_ = 0;
  std::uint8_t serviceEnable_ = 0;
  bool opcPending_ = false;
  std::uint64_t opcSequence_ = 0;       ///< the last frame when *OPC came
  std::uint64_t opcControlFrames_ = 0;  ///< a frame counts if this many went before its start
};

}  // namespace remote
