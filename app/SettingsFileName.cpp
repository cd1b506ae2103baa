#include "app/SettingsFileName.h"

std::string SettingsFileNameFor(std::string_view executablePath) {
  const std::size_t nameStart = executablePath.rfind('/') + 1;  // npos + 1 == 0
  const std::size_t dot = executablePath.rfind('.');
  std::string result(executablePath);
  if (dot != std::string_view::npos && dot >= nameStart) result.resize(dot);
  return result + ".ini";
}
