// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/CommandProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "remote/AcquireCommands.h"
#include "remote/AutoSetCommands.h"
#include "remote/CommandContext.h"
#include "remote/PanelUnits.h"
#include "remote/PlaybackCommands.h"
#include "remote/ReferenceCommands.h"
#include "remote/SpectrumCommands.h"
#include "remote/StatisticsCommands.h"
#include "wire/ControlFrameLayout.h"
#include "wire/Ranges.h"
#include "wire/TimeBases.h"
#include "wire/TriggerModes.h"

namespace remote {

namespace {

using command::ChannelParameter;
using command::ChooseWord;
using command::Context;
using command::Fault;
using command::Handler;
using command::NoReply;
using command::Number;
using command::NumberIn;
using command::OnlyParameter;
using command::OnOff;
using command::Quoted;
using command::Reply;
using command::WordChoice;

/// The byte of the common waveform form at the screen's centre line: a level plus this.
constexpr int kByteReference = 128;
/// The preamble's format field: 0 for BYTE, this for ASCii.
constexpr int kAsciiFormatCode = 2;

/// The item of a table whose value (in the table's unit) is the number given, to a millionth.
template <typename Table, typename ValueOf>
std::optional<int> ItemOf(const Table& table, double value, ValueOf valueOf) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double item = valueOf(table[i]);
    if (std::fabs(value - item) <= item * 1e-6) return static_cast<int>(i);
  }
  return std::nullopt;
}

// --- The panel's lists ------------------------------------------------------------------------

CommandResult SelectItem(Context& context, PanelList list, std::optional<int> index) {
  if (!index) return Fault(context, error::kDataOutOfRange);
  context.Panel.SelectListItem(list, *index);
  return NoReply();
}

CommandResult SetTimeBase(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto seconds = NumberIn(context, *p, "S");
  if (!seconds) return NoReply();
  return SelectItem(context, PanelList::TimeBase,
                    ItemOf(wire::kTimeBases, *seconds, [](const wire::TimeBase& base) {
                      return base.MicrosecondsPerDivision * 1e-6;
                    }));
}

CommandResult AskTimeBase(Context& context) {
  const int index = context.Panel.ListIndex(PanelList::TimeBase);
  if (index < 0 || index >= static_cast<int>(wire::kTimeBases.size())) {
    return Reply(std::string(kNotANumber));
  }
  return Reply(Number(wire::kTimeBases[index].MicrosecondsPerDivision * 1e-6));
}

PanelList RangeList(int channel) {
  return channel == 0 ? PanelList::Range1 : PanelList::Range2;
}

CommandResult SetRange(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto volts = NumberIn(context, *p, "V");
  if (!volts) return NoReply();
  return SelectItem(context, RangeList(context.Channel),
                    ItemOf(wire::kRanges, *volts, [](const wire::Range& range) {
                      return range.MillivoltsPerDivision * 1e-3;
                    }));
}

CommandResult AskRange(Context& context) {
  const int index = context.Panel.ListIndex(RangeList(context.Channel));
  if (index < 0 || index >= static_cast<int>(wire::kRanges.size())) {
    return Reply(std::string(kNotANumber));
  }
  return Reply(Number(wire::kRanges[index].MillivoltsPerDivision * 1e-3));
}

/// A list set by words; its query answers the first word of the item.
struct WordList {
  PanelList List;
  std::initializer_list<WordChoice> Choices;
};

CommandResult SetWords(Context& context, const WordList& list) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto index = ChooseWord(*p, list.Choices);
  if (!index) return Fault(context, error::kIllegalValue);
  context.Panel.SelectListItem(list.List, *index);
  return NoReply();
}

CommandResult AskWords(Context& context, const WordList& list) {
  const int index = context.Panel.ListIndex(list.List);
  for (const WordChoice& choice : list.Choices) {
    if (choice.Index == index) return Reply(std::string(choice.Long));
  }
  return Reply("NONE");
}

const WordList kTriggerSources{
    PanelList::TriggerSource,
    {{"CH1", "CH1", 0}, {"CH2", "CH2", 1}, {"CHAN1", "CHANNEL1", 0}, {"CHAN2", "CHANNEL2", 1}}};
const WordList kTriggerSlopes{PanelList::TriggerSlope,
                              {{"RIS", "RISE", 0},
                               {"FALL", "FALL", 1},
                               {"POS", "POSITIVE", 0},
                               {"NEG", "NEGATIVE", 1},
                               {"(+)RISE", "(+)RISE", 0},
                               {"(-)FALL", "(-)FALL", 1}}};
const WordList kTriggerModes{PanelList::TriggerMode,
                             {{"AUTO", "AUTO", 0}, {"NORM", "NORMAL", 1}, {"SING", "SINGLE", 2}}};
const WordList kVModes{PanelList::VMode,
                       {{"CH1", "CH1", 0}, {"CH2", "CH2", 1}, {"BOTH", "BOTH", 2}}};

static_assert(wire::kTriggerModes.size() == 3 && wire::kTriggerSources.size() == 2 &&
                  wire::kTriggerSlopes.size() == 2,
              "the word lists above name every item of the panel's trigger lists");

