// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's panel as the remote commands drive it: every change goes through the control
// itself (a list's pick, a slider's move, a box's tick), so that the same handlers run as for a
// click, and the control frame, the screen and the settings file cannot tell the two apart.

#include <QMetaObject>
#include <cstdint>

#include "remote/RemoteAnalysis.h"
#include "remote/RemotePanel.h"

namespace app {

class TForm1;

class WindowRemotePanel final : public ::remote::RemotePanel, public ::remote::RemoteAnalysis {
 public:
  explicit WindowRemotePanel(TForm1& form);
  ~WindowRemotePanel();
  WindowRemotePanel(const WindowRemotePanel&) = delete;
  WindowRemotePanel& operator=(const WindowRemotePanel&) = delete;

  int ListIndex(::remote::PanelList list) const override;
  void SelectListItem(::remote::PanelList list, int index) override;
  int SliderPosition(::remote::PanelSlider slider) const override;
  int SliderMinimum(::remote::PanelSlider slider) const override;
  int SliderMaximum(::remote::PanelSlider slider) const override;
  void MoveSlider(::remote::PanelSlider slider, int position) override;
  bool Ticked(::remote::PanelTick tick) const override;
  void SetTick(::remote::PanelTick tick, bool on) override;
  void ResetPanel() override;
  void PressReset() override;
  ::remote::TriggerStatus Trigger() const override;
  std::string ScreenPng() const override;
  ::remote::ChannelReadings Measure(int channel) const override;
  ::remote::ChannelWaveform Waveform(int channel) const override;
  ::remote::FrameStamp LastFrame() const override;
  std::uint64_t ControlFramesSent() const override;
  std::string LineState() const override;
  std::string PortName() const override;
  std::string Baud() const override;
  ::remote::PortReport OpenPort(const std::string& name, const std::string& baud) override;
  ::remote::PlaybackControl* Playback() override;

  // The screen's analysis functions, through the screen menu's "Analysis" submenu.
  analysis::AnalysisOptions Options() const override;
  void SetOptions(const analysis::AnalysisOptions& options) override;
  analysis::RunningStatistics Statistic(int channel, analysis::ReadingKind kind) const override;
  void ResetStatistics() override;
  std::uint64_t StartAutoSet() override;
  ::remote::AutoSetProgress AutoSet() const override;
  std::string SaveReference(int reference, int channel) override;
  ::remote::SpectrumReading Spectrum(int channel) const override;
  int SpectrumSource() const override;
  ::remote::ChannelWaveform MathWaveform() const override;
  ::remote::ChannelReadings MathReadings() const override;

 private:
  TForm1& form_;
  /// The record's number when SINGLE was last armed ("Res.", or the mode chosen): a newer
  /// record is its frame, as the readouts' "single taken" tells.
  std::uint64_t singleArmedAt_ = 0;
  int lastMode_ = -1;  ///< the trigger mode at the last panel change
  QMetaObject::Connection armed_;
  QMetaObject::Connection panelChanged_;
};

}  // namespace app
