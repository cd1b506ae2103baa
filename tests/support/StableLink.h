// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A long link under /dev to a serial line, standing in for the stable names that udev makes under
// /dev/serial/by-id/ (which a test cannot write to): a folder of its own in /dev/shm holding
// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", a symlink to the line's device.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

class StableLink {
 public:
  /// target: the line's device path, such as "/dev/pts/3".
  explicit StableLink(const std::string& target) {
    static std::atomic<int> made{0};
    folder_ = "/dev/shm/karu-by-id-" + std::to_string(getpid()) + "-" + std::to_string(made++);
    if (mkdir(folder_.c_str(), 0700) != 0) return;
    link_ = folder_ + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    if (symlink(target.c_str(), link_.c_str()) != 0) link_.clear();
  }
  ~StableLink() {
    if (!link_.empty()) unlink(link_.c_str());
    rmdir(folder_.c_str());
  }
  StableLink(const StableLink&) = delete;
  StableLink& operator=(const StableLink&) = delete;

  bool Ready() const { return !link_.empty(); }
  /// The port name: the link's path after "/dev/", far longer than ten characters.
  std::string PortName() const { return link_.substr(5); }

 private:
  std::string folder_;
  std::string link_;
};
