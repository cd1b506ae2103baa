/*
 * Draws measurement blocks and setting readouts over the scope picture, and keeps the readouts
 * current between redraws. Draw stores the texts and trigger level it painted; a timer builds the
 * texts afresh, compares them with the stored ones and asks the form for a redraw when they
 * differ. Building texts is not a pure read: it also updates the SINGLE latch and the time from
 * which silence on the line is counted.
 */
#include "app/ScreenOverlay.h"

#include <cstring>

#include "app/ExceptionDisplay.h"
#include "app/KARUmain.h"
#include "app/ScopePanelReading.h"
#include "scope/AcquisitionCycle.h"
#include "scope/Measurements.h"

namespace {

constexpr char kDevicePrefix[] = "/dev/";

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
      // Neither value names a specific cause, so both end as Unknown.
      break;
  }
  return OpenCause::Unknown;
}

}  // namespace

ScreenOverlay::ScreenOverlay(TForm1& form, QObject* parent) : QObject(parent), form_(form) {
  check_.setInterval(kReadoutCheckInterval);
  connect(&check_, &QTimer::timeout, this, [this] { RunGuarded([this] { CheckReadouts(); }); });
  // "Res." arms SINGLE again.
  connect(form.PB_RES, &QPushButton::clicked, this, [this] { singleTaken_ = false; });
}

// The timer runs only while readouts are on; the flag itself takes effect at the next Draw.
void ScreenOverlay::SetReadouts(bool on) {
  readouts_ = on;
  if (on) {
    check_.start();
  } else {
    check_.stop();
  }
}

void ScreenOverlay::SetMeasurements(bool on) {
  measurements_ = on;
}

void ScreenOverlay::Redraw() {
  if (lastDrawHadTraces_) {
    form_.RefreshScreen();
  } else {
    form_.ClearScreen();
  }
}

// The silence clock is kept up to date by calls made while data arrives or the port is closed.
// With a reload of 1000 ms and 400 ms left, the last byte came 600 ms ago.
LineStatus ScreenOverlay::CurrentLine() {
  const ::SerialPort& port = form_.SerialPort;
  const char* name = port.DevicePath.c_str();
  // Drops the directory for display: "/dev/ttyS0" becomes "ttyS0", and other paths stay whole.
  if (std::strncmp(name, kDevicePrefix, sizeof kDevicePrefix - 1) == 0) {
    name += sizeof kDevicePrefix - 1;
  }
  LineStatus line{name, port.BaudRate, LineState::NotOpen, OpenCause::Unknown, 0};
  const auto now = std::chrono::steady_clock::now();
  if (port.Opened == 1) {
    if (form_.NoSignalMs > 0) {
      line.State = LineState::Receiving;
      // The last byte came when the countdown was last reloaded.
      silentSince_ = now - std::chrono::milliseconds(kNoSignalReloadMs - form_.NoSignalMs);
    } else {
      line.State = LineState::NoSignal;
      line.SilentMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(now - silentSince_).count();
    }
    return line;
  }
  silentSince_ = now;  // a line that opens later is silent from then on
  if (port.HungUp()) {
    line.State = LineState::HungUp;
  } else {
    line.Cause = CauseOf(port.LastFailure());
  }
  return line;
}

void ScreenOverlay::MakeReadoutTexts(ReadoutTexts& texts) {
  const ScopePanel panel = ReadScopePanel(form_);
  const bool receiving = form_.NoSignalMs > 0;
  // The latch holds after the signal stops, so a finished SINGLE differs from one still waiting.
  // Leaving SINGLE mode clears it.
  if (panel.TrigModeIndex != kTrigModeSingle) {
    singleTaken_ = false;
  } else if (receiving) {
    singleTaken_ = true;
  }
  const TriggerState trigger =
      TriggerStateOf(panel.Hold, panel.TrigModeIndex, receiving, singleTaken_);
  MakeReadouts(panel, trigger, CurrentLine(), texts);
}

void ScreenOverlay::Draw(ScreenImage* image, bool traces) {
  // Recorded before the early return, so that Redraw picks the right path even when nothing is
  // overlaid.
  lastDrawHadTraces_ = traces;
  if (!readouts_ && !measurements_) return;
  ScreenPicture& picture = image->Picture();
  const std::uint32_t screen = form_.ColorScreen;

  if (measurements_) {
    const ScopePanel panel = ReadScopePanel(form_);
    const std::int32_t microsPerSample = MicrosecondsPerSample(panel.TimeBaseIndex);
    const ChannelBuffer* channels[] = {&form_.SampleStore.Ch1, &form_.SampleStore.Ch2};
    const std::uint32_t pens[] = {form_.ColorCH1Pen, form_.ColorCH2Pen};
    // Visible channels are packed from entry 0: with only CH2 shown, its lines and pen go into
    // entry 0 and Channels ends at 1.
    block_.Channels = 0;
    for (int ch = 0; ch < 2; ++ch) {
      if (channels[ch]->Visible == 0) continue;
      MeasurementLines(MeasureChannel(*channels[ch]),
                       MillivoltsPerDivision(panel.Ch[ch].RangeIndex), microsPerSample,
                       block_.Lines[block_.Channels]);
      block_.Colors[block_.Channels] = pens[ch];
      ++block_.Channels;
    }
    RenderMeasurements(picture, block_, readouts_, screen);
  }
  if (readouts_) {
    MakeReadoutTexts(drawn_);
    // Kept beside the texts because CheckReadouts compares the level separately.
    drawnTrigLevel_ = form_.TB_TRGL->Position();
    const OverlayColors colors{screen, ReadableTextColor(screen, form_.ColorBody),
                               form_.ColorCH1Pen, form_.ColorCH2Pen};
    RenderReadouts(picture, drawn_, drawnTrigLevel_, form_.CB_TRG_CH->ItemIndex(), colors);
  }
}

void ScreenOverlay::CheckReadouts() {
  if (!readouts_ || !form_.Ready) return;
  // Built into current_, leaving drawn_ as the record of what was last painted.
  MakeReadoutTexts(current_);
  if (current_ == drawn_ && form_.TB_TRGL->Position() == drawnTrigLevel_) return;
  Redraw();
}
