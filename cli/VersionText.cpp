// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/VersionText.h"

namespace cli {

namespace {

// The part that does not depend on the program; VersionText puts the name, a space, the version
// and a newline before it. The last line ends in a newline too.
constexpr std::string_view kLicence =
    "Copyright (C) 2026 The KARU developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

std::string VersionText(std::string_view program, std::string_view version) {
  std::string text(program);
  text += ' ';
  text += version;
  text += '\n';
  text += kLicence;
  return text;
}

}  // namespace cli
