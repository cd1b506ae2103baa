// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The INI settings store: sections and keys found ignoring case, blanks around names and values
// ignored, integers as SettingsInteger.h reads them. The file is read once, when the store is
// made; reads and writes then work on its bytes in memory (SettingsText), and Commit() replaces
// the file with them in one atomic step (temporary file, then rename), keeping every line the
// writes do not own.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "settings/AtomicFile.h"
#include "settings/SettingsText.h"

namespace settings {

/// A write that could not be carried out; the message names the file and why, in the system's
/// words: "Cannot write the settings file FILE: No space left on device."
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SettingsStore {
 public:
  /// Reads the file; an absent or unreadable one reads like an empty one.
  explicit SettingsStore(std::string fileName);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const {
    return text_.ReadString(section, key, defaultValue);
  }
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const {
    return text_.ReadInteger(section, key, defaultValue);
  }
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return text_.ReadBool(section, key, defaultValue);
  }

  /// Set the key in memory; later reads see it, the file only after Commit().
  void WriteString(std::string_view section, std::string_view key, std::string_view value) {
    text_.WriteString(section, key, value);
  }
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    text_.WriteInteger(section, key, value);
  }
  void WriteBool(std::string_view section, std::string_view key, bool value) {
    text_.WriteBool(section, key, value);
  }

  /// Replaces the file with every write so far, or throws SettingsWriteError and leaves the file
  /// as it was. Nothing happens when nothing was written. The file that a symlink names is the
  /// one replaced, so the symlink stays; a file that exists but could not be read is never
  /// replaced, since its keys would be lost.
  void Commit();

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  FileReadResult readResult_;
  std::error_code readFailure_;  ///< why the file could not be read, when it could not
  SettingsText text_;
};

}  // namespace settings
