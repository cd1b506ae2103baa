#include "settings/SettingsStore.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "settings/SettingsInteger.h"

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

/// The file's text and how reading it went; the text is empty unless it was read.
std::pair<FileReadResult, std::string> ReadSettingsText(const std::string& fileName) {
  std::string text;
  const FileReadResult result = ReadWholeFile(fileName, text);
  if (result != FileReadResult::kRead) text.clear();
  return {result, std::move(text)};
}

[[noreturn]] void ThrowWriteError(const std::string& fileName) {
  throw SettingsWriteError("Cannot write the settings file " + fileName + ".");
}

}  // namespace

SettingsStore::SettingsStore(std::string fileName) : fileName_(std::move(fileName)) {
  auto [result, text] = ReadSettingsText(fileName_);
  readResult_ = result;
  document_ = IniDocument(std::move(text));
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  const std::optional<std::string_view> value = document_.Find(section, key);
  return std::string(value ? LimitValueLength(*value) : defaultValue);
}

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t defaultValue) const {
  const std::optional<std::string_view> value = document_.Find(section, key);
  std::int32_t number = 0;
  return (value && ParseSettingsInteger(LimitValueLength(*value), number)) ? number : defaultValue;
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key,
                             bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// A text value cannot hold a line break, which would end its line in the file and make the rest a
// line of its own: each break is written as one blank instead.
void SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  document_.Set(section, key, OneLineValue(value));
  written_ = true;
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key,
                                 std::int32_t value) {
  document_.Set(section, key, std::to_string(value));
  written_ = true;
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  document_.Set(section, key, value ? "1" : "0");
  written_ = true;
}

void SettingsStore::Commit() {
  if (!written_) return;
  if (readResult_ == FileReadResult::kUnreadable) ThrowWriteError(fileName_);
  const std::optional<std::string> target = ResolveSymlinks(fileName_);
  if (!target || !ReplaceFileAtomically(*target, document_.Text())) ThrowWriteError(fileName_);
}
