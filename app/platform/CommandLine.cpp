// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/CommandLine.h"

#include <charconv>
#include <cstdint>

#include "cli/OptionReader.h"
#include "serial/PortName.h"

using serial::IsSafeDeviceName;
using serial::PortNameOfEntry;

namespace app::platform {

namespace {

constexpr std::string_view kUsage =
    "Usage: karu [--port NAME] [--baud N] [--settings FILE] [--record FILE] [-h|--help] "
    "[--version]\n";

constexpr std::string_view kHelp =
    R"(Usage: karu [--port NAME] [--baud N] [--settings FILE] [--record FILE] [-h|--help] [--version]
KARU, the front panel and screen of a two-channel digital oscilloscope whose
acquisition device sits on a serial port.

  --port NAME       serial port for this run, as named under /dev ("ttyUSB0",
                    "ttyACM0", "pts/3", "serial/by-id/usb-..."; "/dev/ttyUSB0"
                    is taken too)
  --baud N          line speed in baud for this run (for example 57600)
  --settings FILE   settings file to read at start and write at close
  --record FILE     record every frame into FILE from the start (replaced if
                    it exists), as "Start Recording..." in the screen's menu
  -h, --help        show this help and exit
  --version         show the version and exit

--port and --baud stand in for the port and speed of the settings file: they are
shown in the setup panel and saved at close like a choice made there.

Without --settings, the settings file is karu.ini beside the program while that
folder is writable, else $XDG_CONFIG_HOME/karu/karu.ini (~/.config/karu/karu.ini).

SIGINT, SIGTERM and SIGHUP save the settings and end KARU, even while a message
box is open. Exit status: 0 on success, 1 when there is no display or the
settings cannot be saved at such a request, 2 for a bad command line.
)";

// The lines after the program's name and version, as GNU programs print them.
constexpr std::string_view kLicence =
    "Copyright (C) 2026 The KARU developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Applies one option and its value; returns an error text, empty on success.
std::string ApplyOption(CommandLine& options, std::string_view name, std::string_view value) {
  if (name == "--port") {
    // A port is a device under /dev, named as the port box takes it: the full path is taken too.
    const std::string_view port = PortNameOfEntry(value);
    if (port.empty() || !IsSafeDeviceName(port)) {
      return "--port needs a device name under /dev such as ttyUSB0, not " + cli::Quoted(port);
    }
    options.Port = std::string(port);
    return {};
  }
  if (name == "--baud") {
    std::int32_t baud = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), baud);
    if (value.empty() || value.front() == '-' || ec != std::errc{} ||
        end != value.data() + value.size() || baud <= 0) {
      return "--baud needs a whole number of baud above 0, not " + cli::Quoted(value);
    }
    options.Baud = std::to_string(baud);  // "057600" is saved as "57600"
    return {};
  }
  if (value.empty() || HasControlCharacter(value)) {
    return std::string(name) + " needs a file name, not " + cli::Quoted(value);
  }
  (name == "--record" ? options.RecordFile : options.SettingsFile) = std::string(value);
  return {};
}

bool TakesValue(std::string_view name) {
  return name == "--port" || name == "--baud" || name == "--settings" || name == "--record";
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
  ParsedCommandLine parsed;
  CommandLine& options = parsed.Options;
  const cli::OptionHandlers handlers{
      .SetFlag =
          [&options](std::string_view name) {
            if (name == "-h" || name == "--help") return options.Help = true;
            if (name == "--version") return options.Version = true;
            return false;
          },
      .TakesValue = TakesValue,
      .Apply = [&options](std::string_view name,
                          std::string_view value) { return ApplyOption(options, name, value); },
      .TellsArgumentsFromOptions = true,
  };
  parsed.Error = cli::ReadOptions(args, handlers);
  return parsed;
}

std::string_view CommandLineUsage() {
  return kUsage;
}

std::string_view CommandLineHelp() {
  return kHelp;
}

std::string CommandLineVersion(std::string_view version) {
  return "karu " + std::string(version) + "\n" + std::string(kLicence);
}

}  // namespace app::platform
