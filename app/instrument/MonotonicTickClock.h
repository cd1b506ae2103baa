// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's millisecond tick count, from the monotonic clock.

#include <chrono>

#include "scope/TickClock.h"

namespace app::instrument {

class MonotonicTickClock : public scope::TickClock {
 public:
  std::uint32_t GetTickCount() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
};

}  // namespace app::instrument
