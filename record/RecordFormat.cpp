// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordFormat.h"

#include <time.h>

#include <algorithm>

namespace record {

namespace {

std::int64_t NowNs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::array<std::uint8_t, kHeaderBytes> EncodeHeader(const Header& header) {
  std::array<std::uint8_t, kHeaderBytes> out{};
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  PutLe(&out[8], header.Version, 2);
  PutLe(&out[10], kHeaderBytes, 2);
  PutLe(&out[16], static_cast<std::uint64_t>(header.WallStartNs), 8);
  PutLe(&out[24], static_cast<std::uint64_t>(header.MonotonicStartNs), 8);
  return out;
}

std::int64_t MonotonicNowNs() {
  return NowNs(CLOCK_MONOTONIC);
}

std::int64_t WallNowNs() {
  return NowNs(CLOCK_REALTIME);
}

}  // namespace record
