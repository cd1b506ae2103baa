// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A screen picture with guard words on both sides, to show that drawing never writes outside it.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "scope/ScreenPicture.h"

struct GuardedPicture {
  static constexpr std::uint32_t kGuard = 0xDEADBEEFu;

  GuardedPicture() {
    std::fill(std::begin(before), std::end(before), kGuard);
    std::fill(std::begin(after), std::end(after), kGuard);
  }
  /// Both guards are as they were filled.
  bool GuardsIntact() const {
    auto intact = [](std::uint32_t word) { return word == kGuard; };
    return std::all_of(std::begin(before), std::end(before), intact) &&
           std::all_of(std::begin(after), std::end(after), intact);
  }

  std::uint32_t before[1024];
  scope::ScreenPicture picture;
  std::uint32_t after[1024];
};
