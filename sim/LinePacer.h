// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pace of a serial line: one character takes 10 bit times (start, 8 data, stop), so at 57600
// baud the line carries 5760 characters a second. The pacer counts the character slots that have
// passed and hands out those not yet used, so no more goes out than the elapsed time allows.

#include <cstddef>
#include <cstdint>

#include "sim/SimTime.h"

namespace sim {

constexpr int kBitsPerCharacter = 10;
/// Slots left unused while the sender was late are kept for at most this long; beyond it they
/// are gone, as on a real line that had nothing to send.
constexpr SimTime kMaxLineCredit = std::chrono::milliseconds{10};

class LinePacer {
 public:
  LinePacer(std::uint32_t baud, SimTime start);

  /// Characters that may go out now.
  std::size_t Allowance(SimTime now);
  /// `count` characters of the allowance went out.
  void Sent(std::size_t count);
  /// The sender had nothing more at `now`: the slots that passed until then are gone.
  void Idle(SimTime now);

  static std::int64_t CharactersIn(SimTime span, std::uint32_t baud);

 private:
  std::int64_t SlotsSince(SimTime now) const;
  void Rebase(SimTime now);

  std::uint32_t baud_;
  SimTime epoch_;           ///< slots are counted from here
  std::int64_t used_ = 0;   ///< slots since epoch_ that were used or given up
  std::int64_t maxCredit_;  ///< kMaxLineCredit in characters, at least 1
};

}  // namespace sim
