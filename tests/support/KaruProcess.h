// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real karu as a child process of a test: a copy of the program in a private folder (so that
// its settings file lands there), a private runtime folder (so that parallel tests hold their own
// single-instance lock), its output kept in files, and a private X server where a test must see
// or answer its windows.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

/// How long a test waits for anything a karu process must do; a cold start of Qt under load is
/// slow.
constexpr std::chrono::milliseconds kProcessPatience{15000};

/// Polls condition until it holds or timeout passes.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = kProcessPatience);

/// Runs a shell command line and returns what it printed.
std::string CommandOutput(const std::string& command);
bool OnPath(const char* program);

/// A file's whole text; empty when it cannot be read.
std::string FileText(const std::filesystem::path& file);

/// Whether process pid holds an flock on the file with this inode, as the kernel lists it.
bool HoldsLock(pid_t pid, ino_t inode);

/// A private X server on a free display, for as long as the object lives.
class PrivateXServer {
 public:
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Display() const { return display_; }  ///< empty when it did not start
  /// Ids of the shown windows whose whole title matches the pattern.
  std::string ShownWindows(const std::string& titlePattern) const;
  void PressReturn(const std::string& window) const;

 private:
  pid_t pid_ = -1;
  int displayPipe_ = -1;
  std::string display_;
};

/// A private folder with a copy of the built karu in bin/ and a runtime folder run/ (mode 0700);
/// removed with everything in it when the object goes.
class KaruSandbox {
 public:
  KaruSandbox();
  ~KaruSandbox();
  KaruSandbox(const KaruSandbox&) = delete;
  KaruSandbox& operator=(const KaruSandbox&) = delete;

  bool Ready() const { return ready_; }
  std::filesystem::path Folder() const { return folder_; }
  std::filesystem::path Program() const { return folder_ / "bin" / "karu"; }
  std::filesystem::path Runtime() const { return folder_ / "run"; }
  /// The settings file beside the copy.
  std::filesystem::path SettingsBeside() const { return folder_ / "bin" / "karu.ini"; }

  /// Starts the copy with options; environment changes as for EnvironmentWith, after
  /// XDG_RUNTIME_DIR is set to the private runtime folder. Output goes to out.log and err.log.
  ChildProcess Start(const std::vector<std::string>& options,
                     const std::vector<std::string>& environment);
  std::string Output() const { return FileText(folder_ / "out.log"); }
  std::string Errors() const { return FileText(folder_ / "err.log"); }

 private:
  std::filesystem::path folder_;
  bool ready_ = false;
};

template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds{20});
  }
  return true;
}
