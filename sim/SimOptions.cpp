// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimOptions.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "cli/OptionReader.h"
#include "cli/VersionText.h"

namespace sim {

namespace {

constexpr std::string_view kHelp =
    R"(Usage: karu-sim [OPTION]...
Simulated acquisition device for KARU. It creates a pseudo-terminal, prints its port
name (for example "pts/3") as the first line on standard output, and serves it like the
real device: it reads the control frames and sends frames of samples of two signals,
paced as a real serial line would carry them. It runs until SIGINT or SIGTERM.

  --device NAME        serve an existing serial device instead ("ttyUSB0" or
                       "/dev/ttyUSB0"), set to raw 8N1 at the --baud speed
  --baud N             line speed in baud, 10 bits a character (default 57600)
  --ch1 SHAPE          CH1 signal: sine, square, triangle, sawtooth, dc or noise
                       (default sine)
  --ch1-freq HZ        CH1 frequency in hertz, 0 or more (default 1000);
                       dc and noise ignore it
  --ch1-amp VOLTS      CH1 amplitude, volts peak, 0 or more (default 1);
                       for dc, the constant voltage
  --ch1-offset VOLTS   CH1 offset added to the signal, volts (default 0)
  --ch1-noise VOLTS    CH1 gaussian noise added to the signal, volts rms, 0 or
                       more (default 0); the same on every run
  --ch2 SHAPE          CH2 signal (default square)
  --ch2-freq HZ        CH2 frequency (default 250)
  --ch2-amp VOLTS      CH2 amplitude (default 0.5)
  --ch2-offset VOLTS   CH2 offset (default 0)
  --ch2-noise VOLTS    CH2 noise (default 0)
  --free-run           ignore the trigger and the pace of the time base: send
                       frames back to back as fast as the line carries them,
                       each the sweep just taken, so each shows a later stretch
                       of the signals (the time base still sets the sample
                       interval)
  --replay FILE        play a recording made by KARU instead of the signals: each
                       frame as it came, at the recorded pace, from the moment
                       a program opens the port (control frames are read and
                       logged but change nothing); after the last frame the
                       line stays quiet
  --speed X            play X times as fast (above 0, default 1)
  --loop               start the recording again after its last frame
  --from SECONDS       start at this time from the recording's start
  --csv OUT            with --replay: write the whole recording as CSV to OUT
                       ("-" for standard output) and exit, without a line
  --sr OUT             with --replay: write the whole recording as a sigrok session
                       (.sr: both channels in volts) and exit; where the time base
                       changes, one file per stretch: OUT-1.sr, OUT-2.sr, ... (the
                       files are listed on standard output)
  --wav OUT            with --replay: write the whole recording as a 16-bit stereo
                       WAV file (CH1 left, CH2 right, a level is 256 in the samples,
                       the volts per level in its comment) and exit; split as --sr
                       where the time base or a channel's range or gain changes
  --info FILE          print a recording's header, number of frames, span and
                       marks, and exit
  --log FILE           write one line per accepted control frame to FILE ("-" for
                       standard error): seconds since start, the 11 bytes in hex,
                       and what they mean
  -h, --help           show this help and exit
  --version            show the version and the licence and exit

Exit status: 0 when stopped by SIGINT or SIGTERM or after --help, --version, --info,
--csv, --sr or --wav, 1 when the device, the log or a recording cannot be opened or read
(or the CSV, session or WAV written), 2 for a bad command line.
)";

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Applies one option and its value; returns an error text, empty on success.
std::string ApplyOption(SimOptions& options, std::string_view name, std::string_view value) {
  if (name == "--device") {
    if (value.empty()) return "--device needs a device name";
    options.Device = value;
    return {};
  }
  if (name == "--log") {
    if (value.empty()) return "--log needs a file name or '-'";
    options.LogPath = value;
    return {};
  }
  if (name == "--replay" || name == "--csv" || name == "--info") {
    if (value.empty()) return std::string(name) + " needs a file name";
    (name == "--replay" ? options.ReplayPath
     : name == "--csv"  ? options.CsvPath
                        : options.InfoPath) = value;
    return {};
  }
  if (name == "--sr" || name == "--wav") {
    if (value.empty() || value == "-") return std::string(name) + " needs a file name";
    (name == "--sr" ? options.SrPath : options.WavPath) = value;
    return {};
  }
  if (name == "--speed" || name == "--from") {
    const auto number = ParseNumber(value);
    const bool speed = name == "--speed";
    if (!number || (speed ? *number <= 0 : *number < 0)) {
      return std::string(name) + (speed ? " needs a number above 0" : " needs seconds, 0 or more") +
             ", not " + cli::Quoted(value);
    }
    (speed ? options.Speed : options.FromSeconds) = *number;
    return {};
  }
  if (name == "--baud") {
    std::uint32_t baud = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), baud);
    if (ec != std::errc{} || end != value.data() + value.size() || baud == 0) {
      return "--baud needs a whole number of baud above 0, not " + cli::Quoted(value);
    }
    options.Baud = baud;
    return {};
  }
  for (int ch = 0; ch < 2; ++ch) {
    const std::string prefix = "--ch" + std::to_string(ch + 1);
    SignalShape& signal = options.Signal[ch];
    if (name == prefix) {
      const auto shape = WaveShapeFromName(value);
      if (!shape) {
        return prefix + " needs one of sine, square, triangle, sawtooth, dc, noise, not " +
               cli::Quoted(value);
      }
      signal.Shape = *shape;
      return {};
    }
    const bool freq = name == prefix + "-freq";
    const bool amp = name == prefix + "-amp";
    const bool offset = name == prefix + "-offset";
    const bool noise = name == prefix + "-noise";
    if (!freq && !amp && !offset && !noise) continue;
    const auto number = ParseNumber(value);
    if (!number) return std::string(name) + " needs a number, not " + cli::Quoted(value);
    if ((freq || amp || noise) && *number < 0) {
      return std::string(name) + " must not be negative, not " + cli::Quoted(value);
    }
    (freq     ? signal.FrequencyHz
     : amp    ? signal.AmplitudeV
     : offset ? signal.OffsetV
              : signal.NoiseV) = *number;
    return {};
  }
  return "unknown option " + cli::Quoted(name);
}

