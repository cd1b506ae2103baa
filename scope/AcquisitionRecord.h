// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last whole frame the instrument took, as every reading uses it: the samples exactly as they
// came (never the frame end's code), the panel the frame was taken under, when it ended and its
// number. The store goes on filling with the next frame; a record changes only at a frame end, so
// a measurement, a waveform, a CSV and a recorded frame never mix two frames or two scales.

#include <cstddef>
#include <cstdint>

#include "scope/PanelScale.h"
#include "scope/SampleStore.h"
#include "wire/ControlFrameLayout.h"

namespace scope {

constexpr int kSamplesPerChannel = kPositionsPerFrame / 2;  ///< 250 in a full frame

/// One channel's samples of a record: levels (byte - 128) in arrival order.
struct ChannelSamples {
  const std::int32_t* Levels = nullptr;
  int Count = 0;
};

struct AcquisitionRecord {
  /// The sample bytes as they came, channels interleaved (CH1 first); at most 500.
  std::uint8_t Bytes[kPositionsPerFrame];
  std::size_t ByteCount;
  std::int32_t Levels[2][kSamplesPerChannel];  ///< CH1, CH2
  int Count[2];
  /// The panel's scales as the control frame last sent before the frame's start carried them
  /// (the current panel if none had been sent). The magnifier and Hold are the screen's, not the
  /// frame's, and read as off.
  ScopePanel Panel;
  wire::ControlFrame Control;  ///< that control frame; all zero if none had been sent
  /// Control frames handed to the line before the frame's start (of them, the last is Control).
  std::uint64_t ControlFramesBefore;
  std::uint32_t EndTickMs;  ///< the tick clock when its end was read
  std::uint64_t Sequence;   ///< 1 for the first record; 0 while there is none

  ChannelSamples Channel(int channel) const { return {Levels[channel], Count[channel]}; }
  bool Empty() const { return Sequence == 0; }
};

/// Fills the record's bytes and both channels' levels from a frame's sample bytes (count is cut
/// to 500); the rest of the record is the caller's.
void FillRecordSamples(AcquisitionRecord& record, const std::uint8_t* bytes, std::size_t count);

/// A sample store's channel as the screen draws it: the slots before the one last written.
ChannelSamples DrawnSamples(const ChannelBuffer& channel);

}  // namespace scope
