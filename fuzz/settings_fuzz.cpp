// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store's reads and writes over any bytes, in memory (SettingsText, the form the
// file store reads into and writes from): every key the panel reads is read, then every key is
// written back in the order and the form of a save. Each write must change its own key and no
// other; the written bytes must read back with every key the file had (the panel's with their new
// values, all others unchanged) and write back byte for byte the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/IniText.h"
#include "settings/PanelKeys.h"
#include "settings/SettingsText.h"

using namespace settings;

namespace {

using namespace panel_keys;

void Check(bool condition) {
  if (!condition) std::abort();
}

/// How a save writes the key.
enum class Form { kInteger, kBool, kString };

struct Key {
  std::string_view Section;
  std::string_view Name;
  Form Written;
};

/// The 24 keys in the order a save writes them.
std::vector<Key> PanelKeys() {
  std::vector<Key> keys = {{kPosition, kLeft, Form::kInteger},
                           {kPosition, kTop, Form::kInteger},
                           {kPosition, kSnap, Form::kBool},
                           {kCommPort, kPortNo, Form::kString},
                           {kCommPort, kBaud, Form::kString}};
  for (const ControlKey& key : kControlKeys) keys.push_back({kPanel, key.Key, Form::kInteger});
  for (const ColorKey& key : kColorKeys) keys.push_back({kColor, key.Key, Form::kInteger});
  return keys;
}

const std::vector<Key> kKeys = PanelKeys();  // built once for the process

/// Whether the reader takes the two names for one: ASCII letters compare ignoring case.
bool SameKeyName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] | 0x20) : a[i];
    const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] | 0x20) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool IsPanelKey(std::string_view section, std::string_view name) {
  for (const Key& key : kKeys) {
    if (SameKeyName(key.Section, section) && SameKeyName(key.Name, name)) return true;
  }
  return false;
}

constexpr std::string_view kMark = "\xEF\xBB\xBF";

