// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decodes the device's sample stream: 0xFF starts a frame, 0x01..0xFE are samples (byte - 128),
// 0x00 ends the frame and is stored as one more sample of level -128.

#include <cstdint>
#include <limits>

namespace serial {

constexpr int kMaxBytesPerPump = 550;
constexpr std::uint8_t kFrameStart = 0xFF;
constexpr std::uint8_t kFrameEnd = 0x00;

/// Running state of the receive path; lives as long as the program and is never reset by a reopen.
struct ReceiveState {
  std::int32_t RxIndex = 0;  ///< running position the next stored sample gets
  /// 1 from a frame start that came while Hold was ticked to the first frame start after Hold
  /// was unticked: a frame is stored whole from its start or not at all.
  std::int32_t HoldLatched = 0;
};

/// What one pump call saw, for the caller's lamp, no-signal countdown and redraw.
struct PumpResult {
  bool FrameEnded = false;     ///< a frame end was read: redraw the screen
  bool SawFrameStart = false;  ///< at least one 0xFF was read
  bool SawSample = false;      ///< at least one byte other than 0xFF was read, stored or held
};

/// Reads at most 550 bytes and no further than the first frame end. Source needs
/// `int ReadByte()` (-1 when nothing waits); Store needs `void StoreSample(int32_t, int32_t)`.
template <class Source, class Store>
PumpResult PumpStream(Source& source, Store& store, bool holdTicked, ReceiveState& state) {
  PumpResult seen;
  for (int n = 0; n < kMaxBytesPerPump; ++n) {
    const int byte = source.ReadByte();
    if (byte < 0) return seen;
    if (byte == kFrameStart) {
      // The device never sends 0xFF inside a frame, so it always restarts the index.
      state.RxIndex = 0;
      seen.SawFrameStart = true;
      // Hold takes effect at a frame start only: unticked in the middle of a frame, storing
      // would resume at the wrong position, with the channels swapped.
      state.HoldLatched = holdTicked ? 1 : 0;
      continue;
    }
    if (state.HoldLatched == 0) {
      store.StoreSample(state.RxIndex, byte - 128);
      // A stream that never sends 0xFF would otherwise overflow the index after 2^31 bytes;
      // the store drops every position from 500 on, so stopping at the top changes nothing else.
      if (state.RxIndex < std::numeric_limits<std::int32_t>::max()) ++state.RxIndex;
    }
    seen.SawSample = true;
    if (byte == kFrameEnd) {
      seen.FrameEnded = true;  // at most one frame end per call: one redraw per tick
      return seen;
    }
  }
  return seen;
}

}  // namespace serial
