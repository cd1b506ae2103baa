// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A millisecond clock that moves only when told to.

#include <cstdint>

#include "scope/TickClock.h"

class FakeClock : public scope::TickClock {
 public:
  std::uint32_t GetTickCount() override { return now; }
  std::uint32_t now = 0;
};
