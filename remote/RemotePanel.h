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
  Reading Rms;            ///< over whole periods, as the mean; from the centre line as it
  Reading Amplitude;      ///< top minus base: the commonest levels of the upper and lower half
  Reading PositiveWidth;  ///< seconds from a rising crossing of the mid level to the falling one
  Reading Duty;           ///< the positive width in percent of the period
  Reading RiseTime;       ///< seconds from 10 % to 90 % of the way from base to top
  Reading NegativeWidth;  ///< seconds from a falling crossing of the mid level to the rising one
  Reading FallTime;       ///< seconds from 90 % to 10 % of the way from base to top
  // What the screen marks beside the values.
  bool TopClipped = false;      ///< a sample at the top edge: Vpp and Max are at least their values
  bool BottomClipped = false;   ///< a sample at the bottom edge: Vpp at least, Min at most
  bool FromCentreLine = false;  ///< position off centre: Max, Min, Mean count from the centre line
  bool MayBeAliased = false;  ///< too few samples a period: Frequency and Period may be an alias's
  bool FastEdge = false;  ///< a rise or fall under two samples: RiseTime or FallTime at most that
};

/// One channel of the last whole frame taken, on the scales it was taken under.
struct ChannelWaveform {
  std::vector<std::int8_t> Levels;  ///< as received (byte - 128), +125 at the screen's top
  double VoltsPerLevel = 0;         ///< 0 when no range is selected
  double SecondsPerSample = 0;      ///< 0 when no time base is selected
  std::uint64_t Sequence = 0;       ///< the frame's number, 1 for the first; 0 for none yet
};

/// Where the instrument's frames have come to, for the waits: the last whole frame's number and
/// how many control frames had gone to the device before it started.
struct FrameStamp {
  std::uint64_t Sequence = 0;
  std::uint64_t ControlFramesBefore = 0;
};

/// The trigger's state as the screen's readouts tell it.
enum class TriggerStatus {
  Triggered,   ///< frames are coming in
  Waiting,     ///< none comes: no trigger yet, or nothing sends
  SingleDone,  ///< SINGLE has taken its frame
  Held,        ///< "Hold" is ticked
};

/// What reopening the port said: OK, or NG with why.
struct PortReport {
  bool Ok = false;
  std::string Why;  ///< for NG: "/dev/ttyUSB9: not found", as the terminal shows it
};

class PlaybackControl;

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
  /// "Res.", as a click: re-arms SINGLE and clears the screen.
  virtual void PressReset() = 0;
  virtual TriggerStatus Trigger() const = 0;
  /// The screen's picture as "Save Picture..." writes it: the bytes of a PNG file.
  virtual std::string ScreenPng() const = 0;
  /// The last whole frame's readings and samples, as the screen's measurements take them;
  /// channel: 0 or 1.
  virtual ChannelReadings Measure(int channel) const = 0;
  virtual ChannelWaveform Waveform(int channel) const = 0;
  virtual FrameStamp LastFrame() const = 0;
  /// Control frames sent to the device so far; the next one carries every change made until now.
  virtual std::uint64_t ControlFramesSent() const = 0;
  /// The line's state as the readout shows it: "pts/3 57600 receiving".
  virtual std::string LineState() const = 0;
  virtual std::string PortName() const = 0;
  virtual std::string Baud() const = 0;
  /// Reopens the port as the setup panel's boxes do, without a box.
  virtual PortReport OpenPort(const std::string& name, const std::string& baud) = 0;
  /// The recording being played, for the PLAYback commands; null while none plays.
  virtual PlaybackControl* Playback() { return nullptr; }

 protected:
  ~RemotePanel() = default;
};

}  // namespace remote
