// SPDX-License-Identifier: GPL-3.0-or-later
// karu-sim: the simulated acquisition device.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "sim/LineEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/SimRunner.h"

using sim::OpenedLine;
using sim::OpenPseudoTerminal;
using sim::OpenSerialDevice;
using sim::ParsedOptions;
using sim::ParseSimOptions;
using sim::RunSimulator;
using sim::SimHelpText;
using sim::SimOptions;
using sim::SimVersionText;

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

void RequestStop(int) {
  gStopRequested = 1;
}

// Without SA_RESTART, so that the signal also cuts the loop's wait short.
void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedOptions parsed = ParseSimOptions(args);
  if (!parsed.Error.empty()) {
    std::fprintf(stderr, "karu-sim: %s\nTry 'karu-sim --help' for more information.\n",
                 parsed.Error.c_str());
    return 2;
  }
  const SimOptions& options = parsed.Options;
  if (options.Help) {
    std::fputs(SimHelpText().data(), stdout);
    return 0;
  }
  if (options.Version) {
    std::fputs(SimVersionText().c_str(), stdout);
    return 0;
  }
  InstallStopHandlers();

  std::FILE* log = nullptr;
  if (options.LogPath == "-") {
    log = stderr;
  } else if (!options.LogPath.empty()) {
    log = std::fopen(options.LogPath.c_str(), "w");
    if (log == nullptr) {
      std::fprintf(stderr, "karu-sim: cannot open the log %s: %s\n", options.LogPath.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }

  const bool pseudoTerminal = options.Device.empty();
  const OpenedLine line =
      pseudoTerminal ? OpenPseudoTerminal() : OpenSerialDevice(options.Device, options.Baud);
  if (line.Fd < 0) {
    std::fprintf(stderr, "karu-sim: %s\n", line.Error.c_str());
    return 1;
  }
  std::printf("%s\n", line.PortName.c_str());
  std::fflush(stdout);

  const int status = RunSimulator(line, pseudoTerminal, options, log, gStopRequested);
  close(line.Fd);
  if (log != nullptr && log != stderr) std::fclose(log);
  return status;
}
