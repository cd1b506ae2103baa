// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// karu's command line: a pure parser (no Qt, no environment), so that every option and every
// bad value is checked as a table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app::platform {

struct CommandLine {
  std::optional<std::string> Port;          ///< stands in for the settings file's PortNo
  std::optional<std::string> Baud;          ///< stands in for the settings file's Baud
  std::optional<std::string> SettingsFile;  ///< the settings file to use, as given
  std::optional<std::string> RecordFile;    ///< a recording to start at start-up, as given
  std::optional<std::string> PlayFile;      ///< --play: a recording to play in place of the port
  std::optional<std::uint16_t> RemotePort;  ///< --remote: the remote control's TCP port
  std::optional<std::string> RemoteBind;    ///< --remote-bind: a numeric address to listen on
  bool RemoteAnyUser = false;  ///< --remote-any-user: serve local clients of every user
  bool Help = false;
  bool Version = false;
};

struct ParsedCommandLine {
  CommandLine Options;
  std::string Error;  ///< one line naming the bad option or value; empty when all was good
};

/// The arguments after the program's name. Options take their value as the next argument or
/// after "=" ("--baud 38400", "--baud=38400"); a repeated option keeps its last value. The port
/// of --remote is optional: "--remote", "--remote 5025" and "--remote=5025" are taken.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

/// The remote control's port when --remote names none.
constexpr std::uint16_t kDefaultRemotePort = 5025;
/// "Usage: karu [--port NAME] ..." on one line.
std::string_view CommandLineUsage();
/// The whole text of --help.
std::string_view CommandLineHelp();
/// The whole text of --version: "karu <version>", the copyright and the licence.
std::string CommandLineVersion(std::string_view version);

}  // namespace app::platform
