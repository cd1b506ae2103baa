#pragma once
// Time inside the simulator: microseconds since it started, on the monotonic clock.

#include <chrono>

using SimTime = std::chrono::microseconds;