bool TakesValue(std::string_view name) {
  for (std::string_view known :
       {"--device",   "--baud",     "--log",        "--replay",     "--speed",
        "--from",     "--csv",      "--sr",         "--wav",        "--info",
        "--ch1",      "--ch1-freq", "--ch1-amp",    "--ch1-offset", "--ch2",
        "--ch2-freq", "--ch2-amp",  "--ch2-offset", "--ch1-noise",  "--ch2-noise"}) {
    if (name == known) return true;
  }
  return false;
}

}  // namespace

ParsedOptions ParseSimOptions(std::span<const std::string_view> args) {
  ParsedOptions parsed;
  SimOptions& options = parsed.Options;
  const cli::OptionHandlers handlers{
      .SetFlag =
          [&options](std::string_view name) {
            if (name == "-h" || name == "--help") return options.Help = true;
            if (name == "--free-run") return options.FreeRunning = true;
            if (name == "--loop") return options.Loop = true;
            if (name == "--version") return options.Version = true;
            return false;
          },
      .TakesValue = TakesValue,
      .Apply = [&options](std::string_view name,
                          std::string_view value) { return ApplyOption(options, name, value); },
  };
  parsed.Error = cli::ReadOptions(args, handlers);
  if (!parsed.Error.empty()) return parsed;
  const bool replayOnly =
      !options.CsvPath.empty() || options.Loop || options.Speed != 1.0 || options.FromSeconds != 0;
  if (replayOnly && options.ReplayPath.empty()) {
    parsed.Error = "--csv, --speed, --loop and --from go with --replay";
  } else if ((!options.SrPath.empty() || !options.WavPath.empty()) && options.ReplayPath.empty()) {
    parsed.Error = "--sr and --wav go with --replay";
  } else if ((!options.CsvPath.empty()) + (!options.SrPath.empty()) + (!options.WavPath.empty()) >
             1) {
    parsed.Error = "--csv, --sr and --wav do not go together: one export at a time";
  } else if (!options.InfoPath.empty() && !options.ReplayPath.empty()) {
    parsed.Error = "--info and --replay do not go together";
  }
  return parsed;
}

std::string_view SimHelpText() {
  return kHelp;
}

std::string SimVersionText() {
  return cli::VersionText("karu-sim", KARU_VERSION);
}

}  // namespace sim
