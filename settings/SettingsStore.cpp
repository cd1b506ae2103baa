// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include <optional>
#include <utility>

namespace settings {

namespace {

/// The file's bytes and how reading them went; no bytes unless the file was read.
std::pair<FileReadResult, std::string> ReadSettingsBytes(const std::string& fileName) {
  std::string bytes;
  const FileReadResult result = ReadWholeFile(fileName, bytes);
  if (result != FileReadResult::kRead) bytes.clear();
  return {result, std::move(bytes)};
}

[[noreturn]] void ThrowWriteError(const std::string& fileName) {
  throw SettingsWriteError("Cannot write the settings file " + fileName + ".");
}

}  // namespace

SettingsStore::SettingsStore(std::string fileName) : fileName_(std::move(fileName)) {
  auto [result, bytes] = ReadSettingsBytes(fileName_);
  readResult_ = result;
  text_ = SettingsText(std::move(bytes));
}

void SettingsStore::Commit() {
  if (!text_.Written()) return;
  if (readResult_ == FileReadResult::kUnreadable) ThrowWriteError(fileName_);
  const std::optional<std::string> target = ResolveSymlinks(fileName_);
  if (!target || !ReplaceFileAtomically(*target, text_.Bytes())) ThrowWriteError(fileName_);
}

}  // namespace settings
