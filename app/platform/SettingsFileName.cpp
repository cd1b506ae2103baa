// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/SettingsFileName.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace app::platform {

namespace {

namespace fs = std::filesystem;

// Picks the path of the settings file and makes the folders leading to it. SettingsFileForThisRun
// gathers the environment, the working folder and a write test into one SettingsFileInputs, and
// ChooseSettingsFile decides from those values alone, without touching the disk.
// MakeFolderForSettingsFile is a separate step that works on the chosen name.
constexpr char kConfigFolderName[] = "karu";
constexpr char kConfigFileName[] = "karu.ini";
constexpr mode_t kPrivateFolderMode = 0700;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

// Whether the settings file can be written in folder: its atomic replace makes a new file there.
bool FolderWritable(const fs::path& folder) {
  // Adding an entry to a folder takes search permission as well as write permission. AT_EACCESS
  // tests the effective user, as a real open would.
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string SettingsFileNameFor(std::string_view executablePath) {
  // In "/opt/my.app/karu" the name starts at 12 and the last dot is at 7, in a folder name, so
  // nothing is cut and ".ini" is appended.
  const std::size_t nameStart = executablePath.rfind('/') + 1;  // npos + 1 == 0
  const std::size_t dot = executablePath.rfind('.');
  std::string result(executablePath);
  if (dot != std::string_view::npos && dot >= nameStart) result.resize(dot);
  return result + ".ini";
}

std::string ChooseSettingsFile(const SettingsFileInputs& inputs) {
  if (inputs.Given) {
    const fs::path given(*inputs.Given);
    if (given.is_absolute() || inputs.WorkingFolder.empty()) return given.string();
    return (fs::path(inputs.WorkingFolder) / given).lexically_normal().string();
  }
  const std::string beside = SettingsFileNameFor(inputs.ExecutablePath);
  if (inputs.ExecutableFolderWritable) return beside;
  fs::path configHome(inputs.ConfigHome);
  // An empty value is not absolute either, so unset and relative settings both lead to the home
  // folder.
  if (!configHome.is_absolute()) {
    if (inputs.Home.empty()) return beside;
    configHome = fs::path(inputs.Home) / ".config";
  }
  return (configHome / kConfigFolderName / kConfigFileName).string();
}

std::string SettingsFileForThisRun(const std::string& executablePath,
                                   const std::optional<std::string>& given) {
  SettingsFileInputs inputs;
  inputs.ExecutablePath = executablePath;
  inputs.ExecutableFolderWritable = FolderWritable(fs::path(executablePath).parent_path());
  inputs.Given = given;
  std::error_code error;
  // With the error argument a failure yields an empty path instead of throwing, and
  // ChooseSettingsFile then leaves a relative name as typed.
  inputs.WorkingFolder = fs::current_path(error).string();
  inputs.ConfigHome = Environment("XDG_CONFIG_HOME");
  inputs.Home = HomeFolder();
  return ChooseSettingsFile(inputs);
}

void MakeFolderForSettingsFile(const std::string& fileName) {
  const fs::path folder = fs::path(fileName).parent_path();
  if (folder.empty()) return;
  fs::path made;
  // Each pass extends the path by one part, so parents exist before their children: "/", "/home",
  // "/home/u" and so on.
  for (const fs::path& part : folder) {
    made /= part;
    std::error_code ignored;
    if (fs::is_directory(made, ignored)) continue;
    if (mkdir(made.c_str(), kPrivateFolderMode) == 0) continue;
    // Saved at once, because the folder test below may overwrite errno.
    const int error = errno;
    if (error == EEXIST && fs::is_directory(made, ignored)) continue;  // made meanwhile
    // EEXIST left over here means that something other than a folder has the name, so the message
    // says that instead of "File exists".
    throw std::runtime_error("Cannot make the folder " + made.string() + " for the settings file " +
                             fileName + ": " + std::strerror(error == EEXIST ? ENOTDIR : error));
  }
}

}  // namespace app::platform
