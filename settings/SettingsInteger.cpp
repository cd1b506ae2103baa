// SPDX-License-Identifier: GPL-3.0-or-later
// Integer values of the settings file: decimal with an optional sign, or hexadecimal after "0x",
// "0X" or "$". Hexadecimal goes up to 0xFFFFFFFF and keeps the 32 bits, so 0xFFFFFFFF reads as -1
// and a colour with its high byte set reads back unchanged; anything longer is out of range.

#include <cstdint>
#include <limits>
#include <string_view>

#include "settings/SettingsInteger.h"

namespace settings {

namespace {

constexpr std::uint64_t kMaxHexValue = 0xFFFFFFFFu;
constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kMaxNegativeMagnitude = kMaxPositive + 1;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(std::string_view digits, std::int32_t& out) {
  if (digits.empty()) return false;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > kMaxHexValue) return false;
  }
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return true;
}

bool ParseDecimal(std::string_view text, std::int32_t& out) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  const std::uint64_t limit = negative ? kMaxNegativeMagnitude : kMaxPositive;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit) return false;
  }
  out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                 : static_cast<std::int32_t>(magnitude);
  return true;
}

}  // namespace

bool ParseSettingsInteger(std::string_view text, std::int32_t& out) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2), out);
  }
  if (text.size() > 1 && text[0] == '$') return ParseHex(text.substr(1), out);
  return ParseDecimal(text, out);
}

}  // namespace settings
