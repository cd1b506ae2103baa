// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's panel as the remote commands drive it: every change goes through the control
// itself (a list's pick, a slider's move, a box's tick), so that the same handlers run as for a
// click, and the control frame, the screen and the settings file cannot tell the two apart.

#include "remote/RemotePanel.h"

namespace app {

class TForm1;

class WindowRemotePanel final : public ::remote::RemotePanel {
 public:
  explicit WindowRemotePanel(TForm1& form) : form_(form) {}

  int ListIndex(::remote::PanelList list) const override;
  void SelectListItem(::remote::PanelList list, int index) override;
  int SliderPosition(::remote::PanelSlider slider) const override;
  int SliderMinimum(::remote::PanelSlider slider) const override;
  int SliderMaximum(::remote::PanelSlider slider) const override;
  void MoveSlider(::remote::PanelSlider slider, int position) override;
  bool Ticked(::remote::PanelTick tick) const override;
  void SetTick(::remote::PanelTick tick, bool on) override;
  void ResetPanel() override;
  ::remote::ChannelReadings Measure(int channel) const override;
  ::remote::ChannelWaveform Waveform(int channel) const override;
  ::remote::FrameStamp LastFrame() const override;
  std::uint64_t ControlFramesSent() const override;
  std::string LineState() const override;
  std::string PortName() const override;
  std::string Baud() const override;
  ::remote::PortReport OpenPort(const std::string& name, const std::string& baud) override;

 private:
  TForm1& form_;
};

}  // namespace app
