// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `karu-sim --info FILE`: what a recording holds, read through once in constant memory.

#include <cstdio>
#include <string>

#include "record/RecordReader.h"

namespace sim {

/// Prints the header, the number of frames, their span and every mark to `out`; returns the
/// exit status: 0, or 1 when the file is no recording or is damaged (what was read before the
/// damage is printed, then the error to `errors`).
int PrintRecordingInfo(const std::string& name, record::ByteSource& recording, std::FILE* out,
                       std::FILE* errors);

}  // namespace sim
