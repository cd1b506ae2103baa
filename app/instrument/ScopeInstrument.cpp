// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instrument/ScopeInstrument.h"

#include "scope/AcquisitionCycle.h"
#include "serial/PortName.h"

using scope::ClearsForNoSignal;
using scope::kNoSignalReloadMs;
using scope::kSendPeriodMs;
using scope::kTrigLampReloadMs;
using scope::LineState;
using scope::LineStatus;
using scope::MeasureElapsed;
using scope::OpenCause;
using scope::RefreshesEveryTick;
using scope::RunDown;
using serial::ControlFrame;
using serial::EncodeControlFrame;
using serial::PortFailure;
using serial::PortNameOfDevicePath;
using serial::PumpResult;
using serial::PumpStream;

namespace app::instrument {

namespace {

OpenCause CauseOf(PortFailure failure) {
  switch (failure) {
    case PortFailure::NotFound:
      return OpenCause::NotFound;
    case PortFailure::Permission:
      return OpenCause::Permission;
    case PortFailure::Busy:
      return OpenCause::Busy;
    case PortFailure::NotSerial:
      return OpenCause::NotSerial;
    case PortFailure::BadSpeed:
      return OpenCause::BadSpeed;
    case PortFailure::TerminalInUse:
      return OpenCause::TerminalInUse;
    case PortFailure::SystemConsole:
      return OpenCause::SystemConsole;
    case PortFailure::PseudoTerminalNotRetried:
      return OpenCause::PseudoTerminalNotRetried;
    case PortFailure::None:
    case PortFailure::Other:
      break;
  }
  return OpenCause::Unknown;
}

/// Whether two panels take frames alike.
bool SameScales(const scope::ScopePanel& a, const scope::ScopePanel& b) {
  return scope::FramePanelOf(a) == scope::FramePanelOf(b);
}

}  // namespace

struct ScopeInstrument::TappedPort {
  ScopeInstrument& Instrument;
  int ReadByte() {
    const int byte = Instrument.port_.ReadByte();
    if (byte < 0) return byte;
    ++Instrument.bytesRead_;
    Instrument.frame_.Take(byte);
    if (byte == serial::kFrameStart) Instrument.FrameStarted();
    return byte;
  }
};

ScopeInstrument::ScopeInstrument() : reconnect_(port_, this) {
  connect(&reconnect_, &AutoReconnect::Reopened, this, [this] {
    // A retry that found no device opened nothing: no new line, nothing for a recording to mark.
    if (port_.Opened == 1) LineOpened();
    ReportLineState();
    if (port_.Opened == 1) emit PortOpened();
  });
  connect(&reconnect_, &AutoReconnect::GaveUp, this, [this] { ReportLineState(); });
}

void ScopeInstrument::Tick() {
  const std::int32_t elapsed = MeasureElapsed(countdowns_.LastTick, clock_->GetTickCount());
  RunDown(countdowns_.NoSignalMs, elapsed);
  RunDown(countdowns_.SendCountdownMs, elapsed);
  RunDown(countdowns_.TrigLampMs, elapsed);
  emit LampState(countdowns_.TrigLampMs != 0);
  Poll();
  if (RefreshesEveryTick(panel_.TimeBaseIndex)) emit FrameGrowing();
  ReportLineState();
}

void ScopeInstrument::Poll() {
  if (playing_) return;  // no line while a recording plays: its frames come by TakePlayedFrame
  PumpReceive();
  if (countdowns_.SendCountdownMs == 0) {
    countdowns_.SendCountdownMs = kSendPeriodMs;
    SendControlFrame();
  }
  if (ClearsForNoSignal(countdowns_.NoSignalMs, panel_.TrigModeIndex, panel_.Hold)) {
    samples_.Ch2.LastIndex = 0;
    samples_.Ch1.LastIndex = 0;
    ++storeChanges_;
    ++frameStarts_;  // the samples start again
    // What the screen no longer shows, no reading tells either; the count of records goes on.
    record_.ByteCount = 0;
    record_.Count[0] = record_.Count[1] = 0;
    analysis_.Restart();
    emit SignalLost();
  }
}

void ScopeInstrument::PumpReceive() {
  port_.BeginPump();
  TappedPort source{*this};
  const std::uint64_t before = bytesRead_;
  const PumpResult seen = PumpStream(source, samples_, panel_.Hold, receive_);
  if (bytesRead_ != before) quietSinceTick_ = countdowns_.LastTick;
  TakePumped(seen);
}

void ScopeInstrument::TakePumped(const PumpResult& seen) {
  if (seen.SawFrameStart) countdowns_.TrigLampMs = kTrigLampReloadMs;
  if (seen.SawSample) countdowns_.NoSignalMs = kNoSignalReloadMs;
  if (seen.SawFrameStart || seen.SawSample) ++storeChanges_;
  if (seen.SawFrameStart) ++frameStarts_;
  if (seen.FrameEnded) {
    if (receive_.HoldLatched == 0 && frame_.Started()) {
      TakeRecord();
      analysis_.Take(record_);
      emit RecordTaken();
    }
    emit FrameCompleted();
  }
}

/// A played frame's bytes as the line would have brought them: start code, samples, end code.
struct ScopeInstrument::PlayedBytes {
  ScopeInstrument& Instrument;
  const std::uint8_t* Samples;
  std::size_t Count;
  std::size_t At = 0;
  int ReadByte() {
    if (At > Count + 1) return -1;
    const std::size_t i = At++;
    const int byte = i == 0 ? serial::kFrameStart : i <= Count ? Samples[i - 1] : serial::kFrameEnd;
    Instrument.frame_.Take(byte);
    return byte;
  }
};

void ScopeInstrument::TakePlayedFrame(const std::uint8_t* samples, std::size_t count,
                                      const wire::ControlFrame& control,
                                      const scope::ScopePanel& panel) {
  // The frame is taken under the recorded control frame, not under one this instrument sent.
  frameStartControl_ = {};
  frameStartControl_.Frame = control;
  frameStartControl_.Panel = panel;
  // Counts as taken after every control frame so far: a remote wait takes it as a new frame.
  frameStartControl_.Ordinal = controlFramesSent_ + 1;
  PlayedBytes source{*this, samples, count};
  TakePumped(PumpStream(source, samples_, panel_.Hold, receive_));
}

void ScopeInstrument::SetPlaying(bool playing) {
  if (playing == playing_) return;
  playing_ = playing;
  if (playing) {
    port_.Close();
    frame_.Reset();
    receive_.RxIndex = 0;
  }
  reconnect_.SetEnabled(reconnectWanted_ && !playing_);
  ReportLineState();
}

void ScopeInstrument::FrameStarted() {
  // The newest control frame that went out before this byte arrived; the bytes that waited at
  // the line when a control frame went were sent by the device before it could read it.
  frameStartControl_ = {};
  for (const SentControl& sent : sentControls_) {
    if (sent.Ordinal == 0 || sent.BytesBefore >= bytesRead_) continue;
    if (sent.Ordinal > frameStartControl_.Ordinal) frameStartControl_ = sent;
  }
  if (frameStartControl_.Ordinal == 0) {
    // None went out before it: the device runs on what the panel has been saying all along.
    frameStartControl_.Panel = panel_;
  }
}

void ScopeInstrument::TakeRecord() {
  scope::FillRecordSamples(record_, frame_.Bytes(), frame_.Count());
  // Whichever panel it was (a control frame's, the panel's own before any, a recording's).
  record_.Panel = scope::FramePanelOf(frameStartControl_.Panel);
  record_.Control = frameStartControl_.Frame;
  record_.ControlFramesBefore = frameStartControl_.Ordinal;
  record_.EndTickMs = countdowns_.LastTick;
  ++record_.Sequence;
}

scope::ScopePanel ScopeInstrument::ReadingPanel() const {
  const scope::ScopePanel& now = panel_;
  if (record_.Empty()) return now;
  scope::ScopePanel panel = record_.Panel;
  panel.Magnify = now.Magnify;
  panel.MagnifyStart = now.MagnifyStart;
  panel.Hold = now.Hold;
  return panel;
}

void ScopeInstrument::LineOpened() {
  frame_.Reset();
  quietSinceTick_ = clock_->GetTickCount();
}

void ScopeInstrument::SetPanel(const scope::ScopePanel& panel) {
  if (panel == panel_) return;
  const bool released = panel_.Hold && !panel.Hold;
  const bool scalesChanged = !SameScales(panel, panel_);
  panel_ = panel;
  if (released || scalesChanged) analysis_.Restart();
  analysis_.SetMagnifier(panel.Magnify, panel.MagnifyStart);
  emit PanelChanged();
}

void ScopeInstrument::SendControlFrame() {
  const ControlFrame frame = EncodeControlFrame(panel_, resetPending_);
  resetPending_ = false;  // the reset request goes out in exactly one frame, sent or not
  // Never waits on a line that takes nothing (a device that stopped reading): the cycle goes on.
  const auto size = static_cast<std::uint32_t>(frame.size());
  // A frame the driver took in part still goes out whole before anything newer.
  if (port_.WriteFrameNow(frame.data(), size) == 0) return;
  lastControl_ = frame;
  ++controlFramesSent_;
  SentControl& sent = sentControls_[controlFramesSent_ % kSentControlsKept];
  sent.Frame = frame;
  sent.Panel = panel_;
  sent.Ordinal = controlFramesSent_;
  sent.BytesBefore = bytesRead_ + port_.BytesWaiting();
}

void ScopeInstrument::RequestReset() {
  resetPending_ = true;
  emit ResetRequested();
}

bool ScopeInstrument::OpenPort(const std::string& name, const std::string& baudText) {
  port_.Close();
  port_.SetPort(name);
  port_.SetBaudText(baudText);
  port_.SetByteSizeText("8");
  port_.SetParityText("NONE");
  port_.SetStopBitsText("1");
  port_.SetOutX(0);
  port_.SetInX(0);
  port_.SetXonChar(17);
  port_.SetXoffChar(19);
  const bool ok = port_.Open();
  if (ok) LineOpened();
  ReportLineState();
  if (ok) emit PortOpened();
  return ok;
}

void ScopeInstrument::SetReconnect(bool on) {
  reconnectWanted_ = on;
  reconnect_.SetEnabled(on && !playing_);
}

LineStatus ScopeInstrument::Line() const {
  LineStatus line = StateNow();
  if (line.State == LineState::NoSignal) {
    // Modulo 2^32, as the countdowns measure their ticks.
    line.SilentMs = static_cast<std::uint32_t>(clock_->GetTickCount() - quietSinceTick_);
  }
  return line;
}

LineStatus ScopeInstrument::StateNow() const {
  LineStatus line{PortNameOfDevicePath(port_.DevicePath), port_.BaudRate, LineState::NotOpen,
                  OpenCause::Unknown, 0};
  if (port_.Opened == 1) {
    line.State = Receiving() ? LineState::Receiving : LineState::NoSignal;
  } else if (port_.HungUp()) {
    line.State = LineState::HungUp;
  } else {
    line.Cause = CauseOf(port_.LastFailure());
  }
  return line;
}

void ScopeInstrument::ReportLineState() {
  const LineStatus now = StateNow();
  if (now.State == reportedState_ && now.Cause == reportedCause_) return;
  reportedState_ = now.State;
  reportedCause_ = now.Cause;
  emit LineStateChanged(now.State, now.Cause);
}

}  // namespace app::instrument
