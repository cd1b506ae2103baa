#pragma once
// The text rules of the settings file, apart from any file access: how a line reads (section,
// key, comment), where a key stands, and the text that results from setting one key.
// Names compare ignoring ASCII letter case; blanks (space, tab) around names and values do not
// count; only the first section of a name is looked at, and only its first line for a key.

#include <optional>
#include <string>
#include <string_view>

enum class IniLineKind {
  kOther,    ///< blank line or a line that is neither section nor key
  kComment,  ///< first non-blank character is ';' or '#'
  kSection,  ///< "[Name]"
  kKey,      ///< "Name=value"
};

struct IniLine {
  IniLineKind Kind;
  std::string_view Name;   ///< section or key name, blanks around it removed
  std::string_view Value;  ///< key value, blanks around it and one pair of matching quotes removed
};

/// How the reader sees one line (without its line end).
IniLine ClassifyIniLine(std::string_view line);

/// The value of the key in the text, or nothing when the section or the key is absent.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key);

/// The text with the key set to the value: its line replaced where it stands, or the key added
/// after the last key line of its section, or the section appended at the end. Every other line
/// is kept as it was; every line ends in LF afterwards.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

/// A value as it can stand on one line: each line break (LF, CR or CR LF) becomes one blank.
std::string OneLineValue(std::string_view value);
