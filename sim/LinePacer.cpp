// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/LinePacer.h"

#include <algorithm>

namespace sim {

namespace {
// 10 seconds hold exactly `baud` characters (10 bits each), so the epoch moves in such steps
// without rounding, which keeps the products below small enough for 64 bits at any speed.
constexpr SimTime kRebaseStep = std::chrono::seconds{10};
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
}  // namespace

LinePacer::LinePacer(std::uint32_t baud, SimTime start)
    : baud_(std::max<std::uint32_t>(baud, 1)),
      epoch_(start),
      maxCredit_(std::max<std::int64_t>(CharactersIn(kMaxLineCredit, baud_), 1)) {}

std::int64_t LinePacer::CharactersIn(SimTime span, std::uint32_t baud) {
  return span.count() * static_cast<std::int64_t>(baud) / (kBitsPerCharacter * kMicrosPerSecond);
}

std::size_t LinePacer::Allowance(SimTime now) {
  Rebase(now);
  const std::int64_t slots = SlotsSince(now);
  used_ = std::max(used_, slots - maxCredit_);
  return static_cast<std::size_t>(std::max<std::int64_t>(slots - used_, 0));
}

void LinePacer::Sent(std::size_t count) {
  used_ += static_cast<std::int64_t>(count);
}

void LinePacer::Idle(SimTime now) {
  Rebase(now);
  used_ = std::max(used_, SlotsSince(now));
}

std::int64_t LinePacer::SlotsSince(SimTime now) const {
  return now <= epoch_ ? 0 : CharactersIn(now - epoch_, baud_);
}

void LinePacer::Rebase(SimTime now) {
  if (now - epoch_ >= 2 * kRebaseStep + kMaxLineCredit) {
    // Away far longer than any credit lasts: only the credit limit is still owed.
    epoch_ = now - kMaxLineCredit;
    used_ = 0;
    return;
  }
  while (now - epoch_ >= kRebaseStep && used_ >= baud_) {
    epoch_ += kRebaseStep;
    used_ -= baud_;
  }
}

}  // namespace sim
