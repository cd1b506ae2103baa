// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access of the settings store: reading a whole file without ever blocking, finding the file
// that a symlink finally names, and replacing a file atomically (a new file in the same folder,
// written while it has no name, fsync, then a name and a rename over the old one) so that a crash
// never leaves a half-written file, nor a temporary one while it is written.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace settings {

enum class FileReadResult {
  kRead,        ///< the whole file is in the text
  kAbsent,      ///< there is no such file
  kUnreadable,  ///< it exists but cannot be read, or is not a regular file
};

/// Reads the whole file into the text. When it is kUnreadable, failure holds the system's reason,
/// or nothing for a file that is no regular file (a folder, a FIFO, a device).
FileReadResult ReadWholeFile(const std::string& path, std::string& text, std::error_code& failure);

/// The path that a chain of symlinks ends at (the path itself when it is no symlink); the target
/// need not exist. Nothing on a symlink loop or chain too long to follow.
std::optional<std::string> ResolveSymlinks(const std::string& path);

/// The one temporary name that replacing path goes through: ".NAME.tmp" in the same folder.
std::string TemporaryPathFor(const std::string& path);

/// Replaces the regular file at path (no symlink), or creates it, with the text. The new file is
/// written without a name (O_TMPFILE) and named ".NAME.tmp" only for the rename over the old one;
/// on a file system that cannot make unnamed files it carries that name while it is written. An
/// existing file keeps its permission bits; a new one gets 0666 less the umask. False when it
/// could not be done: the old file is then unchanged and no temporary file is left. A temporary
/// file that an earlier replace left behind when it was killed is taken over, so at most one can
/// ever lie beside the file; the randomly numbered ones (".NAME.tmpDIGITS") of earlier versions
/// are removed.
bool ReplaceFileAtomically(const std::string& path, std::string_view text);
/// The same, and when it returns false, failure holds the system's reason for the step that
/// failed (ENOSPC for a full disk, EACCES for a folder that may not be written, ...).
bool ReplaceFileAtomically(const std::string& path, std::string_view text,
                           std::error_code& failure);

/// Whether ReplaceFileAtomically tries unnamed files first (the default). Tests turn it off to go
/// the way of a file system that has none.
void SetUnnamedTemporaryFilesAllowed(bool allowed);

/// Called as a replace moves on: when it starts and after each step it completes (each write the
/// file system takes, the flush to the disk, the name, the rename), with the path it replaces. A
/// watchdog can so give a slow disk its time and cut only a replace that has stopped. Runs on the
/// replacing thread; nullptr (the default) for none.
using ReplaceProgressHook = void (*)(const std::string& path);
void SetReplaceProgressHook(ReplaceProgressHook hook);

}  // namespace settings
