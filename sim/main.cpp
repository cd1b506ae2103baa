// SPDX-License-Identifier: GPL-3.0-or-later
// karu-sim: the simulated acquisition device.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/RecordingCsv.h"
#include "record/RecordingExport.h"
#include "record/StagedFile.h"
#include "sim/LineEndpoint.h"
#include "sim/RecordingInfo.h"
#include "sim/RecordingReplay.h"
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

/// The recording named on the command line, open for reading; -1 after saying why.
int OpenRecording(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::fprintf(stderr, "karu-sim: %s: %s\n", path.c_str(), std::strerror(errno));
  return fd;
}

/// --replay FILE --csv OUT: the whole recording as CSV, then the exit status. OUT appears only
/// once it is whole: a failed export leaves no part of it, and an older OUT stands.
int ExportCsv(const SimOptions& options) {
  const int fd = OpenRecording(options.ReplayPath);
  if (fd < 0) return 1;
  const bool toOutput = options.CsvPath == "-";
  std::optional<record::StagedFile> file;
  if (!toOutput) file.emplace(options.CsvPath);
  std::FILE* out = toOutput ? stdout : file->Stream();
  if (out == nullptr) {
    std::fprintf(stderr, "karu-sim: %s: %s\n", options.CsvPath.c_str(), file->Error().c_str());
    close(fd);
    return 1;
  }
  record::DescriptorSource source(fd);
  const record::CsvExport result = record::ExportRecordingCsv(source, out);
  close(fd);
  if (!result.Ok) {
    std::fprintf(stderr, "karu-sim: %s: %s\n", options.ReplayPath.c_str(),
                 result.Error.empty() ? "write failed" : result.Error.c_str());
    return 1;
  }
  if (file && !file->Commit()) {
    std::fprintf(stderr, "karu-sim: %s: %s\n", options.CsvPath.c_str(), file->Error().c_str());
    return 1;
  }
  return 0;
}

/// --replay FILE --sr OUT or --wav OUT: the whole recording as a session or WAV file (or one per
/// stretch, each named on standard output), then the exit status. Nothing is put in place
/// unless every file is whole.
int ExportFiles(const SimOptions& options) {
  const bool sigrok = !options.SrPath.empty();
  const record::ExportOutcome outcome = record::ExportRecordingFiles(
      options.ReplayPath, sigrok ? options.SrPath : options.WavPath,
      sigrok ? record::ExportFormat::Sigrok : record::ExportFormat::Wav,
      record::ExportRange::All());
  if (!outcome.Ok) {
    std::fprintf(stderr, "karu-sim: %s\n", outcome.Why.c_str());
    return 1;
  }
  if (outcome.Files.size() > 1) {
    for (const std::string& file : outcome.Files) std::printf("%s\n", file.c_str());
  }
  if (outcome.Unscaled > 0) {
    std::fprintf(stderr,
                 "karu-sim: %s: %llu frames before the first control frame have no scales and "
                 "are left out\n",
                 options.ReplayPath.c_str(), static_cast<unsigned long long>(outcome.Unscaled));
  }
  return 0;
}

int PrintInfo(const SimOptions& options) {
  const int fd = OpenRecording(options.InfoPath);
  if (fd < 0) return 1;
  record::DescriptorSource source(fd);
  const int status = sim::PrintRecordingInfo(options.InfoPath, source, stdout, stderr);
  close(fd);
  return status;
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
  if (!options.InfoPath.empty()) return PrintInfo(options);
  if (!options.ReplayPath.empty() && !options.CsvPath.empty()) return ExportCsv(options);
  if (!options.ReplayPath.empty() && (!options.SrPath.empty() || !options.WavPath.empty())) {
    return ExportFiles(options);
  }
  std::optional<sim::RecordingReplay> replay;
  int replayFd = -1;
  if (!options.ReplayPath.empty()) {
    replayFd = OpenRecording(options.ReplayPath);
    if (replayFd < 0) return 1;
    replay.emplace(replayFd, sim::ReplayOptions{options.Speed, options.Loop, options.FromSeconds});
    if (!replay->Ready()) {
      std::fprintf(stderr, "karu-sim: %s: %s\n", options.ReplayPath.c_str(),
                   replay->Error().c_str());
      return 1;
    }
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

  const int status = replay
                         ? RunSimulator(line, pseudoTerminal, options, *replay, log, gStopRequested)
                         : RunSimulator(line, pseudoTerminal, options, log, gStopRequested);
  close(line.Fd);
  if (replay && !replay->Error().empty()) {
    std::fprintf(stderr, "karu-sim: %s: played up to the damage: %s\n", options.ReplayPath.c_str(),
                 replay->Error().c_str());
  }
  if (replayFd >= 0) close(replayFd);
  if (log != nullptr && log != stderr) std::fclose(log);
  return status;
}
