// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the simulator's loop sends: the simulated device, or a recording played back. Either
// takes the control frames that arrive and hands out the stream's bytes as their time comes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/DeviceSettings.h"
#include "sim/SimTime.h"

namespace sim {

class StreamSource {
 public:
  virtual ~StreamSource() = default;
  /// The settings of a control frame that arrived at `now`.
  virtual void Apply(const DeviceSettings& settings, SimTime now) = 0;
  /// Writes the bytes due by `now`, at most out.size(); returns how many.
  virtual std::size_t Produce(SimTime now, std::span<std::uint8_t> out) = 0;
  /// Whether nothing is produced while no program has the port open (its time then stands),
  /// rather than the bytes going nowhere as on a line with nothing attached.
  virtual bool WaitsForListener() const { return false; }
};

}  // namespace sim
