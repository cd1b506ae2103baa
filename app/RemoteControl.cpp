// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control on the window's side: the server started and stopped by --remote and the
// menu's tick, and the panel it drives, read and measured through the window's own controls.

#include <QBuffer>
#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/KARUmain.h"
#include "app/PanelBinding.h"
#include "app/Playback.h"
#include "app/WindowRemotePanel.h"
#include "app/remote/RemoteServer.h"
#include "app/screen/ScreenMenu.h"
#include "scope/Measurements.h"
#include "scope/PanelScale.h"
#include "scope/Readouts.h"
#include "scope/ScreenPicture.h"
#include "wire/TriggerModes.h"

using app::panel::CheckBox;
using app::panel::DropDownList;
using app::panel::TrackBar;
using ::remote::ChannelReadings;
using ::remote::ChannelWaveform;
using ::remote::PanelList;
using ::remote::PanelSlider;
using ::remote::PanelTick;
using ::remote::PortReport;

namespace app {

namespace {

DropDownList* ListOf(TForm1& form, PanelList list) {
  return form.*BindingOf(list).List;
}

TrackBar* SliderOf(TForm1& form, PanelSlider slider) {
  return form.*BindingOf(slider).Slider;
}

CheckBox* TickOf(TForm1& form, PanelTick tick) {
  return form.*BindingOf(tick).Tick;
}

}  // namespace

WindowRemotePanel::WindowRemotePanel(TForm1& form) : form_(form) {
  instrument::ScopeInstrument& instrument = form_.Instrument;
  lastMode_ = instrument.Panel().TrigModeIndex;
  // SINGLE is armed by "Res." and by choosing it; the frame after that is the one it takes.
  armed_ = QObject::connect(&instrument, &instrument::ScopeInstrument::ResetRequested,
                            [this] { singleArmedAt_ = form_.Instrument.LastRecord().Sequence; });
  panelChanged_ = QObject::connect(&instrument, &instrument::ScopeInstrument::PanelChanged, [this] {
    const int mode = form_.Instrument.Panel().TrigModeIndex;
    if (mode == wire::kTriggerModeSingle && lastMode_ != mode) {
      singleArmedAt_ = form_.Instrument.LastRecord().Sequence;
    }
    lastMode_ = mode;
  });
}

WindowRemotePanel::~WindowRemotePanel() {
  QObject::disconnect(armed_);
  QObject::disconnect(panelChanged_);
}

int WindowRemotePanel::ListIndex(PanelList list) const {
  return ListOf(form_, list)->ItemIndex();
}

void WindowRemotePanel::SelectListItem(PanelList list, int index) {
  if (form_.Player->Holds(ListOf(form_, list))) return;  // the recording playing sets it
  ListOf(form_, list)->Pick(index);
}

int WindowRemotePanel::SliderPosition(PanelSlider slider) const {
  return SliderOf(form_, slider)->Position();
}

int WindowRemotePanel::SliderMinimum(PanelSlider slider) const {
  return SliderOf(form_, slider)->minimum();
}

int WindowRemotePanel::SliderMaximum(PanelSlider slider) const {
  return SliderOf(form_, slider)->maximum();
}

void WindowRemotePanel::MoveSlider(PanelSlider slider, int position) {
  if (form_.Player->Holds(SliderOf(form_, slider))) return;
  SliderOf(form_, slider)->setValue(position);  // as a user's move: Change fires
}

bool WindowRemotePanel::Ticked(PanelTick tick) const {
  return TickOf(form_, tick)->Checked();
}

void WindowRemotePanel::SetTick(PanelTick tick, bool on) {
  if (form_.Player->Holds(TickOf(form_, tick))) return;
  TickOf(form_, tick)->setChecked(on);  // Click fires when the tick changes
}

void WindowRemotePanel::ResetPanel() {
  form_.Player->KeepingKnobs([this] { form_.ResetPanelToDefaults(); });
}

void WindowRemotePanel::PressReset() {
  form_.PB_RES->click();  // as a user's click: the handler clears the screen and re-arms
}

::remote::TriggerStatus WindowRemotePanel::Trigger() const {
  const instrument::ScopeInstrument& instrument = form_.Instrument;
  const scope::ScopePanel& panel = instrument.Panel();
  const bool singleTaken = panel.TrigModeIndex == wire::kTriggerModeSingle &&
                           instrument.LastRecord().Sequence > singleArmedAt_;
  switch (
      scope::TriggerStateOf(panel.Hold, panel.TrigModeIndex, instrument.Receiving(), singleTaken)) {
    case scope::TriggerState::Triggered:
      return ::remote::TriggerStatus::Triggered;
    case scope::TriggerState::SingleDone:
      return ::remote::TriggerStatus::SingleDone;
    case scope::TriggerState::Held:
      return ::remote::TriggerStatus::Held;
    case scope::TriggerState::Waiting:
      break;
  }
  return ::remote::TriggerStatus::Waiting;
}

// The picture as Save Picture writes it: the screen as shown, 312 x 251 pixels, as a PNG.
std::string WindowRemotePanel::ScreenPng() const {
  const scope::ScreenPicture& picture = form_.Image1->Picture();
  const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), scope::kScreenWidth,
                     scope::kScreenHeight, scope::ScreenPicture::BytesPerLine(),
                     QImage::Format_RGB32);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