CommandResult SetTriggerSource(Context& c) {
  return SetWords(c, kTriggerSources);
}
CommandResult AskTriggerSource(Context& c) {
  return AskWords(c, kTriggerSources);
}
CommandResult SetTriggerSlope(Context& c) {
  return SetWords(c, kTriggerSlopes);
}
CommandResult AskTriggerSlope(Context& c) {
  return AskWords(c, kTriggerSlopes);
}
CommandResult SetTriggerMode(Context& c) {
  return SetWords(c, kTriggerModes);
}
CommandResult AskTriggerMode(Context& c) {
  return AskWords(c, kTriggerModes);
}
CommandResult SetVMode(Context& c) {
  return SetWords(c, kVModes);
}
CommandResult AskVMode(Context& c) {
  return AskWords(c, kVModes);
}

/// MIN or MAX as a word: 0 for the least, 1 for the most.
std::optional<int> MinMax(const Parameter& parameter) {
  return ChooseWord(parameter, {{"MIN", "MINIMUM", 0}, {"MAX", "MAXIMUM", 1}});
}

// --- Sliders --------------------------------------------------------------------------------

/// A whole position within the slider's range, or MIN / MAX.
CommandResult SetSlider(Context& context, PanelSlider slider) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const int minimum = context.Panel.SliderMinimum(slider);
  const int maximum = context.Panel.SliderMaximum(slider);
  if (const auto end = MinMax(*p)) {
    // Every slider stands for the more the nearer its minimum place: the position and gain send
    // their maximum less the place (wire::SentCode), the level 125 less it.
    context.Panel.MoveSlider(slider, *end == 0 ? maximum : minimum);
    return NoReply();
  }
  const auto position = NumberIn(context, *p, "");
  if (!position) return NoReply();
  if (*position != std::floor(*position)) return Fault(context, error::kDataOutOfRange);
  if (*position < minimum || *position > maximum) return Fault(context, error::kDataOutOfRange);
  context.Panel.MoveSlider(slider, static_cast<int>(*position));
  return NoReply();
}

CommandResult AskSlider(Context& context, PanelSlider slider) {
  return Reply(std::to_string(context.Panel.SliderPosition(slider)));
}

PanelSlider PositionSlider(int channel) {
  return channel == 0 ? PanelSlider::Position1 : PanelSlider::Position2;
}
PanelSlider GainSlider(int channel) {
  return channel == 0 ? PanelSlider::Gain1 : PanelSlider::Gain2;
}

CommandResult SetPosition(Context& c) {
  return SetSlider(c, PositionSlider(c.Channel));
}
CommandResult AskPosition(Context& c) {
  return AskSlider(c, PositionSlider(c.Channel));
}
CommandResult SetGain(Context& c) {
  return SetSlider(c, GainSlider(c.Channel));
}
CommandResult AskGain(Context& c) {
  return AskSlider(c, GainSlider(c.Channel));
}
CommandResult SetTriggerLevel(Context& c) {
  return SetSlider(c, PanelSlider::TriggerLevel);
}
CommandResult AskTriggerLevel(Context& c) {
  return AskSlider(c, PanelSlider::TriggerLevel);
}

// --- Ticks ----------------------------------------------------------------------------------

CommandResult SetTick(Context& context, PanelTick tick,
                      std::initializer_list<WordChoice> words = {{"ON", "ON", 1},
                                                                 {"OFF", "OFF", 0}}) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const std::optional<int> on = OnOff(*p, words);
  if (!on) return Fault(context, error::kIllegalValue);
  context.Panel.SetTick(tick, *on == 1);
  return NoReply();
}

CommandResult AskTick(Context& context, PanelTick tick) {
  return Reply(context.Panel.Ticked(tick) ? "1" : "0");
}

PanelTick AcTick(int channel) {
  return channel == 0 ? PanelTick::Ac1 : PanelTick::Ac2;
}

CommandResult SetCoupling(Context& c) {
  return SetTick(c, AcTick(c.Channel), {{"AC", "AC", 1}, {"DC", "DC", 0}});
}
CommandResult AskCoupling(Context& c) {
  return Reply(c.Panel.Ticked(AcTick(c.Channel)) ? "AC" : "DC");
}
CommandResult SetHold(Context& c) {
  return SetTick(c, PanelTick::Hold);
}
CommandResult AskHold(Context& c) {
  return AskTick(c, PanelTick::Hold);
}
CommandResult SetPile(Context& c) {
  return SetTick(c, PanelTick::Pile);
}
CommandResult AskPile(Context& c) {
  return AskTick(c, PanelTick::Pile);
}
CommandResult SetMagnifier(Context& c) {
  return SetTick(c, PanelTick::Magnifier);
}
CommandResult AskMagnifier(Context& c) {
  return AskTick(c, PanelTick::Magnifier);
}

// --- Data -----------------------------------------------------------------------------------

template <Reading ChannelReadings::*kReading, analysis::ReadingKind kKind>
CommandResult AskReading(Context& context) {
  if (command::NamesMath(context)) return command::AskMathReading<kReading>(context);
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  const Reading reading = context.Panel.Measure(*channel).*kReading;
  if (auto statistics = command::StatisticsReply(context, *channel, kKind, reading)) {
    return std::move(*statistics);
  }
  return Reply(reading.Valid ? Number(reading.Value) : std::string(kNotANumber));
}

