#include "settings/SettingsStore.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "settings/IniText.h"
#include "settings/SettingsFileIo.h"

namespace {

constexpr std::size_t kMaxValueChars = 2047;  ///< longest value a read hands back
constexpr int kMaxUtf8ContinuationBytes = 3;

/// The file's text; an absent or unreadable file reads like an empty one.
std::string ReadSettingsText(const std::string& fileName) {
  std::string text;
  if (ReadWholeFile(fileName, text) != FileReadResult::kRead) text.clear();
  return text;
}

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

std::optional<std::string> ReadValue(const std::string& fileName, std::string_view section,
                                     std::string_view key) {
  const std::string text = ReadSettingsText(fileName);
  const std::optional<std::string_view> value = FindIniValue(text, section, key);
  if (!value) return std::nullopt;
  return std::string(LimitValueLength(*value));
}

[[noreturn]] void ThrowWriteError(const std::string& fileName) {
  throw SettingsWriteError("Cannot write the settings file " + fileName + ".");
}

/// Sets one key in the file at once. The file that a symlink names is the one replaced, so the
/// symlink stays; a file that exists but cannot be read is not replaced, since its keys would be
/// lost.
void WriteValue(const std::string& fileName, std::string_view section, std::string_view key,
                std::string_view value) {
  const std::optional<std::string> target = ResolveSymlinks(fileName);
  if (!target) ThrowWriteError(fileName);
  std::string text;
  if (ReadWholeFile(*target, text) == FileReadResult::kUnreadable) ThrowWriteError(fileName);
  if (!ReplaceFileAtomically(*target, SetIniValue(text, section, key, value))) {
    ThrowWriteError(fileName);
  }
}

}  // namespace

SettingsStore::SettingsStore(std::string fileName) : fileName_(std::move(fileName)) {}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  std::optional<std::string> value = ReadValue(fileName_, section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t defaultValue) const {
  const std::optional<std::string> value = ReadValue(fileName_, section, key);
  std::int32_t number = 0;
  return (value && ParseSettingsInteger(*value, number)) ? number : defaultValue;
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key,
                             bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// A text value cannot hold a line break, which would end its line in the file and make the rest a
// line of its own: each break is written as one blank instead.
void SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  WriteValue(fileName_, section, key, OneLineValue(value));
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key,
                                 std::int32_t value) {
  WriteValue(fileName_, section, key, std::to_string(value));
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteValue(fileName_, section, key, value ? "1" : "0");
}
