// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Playback.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <cstdio>

#include "app/KARUmain.h"
#include "app/PanelBinding.h"
#include "app/platform/ExceptionDisplay.h"
#include "app/platform/PlatformHooks.h"
#include "app/screen/MenuHooks.h"
#include "app/screen/ScreenImage.h"
#include "app/screen/ScreenMenu.h"
#include "record/RecordedPanel.h"
#include "record/RecordingExport.h"
#include "scope/CornerMark.h"

using app::panel::CheckBox;
using app::panel::DropDownList;
using app::panel::TrackBar;
using app::platform::Platform;
using app::platform::RunGuarded;

namespace app {

namespace {

/// How often the frames due are looked for: the screen's own cycle.
constexpr int kAdvanceMs = 20;
/// The most frames one look takes; more due at once (a stalled window) are skipped.
constexpr std::size_t kMaxFramesPerAdvance = 4;
/// The corner mark rows under the recording's and the remote control's.
constexpr int kStripRow = 2;
constexpr int kMarkRow = 3;
constexpr std::uint32_t kStripInk = 0x0000A5FF;  ///< orange, 0x00BBGGRR: clear of both pens
/// The speeds +/- go through, from x0.25 to x8.
constexpr std::array<double, 6> kSpeedSteps = {0.25, 0.5, 1, 2, 4, 8};

const QString kStopQuestion = QStringLiteral("Stop playing the recording?");

/// Whether the control shows `value` of the panel, as its binding puts it into a panel.
bool Shows(const PanelBinding& binding, int value, int maximum, const scope::ScopePanel& panel) {
  scope::ScopePanel copy = panel;
  binding.Set(copy, value, maximum);
  return copy == panel;
}

struct ControlRange {
  int Value, Minimum, Maximum;
};

ControlRange RangeOf(const TForm1& form, const PanelBinding& binding) {
  if (binding.List) {
    const DropDownList* list = form.*binding.List;
    return {list->ItemIndex(), -1, list->count() - 1};
  }
  if (binding.Slider) {
    const TrackBar* bar = form.*binding.Slider;
    return {bar->Position(), bar->minimum(), bar->Max()};
  }
  return {(form.*binding.Tick)->Checked() ? 1 : 0, 0, 1};
}

void SetControl(TForm1& form, const PanelBinding& binding, int value) {
  if (binding.List) {
    (form.*binding.List)->SetItemIndex(value);
  } else if (binding.Slider) {
    (form.*binding.Slider)->SetPosition(value);
  } else {
    (form.*binding.Tick)->SetChecked(value != 0);
  }
}

/// The control's value that shows the panel's field; the present one when it does, none (-2)
/// when no value does.
int ValueShowing(const TForm1& form, const PanelBinding& binding, const scope::ScopePanel& panel) {
  const ControlRange range = RangeOf(form, binding);
  const int maximum = binding.Slider ? range.Maximum : 0;
  if (Shows(binding, range.Value, maximum, panel)) return range.Value;
  for (int value = range.Minimum; value <= range.Maximum; ++value) {
    if (Shows(binding, value, maximum, panel)) return value;
  }
  return -2;
}

const QObject* ControlOf(const TForm1& form, const PanelBinding& binding) {
  if (binding.List) return form.*binding.List;
  if (binding.Slider) return form.*binding.Slider;
  return form.*binding.Tick;
}

void AppendFormatted(scope::FixedText& text, const char* format, auto... values) {
  char buffer[scope::FixedText::kCapacity];
  std::snprintf(buffer, sizeof buffer, format, values...);
  text.Append(buffer);
}

}  // namespace

Playback::Playback(TForm1& form) : QObject(&form), form_(form) {
  timer_.setInterval(kAdvanceMs);
  connect(&timer_, &QTimer::timeout, this, [this] { RunGuarded([this] { Advance(); }); });
  for (const PanelBinding& binding : PanelBindings()) {
    if (!FollowsRecording(binding)) continue;
    auto changed = [this, &binding] { RunGuarded([&] { KnobChanged(binding); }); };
    if (binding.List) connect(form.*binding.List, &DropDownList::ValueChanged, this, changed);
    if (binding.Slider) connect(form.*binding.Slider, &TrackBar::ValueChanged, this, changed);
    if (binding.Tick) connect(form.*binding.Tick, &CheckBox::ValueChanged, this, changed);
  }
  AddKey(Qt::Key_Space, &Playback::TogglePause);
  AddKey(Qt::Key_Right, &Playback::StepOn);
  AddKey(Qt::Key_Left, &Playback::StepBack);
  AddKey(Qt::Key_Home, &Playback::GoToStart);
  AddKey(Qt::Key_Plus, &Playback::Faster);
  AddKey(Qt::Key_Equal, &Playback::Faster);  // the + key without Shift
  AddKey(Qt::Key_Minus, &Playback::Slower);
  AddKey(Qt::Key_BracketLeft, &Playback::MarkRangeStart);
  AddKey(Qt::Key_BracketRight, &Playback::MarkRangeEnd);
  form_.ScreenMenu->DrawPlayback = [this](screen::ScreenImage* image, bool belowTopStrip,
                                          std::uint32_t screenInk) {
    Draw(image, belowTopStrip, screenInk);
  };
}

Playback::~Playback() = default;

void Playback::AddKey(int key, void (Playback::*action)()) {
  auto* shortcut = new QShortcut(QKeySequence(key), &form_, nullptr, nullptr, Qt::WindowShortcut);
  shortcut->setEnabled(false);  // only while a recording plays: the keys are the panel's else
  connect(shortcut, &QShortcut::activated, this,
          [this, action] { RunGuarded([&] { (this->*action)(); }); });
  keys_[keyCount_++] = shortcut;
}

void Playback::SetKeysEnabled(bool on) {
  for (std::size_t i = 0; i < keyCount_; ++i) keys_[i]->setEnabled(on);
}

std::int64_t Playback::NowNs() {
  return record::MonotonicNowNs();
}

bool Playback::FollowsRecording(const PanelBinding& binding) {
  // The control frame's fields: the rows of the settings file that set the panel, and coupling.
  return binding.Set && (binding.Key || binding.RemoteTick == ::remote::PanelTick::Ac1 ||
                         binding.RemoteTick == ::remote::PanelTick::Ac2);
}

bool Playback::Holds(const QObject* control) const {
  if (!Playing()) return false;
  for (const PanelBinding& binding : PanelBindings()) {
    if (FollowsRecording(binding) && ControlOf(form_, binding) == control) return true;
  }
  return false;
}

Playback::KnobValues Playback::ReadKnobs() const {
  KnobValues values{};
  std::size_t i = 0;
  for (const PanelBinding& binding : PanelBindings()) {
    if (i < values.size()) values[i++] = RangeOf(form_, binding).Value;
  }
  return values;
}

void Playback::WriteKnobs(const KnobValues& values) {
  applying_ = true;
  std::size_t i = 0;
  for (const PanelBinding& binding : PanelBindings()) {
    if (i >= values.size()) break;
    const int value = values[i++];
    if (FollowsRecording(binding) && RangeOf(form_, binding).Value != value) {
      SetControl(form_, binding, value);
    }
  }
  applying_ = false;
  form_.Instrument.SetPanel(ReadPanelValue(form_));
}

bool Playback::Start(const QString& path) {
  auto file = std::make_unique<record::RecordingFile>();
  std::string why;
  if (!file->Open(path.toStdString(), why)) {
    std::fprintf(stderr, "karu: cannot play %s\n", why.c_str());
    std::fflush(stderr);
    Platform().ShowMessage(QStringLiteral("Cannot play the recording:\n") +
                           QString::fromStdString(why));
    return false;
  }
  if (!Playing()) {
    userKnobs_ = ReadKnobs();
    userPort_ = form_.ComboBox1->Text();
    userBaud_ = form_.CB_Br1->Text();
  }
  player_.reset();
  file_ = std::move(file);
  path_ = path;
  unreadable_ = false;
  rangeMarked_ = false;
  rangeStart_ = rangeEnd_ = 0;
  const record::RecordingIndex& index = file_->Index();
  if (!index.Fault.empty()) {
    std::fprintf(stderr, "karu: %s: %s; it plays up to there\n", path.toLocal8Bit().constData(),
                 index.Fault.c_str());
    std::fflush(stderr);
  }
  player_ = std::make_unique<record::RecordingPlayer>(index, NowNs());
  form_.Instrument.SetPlaying(true);
  form_.L_PORT_STATUS->setText(QStringLiteral("playing ") + path);
  form_.ScreenMenu->SetPlaying(true);
  SetKeysEnabled(true);
  timer_.start();
  MakeTexts();
  TakeFrame(0);
  RedrawIfTextsChanged();
  return true;
}

void Playback::End() {
  timer_.stop();
  SetKeysEnabled(false);
  player_.reset();
  file_.reset();
  path_.clear();
  strip_.Clear();
  mark_.Clear();
  WriteKnobs(userKnobs_);
  form_.ComboBox1->SetText(userPort_);
  form_.CB_Br1->SetText(userBaud_);
  form_.Instrument.SetPlaying(false);
  form_.ScreenMenu->SetPlaying(false);
}

void Playback::Stop() {
  if (!Playing()) return;
  End();
  form_.OpenPort(false);  // the user's port, as at start-up: a box only when it does not open
  form_.RefreshScreen();
}

void Playback::EndForClose() {
  endedForClose_ = Playing();
  if (endedForClose_) End();
}

void Playback::StayAfterFailedClose() {
  if (!endedForClose_) return;
  endedForClose_ = false;
  form_.OpenPort(false);
  form_.RefreshScreen();
}

void Playback::TakeFrame(std::size_t number) {
  if (!file_->ReadFrame(number, frame_)) {
    // The file was cut or rewritten since it was opened: play no further.
    unreadable_ = true;
    player_->Pause(NowNs());
    return;
  }
  const scope::ScopePanel panel = record::PanelOfControlFrame(frame_.Control);
  if (frame_.Control[wire::kStartByte] == wire::kStartCode) {
    shownPanel_ = panel;
    ShowPanelOnKnobs(panel);
  } else {
    shownPanel_ = ReadPanelValue(form_);  // none had been sent: the knobs stay as they are
  }
  form_.Instrument.TakePlayedFrame(frame_.Samples.data(), frame_.SampleCount, frame_.Control,
                                   panel);
}

void Playback::ShowPanelOnKnobs(const scope::ScopePanel& panel) {
  applying_ = true;
  for (const PanelBinding& binding : PanelBindings()) {
    if (!FollowsRecording(binding)) continue;
    const int value = ValueShowing(form_, binding, panel);
    if (value != -2 && value != RangeOf(form_, binding).Value) SetControl(form_, binding, value);
  }
  applying_ = false;
  form_.Instrument.SetPanel(ReadPanelValue(form_));
}

void Playback::KnobChanged(const PanelBinding& binding) {
  if (!Playing() || applying_ || asking_ || quiet_) return;
  const int value = RangeOf(form_, binding).Value;
  const int shown = ValueShowing(form_, binding, shownPanel_);
  if (shown == value || shown == -2) return;
  // An auto-set moves many knobs over many frames: the recording's stay, without a box for each.
  bool stop = false;
  if (!form_.AutoSet.Run().Running()) {
    asking_ = true;
    stop = Platform().AskOkCancel(kStopQuestion, platform::ApplicationTitle());
    asking_ = false;
  }
  if (stop) {
    Stop();
    // The change the user made counts, on the user's own panel.
    SetControl(form_, binding, value);
    form_.Instrument.SetPanel(ReadPanelValue(form_));
    return;
  }
  applying_ = true;
  SetControl(form_, binding, shown);
  applying_ = false;
  form_.Instrument.SetPanel(ReadPanelValue(form_));
}

bool Playback::RefusesPortEntry() {
  if (!Playing()) return false;
  asking_ = true;
  const bool stop = Platform().AskOkCancel(kStopQuestion, platform::ApplicationTitle());
  asking_ = false;
  if (!stop) {
    form_.ComboBox1->SetText(userPort_);
    form_.CB_Br1->SetText(userBaud_);
    return true;
  }
  const QString port = form_.ComboBox1->Text();
  const QString baud = form_.CB_Br1->Text();
  End();
  form_.ComboBox1->SetText(port);
  form_.CB_Br1->SetText(baud);
  return false;
}

void Playback::Advance() {
  if (!player_ || asking_) return;
  const std::size_t moved = player_->Advance(NowNs());
  MakeTexts();
  if (moved > 0) {
    const std::size_t last = player_->Position();
    const std::size_t first = last + 1 - std::min(moved, kMaxFramesPerAdvance);
    for (std::size_t number = first; number <= last && !unreadable_; ++number) TakeFrame(number);
  }
  RedrawIfTextsChanged();
}

void Playback::MakeTexts() {
  strip_.Clear();
  mark_.Clear();
  if (!player_) return;
  const std::int64_t now = NowNs();
  const std::int64_t tenths = player_->PlayheadNs(now) / 100'000'000;
  AppendFormatted(strip_, "PLAY %zu/%zu %lld:%02lld:%02lld.%lld x%g", player_->Position() + 1,
                  player_->FrameCount(), static_cast<long long>(tenths / 36000),
                  static_cast<long long>(tenths / 600 % 60),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10),
                  player_->Speed());
  if (rangeMarked_) AppendFormatted(strip_, " [%zu-%zu]", rangeStart_ + 1, rangeEnd_ + 1);
  if (player_->Ended()) {
    strip_.Append(" END");
  } else if (player_->Paused()) {
    strip_.Append(" PAUSE");
  }
  const record::RecordingIndex& index = file_->Index();
  if (unreadable_) {
    mark_.Append("FILE CHANGED: STOPPED");
  } else if (player_->Ended() && !index.Fault.empty()) {
    const bool cut = index.Fault.starts_with("cut");
    AppendFormatted(mark_, "%s AT BYTE %llu", cut ? "CUT OFF" : "DAMAGED",
                    static_cast<unsigned long long>(index.FaultOffset));
  } else if (const record::IndexedMark* mark = player_->MarkShown(now)) {
    switch (mark->Kind) {
      case record::MarkKind::HangUp:
        mark_.Append("HUNG UP");
        break;
      case record::MarkKind::Opened:
        mark_.Append("OPENED ");
        mark_.Append(mark->Port);
        break;
      case record::MarkKind::PortChange:
        mark_.Append("PORT ");
        mark_.Append(mark->Port);
        break;
    }
  }
}

