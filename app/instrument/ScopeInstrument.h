// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The oscilloscope as an instrument: the device on its serial line and everything KARU keeps of
// it. It owns the port, the stream decoder's running state, the sample store, the three countdowns
// of the 20 ms cycle with the tick they were last measured at, the reset request, the quiet
// reconnection, the schedule of the control frame, and the panel's settings as a value, which the
// window sets as its controls change. It tells what happened through its signals; it draws nothing
// and knows no widget.

#include <QObject>
#include <array>
#include <cstdint>
#include <string>

#include "analysis/AnalysisChain.h"
#include "app/instrument/AutoReconnect.h"
#include "app/instrument/MonotonicTickClock.h"
#include "app/instrument/ReceivedFrame.h"
#include "scope/AcquisitionRecord.h"
#include "scope/Readouts.h"
#include "scope/SampleStore.h"
#include "scope/TickClock.h"
#include "serial/ControlFrame.h"
#include "serial/SerialPort.h"
#include "serial/StreamDecoder.h"

namespace app::instrument {

/// The countdowns of the cycle, in milliseconds, 0 meaning run out, and the tick count read at the
/// previous timer tick.
struct CycleCountdowns {
  std::int32_t NoSignalMs = 0;       ///< reloaded by every sample byte
  std::int32_t SendCountdownMs = 0;  ///< a control frame goes out when it runs out
  std::int32_t TrigLampMs = 0;       ///< the "Trg" lamp is lit while it runs
  std::uint32_t LastTick = 0;
};

class ScopeInstrument : public QObject {
  Q_OBJECT
 public:
  ScopeInstrument();

  /// The panel's settings as its controls have them now: what the next control frame carries and
  /// the next redraw reads. Changes nothing else at once.
  void SetPanel(const scope::ScopePanel& panel);
  const scope::ScopePanel& Panel() const { return panel_; }

  /// The millisecond clock of the cycle; the clock must outlive the instrument.
  void SetClock(scope::TickClock& clock) { clock_ = &clock; }

  // The 20 ms cycle, in the order a tick runs it.
  /// One timer tick: measures the time since the last, runs the countdowns down, tells the lamp's
  /// state and polls.
  void Tick();
  /// Receives, sends the control frame when its countdown has run out, and clears the samples when
  /// the signal has stopped (outside SINGLE and Hold).
  void Poll();
  /// Reads what the device has sent, at most one frame end's worth.
  void PumpReceive();
  /// Writes the panel as one control frame, with the reset request if one is pending.
  void SendControlFrame();

  /// A frame of a recording being played: taken into the store and made the record as a frame
  /// of the line is, under the recorded control frame and its panel; the same signals follow.
  void TakePlayedFrame(const std::uint8_t* samples, std::size_t count,
                       const wire::ControlFrame& control, const scope::ScopePanel& panel);
  /// While a recording plays, the port is closed and stays so (no reconnection), and the cycle
  /// neither receives, sends nor clears the screen for a lack of signal.
  void SetPlaying(bool playing);
  bool Playing() const { return playing_; }

  /// "Res.": the next control frame carries the reset request, once.
  void RequestReset();
  bool ResetPending() const { return resetPending_; }

  /// Closes the port and opens it under the name and at the speed given, as the panel's boxes
  /// give them, 8N1 without flow control; whether it opened.
  bool OpenPort(const std::string& name, const std::string& baudText);
  /// "Reconnect Automatically": a port that is not open or has hung up is reopened quietly.
  void SetReconnect(bool on);
  bool Reconnects() const { return reconnect_.Enabled(); }
  AutoReconnect& Reconnection() { return reconnect_; }

  /// The line as the readouts tell it: name, speed, state, why it is not open, and how long it
  /// has been silent, counted from its last byte or, before any, from its opening.
  scope::LineStatus Line() const;
  /// Whether sample bytes are coming (one came within the last 300 ms).
  bool Receiving() const { return countdowns_.NoSignalMs > 0; }
  /// Counts the pumps that read a byte into the store (or held it) and the store's emptying on a
  /// signal loss: while it stands, Samples() holds what it held.
  std::uint64_t StoreChanges() const { return storeChanges_; }
  /// Counts the frame starts read: while it stands, the store's samples are only added to.
  std::uint64_t FrameStarts() const { return frameStarts_; }

