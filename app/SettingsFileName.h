#pragma once
// The settings file sits beside the executable: its path with the extension replaced by ".ini".

#include <string>
#include <string_view>

/// The extension is everything from the last "." of the file name part (after the last "/");
/// a file name without one gets ".ini" appended.
std::string SettingsFileNameFor(std::string_view executablePath);
