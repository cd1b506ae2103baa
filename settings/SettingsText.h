// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings store's reads and writes over the settings file's bytes in memory, apart from any
// file access: made from the bytes a start-up reads, it gives the bytes a save writes.
// SettingsStore reads the file into one and writes what it gives back, so tests and the fuzz
// target run the store's own rules without a disk.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/IniText.h"

namespace settings {

class SettingsText {
 public:
  /// The file's bytes; an absent or unreadable file reads like none.
  explicit SettingsText(std::string bytes = {});

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  /// Whether any key was written since the bytes were read.
  bool Written() const { return written_; }
  /// The bytes a save writes: the writes' key lines, every other line kept as it was read.
  std::string Bytes() const { return document_.Text(); }

 private:
  IniDocument document_;
  bool written_ = false;
};

}  // namespace settings
