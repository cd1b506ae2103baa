// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortDiscovery.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <string>
#include <vector>

#include "serial/NaturalOrder.h"

namespace serial {

namespace {

// As many names as the port list ever showed: COM1 to COM20.
constexpr std::size_t kMaxListedPorts = 20;

// Serial ports the system reports, as their names under /dev ("ttyUSB0", "ttyS0").
std::vector<std::string> PresentSerialPortNames() {
  std::vector<std::string> names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    names.push_back(info.portName().toStdString());
  }
  return names;
}

}  // namespace

std::vector<std::string> ListSerialPortNames() {
  std::vector<std::string> names = PresentSerialPortNames();
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  if (names.size() > kMaxListedPorts) names.resize(kMaxListedPorts);
  return names;
}

}  // namespace serial
