// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated acquisition device: applies control frames, sweeps and triggers on its two
// signals, and hands out the bytes of the sample stream as their time comes. Time is passed in,
// so the whole device runs on any clock; nothing is allocated after construction.
//
// Acquisition is double-buffered: while one frame goes out, the next one may already be armed
// and triggered, so at the fast time bases frames follow each other as the line allows.
//
// Free-running, the device ignores the trigger and the pace of the time base: each frame is the
// sweep that has just ended, taken the moment the frame before it starts going out, so frames
// follow each other back to back at the line rate and each shows a later stretch of the signals.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/DeviceSettings.h"
#include "sim/FrameLayout.h"
#include "sim/SignalGenerator.h"
#include "sim/SimTime.h"
#include "sim/StreamSource.h"

namespace sim {

/// AUTO starts a sweep of its own when no trigger has come within this time.
constexpr SimTime kAutoTriggerTimeout = std::chrono::milliseconds{100};
/// The trigger search never looks further back than this, however long the caller was away.
constexpr SimTime kMaxTriggerLookBack = std::chrono::seconds{1};

class SimDevice : public StreamSource {
 public:
  SimDevice(const SignalShape& ch1, const SignalShape& ch2, bool freeRunning = false);

  /// Takes the settings of a control frame that arrived at `now`. A new time base, entering
  /// SINGLE, or the reset request in SINGLE drop the frame in progress and re-arm.
  void Apply(const DeviceSettings& settings, SimTime now) override;

  /// Writes the stream's bytes that are due by `now`, at most out.size(); returns how many.
  /// Fewer than out.size() means the device has nothing more to send yet.
  std::size_t Produce(SimTime now, std::span<std::uint8_t> out) override;

  const DeviceSettings& Settings() const { return settings_; }

 private:
  enum class Acquisition {
    Armed,           ///< searching for the trigger
    Captured,        ///< a sweep has started and waits for the line
    WaitingToRearm,  ///< the sweep going out is still being taken
    SingleDone,      ///< SINGLE took its frame; waits for the reset request
  };

  void Arm(SimTime from);
  void SearchTrigger(SimTime now);
  /// The first instant in (before, after] at which the source reaches the trigger level, given
  /// that it had not at `before` and has at `after`.
  SimTime CrossingTime(SimTime before, SimTime after) const;
  void StartSending();
  double LevelOf(int channel, SimTime t) const;
  std::uint8_t ByteOf(const FramePlan& plan, int index) const;

  std::array<SignalShape, 2> signals_;
  bool freeRunning_;
  DeviceSettings settings_ = kPowerOnSettings;

  Acquisition acquisition_ = Acquisition::Armed;
  SimTime armedAt_{0};
  SimTime searchAt_{0};  ///< the next sample instant the trigger search looks at
  double previousLevel_ = 0.0;
  bool havePrevious_ = false;
  FramePlan captured_{};
  SimTime rearmAt_{0};

  bool sending_ = false;
  FramePlan sendingPlan_{};
  int nextByte_ = 0;  ///< index within the frame going out
};

}  // namespace sim
