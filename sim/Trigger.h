// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trigger condition between two successive samples of the source channel.

namespace sim {

/// Rising: the level goes from below `level` to at or above it. Falling: from above to at or below.
inline bool CrossesTrigger(double previous, double current, double level, bool falling) {
  return falling ? (previous > level && current <= level) : (previous < level && current >= level);
}

}  // namespace sim