namespace {

/// A channel's or the math trace's readings, as the screen's measurements take them.
ChannelReadings ReadingsOf(scope::ChannelSamples samples, scope::SlotSpan span,
                           const scope::MeasurementScale& scale) {
  const scope::MeasuredValues values = scope::ValuesOf(scope::MeasureChannel(samples, span), scale);
  const scope::PulseValues pulses =
      scope::PulseValuesOf(scope::MeasurePulses(samples, span), scale);
  const auto reading = [](double value) { return ::remote::Reading{!std::isnan(value), value}; };
  ChannelReadings readings;
  readings.Vpp = reading(values.Vpp);
  readings.Max = reading(values.Max);
  readings.Min = reading(values.Min);
  readings.Mean = reading(values.Mean);
  readings.Frequency = reading(values.Frequency);
  readings.Period = reading(values.Period);
  readings.Rms = reading(pulses.Rms);
  readings.Amplitude = reading(pulses.Amplitude);
  readings.PositiveWidth = reading(pulses.PositiveWidth);
  readings.Duty = reading(pulses.Duty);
  readings.RiseTime = reading(pulses.RiseTime);
  readings.NegativeWidth = reading(pulses.NegativeWidth);
  readings.FallTime = reading(pulses.FallTime);
  readings.FastEdge = pulses.FastRise || pulses.FastFall;
  readings.TopClipped = values.TopClipped;
  readings.BottomClipped = values.BottomClipped;
  readings.FromCentreLine = values.FromCentreLine;
  readings.MayBeAliased = values.MayBeAliased;
  return readings;
}

}  // namespace

// As the screen's measurements take them: the last whole frame, the part the magnifier shows, on
// the scales the frame was taken under.
ChannelReadings WindowRemotePanel::Measure(int channel) const {
  const instrument::ScopeInstrument& instrument = form_.Instrument;
  const scope::ScopePanel panel = instrument.ReadingPanel();
  const scope::SlotSpan span =
      panel.Magnify ? scope::MagnifiedSpan(panel.MagnifyStart) : scope::SlotSpan{};
  const int ch = channel == 1 ? 1 : 0;
  const scope::MeasurementScale scale = scope::ScaleOf(panel, ch);
  const scope::ChannelSamples samples = instrument.Analysis().Reading().Channel(ch);
  return ReadingsOf(samples, span, scale);
}