// What the screen marks beside the readings, as words: "CLIP TOP,CLIP BOTTOM,CENTRE,ALIAS".
CommandResult AskReadingFlags(Context& context) {
  const std::optional<ChannelReadings> named = command::ReadingsNamed(context);  // or MATH
  if (!named) return NoReply();
  const ChannelReadings& readings = *named;
  std::string flags;
  const auto add = [&flags](bool on, std::string_view word) {
    if (!on) return;
    if (!flags.empty()) flags += ',';
    flags += word;
  };
  add(readings.TopClipped, "CLIP TOP");
  add(readings.BottomClipped, "CLIP BOTTOM");
  add(readings.FromCentreLine, "CENTRE");
  add(readings.MayBeAliased, "ALIAS");
  add(readings.FastEdge, "FAST EDGE");
  return Reply(Quoted(flags));
}

/// An IEEE 488.2 definite-length block's start: '#', the count of length digits, the length;
/// room kept for the bytes.
std::string BlockHeader(std::size_t bytes) {
  const std::string length = std::to_string(bytes);
  std::string block;  // appended, not "#" + ..., which GCC 12 misreads (-Wrestrict)
  block.reserve(2 + length.size() + bytes);
  block.append("#").append(std::to_string(length.size())).append(length);
  return block;
}

/// A query without a channel of a client that chose a waveform source or format.
bool CommonWaveformForm(const Context& context) {
  return context.Command.Parameters.empty() && context.State.CommonWaveform;
}

/// The client's source in its format: unsigned bytes (level + 128) or volts.
CommandResult AskCommonWaveform(Context& context) {
  const ChannelWaveform waveform = context.Panel.Waveform(context.State.WaveformSource);
  if (context.State.Format == WaveformFormat::Ascii) {
    std::string volts;
    for (const std::int8_t level : waveform.Levels) {
      if (!volts.empty()) volts += ',';
      volts += waveform.VoltsPerLevel > 0 ? Number(level * waveform.VoltsPerLevel)
                                          : std::string(kNotANumber);
    }
    return Reply(std::move(volts));
  }
  std::string block = BlockHeader(waveform.Levels.size());
  for (const std::int8_t level : waveform.Levels) {
    block += static_cast<char>(static_cast<std::uint8_t>(level + kByteReference));
  }
  return Reply(std::move(block));
}

CommandResult AskWaveform(Context& context) {
  if (CommonWaveformForm(context)) return AskCommonWaveform(context);
  if (command::NamesMath(context)) return command::AskMathWaveform(context);
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  const ChannelWaveform waveform = context.Panel.Waveform(*channel);
  std::string block = BlockHeader(waveform.Levels.size());
  for (const std::int8_t level : waveform.Levels) block += static_cast<char>(level);
  return Reply(std::move(block));
}

// The ten fields of the common preamble: format, type, points, count, x increment, x origin,
// x reference, y increment, y origin, y reference; volts = (byte - yref) * yinc + yorigin.
CommandResult AskCommonPreamble(Context& context) {
  const ChannelWaveform waveform = context.Panel.Waveform(context.State.WaveformSource);
  const auto valueOr = [](double value) {
    return value > 0 ? Number(value) : std::string(kNotANumber);
  };
  const int format = context.State.Format == WaveformFormat::Ascii ? kAsciiFormatCode : 0;
  std::string fields = std::to_string(format);
  for (const std::string& field :
       {std::string("0"), std::to_string(waveform.Levels.size()), std::string("1"),
        valueOr(waveform.SecondsPerSample), Number(0), std::string("0"),
        valueOr(waveform.VoltsPerLevel), Number(0), std::to_string(kByteReference)}) {
    fields.append(",").append(field);
  }
  return Reply(std::move(fields));
}

CommandResult AskPreamble(Context& context) {
  if (CommonWaveformForm(context)) return AskCommonPreamble(context);
  if (command::NamesMath(context)) return command::AskMathPreamble(context);
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  const ChannelWaveform waveform = context.Panel.Waveform(*channel);
  // Points, seconds between two samples, volts a level, the frame's number.
  return Reply(
      std::to_string(waveform.Levels.size()) + "," +
      (waveform.SecondsPerSample > 0 ? Number(waveform.SecondsPerSample)
                                     : std::string(kNotANumber)) +
      "," +
      (waveform.VoltsPerLevel > 0 ? Number(waveform.VoltsPerLevel) : std::string(kNotANumber)) +
      "," + std::to_string(waveform.Sequence));
}

CommandResult AskWaitFrames(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto frames = NumberIn(context, *p, "");
  if (!frames) return NoReply();
  if (*frames != std::floor(*frames) || *frames < 1 || *frames > kMaxWaitFrames) {
    return Fault(context, error::kDataOutOfRange);
  }
  return {.HasReply = false,
          .Reply = {},
          .WaitFrames = static_cast<int>(*frames),
          .Wait = WaitReply::FrameCount};
}

CommandResult AskLineState(Context& context) {
  return Reply(Quoted(context.Panel.LineState()));
}

// --- System ---------------------------------------------------------------------------------

CommandResult ReportPort(Context& context, const PortReport& report) {
  if (!report.Ok) context.Errors.Push(error::kHardware, "port NG: " + report.Why);
  return NoReply();
}

CommandResult SetPort(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  if (p->Type != Parameter::Kind::String) return Fault(context, error::kDataType);
  if (p->Text.empty()) return Fault(context, error::kIllegalValue);
  return ReportPort(context, context.Panel.OpenPort(p->Text, context.Panel.Baud()));
}

CommandResult AskPort(Context& context) {
  return Reply(Quoted(context.Panel.PortName()));
}