void Playback::RedrawIfTextsChanged() {
  if (strip_.View() == drawnStrip_.View() && mark_.View() == drawnMark_.View()) return;
  if (form_.Ready) form_.RefreshScreen();
}

void Playback::Draw(screen::ScreenImage* image, bool belowTopStrip, std::uint32_t screenInk) {
  drawnStrip_ = strip_;
  drawnMark_ = mark_;
  if (!Playing()) return;
  scope::RenderCornerMark(image->Picture(), strip_.View(), kStripRow, belowTopStrip, kStripInk,
                          screenInk);
  if (mark_.Size() > 0) {
    scope::RenderCornerMark(image->Picture(), mark_.View(), kMarkRow, belowTopStrip, kStripInk,
                            screenInk);
  }
}

void Playback::MarkRangeStart() {
  if (!player_) return;
  rangeStart_ = player_->Position();
  if (!rangeMarked_ || rangeEnd_ < rangeStart_) rangeEnd_ = player_->FrameCount() - 1;
  rangeMarked_ = true;
  MakeTexts();
  RedrawIfTextsChanged();
}

void Playback::MarkRangeEnd() {
  if (!player_) return;
  rangeEnd_ = player_->Position();
  if (!rangeMarked_ || rangeStart_ > rangeEnd_) rangeStart_ = 0;
  rangeMarked_ = true;
  MakeTexts();
  RedrawIfTextsChanged();
}

