// The settings file's reader and writer over any bytes: every key the panel reads is read, then
// every key is written back in the order of a save. Each write must change its own key and no
// other; the written text must read back with every key the file had (the panel's with their new
// values, all others unchanged) and write back byte for byte the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniText.h"
#include "settings/PanelKeys.h"
#include "settings/SettingsInteger.h"

namespace {

using namespace panel_keys;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Key {
  std::string_view Section;
  std::string_view Name;
};

/// The 24 keys in the order a save writes them.
std::vector<Key> PanelKeys() {
  std::vector<Key> keys = {{kPosition, kLeft},
                           {kPosition, kTop},
                           {kPosition, kSnap},
                           {kCommPort, kPortNo},
                           {kCommPort, kBaud}};
  for (const ControlKey& key : kControlKeys) keys.push_back({kPanel, key.Key});
  for (const ColorKey& key : kColorKeys) keys.push_back({kColor, key.Key});
  return keys;
}

const std::vector<Key> kKeys = PanelKeys();  // built once for the process

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20) && a[i] != b[i]) return false;
  }
  return true;
}

bool IsPanelKey(std::string_view section, std::string_view name) {
  for (const Key& key : kKeys) {
    if (SameName(key.Section, section) && SameName(key.Name, name)) return true;
  }
  return false;
}

/// The text after a UTF-8 byte-order mark at its start: the reader skips the mark and the writer
/// keeps it, so lines are compared without it.
std::string_view WithoutMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

/// Every key line of the text under the section line before it (at most 64).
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
    } else if (line.Kind == IniLineKind::kKey && inSection && !IsPanelKey(section, line.Name)) {
      keys.emplace_back(section, line.Name);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return keys;
}

/// The lines of the text, into a vector kept from run to run so as not to allocate it each time.
void SplitInto(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

/// Whether the text after setting the key differs from the text before in the key's line alone:
/// that line replaced, or added, or added at the end under its new section line.
bool OnlyTheKeyLineChanged(std::string_view before, std::string_view after, const Key& key,
                           std::string_view value) {
  static std::vector<std::string_view> a, b;
  if ((WithoutMark(before).size() == before.size()) !=
      (WithoutMark(after).size() == after.size())) {
    return false;  // the mark came or went
  }
  SplitInto(WithoutMark(before), a);
  SplitInto(WithoutMark(after), b);
  std::string keyLine(key.Name);
  keyLine.append("=").append(value);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  const std::size_t removed = a.size() - head - tail;
  const std::size_t added = b.size() - head - tail;
  if (removed == 0 && added == 0) return true;  // the same value written again
  if (added == 1 && removed <= 1) return b[head] == keyLine;
  return removed == 0 && added == 2 && tail == 0 &&
         b[head] == "[" + std::string(key.Section) + "]" && b[head + 1] == keyLine;
}

/// What a save writes for the key: a number from the input's bytes, or the name of a port.
std::string ValueFor(std::size_t index, const std::uint8_t* data, std::size_t size) {
  if (kKeys[index].Name == kPortNo) return "ttyUSB" + std::to_string(size % 7);
  const std::uint8_t seed = size > index ? data[index] : static_cast<std::uint8_t>(index);
  return std::to_string(static_cast<std::int32_t>(seed * 0x01010101u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  IniDocument document{std::string(input)};

  // The reads of a start-up.
  std::vector<std::optional<std::string>> values;
  for (const Key& key : kKeys) {
    const std::optional<std::string_view> value = document.Find(key.Section, key.Name);
    std::int32_t number = 0;
    if (value) ParseSettingsInteger(*value, number);
    values.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::string>> others = KeyLines(input);
  std::vector<std::optional<std::string>> otherValues;
  for (const auto& [section, name] : others) {
    const std::optional<std::string_view> value = document.Find(section, name);
    otherValues.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
  }

  // The writes of a save: each one sets its own key, and the text around its line stays as it
  // was, so that no other key can change.
  std::string before = document.Text();
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    values[i] = ValueFor(i, data, size);
    document.Set(kKeys[i].Section, kKeys[i].Name, *values[i]);
    Check(document.Find(kKeys[i].Section, kKeys[i].Name) == values[i]);
    std::string after = document.Text();
    Check(OnlyTheKeyLineChanged(before, after, kKeys[i], *values[i]));
    before = std::move(after);
  }
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    Check(document.Find(kKeys[k].Section, kKeys[k].Name) == values[k]);
  }

  // The saved text, read again: the panel's keys as written, every other key unchanged.
  const std::string saved = document.Text();
  const IniDocument reread{std::string(saved)};
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    Check(reread.Find(kKeys[k].Section, kKeys[k].Name) == values[k]);
  }
  for (std::size_t k = 0; k < others.size(); ++k) {
    const std::optional<std::string_view> value = reread.Find(others[k].first, others[k].second);
    Check((value ? std::optional<std::string>(*value) : std::nullopt) == otherValues[k]);
  }
  Check(reread.Text() == saved);
  return 0;
}