CommandResult SetBaud(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto baud = NumberIn(context, *p, "");
  if (!baud) return NoReply();
  if (*baud != std::floor(*baud) || *baud < 1 || *baud > 4'000'000) {
    return Fault(context, error::kDataOutOfRange);
  }
  return ReportPort(context, context.Panel.OpenPort(context.Panel.PortName(),
                                                    std::to_string(static_cast<int>(*baud))));
}

CommandResult AskBaud(Context& context) {
  return Reply(context.Panel.Baud());
}

CommandResult AskError(Context& context) {
  return Reply(context.Errors.Pop());
}
CommandResult AskErrorCount(Context& context) {
  return Reply(std::to_string(context.Errors.Count()));
}

CommandResult AskIdentity(Context& context) {
  return Reply(context.Identity);
}
CommandResult Reset(Context& context) {
  context.Panel.ResetPanel();
  context.State.Status.Reset();
  return NoReply();
}
CommandResult ClearStatus(Context& context) {
  context.State.Status.Update(context.Errors, context.Panel.LastFrame());
  context.State.Status.Clear();
  context.Errors.Clear();
  return NoReply();
}
// Complete once a whole frame taken under every setting made before it has ended.
CommandResult AskComplete(Context&) {
  return {.HasReply = false, .Reply = {}, .WaitFrames = 1, .Wait = WaitReply::Complete};
}
CommandResult WaitForCompletion(Context&) {
  return {.HasReply = false, .Reply = {}, .WaitFrames = 1, .Wait = WaitReply::Nothing};
}
// *OPC: the event is set once a frame taken under every setting made before it has ended.
CommandResult ArmComplete(Context& context) {
  context.State.Status.ArmOperationComplete(context.Panel.LastFrame(),
                                            context.Panel.ControlFramesSent() + 1);
  return NoReply();
}

