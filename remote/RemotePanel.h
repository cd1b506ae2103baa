// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the remote commands may do to the instrument: the panel's lists, sliders and ticks, its
// defaults, the measurements and samples of the frame on the screen, and the line. The window
// provides it by driving its own controls, so that a remote change runs the same handlers as a
// click. Indexes are the lists' items in the order of wire/'s tables, -1 when none is selected.

#include <cstdint>
#include <string>
#include <vector>

namespace remote {

enum class PanelList { TimeBase, Range1, Range2, TriggerSource, TriggerSlope, TriggerMode, VMode };
enum class PanelSlider { Position1, Position2, Gain1, Gain2, TriggerLevel };
enum class PanelTick { Ac1, Ac2, Hold, Pile, Magnifier };

/// A channel's readings on the volt scale of the screen's readouts; a value that cannot be
/// measured is not valid.
struct Reading {
  bool Valid = false;
  double Value = 0;
};
struct ChannelReadings {
  Reading Vpp, Max, Min, Mean, Frequency, Period;
};

/// The frame of one channel as the screen shows it.
struct ChannelWaveform {
  std::vector<std::int8_t> Levels;  ///< as received (byte - 128), +125 at the screen's top
  double VoltsPerLevel = 0;         ///< 0 when no range is selected
  double SecondsPerSample = 0;      ///< 0 when no time base is selected
};

/// What reopening the port said: OK, or NG with why.
struct PortReport {
  bool Ok = false;
  std::string Why;  ///< for NG: "/dev/ttyUSB9: not found", as the terminal shows it
};

class RemotePanel {
 public:
  virtual int ListIndex(PanelList list) const = 0;
  /// Selects an item as a user's pick does; the index is one of the list's.
  virtual void SelectListItem(PanelList list, int index) = 0;
  virtual int SliderPosition(PanelSlider slider) const = 0;
  virtual int SliderMinimum(PanelSlider slider) const = 0;
  virtual int SliderMaximum(PanelSlider slider) const = 0;
  /// Moves a slider as a user's move does; the position is within its range.
  virtual void MoveSlider(PanelSlider slider, int position) = 0;
  virtual bool Ticked(PanelTick tick) const = 0;
  virtual void SetTick(PanelTick tick, bool on) = 0;
  /// The panel as a first run has it; colours, port and window stay.
  virtual void ResetPanel() = 0;
  /// channel: 0 or 1.
  virtual ChannelReadings Measure(int channel) const = 0;
  virtual ChannelWaveform Waveform(int channel) const = 0;
  /// The line's state as the readout shows it: "pts/3 57600 receiving".
  virtual std::string LineState() const = 0;
  virtual std::string PortName() const = 0;
  virtual std::string Baud() const = 0;
  /// Reopens the port as the setup panel's boxes do, without a box.
  virtual PortReport OpenPort(const std::string& name, const std::string& baud) = 0;

 protected:
  ~RemotePanel() = default;
};

}  // namespace remote