  serial::SerialPort& Port() { return port_; }
  const serial::SerialPort& Port() const { return port_; }
  scope::SampleStore& Samples() { return samples_; }
  const scope::SampleStore& Samples() const { return samples_; }
  CycleCountdowns& Countdowns() { return countdowns_; }
  const CycleCountdowns& Countdowns() const { return countdowns_; }
  serial::ReceiveState& Receive() { return receive_; }
  /// The last whole frame taken into the store (received from its start, not kept off by Hold),
  /// with the panel it was taken under; every reading but the screen's own trace uses it.
  const scope::AcquisitionRecord& LastRecord() const { return record_; }
  /// The screen's analysis of the records: it takes each record before RecordTaken and is
  /// restarted on a panel change, on Hold released and on a signal loss. Its Reading() is the
  /// record the readings use.
  analysis::AnalysisChain& Analysis() { return analysis_; }
  const analysis::AnalysisChain& Analysis() const { return analysis_; }
  /// The scales the readings of the record use: those it was taken under, with the screen's
  /// magnifier and Hold as they are now; the panel's own before the first record.
  scope::ScopePanel ReadingPanel() const;
  /// The control frame last handed to the line whole; all zero before the first.
  const serial::ControlFrame& LastControlFrame() const { return lastControl_; }
  /// Control frames handed to the line so far. A frame whose start is read after the next one
  /// has gone out is taken under every panel change made until now.
  std::uint64_t ControlFramesSent() const { return controlFramesSent_; }

 signals:
  /// Every tick, before anything is received: whether the "Trg" lamp is lit.
  void LampState(bool lit);
  /// A frame end was received: the screen shows the store.
  void FrameCompleted();
  /// A new record was taken (just before the FrameCompleted of its frame).
  void RecordTaken();
  /// A tick at a slow time base: the frame being received is shown growing.
  void FrameGrowing();
  /// No sample came for 300 ms outside SINGLE and Hold: the store is emptied, the screen cleared.
  void SignalLost();
  /// The line's state or the cause of a failed open changed.
  void LineStateChanged(scope::LineState state, scope::OpenCause cause);
  /// "Res." asked for a new SINGLE frame.
  void ResetRequested();
  /// The port opened: chosen on the panel, or reopened by the quiet reconnection.
  void PortOpened();
  /// SetPanel was given settings other than those held.
  void PanelChanged();

 private:
  /// The port as the decoder reads it, every byte counted and handed to the received frame.
  struct TappedPort;
  /// A played frame as a byte source for the decoder.
  struct PlayedBytes;

  /// A control frame handed to the line, and how far the line's input had come by then.
  struct SentControl {
    serial::ControlFrame Frame;
    scope::ScopePanel Panel;
    std::uint64_t Ordinal;      ///< 1 for the first control frame sent
    std::uint64_t BytesBefore;  ///< input bytes that had arrived (read or waiting) when it went
  };
  static constexpr std::size_t kSentControlsKept = 8;

  /// The line's name, speed, state and cause, without the silent time.
  scope::LineStatus StateNow() const;
  void ReportLineState();
  /// A frame start was read: notes the control frame it is taken under.
  void FrameStarted();
  /// A frame end was read: keeps the frame as the record unless it is no whole frame.
  void TakeRecord();
  /// What a pump of the decoder saw: the lamp, the signal's countdown, and at a frame end the
  /// record and the signals.
  void TakePumped(const serial::PumpResult& seen);
  /// The line was (re)opened: no frame is under way and its silence starts now.
  void LineOpened();

  scope::ScopePanel panel_{};
  MonotonicTickClock systemClock_;
  scope::TickClock* clock_ = &systemClock_;
  serial::SerialPort port_;
  serial::ReceiveState receive_{};
  ReceivedFrame frame_;
  serial::ControlFrame lastControl_{};
  std::uint64_t controlFramesSent_ = 0;
  std::array<SentControl, kSentControlsKept> sentControls_{};  ///< by Ordinal modulo their count
  std::uint64_t bytesRead_ = 0;                                ///< input bytes read since start
  std::uint64_t storeChanges_ = 0;
  std::uint64_t frameStarts_ = 0;
  SentControl frameStartControl_{};  ///< for the frame under way; Ordinal 0: none had been sent
  scope::AcquisitionRecord record_{};
  analysis::AnalysisChain analysis_;
  scope::SampleStore samples_{};
  CycleCountdowns countdowns_{};
  bool resetPending_ = false;
  AutoReconnect reconnect_;
  bool reconnectWanted_ = false;  ///< the menu's tick; held off while a recording plays
  bool playing_ = false;
  scope::LineState reportedState_ = scope::LineState::NotOpen;
  scope::OpenCause reportedCause_ = scope::OpenCause::Unknown;
  std::uint32_t quietSinceTick_ = 0;  ///< the tick of the line's last byte or of its opening
};

}  // namespace app::instrument