/// A register's value: a whole number 0 .. 255.
std::optional<std::uint8_t> RegisterValue(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return std::nullopt;
  const auto value = NumberIn(context, *p, "");
  if (!value) return std::nullopt;
  if (*value != std::floor(*value) || *value < 0 || *value > 255) {
    Fault(context, error::kDataOutOfRange);
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(*value);
}

CommandResult AskEvents(Context& context) {
  context.State.Status.Update(context.Errors, context.Panel.LastFrame());
  return Reply(std::to_string(context.State.Status.TakeEvents()));
}
CommandResult SetEventEnable(Context& context) {
  if (const auto mask = RegisterValue(context)) context.State.Status.SetEventEnable(*mask);
  return NoReply();
}
CommandResult AskEventEnable(Context& context) {
  return Reply(std::to_string(context.State.Status.EventEnable()));
}
CommandResult SetServiceEnable(Context& context) {
  if (const auto mask = RegisterValue(context)) context.State.Status.SetServiceEnable(*mask);
  return NoReply();
}
CommandResult AskServiceEnable(Context& context) {
  return Reply(std::to_string(context.State.Status.ServiceEnable()));
}
CommandResult AskStatusByte(Context& context) {
  context.State.Status.Update(context.Errors, context.Panel.LastFrame());
  return Reply(std::to_string(
      context.State.Status.StatusByte(context.Errors.Count() > 0, context.State.MessageAvailable)));
}
// No self-test and no options: 0 means passed, and none.
CommandResult AskZero(Context&) {
  return Reply("0");
}

// --- Bench scopes' common commands, over the panel's controls --------------------------------

/// -200 for what this device cannot do, naming the command.
CommandResult NotAvailable(Context& context) {
  std::string detail;
  for (const Mnemonic& word : context.Command.Header) {
    if (!detail.empty()) detail += ':';
    detail += word.Name;
  }
  context.Errors.Push(error::kExecution, detail + " not available");
  return NoReply();
}

/// A setting in volts or seconds: a number in the unit, or MIN / MAX for the least or most.
std::optional<double> ValueOrEnd(Context& context, const Parameter& p, std::string_view unit,
                                 double least, double most) {
  if (const auto end = MinMax(p)) return *end == 0 ? least : most;
  return NumberIn(context, p, unit);
}

/// The V/div the screen shows for a channel now: its range over its gain; 0 for no range.
double ShownVoltsPerDivision(const RemotePanel& panel, int channel) {
  const PanelSlider gain = GainSlider(channel);
  const int maximum = panel.SliderMaximum(gain);
  return VoltsPerDivisionOf(panel.ListIndex(RangeList(channel)),
                            wire::SentCode(maximum, panel.SliderPosition(gain)), maximum);
}

double ShownVoltsPerLevel(const RemotePanel& panel, int channel) {
  return ShownVoltsPerDivision(panel, channel) / wire::kLevelsPerDivision;
}

std::string VoltsOrNone(double volts, double voltsPerLevel) {
  return voltsPerLevel > 0 ? Number(volts) : std::string(kNotANumber);
}

CommandResult SetScale(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto volts = ValueOrEnd(context, *p, "V", LeastVoltsPerDivision(), MostVoltsPerDivision());
  if (!volts) return NoReply();
  const PanelSlider gain = GainSlider(context.Channel);
  const int minimum = context.Panel.SliderMinimum(gain);
  const int maximum = context.Panel.SliderMaximum(gain);
  const auto scale = NearestVerticalScale(*volts, maximum);
  if (!scale) return Fault(context, error::kDataOutOfRange);
  context.Panel.SelectListItem(RangeList(context.Channel), scale->RangeIndex);
  context.Panel.MoveSlider(gain, std::clamp(maximum - scale->GainCode, minimum, maximum));
  return NoReply();
}

CommandResult AskScale(Context& context) {
  const double volts = ShownVoltsPerDivision(context.Panel, context.Channel);
  return Reply(VoltsOrNone(volts, volts));
}

CommandResult SetOffset(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const PanelSlider slider = PositionSlider(context.Channel);
  const int minimum = context.Panel.SliderMinimum(slider);
  const int maximum = context.Panel.SliderMaximum(slider);
  std::optional<int> place;
  if (const auto end = MinMax(*p)) {
    place = *end == 0 ? maximum : minimum;  // the maximum place sends 0: the lowest trace
  } else {
    const auto volts = NumberIn(context, *p, "V");
    if (!volts) return NoReply();
    const double step = ShownVoltsPerLevel(context.Panel, context.Channel);
    if (!(step > 0)) return Fault(context, error::kSettingsConflict);
    place = PositionForOffset(*volts, step, minimum, maximum);
    if (!place) return Fault(context, error::kDataOutOfRange);
  }
  context.Panel.MoveSlider(slider, *place);
  return NoReply();
}

CommandResult AskOffset(Context& context) {
  const PanelSlider slider = PositionSlider(context.Channel);
  const double step = ShownVoltsPerLevel(context.Panel, context.Channel);
  const int levels = OffsetLevelsOfPosition(context.Panel.SliderPosition(slider),
                                            context.Panel.SliderMaximum(slider));
  return Reply(VoltsOrNone(levels * step, step));
}

constexpr int kVModeBoth = 2;  ///< V-Mode's items: CH1, CH2, BOTH

CommandResult SetDisplay(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto on = OnOff(*p);
  if (!on) return Fault(context, error::kIllegalValue);
  const int mode = context.Panel.ListIndex(PanelList::VMode);
  const int self = context.Channel;
  const int other = 1 - self;
  const bool shown = mode == kVModeBoth || mode == self;
  int next = mode;
  if (*on == 1 && !shown) next = mode == other ? kVModeBoth : self;
  if (*on == 0 && shown) {
    // V-Mode has no item that shows neither channel.
    if (mode != kVModeBoth) return Fault(context, error::kSettingsConflict);
    next = other;
  }
  if (next != mode) context.Panel.SelectListItem(PanelList::VMode, next);
  return NoReply();
}

CommandResult AskDisplay(Context& context) {
  const int mode = context.Panel.ListIndex(PanelList::VMode);
  return Reply(mode == kVModeBoth || mode == context.Channel ? "1" : "0");
}

CommandResult SetTimeScale(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  constexpr double kSecondsPerMicrosecond = 1e-6;
  const auto seconds = ValueOrEnd(
      context, *p, "S", wire::kTimeBases.front().MicrosecondsPerDivision * kSecondsPerMicrosecond,
      wire::kTimeBases.back().MicrosecondsPerDivision * kSecondsPerMicrosecond);
  if (!seconds) return NoReply();
  return SelectItem(context, PanelList::TimeBase, NearestTimeBase(*seconds));
}

// A frame starts at its trigger: there is no delay to set but none.
CommandResult SetTimePosition(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto seconds = NumberIn(context, *p, "S");
  if (!seconds) return NoReply();
  if (*seconds != 0) return Fault(context, error::kDataOutOfRange);
  return NoReply();
}

CommandResult AskTimePosition(Context&) {
  return Reply(Number(0));
}

/// The channel the trigger compares: the control frame's source bit is set for any index but 0.
int TriggerChannel(const RemotePanel& panel) {
  return panel.ListIndex(PanelList::TriggerSource) == 0 ? 0 : 1;
}

CommandResult SetTriggerVolts(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const PanelSlider slider = PanelSlider::TriggerLevel;
  const int minimum = context.Panel.SliderMinimum(slider);
  const int maximum = context.Panel.SliderMaximum(slider);
  std::optional<int> place;
  if (const auto end = MinMax(*p)) {
    place = *end == 0 ? maximum : minimum;  // the maximum place is the lowest level
  } else {
    const auto volts = NumberIn(context, *p, "V");
    if (!volts) return NoReply();
    const double step = ShownVoltsPerLevel(context.Panel, TriggerChannel(context.Panel));
    if (!(step > 0)) return Fault(context, error::kSettingsConflict);
    place = TriggerPlaceForVolts(*volts, step, minimum, maximum);
    if (!place) return Fault(context, error::kDataOutOfRange);
  }
  context.Panel.MoveSlider(slider, *place);
  return NoReply();
}

CommandResult AskTriggerVolts(Context& context) {
  const double step = ShownVoltsPerLevel(context.Panel, TriggerChannel(context.Panel));
  const int level = TriggerLevelOfPlace(context.Panel.SliderPosition(PanelSlider::TriggerLevel));
  return Reply(VoltsOrNone(level * step, step));
}

CommandResult AskTriggerStatus(Context& context) {
  switch (context.Panel.Trigger()) {
    case TriggerStatus::Triggered:
      return Reply("TD");
    case TriggerStatus::Waiting:
      return Reply("WAIT");
    case TriggerStatus::SingleDone:
    case TriggerStatus::Held:
      break;
  }
  return Reply("STOP");
}

CommandResult RunAcquisition(Context& context) {
  context.Panel.SetTick(PanelTick::Hold, false);
  return NoReply();
}
CommandResult StopAcquisition(Context& context) {
  context.Panel.SetTick(PanelTick::Hold, true);
  return NoReply();
}
// One frame on the next trigger: not held, SINGLE, and "Res." to re-arm it.
CommandResult SingleAcquisition(Context& context) {
  context.Panel.SetTick(PanelTick::Hold, false);
  if (context.Panel.ListIndex(PanelList::TriggerMode) != wire::kTriggerModeSingle) {
    context.Panel.SelectListItem(PanelList::TriggerMode, wire::kTriggerModeSingle);
  }
  context.Panel.PressReset();
  return NoReply();
}

CommandResult SetWaveformSource(Context& context) {
  if (!OnlyParameter(context)) return NoReply();
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  context.State.WaveformSource = *channel;
  context.State.CommonWaveform = true;
  return NoReply();
}
CommandResult AskWaveformSource(Context& context) {
  return Reply(context.State.WaveformSource == 0 ? "CHAN1" : "CHAN2");
}
CommandResult SetWaveformFormat(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto format = ChooseWord(*p, {{"BYTE", "BYTE", 0}, {"ASC", "ASCII", 1}});
  if (!format) return Fault(context, error::kIllegalValue);
  context.State.Format = *format == 0 ? WaveformFormat::Byte : WaveformFormat::Ascii;
  context.State.CommonWaveform = true;
  return NoReply();
}
CommandResult AskWaveformFormat(Context& context) {
  return Reply(context.State.Format == WaveformFormat::Byte ? "BYTE" : "ASC");
}
CommandResult AskWaveformPoints(Context& context) {
  return Reply(std::to_string(context.Panel.Waveform(context.State.WaveformSource).Levels.size()));
}

// The screen as Save Picture writes it, a PNG in a block; PNG is the one format there is.
CommandResult AskScreen(Context& context) {
  const auto& parameters = context.Command.Parameters;
  if (parameters.size() > 1) return Fault(context, error::kParameterNotAllowed);
  if (!parameters.empty() && !ChooseWord(parameters.front(), {{"PNG", "PNG", 0}})) {
    return Fault(context, error::kIllegalValue);
  }
  const std::string png = context.Panel.ScreenPng();
  return Reply(BlockHeader(png.size()).append(png));
}

}  // namespace

