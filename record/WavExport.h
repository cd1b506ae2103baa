// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stretch of frames as a WAV file: 2 channels (CH1 left, CH2 right), 16-bit PCM at the sample
// rate of the time base, written as it is read (one frame in memory at a time).
//
// Scale: full scale is 128 levels, so a sample is its level times 256 and the screen's edge
// (+-125 levels, 4 divisions) lies at +-32000 (97.7 % of full scale); the levels the line can
// carry, -127 to +126, fit without clipping. The volts per level of each channel and the time
// base go into the file's LIST/INFO comment (ICMT): volts = sample / 256 * volts per level.

#include <cstdint>
#include <cstdio>
#include <string>

#include "record/ExportFrames.h"

namespace record {

constexpr std::int32_t kWavUnitsPerLevel = 256;
/// The most samples of each channel a WAV holds: its sizes are 32-bit.
constexpr std::uint64_t kMaxWavSlots = (0xFFFF'FFFFull - 1024) / 4;

/// The 16-bit sample of a level.
constexpr std::int16_t WavSampleOfLevel(std::int32_t level) {
  return static_cast<std::int16_t>(level * kWavUnitsPerLevel);
}

/// The ICMT text of a stretch: each channel's volts per level with its range and gain, the time
/// base and the frames it holds.
std::string WavComment(const Stretch& stretch);

/// Writes the stretch's frames (`frames` is taken to the stretch's start) to `out`; false with
/// `why` set when reading or writing failed.
bool WriteWav(FrameSource& frames, const Stretch& stretch, std::FILE* out, std::string& why);

}  // namespace record
