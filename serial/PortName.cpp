#include "serial/PortName.h"

#include <algorithm>

std::string_view PortNameOfEntry(std::string_view entry) {
  if (entry.starts_with(kDeviceFolder)) entry.remove_prefix(kDeviceFolder.size());
  return entry;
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
