// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignals.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "app/KARUmain.h"
#include "settings/AtomicFile.h"

using settings::SetReplaceProgressHook;
using settings::TemporaryPathFor;

namespace app {

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
/// Time the event loop has to get to a request before the backstop (SIGALRM) ends the process.
constexpr unsigned kEndGraceSeconds = 5;
/// Time a save may go without completing a step (a write the disk takes, the flush, the rename)
/// before the backstop cuts it: ample for a slow disk or a network home, not for a stuck one.
constexpr unsigned kSaveStallSeconds = 30;

int gSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t gRequested = 0;

/// How far the end has come, for the backstop.
enum EndStage : int { kWaitingForTheLoop, kSaving, kSaved };
volatile std::sig_atomic_t gStage = kWaitingForTheLoop;
volatile std::sig_atomic_t gSavedStatus = 0;

/// What the backstop says when no replace is under way, made ready when the signals are caught.
struct BackstopMessage {
  char Text[128];
  std::size_t Length;
};
BackstopMessage gUnanswered;   ///< no loop got to the request
BackstopMessage gStalledSave;  ///< the save stopped before it wrote anything

void Prepare(BackstopMessage& message, const char* format, unsigned seconds) {
  const int length = std::snprintf(message.Text, sizeof message.Text, format, seconds);
  message.Length =
      length > 0 ? std::min(static_cast<std::size_t>(length), sizeof message.Text - 1) : 0;
}

/// A file replace under way while a request is pending, made ready for the backstop before it
/// can fire: its handler may only write and unlink.
struct ReplaceUnderWay {
  char TemporaryPath[PATH_MAX];  ///< empty when the name is too long to be held whole
  char Message[PATH_MAX + 128];
  std::size_t MessageLength;
};
// Two, so that the one the backstop may be reading is never the one being filled.
ReplaceUnderWay gReplaces[2];
std::atomic<const ReplaceUnderWay*> gReplace{nullptr};
static_assert(std::atomic<const ReplaceUnderWay*>::is_always_lock_free);
std::string gReplacePath;  ///< the path gReplace stands for; the UI thread's alone

void WriteToStandardError(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

// SIGALRM. Only async-signal-safe work here: what it writes and removes was made ready before.
void OnBackstop(int) {
  if (gStage == kSaved) _exit(gSavedStatus);  // only the port's release is left: the save told
  if (const ReplaceUnderWay* replace = gReplace.load()) {
    // The temporary name exists while the file is written on a file system without unnamed files,
    // and between its naming and the rename on the others.
    if (replace->TemporaryPath[0] != '\0') unlink(replace->TemporaryPath);
    WriteToStandardError(replace->Message, replace->MessageLength);
  } else if (gStage == kSaving) {
    WriteToStandardError(gStalledSave.Text, gStalledSave.Length);
  } else {
    WriteToStandardError(gUnanswered.Text, gUnanswered.Length);
  }
  _exit(1);
}

/// Makes the backstop ready for the replace of path.
void PrepareForReplace(const std::string& path) {
  ReplaceUnderWay& slot = gReplaces[gReplace.load() == &gReplaces[0] ? 1 : 0];
  const std::string temporaryPath = TemporaryPathFor(path);
  // A name cut short could name another file: one too long is left where it is.
  const bool fits = temporaryPath.size() < sizeof slot.TemporaryPath;
  const std::size_t kept = fits ? temporaryPath.copy(slot.TemporaryPath, temporaryPath.size()) : 0;
  slot.TemporaryPath[kept] = '\0';
  const int length =
      std::snprintf(slot.Message, sizeof slot.Message,
                    "karu: the settings were not saved: writing %.*s made no progress for %u s\n",
                    PATH_MAX, path.c_str(), kSaveStallSeconds);
  slot.MessageLength =
      length > 0 ? std::min(static_cast<std::size_t>(length), sizeof slot.Message - 1) : 0;
  gReplacePath = path;
  gReplace.store(&slot);
}

/// Each step of a file replace while a request is pending gives the save its time anew.
void OnReplaceProgress(const std::string& path) {
  if (!gRequested) return;  // a close with no request to end: no backstop runs
  if (gReplace.load() == nullptr || path != gReplacePath) PrepareForReplace(path);
  alarm(kSaveStallSeconds);
}

// Only async-signal-safe work here: the event loop does the rest.
void OnSignal(int) {
  if (!gRequested) alarm(kEndGraceSeconds);
  gRequested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

[[noreturn]] void EndNow() {
  // The save starts now and gets its time; a replace before it (a close's save) is over.
  gReplace.store(nullptr);
  gStage = kSaving;
  alarm(kSaveStallSeconds);
  const int status = SaveBeforeTheEnd();
  std::fflush(nullptr);
  // Straight out: a modal box's nested loop, or a start-up still in progress, must not go on.
  _exit(status);
}

}  // namespace

void CatchTerminationSignals() {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the default actions stay
  Prepare(gUnanswered,
          "karu: the settings were not saved: the request to end was not acted on within %u s\n",
          kEndGraceSeconds);
  Prepare(gStalledSave, "karu: the settings were not saved: the save made no progress for %u s\n",
          kSaveStallSeconds);
  struct sigaction backstop {};
  backstop.sa_handler = OnBackstop;
  sigemptyset(&backstop.sa_mask);
  sigaction(SIGALRM, &backstop, nullptr);
  SetReplaceProgressHook(OnReplaceProgress);

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

void EndOnTerminationSignals() {
  if (gSignalPipe[0] < 0) return;
  auto* notifier =
      new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] { EndNow(); });
}

int SaveBeforeTheEnd() {
  TForm1* form = Form1;
  if (form == nullptr) return 0;  // no window yet (or any more): nothing to save
  int status = 0;
  try {
    form->FormClose(form);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "karu: %s\n", error.what());
    status = 1;
  }
  // The save has told how it went: a port that will not let go only ends with its status.
  gSavedStatus = status;
  gStage = kSaved;
  form->Instrument.Port().Close();  // lowers DTR and RTS, as destroying the window would
  return status;
}

}  // namespace app
