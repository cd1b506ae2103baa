// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include <optional>
#include <system_error>
#include <utility>

namespace settings {

namespace {

/// The file's bytes and how reading them went; no bytes unless the file was read.
std::pair<FileReadResult, std::string> ReadSettingsBytes(const std::string& fileName,
                                                         std::error_code& failure) {
  std::string bytes;
  const FileReadResult result = ReadWholeFile(fileName, bytes, failure);
  if (result != FileReadResult::kRead) bytes.clear();
  return {result, std::move(bytes)};
}

/// "Cannot write the settings file FILE: REASON.", the reason in the system's words.
[[noreturn]] void ThrowWriteError(const std::string& fileName, const std::string& reason) {
  std::string message = "Cannot write the settings file ";
  message.append(fileName).append(": ").append(reason).append(".");
  throw SettingsWriteError(message);
}

}  // namespace

SettingsStore::SettingsStore(std::string fileName) : fileName_(std::move(fileName)) {
  auto [result, bytes] = ReadSettingsBytes(fileName_, readFailure_);
  readResult_ = result;
  text_ = SettingsText(std::move(bytes));
}

void SettingsStore::Commit() {
  if (!text_.Written()) return;
  if (readResult_ == FileReadResult::kUnreadable) {
    // Its keys could not be read, so a new file would lose them.
    ThrowWriteError(fileName_, readFailure_ ? readFailure_.message() : "not a regular file");
  }
  const std::optional<std::string> target = ResolveSymlinks(fileName_);
  if (!target) {
    ThrowWriteError(fileName_,
                    std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
  }
  std::error_code failure;
  if (!ReplaceFileAtomically(*target, text_.Bytes(), failure)) {
    ThrowWriteError(fileName_, failure.message());
  }
}

}  // namespace settings
