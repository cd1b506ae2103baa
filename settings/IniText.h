// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text rules of the settings file, apart from any file access: how a line reads (section,
// key, comment), where a key stands, and the text that results from setting keys.
// Names compare ignoring ASCII letter case; blanks (space, tab) around names and values do not
// count; only the first section of a name is looked at, and only its first line for a key.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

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

/// A value as it can stand on one line: each line break (LF, CR or CR LF) becomes one blank.
std::string OneLineValue(std::string_view value);

/// A settings file's text held in memory, split into lines once, so that any number of keys is
/// found and set without going through the whole text again for each. Setting a key replaces its
/// line where it stands, or adds it after the last key line of its section, or appends the section
/// at the end; every other line is kept. A UTF-8 byte-order mark at the start is no part of the
/// first line and is given back by Text().
class IniDocument {
 public:
  explicit IniDocument(std::string text = {});
  IniDocument(IniDocument&&) = default;
  IniDocument& operator=(IniDocument&&) = default;
  IniDocument(const IniDocument&) = delete;  // the lines point into this document's own texts
  IniDocument& operator=(const IniDocument&) = delete;

  /// The value of the key, or nothing when the section or the key is absent.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  /// The whole text: the byte-order mark when the text had one, then every line ending in LF
  /// (CR LF after a line that itself ends in CR), so that the text reads back line for line.
  std::string Text() const;

 private:
  struct SectionLine {
    std::size_t Line;       ///< index in lines_
    std::string_view Name;  ///< as ClassifyIniLine gives it
  };
  struct LineRange {
    std::size_t Begin;  ///< the first line after the section line
    std::size_t End;    ///< the next section line, or the end
  };

  /// Where the body of the first section of the name lies; nothing when there is no such section.
  std::optional<LineRange> FindSection(std::string_view section) const;
  /// Index of the key's first line within the range, or the range's end when it is absent.
  std::size_t FindKeyLine(LineRange range, std::string_view key) const;
  /// Keeps a line of text for as long as the document lives.
  std::string_view Keep(std::string text);
  void InsertLine(std::size_t at, std::string_view line);

  bool byteOrderMark_ = false;
  std::deque<std::string> texts_;  ///< the text read, then each line set; a deque never moves them
  std::vector<std::string_view> lines_;  ///< every line without its line end
  std::vector<SectionLine> sections_;    ///< every section line, in order
};

}  // namespace settings
