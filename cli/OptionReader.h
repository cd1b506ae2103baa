// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line loop that karu and karu-sim share: flags, options whose value comes as the next
// argument or after "=", and the first fault named on one line. What the options are and mean is
// the program's own.

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

/// A program's options, as the loop asks about them.
struct OptionHandlers {
  /// Sets the flag of that name (an option without a value, matched whole) and returns true;
  /// false for a name that is no flag.
  std::function<bool(std::string_view name)> SetFlag;
  /// Whether an option of that name exists and takes a value.
  std::function<bool(std::string_view name)> TakesValue;
  /// Applies an option and its value; returns the fault on one line, empty on success.
  std::function<std::string(std::string_view name, std::string_view value)> Apply;
  /// Whether an argument that does not begin with "-" is told apart as an "unexpected argument";
  /// otherwise it is an "unknown option" like any other name.
  bool TellsArgumentsFromOptions = false;
};

/// Reads the arguments after the program's name in their order and stops at the first fault: an
/// option that takes a value takes it after "=" ("--baud=38400", "--" names only) or as the next
/// argument ("--baud 38400", whatever it begins with). Returns that fault ("unknown option
/// '--speed'", "unexpected argument 'pts/3'", "--baud needs a value", or what Apply says), empty
/// when every argument was good.
std::string ReadOptions(std::span<const std::string_view> args, const OptionHandlers& handlers);

/// The text in single quotes, as a fault names a value: 'fast'.
std::string Quoted(std::string_view text);

}  // namespace cli
