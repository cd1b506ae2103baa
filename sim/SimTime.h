// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time inside the simulator: microseconds since it started, on the monotonic clock.

#include <chrono>

namespace sim {

using SimTime = std::chrono::microseconds;

}  // namespace sim