// Every sample of the last whole frame, as it came (250 of a full frame).
ChannelWaveform WindowRemotePanel::Waveform(int channel) const {
  const instrument::ScopeInstrument& instrument = form_.Instrument;
  const scope::AcquisitionRecord& record = instrument.Analysis().Reading();
  const scope::ScopePanel panel = instrument.ReadingPanel();
  const int ch = channel == 1 ? 1 : 0;
  const scope::ChannelSamples samples = record.Channel(ch);
  ChannelWaveform waveform;
  waveform.Levels.reserve(static_cast<std::size_t>(samples.Count));
  for (int slot = 0; slot < samples.Count; ++slot) {
    waveform.Levels.push_back(
        static_cast<std::int8_t>(std::clamp(samples.Levels[slot], -128, 127)));
  }
  waveform.VoltsPerLevel = scope::VoltsPerLevel(panel.Ch[ch]);
  waveform.SecondsPerSample = scope::SecondsPerSampleOf(panel);
  waveform.Sequence = record.Sequence;
  return waveform;
}

::remote::FrameStamp WindowRemotePanel::LastFrame() const {
  const scope::AcquisitionRecord& record = form_.Instrument.LastRecord();
  // The frames an auto-set takes are its steps, not frames taken under the commands before it.
  if (form_.AutoSet.HoldsWaits(record)) {
    return {form_.AutoSet.HeldSequence(), form_.AutoSet.HeldControlFrames()};
  }
  return {record.Sequence, record.ControlFramesBefore};
}

std::uint64_t WindowRemotePanel::StartAutoSet() {
  return form_.AutoSet.Start();
}

std::string WindowRemotePanel::SaveReference(int reference, int channel) {
  return form_.References.Save(reference, channel);
}

::remote::AutoSetProgress WindowRemotePanel::AutoSet() const {
  const screen::AutoSetRun& run = form_.AutoSet.Run();
  return {run.Started(), run.Ended(), run.LastOutcome() == analysis::AutoSetOutcome::NoSignal};
}

std::uint64_t WindowRemotePanel::ControlFramesSent() const {
  return form_.Instrument.ControlFramesSent();
}

std::string WindowRemotePanel::LineState() const {
  const scope::ScopePanel& panel = form_.Instrument.Panel();
  scope::ReadoutTexts texts;
  scope::MakeReadouts(panel, scope::TriggerState::Waiting, form_.Instrument.Line(), texts);
  return std::string(texts.Line.View());
}

std::string WindowRemotePanel::PortName() const {
  return form_.ComboBox1->Text().toStdString();
}

std::string WindowRemotePanel::Baud() const {
  return form_.CB_Br1->Text().toStdString();
}

analysis::AnalysisOptions WindowRemotePanel::Options() const {
  return form_.ScreenMenu->Analysis().Options();
}

void WindowRemotePanel::SetOptions(const analysis::AnalysisOptions& options) {
  form_.ScreenMenu->Analysis().SetOptions(options);
}

analysis::RunningStatistics WindowRemotePanel::Statistic(int channel,
                                                         analysis::ReadingKind kind) const {
  return form_.Instrument.Analysis().Statistics().Of(channel, kind);
}

void WindowRemotePanel::ResetStatistics() {
  form_.ScreenMenu->Analysis().ResetStatistics();
}

// The spectrum and the math trace of the record every reading uses, made as the screen makes them.
::remote::SpectrumReading WindowRemotePanel::Spectrum(int channel) const {
  analysis::AnalysisChain& chain = form_.Instrument.Analysis();
  const int ch = channel == 1 ? 1 : 0;
  const analysis::Spectrum& spectrum = chain.SpectrumOf(ch);
  ::remote::SpectrumReading reading;
  if (!spectrum.Valid()) return reading;
  reading.Dbv.assign(spectrum.Dbv(), spectrum.Dbv() + analysis::kSpectrumBins);
  const analysis::SpectrumPeak peak = spectrum.Peak();
  reading.PeakHz = peak.FrequencyHz;
  reading.PeakDbv = peak.LevelDbv;
  return reading;
}

int WindowRemotePanel::SpectrumSource() const {
  return form_.Instrument.Analysis().SpectrumSource();
}

