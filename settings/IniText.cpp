// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniText.h"

#include <algorithm>
#include <utility>

namespace settings {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view RemoveMatchingQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

/// The first character that is not a blank, or 0 for a blank line.
char FirstNonBlank(std::string_view line) {
  for (const char c : line) {
    if (!IsBlank(c)) return c;
  }
  return 0;
}

/// The lines of the text without their line ends (a CR before the LF is no part of the line); a
/// last line without LF still counts, a final LF opens no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

IniLine ClassifyIniLine(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty()) return {IniLineKind::kOther, {}, {}};
  if (trimmed.front() == ';' || trimmed.front() == '#') return {IniLineKind::kComment, {}, {}};
  if (trimmed.front() == '[') {
    // A section line without its closing bracket still names the section.
    const std::string_view inner = trimmed.substr(1);
    return {IniLineKind::kSection, TrimBlanks(inner.substr(0, inner.find(']'))), {}};
  }
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {IniLineKind::kOther, {}, {}};
  return {IniLineKind::kKey, TrimBlanks(trimmed.substr(0, equals)),
          RemoveMatchingQuotes(TrimBlanks(trimmed.substr(equals + 1)))};
}

std::string OneLineValue(std::string_view value) {
  std::string line;
  line.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;  // CR LF: one break
    line.push_back((c == '\r' || c == '\n') ? ' ' : c);
  }
  return line;
}

IniDocument::IniDocument(std::string text) {
  if (std::string_view(text).substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
    byteOrderMark_ = true;
    text.erase(0, kUtf8ByteOrderMark.size());
  }
  lines_ = SplitLines(texts_.emplace_back(std::move(text)));
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (FirstNonBlank(lines_[i]) == '[') sections_.push_back({i, ClassifyIniLine(lines_[i]).Name});
  }
}

std::optional<IniDocument::LineRange> IniDocument::FindSection(std::string_view section) const {
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    if (!EqualsIgnoringAsciiCase(sections_[s].Name, section)) continue;
    const std::size_t end = s + 1 < sections_.size() ? sections_[s + 1].Line : lines_.size();
    return LineRange{sections_[s].Line + 1, end};
  }
  return std::nullopt;
}

std::size_t IniDocument::FindKeyLine(LineRange range, std::string_view key) const {
  const char first = key.empty() ? 0 : LowerAscii(key.front());
  for (std::size_t i = range.Begin; i < range.End; ++i) {
    // Most lines of a long file are told apart by their first character, without reading on.
    if (!key.empty() && LowerAscii(FirstNonBlank(lines_[i])) != first) continue;
    const IniLine line = ClassifyIniLine(lines_[i]);
    if (line.Kind == IniLineKind::kKey && EqualsIgnoringAsciiCase(line.Name, key)) return i;
  }
  return range.End;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  const std::optional<LineRange> range = FindSection(section);
  if (!range) return std::nullopt;
  const std::size_t line = FindKeyLine(*range, key);
  if (line == range->End) return std::nullopt;
  return ClassifyIniLine(lines_[line]).Value;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string keyLine;
  keyLine.reserve(key.size() + 1 + value.size());
  keyLine.append(key).append("=").append(value);

  const std::optional<LineRange> range = FindSection(section);
  if (!range) {
    std::string sectionText;  // appended, not "[" + ... + "]", which GCC 12 misreads (-Wrestrict)
    sectionText.reserve(section.size() + 2);
    sectionText.append("[").append(section).append("]");
    const std::string_view sectionLine = Keep(std::move(sectionText));
    sections_.push_back({lines_.size(), ClassifyIniLine(sectionLine).Name});
    lines_.push_back(sectionLine);
    lines_.push_back(Keep(std::move(keyLine)));
    return;
  }
  const std::size_t line = FindKeyLine(*range, key);
  if (line != range->End) {
    lines_[line] = Keep(std::move(keyLine));
    return;
  }
  // After the section's last key line of any name, or right after the section line.
  std::size_t insertAt = range->Begin;
  for (std::size_t i = range->End; i > range->Begin; --i) {
    if (ClassifyIniLine(lines_[i - 1]).Kind == IniLineKind::kKey) {
      insertAt = i;
      break;
    }
  }
  InsertLine(insertAt, Keep(std::move(keyLine)));
}

std::string IniDocument::Text() const {
  std::size_t size = byteOrderMark_ ? kUtf8ByteOrderMark.size() : 0;
  for (const std::string_view line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  if (byteOrderMark_) text.append(kUtf8ByteOrderMark);
  for (const std::string_view line : lines_) {
    // A line that itself ends in CR keeps it only before a CR LF line end: after a lone LF the
    // next read would take it for part of the line end.
    text.append(line).append(!line.empty() && line.back() == '\r' ? "\r\n" : "\n");
  }
  return text;
}

std::string_view IniDocument::Keep(std::string text) {
  return texts_.emplace_back(std::move(text));
}

void IniDocument::InsertLine(std::size_t at, std::string_view line) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  for (SectionLine& section : sections_) {
    if (section.Line >= at) ++section.Line;
  }
}

}  // namespace settings
