#pragma once
// Decodes the device's sample stream: 0xFF starts a frame, 0x01..0xFE are samples (byte - 128),
// 0x00 ends the frame and is stored as one more sample of level -128.

#include <cstdint>
#include <limits>

#include "scope/AcquisitionCycle.h"

constexpr int kMaxBytesPerPump = 550;
constexpr std::uint8_t kFrameStart = 0xFF;
constexpr std::uint8_t kFrameEnd = 0x00;

/// Running state of the receive path; lives as long as the program and is never reset by a reopen.
struct ReceiveState {
  std::int32_t RxIndex = 0;      ///< running position the next stored sample gets
  std::int32_t HoldLatched = 0;  ///< 1 once a frame start came while Hold was ticked
};

/// What one pump call touches besides the stream.
struct PumpTargets {
  ReceiveState& State;
  std::int32_t& NoSignalMs;
  std::int32_t& TrigLampMs;
};

/// Reads at most 550 bytes and no further than the first frame end. Source needs
/// `int ReadByte()` (-1 when nothing waits); Store needs `void StoreSample(int32_t, int32_t)`.
/// Returns true when a frame end was read, so that the caller redraws the screen.
template <class Source, class Store>
bool PumpStream(Source& source, Store& store, bool holdTicked, PumpTargets targets) {
  if (!holdTicked) targets.State.HoldLatched = 0;
  for (int n = 0; n < kMaxBytesPerPump; ++n) {
    const int byte = source.ReadByte();
    if (byte < 0) return false;
    if (byte == kFrameStart) {
      // The device never sends 0xFF inside a frame, so it always restarts the index.
      targets.State.RxIndex = 0;
      targets.TrigLampMs = kTrigLampReloadMs;
      if (holdTicked) targets.State.HoldLatched = 1;
      continue;
    }
    if (targets.State.HoldLatched == 0) {
      store.StoreSample(targets.State.RxIndex, byte - 128);
      // A stream that never sends 0xFF would otherwise overflow the index after 2^31 bytes;
      // the store drops every position from 500 on, so stopping at the top changes nothing else.
      if (targets.State.RxIndex < std::numeric_limits<std::int32_t>::max()) ++targets.State.RxIndex;
    }
    targets.NoSignalMs = kNoSignalReloadMs;
    if (byte == kFrameEnd) return true;  // at most one frame end per call: one redraw per tick
  }
  return false;
}
