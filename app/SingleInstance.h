#pragma once
// The marker of a running copy: an exclusive lock on the file "karu_app" in the user's runtime
// folder. The kernel drops the lock when the process ends in any way, so the next start succeeds.

#include <string>

/// The lock file's path: $XDG_RUNTIME_DIR/karu_app, else the temporary folder with the user id.
std::string SingleInstanceLockPath();

/// Takes the lock for the life of the process; false when another copy holds it. A lock file that
/// cannot be opened at all counts as no other copy running.
bool AcquireSingleInstanceLock();