ChannelWaveform WindowRemotePanel::MathWaveform() const {
  analysis::AnalysisChain& chain = form_.Instrument.Analysis();
  const analysis::MathTrace& math = chain.MathOf(chain.Options().Math);
  const scope::ChannelSamples samples = math.Samples();
  ChannelWaveform waveform;
  waveform.Levels.reserve(static_cast<std::size_t>(samples.Count));
  for (int slot = 0; slot < samples.Count; ++slot) {
    waveform.Levels.push_back(static_cast<std::int8_t>(samples.Levels[slot]));  // within +-125
  }
  waveform.VoltsPerLevel = math.Scale().VoltsPerLevel;
  waveform.SecondsPerSample = math.Scale().SecondsPerSample;
  waveform.Sequence = chain.Reading().Sequence;
  return waveform;
}

// As Measure takes a channel's: the part the magnifier shows, on the math trace's own scale.
ChannelReadings WindowRemotePanel::MathReadings() const {
  analysis::AnalysisChain& chain = form_.Instrument.Analysis();
  const scope::ScopePanel panel = form_.Instrument.ReadingPanel();
  const scope::SlotSpan span =
      panel.Magnify ? scope::MagnifiedSpan(panel.MagnifyStart) : scope::SlotSpan{};
  const analysis::MathTrace& math = chain.MathOf(chain.Options().Math);
  return ReadingsOf(math.Samples(), span, math.Scale());
}

::remote::PlaybackControl* WindowRemotePanel::Playback() {
  return form_.Player->Playing() ? form_.Player : nullptr;
}

PortReport WindowRemotePanel::OpenPort(const std::string& name, const std::string& baud) {
  PortReport report;
  report.Ok = form_.OpenPortFromRemote(name, baud, report.Why);
  return report;
}

void TForm1::UpdateRemoteControl() {
  // The menu's tick shows --remote too, while the settings file keeps only the user's choice.
  const bool wanted = ScreenMenu->ShowRemoteControl(commandLine_.RemotePort.has_value());
  if (!wanted) {
    if (RemoteServer) RemoteServer->Stop();
    return;
  }
  if (RemoteServer && RemoteServer->Listening()) return;
  if (!RemoteServer) {
    remotePanel_ = std::make_unique<WindowRemotePanel>(*this);
    RemoteServer =
        new remote::RemoteServer(*remotePanel_, *remotePanel_, "KARU,KARU,0," KARU_VERSION, this);
    connect(RemoteServer, &remote::RemoteServer::ClientsChanged, ScreenMenu,
            &screen::ScreenMenu::SetRemoteClients);
    connect(&Instrument, &instrument::ScopeInstrument::RecordTaken, RemoteServer,
            &remote::RemoteServer::FrameTaken);
    RemoteServer->ServeOwnerOnly(!commandLine_.RemoteAnyUser);
  }
  const quint16 port = commandLine_.RemotePort.value_or(platform::kDefaultRemotePort);
  const QHostAddress address = commandLine_.RemoteBind
                                   ? QHostAddress(QString::fromStdString(*commandLine_.RemoteBind))
                                   : QHostAddress(QHostAddress::LocalHost);
  const QString why = RemoteServer->Listen(address, port);
  if (!why.isEmpty()) {
    std::fprintf(stderr,
                 "karu: remote control: cannot listen on %s port %u (%s); running without it\n",
                 address.toString().toUtf8().constData(), static_cast<unsigned>(port),
                 why.toUtf8().constData());
    std::fflush(stderr);
  } else if (!address.isLoopback()) {
    // No socket table tells the user of a client on another host.
    std::fprintf(stderr,
                 "karu: remote control: warning: listening on %s port %u: anyone who reaches it "
                 "can drive the instrument and its serial port\n",
                 address.toString().toUtf8().constData(), static_cast<unsigned>(port));
    std::fflush(stderr);
  }
}

}  // namespace app
