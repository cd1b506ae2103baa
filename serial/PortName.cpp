// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortName.h"

#include <algorithm>

namespace serial {

namespace {

constexpr std::string_view kDeviceFolder = "/dev/";

}  // namespace

std::string_view PortNameOfEntry(std::string_view entry) {
  // A device path typed whole names the port it is the path of.
  return PortNameOfDevicePath(entry);
}

std::string DevicePathOfPortName(std::string_view name) {
  // Never cut: a shortened name would open another device than the one named, or none.
  std::string path(kDeviceFolder);
  path.append(name);
  return path;
}

std::string_view PortNameOfDevicePath(std::string_view devicePath) {
  if (devicePath.starts_with(kDeviceFolder)) devicePath.remove_prefix(kDeviceFolder.size());
  return devicePath;
}

bool IsSafeDeviceName(std::string_view name) {
  if (!name.empty() && name.front() == '/') return false;
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (control) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace serial
