// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What --version prints for karu and karu-sim: the program's name and version, then the licence,
// kept here once so that both programs always say the same.

#include <string>
#include <string_view>

namespace cli {

/// "karu 0.25\n" and the copyright, licence and warranty lines, as GNU programs print them.
std::string VersionText(std::string_view program, std::string_view version);

}  // namespace cli
