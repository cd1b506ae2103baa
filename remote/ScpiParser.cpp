// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ScpiParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "remote/ErrorQueue.h"

namespace remote {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// A multiplier before a unit, as SCPI spells them: "M" is milli, "MA" mega.
struct Multiplier {
  std::string_view Name;
  double Factor;
};
constexpr Multiplier kMultipliers[] = {
    {"", 1.0}, {"N", 1e-9}, {"U", 1e-6}, {"M", 1e-3}, {"K", 1e3}, {"MA", 1e6}, {"MEG", 1e6},
};
constexpr std::string_view kUnits[] = {"HZ", "V", "S"};
constexpr int kMaxSuffix = 99'999;

struct Fault {
  int Number;
  std::string_view Detail;
};

class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  ParsedLine Read() {
    ParsedLine parsed;
    while (true) {
      SkipBlanks();
      if (AtEnd()) break;
      if (Peek() == ';') {  // an empty command
        ++at_;
        continue;
      }
      ParsedCommand command;
      if (!ReadCommand(command)) {
        parsed.Error = fault_.Number;
        parsed.Detail = std::string(fault_.Detail);
        break;
      }
      parsed.Commands.push_back(std::move(command));
    }
    return parsed;
  }

 private:
  bool AtEnd() const { return at_ >= line_.size(); }
  char Peek() const { return line_[at_]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++at_;
  }
  bool Fail(int number) {
    // What follows the fault, a few characters of it, tells the client where it was.
    fault_ = {number, line_.substr(at_ < line_.size() ? at_ : line_.size(), 20)};
    return false;
  }

  bool ReadCommand(ParsedCommand& command) {
    if (Peek() == '*') {
      command.Common = true;
      ++at_;
    } else if (Peek() == ':') {
      command.Absolute = true;
      ++at_;
    }
    while (true) {
      Mnemonic mnemonic;
      if (!ReadMnemonic(mnemonic)) return false;
      command.Header.push_back(std::move(mnemonic));
      if (AtEnd() || Peek() != ':' || command.Common) break;
      ++at_;
    }
    if (!AtEnd() && Peek() == '?') {
      command.Query = true;
      ++at_;
    }
    if (AtEnd() || Peek() == ';') return EndCommand();
    if (!IsBlank(Peek())) return Fail(error::kInvalidSeparator);
    SkipBlanks();
    if (AtEnd() || Peek() == ';') return EndCommand();
    while (true) {
      if (command.Parameters.size() == kMaxParameters) return Fail(error::kParameterNotAllowed);
      Parameter parameter;
      if (!ReadParameter(parameter)) return false;
      command.Parameters.push_back(std::move(parameter));
      SkipBlanks();
      if (AtEnd() || Peek() == ';') return EndCommand();
      if (Peek() != ',') return Fail(error::kInvalidSeparator);
      ++at_;
      SkipBlanks();
      if (AtEnd() || Peek() == ';') return Fail(error::kSyntax);  // a ',' without a parameter
    }
  }

  bool EndCommand() {
    if (!AtEnd()) ++at_;  // the ';'
    return true;
  }