/// A header in short and long form ("TIMebase:DIVision": upper case is the short form); '#' after
/// a word takes the channel's suffix 1 or 2.
struct CommandProcessor::Entry {
  std::string_view Pattern;
  Handler Set;
  Handler Ask;
  bool SetTakesValue = true;   ///< false: the setting form takes no parameter ("*RST")
  bool AskTakesValue = false;  ///< the query takes a parameter ("MEAS:VPP? CH2")
};

namespace {

using Entry = CommandProcessor::Entry;

// clang-format off
constexpr Entry kCommonCommands[] = {
    {"IDN",  nullptr,     AskIdentity, false, false},
    {"RST",  Reset,       nullptr,     false, false},
    {"CLS",  ClearStatus, nullptr,     false, false},
    {"OPC",  ArmComplete, AskComplete, false, false},
    {"WAI",  WaitForCompletion, nullptr, false, false},
    {"ESR",  nullptr,     AskEvents, false, false},
    {"ESE",  SetEventEnable, AskEventEnable, true, false},
    {"SRE",  SetServiceEnable, AskServiceEnable, true, false},
    {"STB",  nullptr,     AskStatusByte, false, false},
    {"TST",  nullptr,     AskZero, false, false},
    {"OPT",  nullptr,     AskZero, false, false},
};

constexpr Entry kCommands[] = {
    {"SYSTem:ERRor",            nullptr,          AskError, true, false},
    {"SYSTem:ERRor:NEXT",       nullptr,          AskError, true, false},
    {"SYSTem:ERRor:COUNt",      nullptr,          AskErrorCount, true, false},
    {"SYSTem:PORT",             SetPort,          AskPort, true, false},
    {"SYSTem:BAUD",             SetBaud,          AskBaud, true, false},
    {"TIMebase:DIVision",       SetTimeBase,      AskTimeBase, true, false},
    {"TIMebase:SCALe",          SetTimeScale,     AskTimeBase, true, false},
    {"TIMebase:MAIN:SCALe",     SetTimeScale,     AskTimeBase, true, false},
    {"TIMebase:POSition",       SetTimePosition,  AskTimePosition, true, false},
    {"TIMebase:MAIN:POSition",  SetTimePosition,  AskTimePosition, true, false},
    {"CH|CHANnel#:RANGe",       SetRange,         AskRange, true, false},
    {"CH|CHANnel#:COUPling",    SetCoupling,      AskCoupling, true, false},
    {"CH|CHANnel#:POSition",    SetPosition,      AskPosition, true, false},
    {"CH|CHANnel#:GAIN",        SetGain,          AskGain, true, false},
    {"CH|CHANnel#:SCALe",       SetScale,         AskScale, true, false},
    {"CH|CHANnel#:OFFSet",      SetOffset,        AskOffset, true, false},
    {"CH|CHANnel#:DISPlay",     SetDisplay,       AskDisplay, true, false},
    {"TRIGger:SOURce",          SetTriggerSource, AskTriggerSource, true, false},
    {"TRIGger:SLOPe",           SetTriggerSlope,  AskTriggerSlope, true, false},
    {"TRIGger:MODE",            SetTriggerMode,   AskTriggerMode, true, false},
    {"TRIGger:SWEep",           SetTriggerMode,   AskTriggerMode, true, false},
    {"TRIGger:LEVel",           SetTriggerVolts,  AskTriggerVolts, true, false},
    {"TRIGger:LEVel:SLIDer",    SetTriggerLevel,  AskTriggerLevel, true, false},
    {"TRIGger:EDGE:SOURce",     SetTriggerSource, AskTriggerSource, true, false},
    {"TRIGger:EDGE:SLOPe",      SetTriggerSlope,  AskTriggerSlope, true, false},
    {"TRIGger:EDGE:LEVel",      SetTriggerVolts,  AskTriggerVolts, true, false},
    {"TRIGger:STATus",          nullptr,          AskTriggerStatus, true, false},
    {"TRIGger:FORCe",           NotAvailable,     nullptr, false, false},
    {"RUN",                     RunAcquisition,   nullptr, false, false},
    {"STOP",                    StopAcquisition,  nullptr, false, false},
    {"SINGle",                  SingleAcquisition, nullptr, false, false},
    {"AUToscale",               command::AutoSetStart, nullptr, false, false},
    {"REFerence#:SAVE",         command::ReferenceSave, nullptr, true, false},
    {"REFerence#:DISPlay",      command::ReferenceSetDisplay, command::ReferenceAskDisplay, true, false},
    {"DISPlay:VMODe",           SetVMode,         AskVMode, true, false},
    {"HOLD",                    SetHold,          AskHold, true, false},
    {"PILE",                    SetPile,          AskPile, true, false},
    {"MAGnify",                 SetMagnifier,     AskMagnifier, true, false},
    {"MEASure:VPP",             nullptr,          AskReading<&ChannelReadings::Vpp, analysis::ReadingKind::Vpp>, true, true},
    {"MEASure:VMAX",            nullptr,          AskReading<&ChannelReadings::Max, analysis::ReadingKind::Max>, true, true},
    {"MEASure:VMIN",            nullptr,          AskReading<&ChannelReadings::Min, analysis::ReadingKind::Min>, true, true},
    {"MEASure:VAVerage",        nullptr,          AskReading<&ChannelReadings::Mean, analysis::ReadingKind::Mean>, true, true},
    {"MEASure:FREQuency",       nullptr,          AskReading<&ChannelReadings::Frequency, analysis::ReadingKind::Frequency>, true, true},
    {"MEASure:PERiod",          nullptr,          AskReading<&ChannelReadings::Period, analysis::ReadingKind::Period>, true, true},
    {"MEASure:VRMS",            nullptr,          AskReading<&ChannelReadings::Rms, analysis::ReadingKind::Rms>, true, true},
    {"MEASure:VAMPlitude",      nullptr,          AskReading<&ChannelReadings::Amplitude, analysis::ReadingKind::Amplitude>, true, true},
    {"MEASure:PWIDth",          nullptr,          AskReading<&ChannelReadings::PositiveWidth, analysis::ReadingKind::PositiveWidth>, true, true},
    {"MEASure:DUTYcycle",       nullptr,          AskReading<&ChannelReadings::Duty, analysis::ReadingKind::Duty>, true, true},
    {"MEASure:RISE|RISetime",   nullptr,          AskReading<&ChannelReadings::RiseTime, analysis::ReadingKind::RiseTime>, true, true},
    {"MEASure:NWIDth",          nullptr,          AskReading<&ChannelReadings::NegativeWidth, analysis::ReadingKind::NegativeWidth>, true, true},
    {"MEASure:FALL|FALLtime",   nullptr,          AskReading<&ChannelReadings::FallTime, analysis::ReadingKind::FallTime>, true, true},
    {"MEASure:FLAGs",           nullptr,          AskReadingFlags, true, true},
    // Statistics of the readings.
    {"MEASure:STATistics",      command::SetStatistics, command::AskStatistics, true, false},
    {"MEASure:STATistics:RESet", command::ResetStatistics, nullptr, false, false},
    // Averaging.
    {"ACQuire:TYPE",            command::SetAcquireType, command::AskAcquireType, true, false},
    {"ACQuire:AVERages",        command::SetAverages, command::AskAverages, true, false},
    {"WAVeform:DATA",           nullptr,          AskWaveform, true, true},
    {"WAVeform:PREamble",       nullptr,          AskPreamble, true, true},
    {"WAVeform:SOURce",         SetWaveformSource, AskWaveformSource, true, false},
    {"WAVeform:FORMat",         SetWaveformFormat, AskWaveformFormat, true, false},
    {"WAVeform:POINts",         nullptr,          AskWaveformPoints, true, false},
    {"DISPlay:DATA",            nullptr,          AskScreen, true, true},
    {"WAIT:FRAMes",             nullptr,          AskWaitFrames, true, true},
    {"LINE:STATe",              nullptr,          AskLineState, true, false},
    {"PLAYback:PAUSe",          command::PlaybackPause,    nullptr, false, false},
    {"PLAYback:RESume",         command::PlaybackResume,   nullptr, false, false},
    {"PLAYback:STEP",           command::PlaybackStep,     nullptr, false, false},
    {"PLAYback:FRAMe",          command::PlaybackSetFrame, command::PlaybackAskFrame, true, false},
    {"PLAYback:SEEK",           command::PlaybackSeek,     nullptr, true, false},
    {"PLAYback:SPEed",          command::PlaybackSetSpeed, command::PlaybackAskSpeed, true, false},
    {"PLAYback:STATe",          nullptr,          command::PlaybackAskState, true, false},
    // Spectrum, XY and math.
    {"FFT:SOURce",              command::SetSpectrumSource, command::AskSpectrumSource, true, false},
    {"FFT:DISPlay",             command::SetSpectrumDisplay, command::AskSpectrumDisplay, true, false},
    {"FFT:DATA",                nullptr,          command::AskSpectrumData, true, true},
    {"FFT:PEAK",                nullptr,          command::AskSpectrumPeak, true, true},
    {"DISPlay:MODE",            command::SetDisplayMode, command::AskDisplayMode, true, false},
    {"MATH:OPERation",          command::SetMathOperation, command::AskMathOperation, true, false},
    {"MATH:DISPlay",            command::SetMathDisplay, command::AskMathDisplay, true, false},
};
// clang-format on

char UpperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Whether a name is a pattern's short form (its upper-case letters) or its long form.
bool NameMatches(std::string_view pattern, std::string_view name) {
  std::string shortForm;
  std::string longForm;
  for (const char c : pattern) {
    if (c >= 'A' && c <= 'Z') shortForm += c;
    longForm += UpperOf(c);
  }
  return name == shortForm || name == longForm;
}

/// Whether a typed word names a pattern's word; a '#' word takes its suffix (1 when none), and
/// '|' parts name the same word ("CH|CHANnel": CH, CHAN, CHANNEL).
bool WordMatches(std::string_view pattern, const Mnemonic& word, int& suffix,
                 bool& suffixOutOfRange) {
  const bool takesSuffix = pattern.ends_with('#');
  if (takesSuffix) pattern.remove_suffix(1);
  bool named = false;
  while (!named) {
    const std::size_t bar = pattern.find('|');
    named = NameMatches(pattern.substr(0, bar), word.Name);
    if (bar == std::string_view::npos) break;
    pattern.remove_prefix(bar + 1);
  }
  if (!named) return false;
  if (!takesSuffix) return word.Suffix < 0;
  suffix = word.Suffix < 0 ? 1 : word.Suffix;
  if (suffix < 1 || suffix > 2) suffixOutOfRange = true;
  return true;
}

bool HeaderMatches(std::string_view pattern, const std::vector<Mnemonic>& header, int& suffix,
                   bool& suffixOutOfRange) {
  std::size_t word = 0;
  while (true) {
    const std::size_t colon = pattern.find(':');
    const std::string_view part = pattern.substr(0, colon);
    if (word >= header.size() || !WordMatches(part, header[word], suffix, suffixOutOfRange)) {
      return false;
    }
    ++word;
    if (colon == std::string_view::npos) return word == header.size();
    pattern.remove_prefix(colon + 1);
  }
}

}  // namespace

