// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// karu's command line: a pure parser (no Qt, no environment), so that every option and every
// bad value is checked as a table.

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
  bool Help = false;
  bool Version = false;
};

struct ParsedCommandLine {
  CommandLine Options;
  std::string Error;  ///< one line naming the bad option or value; empty when all was good
};

/// The arguments after the program's name. Options take their value as the next argument or
/// after "=" ("--baud 38400", "--baud=38400"); a repeated option keeps its last value.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

/// "Usage: karu [--port NAME] ..." on one line.
std::string_view CommandLineUsage();
/// The whole text of --help.
std::string_view CommandLineHelp();
/// The whole text of --version: "karu <version>", the copyright and the licence.
std::string CommandLineVersion(std::string_view version);

}  // namespace app::platform
