// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marker of a running copy: an exclusive lock on the file "karu_app" in the user's runtime
// folder ($XDG_RUNTIME_DIR), or, where that is unset or unusable, in the private per-user folder
// /tmp/karu-UID. The kernel drops the lock when the process ends in any way, so the next start
// succeeds. The fallback folder does not follow $TMPDIR: every copy of one user finds it.

#include <string>

namespace app::platform {

/// The fallback folder's parent.
constexpr char kSingleInstanceFallbackRoot[] = "/tmp";

/// Opens (making it if need be) the lock file: in runtimeFolder when that is an absolute path to
/// a folder of this user where the file can be opened, else in fallbackRoot/karu-UID. That folder
/// is made with mode 0700, and refused when it is not a folder or another user owns it. No
/// symlink is followed to the lock file. The descriptor, or -1 when neither place will do.
int OpenSingleInstanceLockFile(const std::string& runtimeFolder, const std::string& fallbackRoot);

enum class SingleInstanceLock {
  Taken,             ///< this copy is the one that runs; held until the process ends
  HeldByAnother,     ///< another copy runs
  NoPlaceForTheLock  ///< neither folder would do (see OpenSingleInstanceLockFile)
};

/// Takes the lock of this user's session: $XDG_RUNTIME_DIR, else /tmp/karu-UID.
SingleInstanceLock AcquireSingleInstanceLock();

}  // namespace app::platform
