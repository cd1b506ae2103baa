// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs an auto-set on the live instrument: hands the stepper (analysis/AutoSet) each record whose
// frame started after the control frame carrying its last step, and sets the panels it answers
// through the panel's own controls, so that the control frames carry every step and the same
// handlers run as for a click. A step whose record does not come in time ends as no signal,
// which the screen then shows for a few seconds.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>

#include "analysis/AutoSet.h"
#include "scope/PanelScale.h"

namespace app::instrument {
class ScopeInstrument;
}  // namespace app::instrument

namespace app::screen {

/// The panel's controls as auto-set moves them; the window provides it.
class AutoSetControls {
 public:
  /// Whether the screen shows the channel (0 or 1), as V-Mode says.
  virtual bool Shown(int channel) const = 0;
  /// Moves every control whose field of the panel's value differs from `panel`, each through
  /// the control itself.
  virtual void SetPanel(const scope::ScopePanel& panel) = 0;

 protected:
  ~AutoSetControls() = default;
};

/// How long "no signal" stays on the screen.
constexpr std::chrono::milliseconds kNoSignalShown{3000};
/// The control frame goes out this long after a change at the latest.
constexpr std::chrono::milliseconds kControlFramePeriod{100};
constexpr std::string_view kNoSignalText = "Auto Set: no signal";

class AutoSetRun : public QObject {
  Q_OBJECT
 public:
  /// The instrument and the controls must outlive it.
  AutoSetRun(instrument::ScopeInstrument& instrument, AutoSetControls& controls,
             QObject* parent = nullptr);

  /// Starts from the panel as it is; nothing while one runs already. Its number (1 for the
  /// first), or that of the one running.
  std::uint64_t Start();
  bool Running() const { return running_; }
  /// Auto-sets started and ended so far, and how the last one ended.
  std::uint64_t Started() const { return started_; }
  std::uint64_t Ended() const { return ended_; }
  analysis::AutoSetOutcome LastOutcome() const { return lastOutcome_; }
  /// Whether the screen shows "no signal" now.
  bool ShowsNoSignal() const { return noSignalShown_.isActive(); }

 signals:
  /// An auto-set has ended, done or without a signal.
  void Finished(analysis::AutoSetOutcome outcome);
  /// What the screen shows of it changed: "no signal" came or went.
  void MessageChanged();

 private:
  void RecordTaken();
  /// Sets the panel and waits for a record taken under it.
  void Step(const scope::ScopePanel& panel);
  void End(analysis::AutoSetOutcome outcome);

  instrument::ScopeInstrument& instrument_;
  AutoSetControls& controls_;
  analysis::AutoSet stepper_;
  bool running_ = false;
  std::uint64_t started_ = 0;
  std::uint64_t ended_ = 0;
  analysis::AutoSetOutcome lastOutcome_ = analysis::AutoSetOutcome::Done;
  std::uint64_t waitControlFrames_ = 0;  ///< a record counts if this many went before its start
  QTimer recordWait_;
  QTimer noSignalShown_;
};

}  // namespace app::screen
