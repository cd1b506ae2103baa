// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the settings file lives. By default it sits beside the executable (its path with the
// extension replaced by ".ini") while that folder can hold it, so that the build folder and
// portable copies keep their own; an installed copy in a folder the user cannot write keeps it in
// the user's configuration folder instead.

#include <optional>
#include <string>
#include <string_view>

namespace app::platform {

/// The extension is everything from the last "." of the file name part (after the last "/");
/// a file name without one gets ".ini" appended.
std::string SettingsFileNameFor(std::string_view executablePath);

/// What the choice of the settings file depends on, read from the system by the caller.
struct SettingsFileInputs {
  std::string ExecutablePath;
  bool ExecutableFolderWritable = false;
  std::optional<std::string> Given;  ///< --settings, as typed
  std::string WorkingFolder;         ///< a relative --settings is taken from here
  std::string ConfigHome;            ///< $XDG_CONFIG_HOME; used only when absolute
  std::string Home;                  ///< $HOME, else the user's home folder
};

/// --settings when given; else beside the executable while its folder is writable; else
/// $XDG_CONFIG_HOME/karu/karu.ini, else ~/.config/karu/karu.ini. With no home folder at all,
/// beside the executable all the same.
std::string ChooseSettingsFile(const SettingsFileInputs& inputs);

/// ChooseSettingsFile with the inputs of this process: its environment, its working folder and
/// whether it may write in the executable's folder.
std::string SettingsFileForThisRun(const std::string& executablePath,
                                   const std::optional<std::string>& given);

/// Makes the folders missing on the way to the settings file (mode 0700, as configuration
/// folders are), so that a first save in a fresh configuration folder succeeds. Throws an error
/// naming the file when a folder cannot be made.
void MakeFolderForSettingsFile(const std::string& fileName);

}  // namespace app::platform
