#include "app/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <exception>

#include "app/KARUmain.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
/// Time the event loop has to save and end after a request before SIGALRM ends the process.
constexpr unsigned kEndGraceSeconds = 5;

int gSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t gRequested = 0;

// Only async-signal-safe work here: the event loop does the rest.
void OnSignal(int) {
  if (!gRequested) alarm(kEndGraceSeconds);  // SIGALRM's default action ends the process
  gRequested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

[[noreturn]] void EndNow() {
  const int status = SaveBeforeTheEnd();
  std::fflush(nullptr);
  // Straight out: a modal box's nested loop, or a start-up still in progress, must not go on.
  _exit(status);
}

}  // namespace

void CatchTerminationSignals() {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the default actions stay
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
  form->SerialPort.Close();  // lowers DTR and RTS, as destroying the window would
  return status;
}
