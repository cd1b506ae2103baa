#pragma once
// The INI settings store: sections and keys found ignoring case, blanks around names and values
// ignored, integers in decimal or "0x" hexadecimal. Every write goes to the file at once and
// replaces it atomically (temporary file, then rename), keeping every line it does not own.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/// A write that could not be carried out; the message names the file.
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SettingsStore {
 public:
  explicit SettingsStore(std::string fileName);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

/// Reads an integer value text: optional blanks and sign then decimal digits, or "0x"/"0X" and
/// hexadecimal digits; false when it is no such number or outside 32 bits.
bool ParseSettingsInteger(std::string_view text, std::int32_t& out);
