// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A panel that only remembers what the commands did to it, for the remote commands' tests.

#include <array>
#include <string>
#include <vector>

#include "remote/RemotePanel.h"

class FakeRemotePanel : public remote::RemotePanel {
 public:
  struct Slider {
    int Position, Minimum, Maximum;
  };

  int ListIndex(remote::PanelList list) const override { return lists[Index(list)]; }
  void SelectListItem(remote::PanelList list, int index) override { lists[Index(list)] = index; }
  int SliderPosition(remote::PanelSlider s) const override { return sliders[Index(s)].Position; }
  int SliderMinimum(remote::PanelSlider s) const override { return sliders[Index(s)].Minimum; }
  int SliderMaximum(remote::PanelSlider s) const override { return sliders[Index(s)].Maximum; }
  void MoveSlider(remote::PanelSlider s, int position) override {
    sliders[Index(s)].Position = position;
  }
  bool Ticked(remote::PanelTick tick) const override { return ticks[Index(tick)]; }
  void SetTick(remote::PanelTick tick, bool on) override { ticks[Index(tick)] = on; }
  void ResetPanel() override { ++resets; }
  void PressReset() override { ++resetPresses; }
  remote::TriggerStatus Trigger() const override { return trigger; }
  std::string ScreenPng() const override { return png; }
  remote::ChannelReadings Measure(int channel) const override { return readings[channel]; }
  remote::ChannelWaveform Waveform(int channel) const override { return waveforms[channel]; }
  remote::FrameStamp LastFrame() const override { return frame; }
  std::uint64_t ControlFramesSent() const override { return controlFramesSent; }
  /// A control frame goes out, then a whole frame starts and ends under it.
  void TakeFrameUnderThePanel() {
    ++controlFramesSent;
    frame = {frame.Sequence + 1, controlFramesSent};
  }
  std::string LineState() const override { return line; }
  std::string PortName() const override { return port; }
  std::string Baud() const override { return baud; }
  remote::PortReport OpenPort(const std::string& name, const std::string& speed) override {
    opened.push_back(name + "@" + speed);
    if (openSucceeds) {
      port = name;
      baud = speed;
      return {true, {}};
    }
    return {false, "/dev/" + name + ": not found"};
  }

  // What the commands see and leave: the panel of a first run.
  std::array<int, 7> lists{2, 4, 4, 0, 0, 0, 0};
  std::array<Slider, 5> sliders{
      {{75, 0, 150}, {75, 0, 150}, {150, 0, 150}, {150, 0, 150}, {127, 5, 250}}};
  std::array<bool, 5> ticks{};
  int resets = 0;
  int resetPresses = 0;
  remote::TriggerStatus trigger = remote::TriggerStatus::Waiting;
  std::string png;
  std::array<remote::ChannelReadings, 2> readings{};
  std::array<remote::ChannelWaveform, 2> waveforms{};
  remote::FrameStamp frame{};
  std::uint64_t controlFramesSent = 0;
  std::string line = "pts/3 57600 receiving";
  std::string port = "pts/3";
  std::string baud = "57600";
  bool openSucceeds = true;
  std::vector<std::string> opened;

 private:
  template <typename E>
  static std::size_t Index(E e) {
    return static_cast<std::size_t>(e);
  }
};
