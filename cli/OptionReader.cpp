// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OptionReader.h"

namespace cli {

// Each argument is offered to SetFlag whole, and split at its first "=" only when it is no flag:
// "--baud=38400" then reaches Apply as "--baud" and "38400". What was applied before a fault stays
// applied.
std::string ReadOptions(std::span<const std::string_view> args, const OptionHandlers& handlers) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    if (handlers.SetFlag(name)) continue;
    std::string_view value;
    bool haveValue = false;
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      haveValue = true;
    }
    if (!handlers.TakesValue(name)) {
      if (handlers.TellsArgumentsFromOptions && !name.starts_with('-')) {
        return "unexpected argument " + Quoted(name);
      }
      return "unknown option " + Quoted(name);
    }
    // The test is on haveValue, not on an empty value: "--baud=" hands Apply an empty text instead
    // of swallowing the next argument.
    if (!haveValue) {
      if (i + 1 >= args.size()) return std::string(name) + " needs a value";
      value = args[++i];
    }
    std::string fault = handlers.Apply(name, value);
    if (!fault.empty()) return fault;
  }
  return {};
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

}  // namespace cli
