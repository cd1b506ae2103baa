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
using serial::PanelSnapshot;
using serial::PortFailure;
using serial::PortNameOfDevicePath;
using serial::PumpResult;
using serial::PumpStream;

namespace app::instrument {

namespace {

/// The port as the decoder reads it, with every byte handed to the received frame too.
struct TappedPort {
  serial::SerialPort& Port;
  ReceivedFrame& Frame;
  int ReadByte() {
    const int byte = Port.ReadByte();
    if (byte >= 0) Frame.Take(byte);
    return byte;
  }
};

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
    case PortFailure::None:
    case PortFailure::Other:
      break;
  }
  return OpenCause::Unknown;
}

}  // namespace

ScopeInstrument::ScopeInstrument(const PanelView& panel) : panel_(panel), reconnect_(port_, this) {
  connect(&reconnect_, &AutoReconnect::Reopened, this, [this] {
    ReportLineState();
    emit PortOpened();
  });
}

void ScopeInstrument::Tick() {
  const std::int32_t elapsed = MeasureElapsed(countdowns_.LastTick, clock_->GetTickCount());
  RunDown(countdowns_.NoSignalMs, elapsed);
  RunDown(countdowns_.SendCountdownMs, elapsed);
  RunDown(countdowns_.TrigLampMs, elapsed);
  emit LampState(countdowns_.TrigLampMs != 0);
  Poll();
  if (RefreshesEveryTick(panel_.PanelSettings().TimeBaseIndex)) emit FrameGrowing();
  ReportLineState();
}

void ScopeInstrument::Poll() {
  PumpReceive();
  if (countdowns_.SendCountdownMs == 0) {
    countdowns_.SendCountdownMs = kSendPeriodMs;
    SendControlFrame();
  }
  if (ClearsForNoSignal(countdowns_.NoSignalMs, panel_.PanelSettings().TrigModeIndex,
                        panel_.HoldTicked())) {
    samples_.Ch2.LastIndex = 0;
    samples_.Ch1.LastIndex = 0;
    emit SignalLost();
  }
}

void ScopeInstrument::PumpReceive() {
  port_.BeginPump();
  TappedPort source{port_, frame_};
  const PumpResult seen = PumpStream(source, samples_, panel_.HoldTicked(), receive_);
  if (seen.SawFrameStart) countdowns_.TrigLampMs = kTrigLampReloadMs;
  if (seen.SawSample) countdowns_.NoSignalMs = kNoSignalReloadMs;
  if (seen.FrameEnded) {
    frame_.SetHeld(receive_.HoldLatched != 0);
    emit FrameCompleted();
  }
}

PanelSnapshot ScopeInstrument::ReadPanel() const {
  PanelSnapshot panel = panel_.PanelSettings();
  panel.ResetPending = resetPending_;
  return panel;
}

void ScopeInstrument::SendControlFrame() {
  const ControlFrame frame = EncodeControlFrame(ReadPanel());
  resetPending_ = false;  // the reset request goes out in exactly one frame, sent or not
  // Never waits on a line that takes nothing (a device that stopped reading): the cycle goes on.
  const auto size = static_cast<std::uint32_t>(frame.size());
  // A frame the driver took in part still goes out whole before anything newer.
  if (port_.WriteFrameNow(frame.data(), size) != 0) lastControl_ = frame;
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
  ReportLineState();
  if (ok) emit PortOpened();
  return ok;
}

void ScopeInstrument::SetReconnect(bool on) {
  reconnect_.SetEnabled(on);
}

LineStatus ScopeInstrument::Line() {
  const LineStatus now = StateNow();
  LineStatus line = now;
  const auto clock = std::chrono::steady_clock::now();
  switch (line.State) {
    case LineState::Receiving:
      // The last byte came when the countdown was last reloaded.
      silentSince_ = clock - std::chrono::milliseconds(kNoSignalReloadMs - countdowns_.NoSignalMs);
      break;
    case LineState::NoSignal:
      line.SilentMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(clock - silentSince_).count();
      break;
    case LineState::NotOpen:
    case LineState::HungUp:
      silentSince_ = clock;  // a line that opens later is silent from then on
      break;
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
