// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file an export writes (karu-sim's --csv, --sr and --wav, the recording's exports): written
// where nobody sees it (without a name, or under a temporary name in its folder) and put in place
// under its own name only once it is whole, so that a recording that is none, or one damaged
// half-way, leaves neither an empty nor a partial file, and an older file of that name stands.

#include <cstdio>
#include <string>

namespace record {

/// What becomes of a path that names something other than a regular file.
enum class OtherThanFile {
  WriteThrough,  ///< a FIFO, /dev/null, a terminal: written straight through (--csv)
  Refuse,        ///< a FIFO, a device, a folder or a socket: refused, unopened
};

class StagedFile {
 public:
  /// Opens the file that becomes `path` at Commit(). A symlink at `path` stays and the file it
  /// names is the one replaced; a path that names something other than a regular file (a FIFO,
  /// /dev/null, a terminal) is written straight through, as there is nothing to replace, or
  /// refused ("a FIFO, not a file"). Stream() is nullptr when it could not be opened, and Error()
  /// says why.
  explicit StagedFile(const std::string& path,
                      OtherThanFile otherThanFile = OtherThanFile::WriteThrough);
  /// Without a Commit() that succeeded, whatever was written is thrown away.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  std::FILE* Stream() const { return stream_; }
  /// Flushes the file to the disk and gives it its name, replacing the older file (whose
  /// permission bits it keeps). False with Error() set when that could not be done: nothing is
  /// then left of the new file, and the older file is as it was.
  bool Commit();
  /// The system's words for the step that failed.
  const std::string& Error() const { return error_; }

 private:
  bool Fail();
  bool Link();

  std::string target_;         ///< the file that is replaced: the path with its symlinks followed
  std::string name_;           ///< its name in the folder
  std::string temporaryName_;  ///< the temporary name in the folder, while there is one
  int folder_ = -1;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  bool staged_ = false;  ///< false when written straight through
  bool keepMode_ = false;
  unsigned keptMode_ = 0;  ///< the older file's permission bits
  bool committed_ = false;
  std::string error_;
};

/// Whether StagedFile writes without a name first (the default). Tests turn it off to go the way
/// of a file system that cannot make such files.
void SetUnnamedStagingAllowed(bool allowed);

}  // namespace record