  bool ReadMnemonic(Mnemonic& mnemonic) {
    if (AtEnd() || !IsLetter(Peek())) return Fail(error::kSyntax);
    const std::size_t start = at_;
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '_')) ++at_;
    const std::string_view word = line_.substr(start, at_ - start);
    if (word.size() > kMaxMnemonicLength) {
      at_ = start;
      return Fail(error::kMnemonicTooLong);
    }
    std::size_t digits = word.size();
    while (digits > 0 && IsDigit(word[digits - 1])) --digits;
    for (std::size_t i = 0; i < digits; ++i) mnemonic.Name += Upper(word[i]);
    if (digits < word.size()) {
      // Any suffix past kMaxSuffix is out of every range: it stays there instead of overflowing.
      int suffix = 0;
      for (std::size_t i = digits; i < word.size(); ++i) {
        suffix = std::min(suffix * 10 + (word[i] - '0'), kMaxSuffix);
      }
      mnemonic.Suffix = suffix;
    }
    return true;
  }

  bool ReadParameter(Parameter& parameter) {
    const char c = Peek();
    if (c == '"' || c == '\'') return ReadString(parameter);
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') return ReadNumber(parameter);
    if (IsLetter(c) || c == '(') return ReadWord(parameter);
    return Fail(error::kDataType);
  }

  // A quoted string; the quote doubled inside stands for itself.
  bool ReadString(Parameter& parameter) {
    const char quote = Peek();
    const std::size_t start = at_++;
    parameter.Type = Parameter::Kind::String;
    while (true) {
      if (AtEnd()) {
        at_ = start;
        return Fail(error::kInvalidString);
      }
      const char c = line_[at_++];
      if (c != quote) {
        parameter.Text += c;
      } else if (!AtEnd() && Peek() == quote) {
        parameter.Text += quote;
        ++at_;
      } else {
        return true;
      }
    }
  }

  // A word such as "ON", "CH1" or the panel's "(+)Rise".
  bool ReadWord(Parameter& parameter) {
    parameter.Type = Parameter::Kind::Word;
    while (!AtEnd()) {
      const char c = Peek();
      if (!(IsLetter(c) || IsDigit(c) || c == '_' || c == '(' || c == ')' || c == '+' ||
            c == '-')) {
        break;
      }
      parameter.Text += Upper(c);
      ++at_;
      if (parameter.Text.size() > kMaxMnemonicLength) return Fail(error::kMnemonicTooLong);
    }
    return true;
  }

  // A decimal number, then blanks and a suffix of letters if any: "2E-3", "2 ms", "500mV".
  bool ReadNumber(Parameter& parameter) {
    parameter.Type = Parameter::Kind::Number;
    const std::size_t start = at_;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') negative = line_[at_++] == '-';
    const std::size_t mantissa = at_;
    bool digits = false;
    while (!AtEnd() && IsDigit(Peek())) ++at_, digits = true;
    if (!AtEnd() && Peek() == '.') {
      ++at_;
      while (!AtEnd() && IsDigit(Peek())) ++at_, digits = true;
    }
    if (!digits) {
      at_ = start;
      return Fail(error::kNumericData);
    }
    if (!AtEnd() && Upper(Peek()) == 'E') {
      // An exponent only when digits follow it: "2E-3"; else the E begins a suffix.
      std::size_t exponent = at_ + 1;
      if (exponent < line_.size() && (line_[exponent] == '+' || line_[exponent] == '-')) {
        ++exponent;
      }
      if (exponent < line_.size() && IsDigit(line_[exponent])) {
        at_ = exponent;
        while (!AtEnd() && IsDigit(Peek())) ++at_;
      }
    }
    const std::string_view text = line_.substr(mantissa, at_ - mantissa);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
      at_ = start;
      return Fail(error::kNumericData);
    }
    parameter.Number = negative ? -value : value;
    const std::size_t beforeBlanks = at_;
    SkipBlanks();
    if (AtEnd() || !IsLetter(Peek())) {
      at_ = beforeBlanks;
      return true;
    }
    const std::size_t suffixStart = at_;
    std::string suffix;
    while (!AtEnd() && IsLetter(Peek())) {
      suffix += Upper(line_[at_++]);
      if (suffix.size() > kMaxMnemonicLength) break;
    }
    if (!ApplySuffix(suffix, parameter)) {
      at_ = suffixStart;
      return Fail(error::kInvalidSuffix);
    }
    return true;
  }

  // "MS" is a multiplier M and the unit S; "M" alone is the multiplier only.
  static bool ApplySuffix(std::string_view suffix, Parameter& parameter) {
    for (const std::string_view unit : kUnits) {
      if (suffix.ends_with(unit) &&
          ApplyMultiplier(suffix.substr(0, suffix.size() - unit.size()), parameter)) {
        parameter.Unit = std::string(unit);
        return true;
      }
    }
    return ApplyMultiplier(suffix, parameter);
  }

  static bool ApplyMultiplier(std::string_view name, Parameter& parameter) {
    for (const Multiplier& multiplier : kMultipliers) {
      if (name == multiplier.Name) {
        parameter.Number *= multiplier.Factor;
        return std::isfinite(parameter.Number);
      }
    }
    return false;
  }

  std::string_view line_;
  std::size_t at_ = 0;
  Fault fault_{};
};

}  // namespace

ParsedLine ParseLine(std::string_view line) {
  return LineReader(line).Read();
}

}  // namespace remote
