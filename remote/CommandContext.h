// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command's handler works on, and the small helpers every handler shares: replies,
// faults, and the parameters read as words, channels and numbers. The processor's own handlers
// and each analysis function's (remote/<Function>Commands.cpp) use them alike.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "remote/CommandProcessor.h"
#include "remote/ErrorQueue.h"
#include "remote/RemoteAnalysis.h"
#include "remote/RemotePanel.h"
#include "remote/ScpiParser.h"

namespace remote::command {

/// Everything a command's handler works on.
struct Context {
  RemotePanel& Panel;
  ErrorQueue& Errors;
  const std::string& Identity;
  const ParsedCommand& Command;
  int Channel;  ///< 0 or 1: the header's "CH1" or "CH2"; 0 where the header has none
  ClientState& State;
  /// The screen's analysis functions; null for a processor made without them, whose analysis
  /// commands answer an execution error.
  RemoteAnalysis* Analysis = nullptr;
};

using Handler = CommandResult (*)(Context&);

CommandResult Reply(std::string text);
CommandResult NoReply();

/// A number as every reply writes one: "1.234560E-03".
std::string Number(double value);
/// A string reply in double quotes, a quote inside doubled.
std::string Quoted(std::string_view text);

/// Puts the fault in the queue, naming the command, and answers nothing.
CommandResult Fault(Context& context, int number);

/// The one parameter a setting takes; a fault in the queue when there is none or more.
const Parameter* OnlyParameter(Context& context);

/// A word as one of a list's names: each name in short ("NORM") and long ("NORMAL") form.
struct WordChoice {
  std::string_view Short;
  std::string_view Long;
  int Index;
};

std::optional<int> ChooseWord(const Parameter& parameter,
                              std::initializer_list<WordChoice> choices);

/// A channel named as a parameter: "CH1", "CHAN2", "CHANNEL1" or the number 1 or 2; CH1 when
/// there is no parameter.
std::optional<int> ChannelParameter(Context& context);

/// A number in a unit: the unit given, or none.
std::optional<double> NumberIn(Context& context, const Parameter& p, std::string_view unit);

/// ON or OFF (or the words given), 1 or 0.
std::optional<int> OnOff(const Parameter& p, std::initializer_list<WordChoice> words = {
                                                 {"ON", "ON", 1}, {"OFF", "OFF", 0}});

/// The only parameter as ON or OFF (or 1 or 0); a fault in the queue when it is neither.
std::optional<bool> OnOffSetting(Context& context);

/// The analysis functions, or a fault in the queue (and null) for a processor without them.
RemoteAnalysis* AnalysisOf(Context& context);

}  // namespace remote::command
