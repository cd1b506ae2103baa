// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts heap allocations made by this benchmark program, so that a benchmark can report how many
// happened per iteration (the steady-state paths must make none).

#include <cstdint>

std::uint64_t HeapAllocationCount();