void Playback::ExportFrames() {
  if (!player_) return;
  const QString name = QFileInfo(path_).completeBaseName();
  const QString start =
      QDir(QFileInfo(path_).absolutePath())
          .filePath(
              rangeMarked_
                  ? QStringLiteral("%1-%2-%3.csv").arg(name).arg(rangeStart_ + 1).arg(rangeEnd_ + 1)
                  : name + QStringLiteral(".csv"));
  const QString out = screen::Menu().AskSaveFileName(
      QStringLiteral("Export Frames"), start,
      QStringLiteral("CSV files (*.csv);;Sessions (*.sr);;WAV files (*.wav)"),
      QStringLiteral("csv"));
  if (out.isEmpty()) return;
  const record::ExportRange range = rangeMarked_
                                        ? record::ExportRange::Frames(rangeStart_, rangeEnd_)
                                        : record::ExportRange::All();
  std::string why;
  const std::string target = out.toStdString();
  if (!record::ExportRecording(path_.toStdString(), target, record::ExportFormatOfName(target),
                               range, why)) {
    std::fprintf(stderr, "karu: %s\n", why.c_str());
    std::fflush(stderr);
    Platform().ShowMessage(QStringLiteral("The frames were not exported:\n") +
                           QString::fromStdString(why));
  }
}

