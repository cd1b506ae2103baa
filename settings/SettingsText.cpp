// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsText.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "settings/SettingsInteger.h"

namespace settings {

namespace {

constexpr std::size_t kMaxValueChars = 2047;  ///< longest value a read hands back
constexpr int kMaxUtf8ContinuationBytes = 3;

/// Cuts a value to the longest a read returns, never inside a UTF-8 character.
std::string_view LimitValueLength(std::string_view value) {
  if (value.size() <= kMaxValueChars) return value;
  std::size_t cut = kMaxValueChars;
  for (int step = 0; step < kMaxUtf8ContinuationBytes && cut > 0 &&
                     (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80;
       ++step) {
    --cut;
  }
  return value.substr(0, cut);
}

}  // namespace

SettingsText::SettingsText(std::string bytes) : document_(std::move(bytes)) {}

std::string SettingsText::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
  const std::optional<std::string_view> value = document_.Find(section, key);
  return std::string(value ? LimitValueLength(*value) : defaultValue);
}

std::int32_t SettingsText::ReadInteger(std::string_view section, std::string_view key,
                                       std::int32_t defaultValue) const {
  const std::optional<std::string_view> value = document_.Find(section, key);
  std::int32_t number = 0;
  return (value && ParseSettingsInteger(LimitValueLength(*value), number)) ? number : defaultValue;
}

bool SettingsText::ReadBool(std::string_view section, std::string_view key,
                            bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// A text value cannot hold a line break, which would end its line in the file and make the rest a
// line of its own: each break is written as one blank instead.
void SettingsText::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  document_.Set(section, key, OneLineValue(value));
  written_ = true;
}

void SettingsText::WriteInteger(std::string_view section, std::string_view key,
                                std::int32_t value) {
  document_.Set(section, key, std::to_string(value));
  written_ = true;
}

void SettingsText::WriteBool(std::string_view section, std::string_view key, bool value) {
  document_.Set(section, key, value ? "1" : "0");
  written_ = true;
}

}  // namespace settings
