// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/CommandContext.h"

#include <cstdio>

namespace remote::command {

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

std::optional<int> ChooseWord(const Parameter& parameter,
                              std::initializer_list<WordChoice> choices) {
  if (parameter.Type != Parameter::Kind::Word) return std::nullopt;
  for (const WordChoice& choice : choices) {
    if (parameter.Text == choice.Short || parameter.Text == choice.Long) return choice.Index;
  }
  return std::nullopt;
}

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

std::optional<int> OnOff(const Parameter& p, std::initializer_list<WordChoice> words) {
  std::optional<int> on = ChooseWord(p, words);
  if (!on && p.Type == Parameter::Kind::Number && p.Unit.empty() &&
      (p.Number == 0 || p.Number == 1)) {
    on = static_cast<int>(p.Number);
  }
  return on;
}

std::optional<bool> OnOffSetting(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return std::nullopt;
  const std::optional<int> on = OnOff(*p);
  if (!on) {
    Fault(context, error::kIllegalValue);
    return std::nullopt;
  }
  return *on == 1;
}

RemoteAnalysis* AnalysisOf(Context& context) {
  if (context.Analysis == nullptr) Fault(context, error::kExecution);
  return context.Analysis;
}

}  // namespace remote::command