/// The text after a UTF-8 byte-order mark at its start: the reader skips the mark and the writer
/// keeps it, so lines are compared without it.
std::string_view WithoutMark(std::string_view text) {
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

/// Every key of the text's key lines under a section line (at most 64), each once: the reader
/// gives a key the value of its first line in the first section of its name, so a key that stands
/// again reads the same.
std::vector<std::pair<std::string, std::string>> KeyLines(std::string_view text) {
  text = WithoutMark(text);
  constexpr std::size_t kMaxKeys = 64;
  std::vector<std::pair<std::string, std::string>> keys;
  std::string section;
  bool inSection = false;
  while (!text.empty() && keys.size() < kMaxKeys) {
    const std::size_t end = text.find('\n');
    const IniLine line = ClassifyIniLine(text.substr(0, end));
    if (line.Kind == IniLineKind::kSection) {
      section = line.Name;
      inSection = true;
    } else if (line.Kind == IniLineKind::kKey && inSection && !IsPanelKey(section, line.Name) &&
               std::none_of(keys.begin(), keys.end(), [&](const auto& key) {
                 return SameKeyName(key.first, section) && SameKeyName(key.second, line.Name);
               })) {
      keys.emplace_back(section, line.Name);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return keys;
}

/// The key's value as a read gives it, or nothing when the key is absent: only an absent key
/// reads as either of two different defaults.
std::optional<std::string> ValueOf(const SettingsText& text, std::string_view section,
                                   std::string_view key) {
  std::string value = text.ReadString(section, key, "\x01");
  if (value == "\x01" && text.ReadString(section, key, "\x02") == "\x02") return std::nullopt;
  return value;
}

/// Where the line that ends at end (after its line end, if it has one) begins; never before
/// floor, which is the start of a line.
std::size_t LineStart(std::string_view text, std::size_t end, std::size_t floor) {
  if (end - floor < 2) return floor;
  const std::size_t lineEnd = text.rfind('\n', end - 2);
  return lineEnd == std::string_view::npos || lineEnd < floor ? floor : lineEnd + 1;
}

/// Whether the bytes after setting the key differ from the bytes before in the key's line alone:
/// that line replaced, or added, or added at the end under its new section line. The lines both
/// texts begin with and those both end with (none counted twice) are set apart first; what lies
/// between them is what the write changed.
bool OnlyTheKeyLineChanged(std::string_view before, std::string_view after, const Key& key,
                           std::string_view value) {
  const std::string_view a = WithoutMark(before);
  const std::string_view b = WithoutMark(after);
  if ((a.size() == before.size()) != (b.size() == after.size())) return false;  // mark came or went

  std::size_t head = 0;
  for (;;) {
    const std::size_t lineEnd = a.find('\n', head);
    if (lineEnd == std::string_view::npos || lineEnd >= b.size()) break;
    const std::size_t next = lineEnd + 1;
    if (a.substr(head, next - head) != b.substr(head, next - head)) break;
    head = next;
  }
  std::size_t endA = a.size();
  std::size_t endB = b.size();
  while (endA > head && endB > head) {
    const std::size_t startA = LineStart(a, endA, head);
    const std::size_t startB = LineStart(b, endB, head);
    if (a.substr(startA, endA - startA) != b.substr(startB, endB - startB)) break;
    endA = startA;
    endB = startB;
  }
  const std::string_view removed = a.substr(head, endA - head);
  const std::string_view added = b.substr(head, endB - head);

  std::string keyLine(key.Name);
  keyLine.append("=").append(value).append("\n");
  if (removed.empty() && added.empty()) return true;  // the same value written again
  const std::size_t removedLineEnd = removed.find('\n');
  if (removedLineEnd == std::string_view::npos || removedLineEnd + 1 == removed.size()) {
    if (added == keyLine) return true;  // at most one line replaced by the key's line
  }
  return removed.empty() && endA == a.size() &&
         added == "[" + std::string(key.Section) + "]\n" + keyLine;
}

/// The reads of a start-up, each in the form the panel reads the key in.
void ReadAsAtStartUp(const SettingsText& text) {
  text.ReadInteger(kPosition, kLeft, kDefaultLeft);
  text.ReadInteger(kPosition, kTop, kDefaultTop);
  text.ReadBool(kPosition, kSnap, kDefaultSnap);
  text.ReadString(kCommPort, kPortNo, kDefaultPortNo);
  text.ReadString(kCommPort, kBaud, kDefaultBaud);
  for (const ControlKey& key : kControlKeys) text.ReadInteger(kPanel, key.Key, key.DefaultIndex);
  for (const ColorKey& key : kColorKeys) {
    text.ReadInteger(kColor, key.Key, static_cast<std::int32_t>(key.Default));
  }
}

/// A number for the key from the input's bytes.
std::int32_t NumberFor(std::size_t index, const std::uint8_t* data, std::size_t size) {
  const std::uint8_t seed = size > index ? data[index] : static_cast<std::uint8_t>(index);
  return static_cast<std::int32_t>(seed * 0x01010101u);
}

/// Writes the key as a save does and gives the value its line must then hold. A port name with a
/// line break in it is written with a blank in its place.
std::string WriteAsASave(SettingsText& text, std::size_t index, const std::uint8_t* data,
                         std::size_t size) {
  const Key& key = kKeys[index];
  const std::int32_t number = NumberFor(index, data, size);
  switch (key.Written) {
    case Form::kInteger:
      text.WriteInteger(key.Section, key.Name, number);
      return std::to_string(number);
    case Form::kBool:
      text.WriteBool(key.Section, key.Name, (number & 1) != 0);
      return (number & 1) != 0 ? "1" : "0";
    case Form::kString:
      break;
  }
  if (key.Name == kPortNo) {
    const std::string unit = std::to_string(size % 7);
    if (size % 2 == 0) {
      text.WriteString(key.Section, key.Name, "ttyUSB" + unit);
      return "ttyUSB" + unit;
    }
    text.WriteString(key.Section, key.Name, "tty\r\nUSB" + unit);
    return "tty USB" + unit;
  }
  text.WriteString(key.Section, key.Name, std::to_string(number));
  return std::to_string(number);
}

/// Whether a read in the key's own form gives the number a save wrote for it (strings are
/// compared as they read).
bool ReadsBackInItsForm(const SettingsText& text, std::size_t index, const std::uint8_t* data,
                        std::size_t size) {
  const Key& key = kKeys[index];
  const std::int32_t number = NumberFor(index, data, size);
  switch (key.Written) {
    case Form::kInteger:
      return text.ReadInteger(key.Section, key.Name, ~number) == number;
    case Form::kBool:
      return text.ReadBool(key.Section, key.Name, (number & 1) == 0) == ((number & 1) != 0);
    case Form::kString:
      break;
  }
  return true;
}

}  // namespace

// Each input frees all it allocated before the next one starts, so a use after free can only
// come within one input: a quarantine of 16 MB (the allocations of some hundred inputs) still
// catches it, where the default 256 MB has each input fault in fresh pages, a quarter to a third
// of its time.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  SettingsText text{std::string(input)};

  ReadAsAtStartUp(text);
  const std::vector<std::pair<std::string, std::string>> others = KeyLines(input);
  std::vector<std::optional<std::string>> otherValues;
  for (const auto& [section, name] : others) otherValues.push_back(ValueOf(text, section, name));

  // The writes of a save: each one sets its own key, and the bytes around its line stay as they
  // were, so that no other key can change.
  std::string before = text.Bytes();
  std::vector<std::string> values;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    values.push_back(WriteAsASave(text, i, data, size));
    Check(ValueOf(text, kKeys[i].Section, kKeys[i].Name) == values[i]);
    std::string after = text.Bytes();
    Check(OnlyTheKeyLineChanged(before, after, kKeys[i], values[i]));
    before = std::move(after);
  }
  Check(text.Written());
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    Check(ValueOf(text, kKeys[k].Section, kKeys[k].Name) == values[k]);
  }

  // The saved bytes, read again: the panel's keys as written, every other key unchanged.
  const std::string& saved = before;
  const SettingsText reread{saved};
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    Check(ValueOf(reread, kKeys[k].Section, kKeys[k].Name) == values[k]);
    Check(ReadsBackInItsForm(reread, k, data, size));
  }
  for (std::size_t k = 0; k < others.size(); ++k) {
    Check(ValueOf(reread, others[k].first, others[k].second) == otherValues[k]);
  }
  Check(!reread.Written() && reread.Bytes() == saved);
  return 0;
}
