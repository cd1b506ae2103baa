// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether anyone besides one descriptor still has a line open: tells a live holder of a line's
// exclusive flag from a flag left behind by a program that died without clearing it.

#include <sys/types.h>

namespace serial {

/// Whether some descriptor of any process other than `ownFd` of this process is open on the
/// character device numbered `device`. Processes whose descriptors cannot be read count as
/// holding nothing.
bool OpenedElsewhere(dev_t device, int ownFd);

}  // namespace serial
