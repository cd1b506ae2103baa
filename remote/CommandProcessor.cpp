// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/CommandProcessor.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "wire/Ranges.h"
#include "wire/TimeBases.h"
#include "wire/TriggerModes.h"

namespace remote {

namespace {

/// Everything a command's handler works on.
struct Context {
  RemotePanel& Panel;
  ErrorQueue& Errors;
  const std::string& Identity;
  const ParsedCommand& Command;
  int Channel;  ///< 0 or 1: the header's "CH1" or "CH2"; 0 where the header has none
};

using Handler = CommandResult (*)(Context&);

CommandResult Reply(std::string text) {
  return {.HasReply = true, .Reply = std::move(text), .WaitFrames = 0};
}
CommandResult NoReply() {
  return {};
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6E", value);
  return text;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

/// Puts the fault in the queue, naming the command, and answers nothing.
CommandResult Fault(Context& context, int number) {
  std::string detail;
  for (const Mnemonic& word : context.Command.Header) {
    if (!detail.empty()) detail += ':';
    detail += word.Name;
    if (word.Suffix >= 0) detail += std::to_string(word.Suffix);
  }
  context.Errors.Push(number, detail);
  return NoReply();
}

/// The one parameter a setting takes; a fault in the queue when there is none or more.
const Parameter* OnlyParameter(Context& context) {
  const auto& parameters = context.Command.Parameters;
  if (parameters.empty()) {
    Fault(context, error::kMissingParameter);
    return nullptr;
  }
  if (parameters.size() > 1) {
    Fault(context, error::kParameterNotAllowed);
    return nullptr;
  }
  return &parameters.front();
}

/// A word as one of a list's names: each name in short ("NORM") and long ("NORMAL") form.
struct WordChoice {
  std::string_view Short;
  std::string_view Long;
  int Index;
};

std::optional<int> ChooseWord(const Parameter& parameter,
                              std::initializer_list<WordChoice> choices) {
  if (parameter.Type != Parameter::Kind::Word) return std::nullopt;
  for (const WordChoice& choice : choices) {
    if (parameter.Text == choice.Short || parameter.Text == choice.Long) return choice.Index;
  }
  return std::nullopt;
}

/// A channel named as a parameter: "CH1", "CHAN2", "CHANNEL1" or the number 1 or 2; CH1 when
/// there is no parameter.
std::optional<int> ChannelParameter(Context& context) {
  const auto& parameters = context.Command.Parameters;
  if (parameters.empty()) return 0;
  if (parameters.size() > 1) {
    Fault(context, error::kParameterNotAllowed);
    return std::nullopt;
  }
  const Parameter& p = parameters.front();
  if (p.Type == Parameter::Kind::Number && p.Unit.empty() && (p.Number == 1 || p.Number == 2)) {
    return static_cast<int>(p.Number) - 1;
  }
  for (const std::string_view name : {"CH", "CHAN", "CHANNEL"}) {
    for (const int channel : {0, 1}) {
      if (p.Type == Parameter::Kind::Word && p.Text == std::string(name) + char('1' + channel)) {
        return channel;
      }
    }
  }
  Fault(context, error::kIllegalValue);
  return std::nullopt;
}

/// A number in a unit: the unit given, or none.
std::optional<double> NumberIn(Context& context, const Parameter& p, std::string_view unit) {
  if (p.Type != Parameter::Kind::Number) {
    Fault(context, error::kDataType);
    return std::nullopt;
  }
  if (!p.Unit.empty() && p.Unit != unit) {
    Fault(context, error::kInvalidSuffix);
    return std::nullopt;
  }
  return p.Number;
}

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

// --- Sliders --------------------------------------------------------------------------------

/// A whole position within the slider's range, or MIN / MAX.
CommandResult SetSlider(Context& context, PanelSlider slider) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const int minimum = context.Panel.SliderMinimum(slider);
  const int maximum = context.Panel.SliderMaximum(slider);
  if (const auto end = ChooseWord(*p, {{"MIN", "MINIMUM", 0}, {"MAX", "MAXIMUM", 1}})) {
    context.Panel.MoveSlider(slider, *end == 0 ? minimum : maximum);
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
  std::optional<int> on = ChooseWord(*p, words);
  if (!on && p->Type == Parameter::Kind::Number && p->Unit.empty() &&
      (p->Number == 0 || p->Number == 1)) {
    on = static_cast<int>(p->Number);
  }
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

template <Reading ChannelReadings::*kReading>
CommandResult AskReading(Context& context) {
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  const Reading reading = context.Panel.Measure(*channel).*kReading;
  return Reply(reading.Valid ? Number(reading.Value) : std::string(kNotANumber));
}

// What the screen marks beside the readings, as words: "CLIP TOP,CLIP BOTTOM,CENTRE,ALIAS".
CommandResult AskReadingFlags(Context& context) {
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  const ChannelReadings readings = context.Panel.Measure(*channel);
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
  return Reply(Quoted(flags));
}

CommandResult AskWaveform(Context& context) {
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  const ChannelWaveform waveform = context.Panel.Waveform(*channel);
  // An IEEE 488.2 definite-length block: '#', the count of length digits, the length, the bytes.
  const std::string length = std::to_string(waveform.Levels.size());
  std::string block = "#" + std::to_string(length.size()) + length;
  for (const std::int8_t level : waveform.Levels) block += static_cast<char>(level);
  return Reply(std::move(block));
}

CommandResult AskPreamble(Context& context) {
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
  return NoReply();
}
CommandResult ClearStatus(Context& context) {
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
CommandResult Nothing(Context&) {
  return NoReply();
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
    {"OPC",  Nothing,     AskComplete, false, false},
    {"WAI",  WaitForCompletion, nullptr, false, false},
};

constexpr Entry kCommands[] = {
    {"SYSTem:ERRor",            nullptr,          AskError, true, false},
    {"SYSTem:ERRor:NEXT",       nullptr,          AskError, true, false},
    {"SYSTem:ERRor:COUNt",      nullptr,          AskErrorCount, true, false},
    {"SYSTem:PORT",             SetPort,          AskPort, true, false},
    {"SYSTem:BAUD",             SetBaud,          AskBaud, true, false},
    {"TIMebase:DIVision",       SetTimeBase,      AskTimeBase, true, false},
    {"CHannel#:RANGe",          SetRange,         AskRange, true, false},
    {"CHannel#:COUPling",       SetCoupling,      AskCoupling, true, false},
    {"CHannel#:POSition",       SetPosition,      AskPosition, true, false},
    {"CHannel#:GAIN",           SetGain,          AskGain, true, false},
    {"TRIGger:SOURce",          SetTriggerSource, AskTriggerSource, true, false},
    {"TRIGger:SLOPe",           SetTriggerSlope,  AskTriggerSlope, true, false},
    {"TRIGger:MODE",            SetTriggerMode,   AskTriggerMode, true, false},
    {"TRIGger:LEVel",           SetTriggerLevel,  AskTriggerLevel, true, false},
    {"DISPlay:VMODe",           SetVMode,         AskVMode, true, false},
    {"HOLD",                    SetHold,          AskHold, true, false},
    {"PILE",                    SetPile,          AskPile, true, false},
    {"MAGnify",                 SetMagnifier,     AskMagnifier, true, false},
    {"MEASure:VPP",             nullptr,          AskReading<&ChannelReadings::Vpp>, true, true},
    {"MEASure:VMAX",            nullptr,          AskReading<&ChannelReadings::Max>, true, true},
    {"MEASure:VMIN",            nullptr,          AskReading<&ChannelReadings::Min>, true, true},
    {"MEASure:VAVerage",        nullptr,          AskReading<&ChannelReadings::Mean>, true, true},
    {"MEASure:FREQuency",       nullptr,          AskReading<&ChannelReadings::Frequency>, true, true},
    {"MEASure:PERiod",          nullptr,          AskReading<&ChannelReadings::Period>, true, true},
    {"MEASure:FLAGs",           nullptr,          AskReadingFlags, true, true},
    {"WAVeform:DATA",           nullptr,          AskWaveform, true, true},
    {"WAVeform:PREamble",       nullptr,          AskPreamble, true, true},
    {"WAIT:FRAMes",             nullptr,          AskWaitFrames, true, true},
    {"LINE:STATe",              nullptr,          AskLineState, true, false},
};
// clang-format on

char UpperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Whether a typed word names a pattern's word; a '#' word takes its suffix (1 when none).
bool WordMatches(std::string_view pattern, const Mnemonic& word, int& suffix,
                 bool& suffixOutOfRange) {
  const bool takesSuffix = pattern.ends_with('#');
  if (takesSuffix) pattern.remove_suffix(1);
  std::string shortForm;
  std::string longForm;
  for (const char c : pattern) {
    if (c >= 'A' && c <= 'Z') shortForm += c;
    longForm += UpperOf(c);
  }
  if (word.Name != shortForm && word.Name != longForm) return false;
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
  Context context{panel_, errors_, identity_, named, suffix - 1};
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
