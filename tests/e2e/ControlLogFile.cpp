// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/ControlLogFile.h"

#include <fstream>
#include <sstream>

using namespace serial;

namespace {

// The eleven hex bytes after the time stamp; false when the line does not hold them.
bool ParseBytes(const std::string& line, ControlFrame& bytes) {
  std::istringstream in(line);
  std::string stamp;
  if (!(in >> stamp)) return false;
  for (std::uint8_t& byte : bytes) {
    unsigned value = 0;
    if (!(in >> std::hex >> value) || value > 0xFF) return false;
    byte = static_cast<std::uint8_t>(value);
  }
  return true;
}

}  // namespace

std::vector<LoggedFrame> ReadControlLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();

  std::vector<LoggedFrame> frames;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    LoggedFrame frame{{}, text.substr(start, end - start)};
    if (ParseBytes(frame.Line, frame.Bytes)) frames.push_back(std::move(frame));
  }
  return frames;
}
