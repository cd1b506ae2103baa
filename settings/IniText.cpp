#include "settings/IniText.h"

#include <cstddef>
#include <vector>

namespace {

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

/// The lines of the text without their line ends; a last line without LF still counts, a final
/// LF opens no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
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

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

/// Where a key stands, or where it would go, in the lines of a file.
struct KeyPosition {
  std::size_t SectionLine = kNotFound;  ///< the first section line of the name
  std::size_t KeyLine = kNotFound;      ///< the key's first line within that section
  std::size_t LastKeyLine = kNotFound;  ///< the section's last key line of any name
};

KeyPosition LocateKey(const std::vector<std::string_view>& lines, std::string_view section,
                      std::string_view key) {
  KeyPosition position;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const IniLine line = ClassifyIniLine(lines[i]);
    if (line.Kind == IniLineKind::kSection) {
      if (position.SectionLine != kNotFound) break;  // the section ended
      if (EqualsIgnoringAsciiCase(line.Name, section)) position.SectionLine = i;
    } else if (line.Kind == IniLineKind::kKey && position.SectionLine != kNotFound) {
      position.LastKeyLine = i;
      if (position.KeyLine == kNotFound && EqualsIgnoringAsciiCase(line.Name, key)) {
        position.KeyLine = i;
      }
    }
  }
  return position;
}

void AppendLine(std::string& text, std::string_view line) {
  text.append(line);
  text.push_back('\n');
}

void AppendKeyLine(std::string& text, std::string_view key, std::string_view value) {
  text.append(key);
  text.push_back('=');
  AppendLine(text, value);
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

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
  const std::vector<std::string_view> lines = SplitLines(text);
  const KeyPosition position = LocateKey(lines, section, key);
  if (position.KeyLine == kNotFound) return std::nullopt;
  return ClassifyIniLine(lines[position.KeyLine]).Value;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::vector<std::string_view> lines = SplitLines(text);
  const KeyPosition position = LocateKey(lines, section, key);
  const std::size_t insertAfter =
      position.LastKeyLine != kNotFound ? position.LastKeyLine : position.SectionLine;

  std::string result;
  result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == position.KeyLine) {
      AppendKeyLine(result, key, value);
      continue;
    }
    AppendLine(result, lines[i]);
    if (position.KeyLine == kNotFound && i == insertAfter) AppendKeyLine(result, key, value);
  }
  if (position.SectionLine == kNotFound) {
    result.push_back('[');
    result.append(section);
    AppendLine(result, "]");
    AppendKeyLine(result, key, value);
  }
  return result;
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
