// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ScreenRecorder.h"

#include <cstdio>

#include "app/instrument/ScopeInstrument.h"
#include "app/platform/ExceptionDisplay.h"
#include "app/platform/PlatformHooks.h"
#include "app/screen/ScreenImage.h"
#include "app/screen/ScreenRedraw.h"
#include "scope/RecordingMark.h"

using app::instrument::ScopeInstrument;
using app::platform::Platform;
using app::platform::RunGuarded;
using record::MarkKind;
using record::MonotonicNowNs;
using scope::LineState;

namespace app::screen {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::string PortAndSpeed(const scope::LineStatus& line) {
  return std::string(line.PortName) + " " + std::to_string(line.Speed);
}

}  // namespace

ScreenRecorder::ScreenRecorder(ScopeInstrument& instrument, ScreenImage& screen,
                               ScreenRedraw& redraw, QObject* parent)
    : QObject(parent), instrument_(instrument), screen_(screen), redraw_(redraw) {
  check_.setInterval(kCheckInterval);
  connect(&check_, &QTimer::timeout, this, [this] { RunGuarded([this] { Check(); }); });
  connect(&instrument, &ScopeInstrument::RecordTaken, this, &ScreenRecorder::TakeFrame);
  connect(&instrument, &ScopeInstrument::PortOpened, this, &ScreenRecorder::TakePortOpened);
  connect(&instrument, &ScopeInstrument::LineStateChanged, this,
          [this](LineState state) { TakeLineState(state); });
}

ScreenRecorder::~ScreenRecorder() {
  writer_.Stop();
}

bool ScreenRecorder::Start(const QString& path) {
  Stop();
  retiring_ = false;  // the writer's Start waits for a thread still finishing
  if (const auto error = writer_.Start(path.toStdString())) {
    // Also for whoever started `karu --record FILE` from a terminal and looks there.
    std::fprintf(stderr, "karu: the recording could not be started: %s\n", error->c_str());
    std::fflush(stderr);
    Platform().Beep();
    Platform().ShowMessage(QStringLiteral("The recording could not be started:\n%1")
                               .arg(QString::fromStdString(*error)));
    return false;
  }
  recording_ = true;
  const scope::LineStatus line = instrument_.Line();
  openedPort_ = PortAndSpeed(line);
  // The file says which port it came from.
  if (line.State == LineState::Receiving || line.State == LineState::NoSignal) {
    Mark(MarkKind::Opened);
  }
  check_.start();
  RedrawMark();
  emit RecordingChanged(true);
  return true;
}

void ScreenRecorder::Stop() {
  if (!recording_) return;
  recording_ = false;
  if (writer_.Failed() && !writer_.Ended()) {
    // A disk that stalled may hold the thread a long while: the check joins it once it is done.
    retiring_ = true;
  } else {
    check_.stop();
    writer_.Stop();
  }
  RedrawMark();
  emit RecordingChanged(false);
}

void ScreenRecorder::TakeFrame() {
  // A recording keeps what the line sent: frames played from a file are not the line's.
  if (!recording_ || instrument_.Playing() || EndIfFailed()) return;
  // The frame with the control frame it was taken under: a reader takes its scales from that.
  const scope::AcquisitionRecord& record = instrument_.LastRecord();
  writer_.AppendFrame(MonotonicNowNs(), record.Control, record.Bytes, record.ByteCount);
}

void ScreenRecorder::TakePortOpened() {
  const std::string now = PortAndSpeed(instrument_.Line());
  const bool changed = now != openedPort_;
  openedPort_ = now;
  if (recording_) Mark(changed ? MarkKind::PortChange : MarkKind::Opened);
}

void ScreenRecorder::TakeLineState(LineState state) {
  if (recording_ && state == LineState::HungUp) Mark(MarkKind::HangUp);
}

void ScreenRecorder::Mark(MarkKind kind) {
  if (EndIfFailed()) return;
  writer_.AppendMark(MonotonicNowNs(), kind, instrument_.Line().PortName);
}

bool ScreenRecorder::EndIfFailed() {
  if (!writer_.Failed()) return false;
  const QString why = QString::fromStdString(writer_.FailureText());
  Stop();
  // The box waits for the event loop: a frame's handling in the middle of a tick is no place
  // for a modal loop.
  QMetaObject::invokeMethod(
      this,
      [why] {
        Platform().Beep();
        Platform().ShowMessage(
            QStringLiteral("The recording stopped; what was recorded until then is kept:\n%1")
                .arg(why));
      },
      Qt::QueuedConnection);
  return true;
}

void ScreenRecorder::Check() {
  if (retiring_) {
    if (!writer_.Ended()) return;
    retiring_ = false;
    check_.stop();
    writer_.Stop();
    return;
  }
  if (!recording_ || EndIfFailed()) return;
  MakeMark(current_);
  // While frames come, their redraws bring the mark up to date; this catches a still screen.
  if (current_.View() != drawn_.View()) RedrawMark();
}

void ScreenRecorder::MakeMark(scope::FixedText& text) const {
  const std::int64_t seconds =
      (MonotonicNowNs() - writer_.StartMonotonicNs()) / kNanosecondsPerSecond;
  scope::MakeRecordingMark(text, seconds, writer_.BytesTaken());
}

void ScreenRecorder::RedrawMark() {
  if (!redraw_.ScreenReady()) return;
  // The screen skips a clear that would give the picture it has: the mark counts as a drawing.
  static_cast<void>(screen_.Picture());
  redraw_.RedrawScreen(lastDrawHadTraces_);
}

void ScreenRecorder::Draw(ScreenImage* image, bool traces, bool belowTopStrip,
                          std::uint32_t screen) {
  lastDrawHadTraces_ = traces;
  if (!recording_) {
    drawn_.Clear();
    return;
  }
  MakeMark(drawn_);
  scope::RenderRecordingMark(image->Picture(), drawn_, belowTopStrip, screen);
}

}  // namespace app::screen
