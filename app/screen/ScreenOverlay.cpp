// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ScreenOverlay.h"

#include "app/instrument/ScopeInstrument.h"
#include "app/platform/ExceptionDisplay.h"
#include "app/screen/ScreenImage.h"
#include "scope/CornerMark.h"
#include "scope/FixedText.h"
#include "scope/Measurements.h"
#include "wire/TriggerModes.h"

using app::instrument::ScopeInstrument;
using app::platform::RunGuarded;
using scope::ChannelBuffer;
using scope::MagnifiedSpan;
using scope::MakeReadouts;
using scope::MeasureChannel;
using scope::MeasurementLines;
using scope::OverlayColors;
using scope::ReadableTextColor;
using scope::ReadoutTexts;
using scope::RenderMeasurements;
using scope::RenderReadouts;
using scope::ScaleOf;
using scope::ScopePanel;
using scope::ScreenPicture;
using scope::SlotSpan;
using scope::TriggerState;
using scope::TriggerStateOf;

namespace app::screen {

ScreenOverlay::ScreenOverlay(ScopeInstrument& instrument, ScreenRedraw& screen, QObject* parent)
    : QObject(parent), instrument_(instrument), screen_(screen) {
  check_.setInterval(kReadoutCheckInterval);
  connect(&check_, &QTimer::timeout, this, [this] { RunGuarded([this] { CheckReadouts(); }); });
  // "Res." arms SINGLE again.
  connect(&instrument, &ScopeInstrument::ResetRequested, this, [this] { singleTaken_ = false; });
}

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
  screen_.RedrawScreen(lastDrawHadTraces_);
}

void ScreenOverlay::MakeReadoutTexts(ReadoutTexts& texts) {
  const ScopePanel& panel = instrument_.Panel();
  const bool receiving = instrument_.Receiving();
  if (panel.TrigModeIndex != wire::kTriggerModeSingle) {
    singleTaken_ = false;
  } else if (receiving) {
    singleTaken_ = true;
  }
  const TriggerState trigger =
      TriggerStateOf(panel.Hold, panel.TrigModeIndex, receiving, singleTaken_);
  MakeReadouts(panel, trigger, instrument_.Line(), texts);
}

void ScreenOverlay::Draw(ScreenImage* image, bool traces, const ScreenInks& inks) {
  lastDrawHadTraces_ = traces;
  if (!readouts_ && !measurements_ && remoteClients_ == 0) return;
  ScreenPicture& picture = image->Picture();
  const std::uint32_t screen = inks.Screen;
  if (remoteClients_ > 0) {
    scope::FixedText mark("REM ");
    // The server takes fewer than ten clients: one digit.
    mark.Append(static_cast<char>('0' + (remoteClients_ < 9 ? remoteClients_ : 9)));
    scope::RenderCornerMark(picture, mark.View(), scope::kRemoteMarkRow, readouts_,
                            ReadableTextColor(screen, inks.Body), screen);
  }

  if (measurements_) {
    // The last whole frame on the scales it was taken under; the channels the screen shows.
    const scope::AcquisitionRecord& record = instrument_.LastRecord();
    const ScopePanel panel = instrument_.ReadingPanel();
    const SlotSpan span = panel.Magnify ? MagnifiedSpan(panel.MagnifyStart) : SlotSpan{};
    const scope::SampleStore& samples = instrument_.Samples();
    const ChannelBuffer* channels[] = {&samples.Ch1, &samples.Ch2};
    const std::uint32_t pens[] = {inks.Ch1, inks.Ch2};
    block_.Channels = 0;
    for (int ch = 0; ch < 2; ++ch) {
      if (channels[ch]->Visible == 0) continue;
      MeasurementLines(MeasureChannel(record.Channel(ch), span), ScaleOf(panel, ch),
                       block_.Lines[block_.Channels]);
      block_.Colors[block_.Channels] = pens[ch];
      block_.ChannelNumbers[block_.Channels] = ch + 1;
      ++block_.Channels;
    }
    block_.Magnified = panel.Magnify;
    block_.Note = ReadableTextColor(screen, inks.Body);
    RenderMeasurements(picture, block_, readouts_, screen);
  }
  if (readouts_) {
    MakeReadoutTexts(drawn_);
    const ScopePanel& settings = instrument_.Panel();
    drawnTrigLevel_ = settings.TrigLevelPosition;
    const OverlayColors colors{screen, ReadableTextColor(screen, inks.Body), inks.Ch1, inks.Ch2};
    RenderReadouts(picture, drawn_, drawnTrigLevel_, settings.TrigSourceIndex, colors);
  }
}

void ScreenOverlay::CheckReadouts() {
  if (!readouts_ || !screen_.ScreenReady()) return;
  MakeReadoutTexts(current_);
  if (current_ == drawn_ && instrument_.Panel().TrigLevelPosition == drawnTrigLevel_) return;
  Redraw();
}

}  // namespace app::screen
