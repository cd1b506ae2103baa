// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/CommandLine.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdint>
#include <vector>

#include "cli/OptionReader.h"
#include "cli/VersionText.h"
#include "serial/PortName.h"

using serial::IsSafeDeviceName;
using serial::PortNameOfEntry;

namespace app::platform {

namespace {

constexpr std::string_view kUsage =
    "Usage: karu [--port NAME] [--baud N] [--settings FILE] [--record FILE]\n"
    "            [--play FILE] [--remote [PORT]] [--remote-bind ADDR] [--remote-any-user]\n"
    "            [-h|--help] [--version]\n";

constexpr std::string_view kHelp =
    R"(Usage: karu [--port NAME] [--baud N] [--settings FILE] [--record FILE]
            [--play FILE] [--remote [PORT]] [--remote-bind ADDR] [--remote-any-user]
            [-h|--help] [--version]
KARU, the front panel and screen of a two-channel digital oscilloscope whose
acquisition device sits on a serial port.

  --port NAME       serial port for this run, as named under /dev ("ttyUSB0",
                    "ttyACM0", "pts/3", "serial/by-id/usb-..."; "/dev/ttyUSB0"
                    is taken too)
  --baud N          line speed in baud for this run (for example 57600)
  --settings FILE   settings file to read at start and write at close
  --record FILE     record every frame into FILE from the start, as "Start
                    Recording..." in the screen's menu (a file or symlink there
                    is replaced, never written through)
  --play FILE       play the recording FILE in place of the port, as "Open
                    Recording..." in the screen's menu: Space pauses, Right and
                    Left step a frame, Home goes to the start, + and - change
                    the speed (x0.25 to x8); "Stop Playing" opens the port
  --remote [PORT]   take remote commands (SCPI) on TCP PORT (default 5025) of
                    127.0.0.1, from your own user (and root) only
  --remote-bind ADDR
                    listen for remote commands on the numeric address ADDR
                    instead of 127.0.0.1: anyone who reaches it controls the panel
  --remote-any-user serve remote commands from every user of this machine, not
                    only from your own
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

constexpr std::string_view kDefaultRemotePortText = "5025";
static_assert(kDefaultRemotePort == 5025, "the text above names the default port");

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
  if (name == "--remote") {
    std::uint16_t port = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || port == 0) {
      return "--remote needs a TCP port from 1 to 65535, not " + cli::Quoted(value);
    }
    options.RemotePort = port;
    return {};
  }
  if (name == "--remote-bind") {
    const std::string address(value);
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) != 1 &&
        inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
      return "--remote-bind needs a numeric IPv4 or IPv6 address, not " + cli::Quoted(value);
    }
    options.RemoteBind = address;
    return {};
  }
  if (value.empty() || HasControlCharacter(value)) {
    return std::string(name) + " needs a file name, not " + cli::Quoted(value);
  }
  (name == "--record" ? options.RecordFile
   : name == "--play" ? options.PlayFile
                      : options.SettingsFile) = std::string(value);
  return {};
}

bool TakesValue(std::string_view name) {
  return name == "--port" || name == "--baud" || name == "--settings" || name == "--record" ||
         name == "--play" || name == "--remote" || name == "--remote-bind";
}

/// Whether an argument is a port number given to --remote, as it may be: digits only.
bool IsPortNumber(std::string_view arg) {
  return !arg.empty() && arg.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> given) {
  // --remote's port is optional: a bare --remote, not followed by a number, gets the default.
  std::vector<std::string_view> args;
  for (std::size_t i = 0; i < given.size(); ++i) {
    args.push_back(given[i]);
    if (given[i] == "--remote" && (i + 1 >= given.size() || !IsPortNumber(given[i + 1]))) {
      args.push_back(kDefaultRemotePortText);
    }
  }
  ParsedCommandLine parsed;
  CommandLine& options = parsed.Options;
  const cli::OptionHandlers handlers{
      .SetFlag =
          [&options](std::string_view name) {
            if (name == "-h" || name == "--help") return options.Help = true;
            if (name == "--version") return options.Version = true;
            if (name == "--remote-any-user") return options.RemoteAnyUser = true;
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
  return cli::VersionText("karu", version);
}

}  // namespace app::platform