void Playback::TogglePause() {
  if (!player_) return;
  if (player_->Paused()) {
    Resume();
  } else {
    Pause();
  }
}

void Playback::Pause() {
  if (!player_) return;
  player_->Pause(NowNs());
  MakeTexts();
  RedrawIfTextsChanged();
}

void Playback::Resume() {
  if (!player_ || unreadable_) return;
  const bool restart = player_->Ended();
  player_->Resume(NowNs());
  if (restart) TakeFrame(0);
  MakeTexts();
  RedrawIfTextsChanged();
}

void Playback::StepBy(int delta) {
  if (!player_) return;
  if (player_->Step(delta, NowNs()) && !unreadable_) TakeFrame(player_->Position());
  MakeTexts();
  RedrawIfTextsChanged();
}

void Playback::SeekFrame(std::uint64_t number) {
  if (!player_) return;
  player_->SeekFrame(number == 0 ? 0 : static_cast<std::size_t>(number - 1), NowNs());
  if (!unreadable_) TakeFrame(player_->Position());
  MakeTexts();
  RedrawIfTextsChanged();
}

void Playback::SeekSeconds(double seconds) {
  if (!player_) return;
  player_->SeekSeconds(seconds, NowNs());
  if (!unreadable_) TakeFrame(player_->Position());
  MakeTexts();
  RedrawIfTextsChanged();
}

bool Playback::SetSpeed(double speed) {
  if (!player_ || !player_->SetSpeed(speed, NowNs())) return false;
  MakeTexts();
  RedrawIfTextsChanged();
  return true;
}

void Playback::ChangeSpeedStep(int direction) {
  if (!player_) return;
  const double now = player_->Speed();
  double next = now;
  for (const double step : kSpeedSteps) {
    if (direction > 0 && step > now) {
      next = step;
      break;
    }
    if (direction < 0 && step < now) next = step;
  }
  SetSpeed(next);
}

double Playback::Speed() const {
  return player_ ? player_->Speed() : 1.0;
}

std::uint64_t Playback::Frame() const {
  return player_ ? player_->Position() + 1 : 0;
}

std::uint64_t Playback::FrameCount() const {
  return player_ ? player_->FrameCount() : 0;
}

bool Playback::Paused() const {
  return player_ && player_->Paused();
}

bool Playback::Ended() const {
  return player_ && player_->Ended();
}

}  // namespace app
