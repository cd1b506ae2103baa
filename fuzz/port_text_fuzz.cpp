// SPDX-License-Identifier: GPL-3.0-or-later
// The typed port name and speed texts over any bytes (name, LF, speed). A name that the port
// accepts must stay under /dev once its path is resolved; the speed is read as the C library's
// atoi reads it, clamped to 32 bits, and the character time follows from it without a fault.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "serial/PortName.h"
#include "serial/SerialPort.h"
#include "serial/TerminalDevice.h"

using namespace serial;

namespace {

constexpr std::string_view kDevicePrefix = "/dev/";

void Check(bool condition) {
  if (!condition) std::abort();
}

SerialPort port;  // one port object for the process, as the program has; it is never opened

/// The speed as strtoll reads the text up to its first NUL, clamped to 32 bits.
std::int32_t ReferenceSpeed(std::string_view text) {
  const std::string terminated(text.substr(0, text.find('\0')));
  const long long value = std::strtoll(terminated.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view name = input.substr(0, split);
  const std::string_view speed = split == std::string_view::npos ? "" : input.substr(split + 1);

  port.SetPort(name);
  const std::string& path = port.DevicePath;
  Check(path.compare(0, kDevicePrefix.size(), kDevicePrefix) == 0);
  // The whole name is kept, after one leading "/dev/" at most: a cut would name another device.
  const std::string_view kept =
      name.starts_with(kDevicePrefix) ? name.substr(kDevicePrefix.size()) : name;
  Check(path.size() == kDevicePrefix.size() + kept.size() && path.ends_with(kept));
  Check(PortNameOfDevicePath(path) == kept);
  if (IsSafeDeviceName(std::string_view(path).substr(kDevicePrefix.size()))) {
    const std::string resolved = std::filesystem::path(path).lexically_normal().string();
    Check(resolved.compare(0, kDevicePrefix.size(), kDevicePrefix) == 0);
  }

  port.SetBaudText(speed);
  Check(port.BaudRate == static_cast<std::uint32_t>(ReferenceSpeed(speed)));
  port.Dcb.BaudRate = port.BaudRate;
  port.CharTime();
  return 0;
}
