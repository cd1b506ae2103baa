// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stretch of frames as a session file (.sr, version 2): a zip archive holding
//   version        "2"
//   metadata       [global], and [device 1]: samplerate, total analog=2, analog1=CH1,
//                  analog2=CH2 (no logic channels, so no capturefile)
//   analog-1-1-1   CH1's samples, volts as float32 little-endian
//   analog-1-2-1   CH2's samples
// libzip writes the archive; the samples reach it from a source callback that reads the
// frames as it goes, so the archive is written in constant memory however long the stretch.

#include <cstdio>
#include <string>

#include "record/ExportFrames.h"

namespace record {

/// The metadata file of a stretch.
std::string SigrokMetadata(const Stretch& stretch);

/// Writes the stretch's frames as a session to `out` (a regular file, as the archive's
/// headers are written back once each file's size is known); false with `why` set when reading
/// or writing failed.
bool WriteSigrokSession(FrameSource& frames, const Stretch& stretch, std::FILE* out,
                        std::string& why);

}  // namespace record
