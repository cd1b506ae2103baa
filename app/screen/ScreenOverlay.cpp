// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ScreenOverlay.h"

#include "analysis/AnalysisLines.h"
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

bool ScreenOverlay::Shown::operator==(const Shown& other) const {
  if (Readouts != other.Readouts || Measurements != other.Measurements ||
      RemoteClients != other.RemoteClients || Inks.Screen != other.Inks.Screen ||
      Inks.Body != other.Inks.Body || Inks.Ch1 != other.Inks.Ch1 || Inks.Ch2 != other.Inks.Ch2) {
    return false;
  }
  if (Readouts &&
      (!(Texts == other.Texts) || TrigLevel != other.TrigLevel || TrigSource != other.TrigSource)) {
    return false;
  }
  return !Measurements || Block == other.Block;
}

void ScreenOverlay::Measure(const ScreenInks& inks) {
  // The last whole frame on the scales it was taken under; the channels the screen shows.
  const scope::AcquisitionRecord& record = instrument_.Analysis().Reading();
  const ScopePanel panel = instrument_.ReadingPanel();
  const scope::SampleStore& samples = instrument_.Samples();
  const ChannelBuffer* channels[] = {&samples.Ch1, &samples.Ch2};
  const Measured now{&record,
                     record.Sequence,
                     {record.Count[0], record.Count[1]},
                     panel,
                     {channels[0]->Visible != 0, channels[1]->Visible != 0},
                     {inks.Ch1, inks.Ch2},
                     ReadableTextColor(inks.Screen, inks.Body)};
  if (measuredValid_ && now == measured_) {
    // The analysis functions' lines follow their ticks and counts, not only the record.
    analysis::AddAnalysisLines(block_, instrument_.Analysis(), panel);
    return;
  }
  measured_ = now;
  measuredValid_ = true;
  const SlotSpan span = panel.Magnify ? MagnifiedSpan(panel.MagnifyStart) : SlotSpan{};
  block_.Channels = 0;
  for (int ch = 0; ch < 2; ++ch) {
    if (!now.Visible[ch]) continue;
    MeasurementLines(MeasureChannel(record.Channel(ch), span), ScaleOf(panel, ch),
                     block_.Lines[block_.Channels]);
    block_.Colors[block_.Channels] = now.Pens[ch];
    block_.ChannelNumbers[block_.Channels] = ch + 1;
    ++block_.Channels;
  }
  block_.Magnified = panel.Magnify;
  block_.Note = now.Note;
  analysis::AddAnalysisLines(block_, instrument_.Analysis(), panel);
}

bool ScreenOverlay::PrepareLayer(const ScreenInks& inks) {
  if (!readouts_ && !measurements_ && remoteClients_ == 0) return !layer_ || !layer_->Painted();
  if (measurements_) Measure(inks);
  if (readouts_) {
    MakeReadoutTexts(drawn_);
    drawnTrigLevel_ = instrument_.Panel().TrigLevelPosition;
  }
  Shown now;
  now.Readouts = readouts_;
  now.Measurements = measurements_;
  now.RemoteClients = remoteClients_;
  now.Inks = inks;
  if (readouts_) {
    now.Texts = drawn_;
    now.TrigLevel = drawnTrigLevel_;
    now.TrigSource = instrument_.Panel().TrigSourceIndex;
  }
  if (measurements_) now.Block = block_;
  if (!layer_) layer_ = std::make_unique<scope::OverlayLayer>();
  if (!layer_->Made() || !(now == shown_)) {
    shown_ = now;
    layer_->Make([&](ScreenPicture& picture) { DrawTicked(picture, inks); });
  }
  return layer_->PaintsAsLastTime();
}

void ScreenOverlay::Draw(ScreenImage* image, bool traces, const ScreenInks& inks) {
  lastDrawHadTraces_ = traces;
  if (layer_) layer_->Skipped();
  if (!readouts_ && !measurements_ && remoteClients_ == 0) return;
  ScreenPicture& picture = image->Picture();
  if (layer_->Made()) {
    layer_->Paint(picture);
  } else {
    DrawTicked(picture, inks);  // more than the layer holds
  }
}

void ScreenOverlay::DrawTicked(ScreenPicture& picture, const ScreenInks& inks) const {
  const std::uint32_t screen = inks.Screen;
  if (remoteClients_ > 0) {
    scope::FixedText mark("REM ");
    // The server takes fewer than ten clients: one digit.
    mark.Append(static_cast<char>('0' + (remoteClients_ < 9 ? remoteClients_ : 9)));
    scope::RenderCornerMark(picture, mark.View(), scope::kRemoteMarkRow, readouts_,
                            ReadableTextColor(screen, inks.Body), screen);
  }
  if (measurements_) RenderMeasurements(picture, block_, readouts_, screen);
  if (readouts_) {
    const OverlayColors colors{screen, ReadableTextColor(screen, inks.Body), inks.Ch1, inks.Ch2};
    RenderReadouts(picture, drawn_, drawnTrigLevel_, instrument_.Panel().TrigSourceIndex, colors);
  }
}

void ScreenOverlay::CheckReadouts() {
  if (!readouts_ || !screen_.ScreenReady()) return;
  MakeReadoutTexts(current_);
  if (current_ == drawn_ && instrument_.Panel().TrigLevelPosition == drawnTrigLevel_) return;
  Redraw();
}

}  // namespace app::screen
