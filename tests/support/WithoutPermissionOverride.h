// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Root passes over file permissions; tests of what a plain user meets take that power away from
// the calling thread for a while.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/// Takes from the calling thread, for the guard's life, the power to pass over file permissions
/// that root has, so that a folder without write access refuses root as well.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, reduced);
  }
  ~WithoutPermissionOverride() { syscall(SYS_capset, &header_, saved_); }
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};
