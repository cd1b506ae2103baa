// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/AutoSetRun.h"

#include "app/instrument/ScopeInstrument.h"
#include "app/platform/ExceptionDisplay.h"

using analysis::AutoSetAnswer;
using analysis::AutoSetOutcome;
using app::platform::RunGuarded;

namespace app::screen {

AutoSetRun::AutoSetRun(instrument::ScopeInstrument& instrument, AutoSetControls& controls,
                       QObject* parent)
    : QObject(parent), instrument_(instrument), controls_(controls) {
  recordWait_.setSingleShot(true);
  noSignalShown_.setSingleShot(true);
  noSignalShown_.setInterval(kNoSignalShown);
  connect(&instrument_, &instrument::ScopeInstrument::RecordTaken, this,
          [this] { RunGuarded([this] { RecordTaken(); }); });
  connect(&recordWait_, &QTimer::timeout, this,
          [this] { RunGuarded([this] { End(stepper_.NoRecord().Outcome); }); });
  connect(&noSignalShown_, &QTimer::timeout, this, &AutoSetRun::MessageChanged);
}

std::uint64_t AutoSetRun::Start() {
  if (running_) return started_;
  running_ = true;
  ++started_;
  if (noSignalShown_.isActive()) {
    noSignalShown_.stop();
    emit MessageChanged();
  }
  Step(stepper_.Start(instrument_.Panel(), controls_.Shown(0), controls_.Shown(1)));
  return started_;
}

void AutoSetRun::Step(const scope::ScopePanel& panel) {
  controls_.SetPanel(panel);
  // The next control frame carries the panel; a frame started after it is taken under it.
  waitControlFrames_ = instrument_.ControlFramesSent() + 1;
  recordWait_.start(kControlFramePeriod + std::chrono::milliseconds{stepper_.RecordWaitMs()});
}

void AutoSetRun::RecordTaken() {
  if (!running_) return;
  const scope::AcquisitionRecord& record = instrument_.LastRecord();
  if (record.ControlFramesBefore < waitControlFrames_) return;
  const AutoSetAnswer answer = stepper_.Next(record);
  switch (answer.Outcome) {
    case AutoSetOutcome::Step:
      Step(answer.Panel);
      return;
    case AutoSetOutcome::Done:
      controls_.SetPanel(answer.Panel);
      break;
    case AutoSetOutcome::NoSignal:
      break;
  }
  End(answer.Outcome);
}

void AutoSetRun::End(AutoSetOutcome outcome) {
  if (!running_) return;
  recordWait_.stop();
  running_ = false;
  ++ended_;
  lastOutcome_ = outcome;
  if (outcome == AutoSetOutcome::NoSignal) {
    noSignalShown_.start();
    emit MessageChanged();
  }
  emit Finished(outcome);
}

}  // namespace app::screen
