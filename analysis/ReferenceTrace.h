// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reference traces: one channel of a whole frame kept to compare the live traces with, in memory
// and in a file beside the settings file. The file is a recording (record/RecordFormat.h) of a
// header and one frame record: the frame's samples as received, both channels, and the control
// frame it was taken under, so that any reader of recordings reads it. Which channel the
// reference shows is in the file's name: "karu.ini" keeps reference 1 of CH2 in
// "karu-ref1-ch2.kar".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scope/AcquisitionRecord.h"
#include "scope/PanelScale.h"
#include "wire/ControlFrameLayout.h"

namespace analysis {

constexpr int kReferenceCount = 2;

struct ReferenceTrace {
  bool Present = false;
  int Channel = 0;  ///< the channel it was saved from, 0 or 1
  /// The frame as received (channels interleaved, CH1 first) and its control frame.
  std::uint8_t Bytes[scope::kPositionsPerFrame];
  std::size_t ByteCount = 0;
  wire::ControlFrame Control{};
  /// The scales it was taken under, and its channel's levels.
  scope::ScopePanel Panel{};
  std::int32_t Levels[scope::kSamplesPerChannel];
  int Count = 0;
};

/// Keeps channel 0 or 1 of a whole record; false, and the reference as it was, for none.
bool SaveReference(ReferenceTrace& reference, const scope::AcquisitionRecord& record, int channel);

/// The file's bytes: a recording's header and the one frame record.
std::vector<std::uint8_t> EncodeReferenceFile(const ReferenceTrace& reference, std::int64_t timeNs);
/// Reads a reference file's bytes as channel `channel`; an empty text, or why it is none (the
/// reference is then left absent).
std::string DecodeReferenceFile(const std::uint8_t* bytes, std::size_t size, int channel,
                                ReferenceTrace& reference);

/// "karu.ini" -> "karu-ref1-ch2.kar" for reference 0 of channel 1; "karu" -> "karu-ref1-ch2.kar".
std::string ReferenceFileName(const std::string& settingsFile, int reference, int channel);

/// Writes the reference's file in one step, and takes away its file of the other channel; an
/// empty text, or why it could not be written.
std::string WriteReferenceFile(const std::string& settingsFile, int reference,
                               const ReferenceTrace& trace);

enum class ReferenceLoad {
  Loaded,
  Missing,  ///< no file: none was saved
  Damaged,  ///< a file that is no reference; `why` says what is wrong
};

/// Reads reference `reference`'s file, whichever channel it holds (the newer when there are
/// two).
ReferenceLoad ReadReferenceFile(const std::string& settingsFile, int reference,
                                ReferenceTrace& trace, std::string& why);

}  // namespace analysis
