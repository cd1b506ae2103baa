// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The millisecond tick counter that the acquisition cycle measures time with.

#include <cstdint>

namespace scope {

class TickClock {
 public:
  virtual ~TickClock() = default;
  /// Milliseconds since an arbitrary start, wrapping modulo 2^32.
  virtual std::uint32_t GetTickCount() = 0;
};

}  // namespace scope