CommandProcessor::CommandProcessor(RemotePanel& panel, ErrorQueue& errors, std::string identity)
    : panel_(panel), errors_(errors), identity_(std::move(identity)) {}

CommandProcessor::CommandProcessor(RemotePanel& panel, RemoteAnalysis& analysis, ErrorQueue& errors,
                                   std::string identity)
    : panel_(panel), analysis_(&analysis), errors_(errors), identity_(std::move(identity)) {}

const CommandProcessor::Entry* CommandProcessor::Find(const std::vector<Mnemonic>& header,
                                                      bool common, int& suffix,
                                                      bool& suffixOutOfRange) const {
  if (common) {
    for (const Entry& entry : kCommonCommands) {
      if (HeaderMatches(entry.Pattern, header, suffix, suffixOutOfRange)) return &entry;
    }
    return nullptr;
  }
  for (const Entry& entry : kCommands) {
    suffixOutOfRange = false;
    if (HeaderMatches(entry.Pattern, header, suffix, suffixOutOfRange)) return &entry;
  }
  return nullptr;
}

CommandResult CommandProcessor::Run(const ParsedCommand& command) {
  command::ReportAutoSet(state_, analysis_, errors_);
  int suffix = 1;
  bool suffixOutOfRange = false;
  const Entry* entry = nullptr;
  std::vector<Mnemonic> header = command.Header;
  if (!command.Common && !command.Absolute && !path_.empty()) {
    std::vector<Mnemonic> relative = path_;
    relative.insert(relative.end(), header.begin(), header.end());
    entry = Find(relative, false, suffix, suffixOutOfRange);
    if (entry) header = std::move(relative);
  }
  if (!entry) entry = Find(header, command.Common, suffix, suffixOutOfRange);

  ParsedCommand named = command;
  named.Header = header;
  Context context{panel_, errors_, identity_, named, suffix - 1, state_, analysis_};
  if (!entry) {
    path_.clear();
    return Fault(context, error::kUndefinedHeader);
  }
  if (!command.Common) path_.assign(header.begin(), header.end() - 1);
  if (suffixOutOfRange) return Fault(context, error::kSuffixOutOfRange);
  const Handler handler = command.Query ? entry->Ask : entry->Set;
  if (!handler) return Fault(context, error::kUndefinedHeader);
  const bool takesValue = command.Query ? entry->AskTakesValue : entry->SetTakesValue;
  if (!takesValue && !command.Parameters.empty()) {
    return Fault(context, error::kParameterNotAllowed);
  }
  return handler(context);
}

}  // namespace remote
