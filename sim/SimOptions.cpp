#include "sim/SimOptions.h"

#include <charconv>
#include <cmath>
#include <optional>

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
  --ch2 SHAPE          CH2 signal (default square)
  --ch2-freq HZ        CH2 frequency (default 250)
  --ch2-amp VOLTS      CH2 amplitude (default 0.5)
  --ch2-offset VOLTS   CH2 offset (default 0)
  --free-run           ignore the trigger and the pace of the time base: send
                       frames back to back as fast as the line carries them,
                       each the sweep just taken, so each shows a later stretch
                       of the signals (the time base still sets the sample
                       interval)
  --log FILE           write one line per accepted control frame to FILE ("-" for
                       standard error): seconds since start, the 11 bytes in hex,
                       and what they mean
  -h, --help           show this help and exit

Exit status: 0 when stopped by SIGINT or SIGTERM or after --help, 1 when the device or
the log cannot be opened, 2 for a bad command line.
)";

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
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
  if (name == "--baud") {
    std::uint32_t baud = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), baud);
    if (ec != std::errc{} || end != value.data() + value.size() || baud == 0) {
      return "--baud needs a whole number of baud above 0, not " + Quoted(value);
    }
    options.Baud = baud;
    return {};
  }
  for (int ch = 0; ch < 2; ++ch) {
    const std::string prefix = "--ch" + std::to_string(ch + 1);
    SignalSpec& signal = options.Signal[ch];
    if (name == prefix) {
      const auto shape = WaveShapeFromName(value);
      if (!shape) {
        return prefix + " needs one of sine, square, triangle, sawtooth, dc, noise, not " +
               Quoted(value);
      }
      signal.Shape = *shape;
      return {};
    }
    const bool freq = name == prefix + "-freq";
    const bool amp = name == prefix + "-amp";
    const bool offset = name == prefix + "-offset";
    if (!freq && !amp && !offset) continue;
    const auto number = ParseNumber(value);
    if (!number) return std::string(name) + " needs a number, not " + Quoted(value);
    if ((freq || amp) && *number < 0) {
      return std::string(name) + " must not be negative, not " + Quoted(value);
    }
    (freq ? signal.FrequencyHz : amp ? signal.AmplitudeV : signal.OffsetV) = *number;
    return {};
  }
  return "unknown option " + Quoted(name);
}

bool TakesValue(std::string_view name) {
  for (std::string_view known :
       {"--device", "--baud", "--log", "--ch1", "--ch1-freq", "--ch1-amp", "--ch1-offset", "--ch2",
        "--ch2-freq", "--ch2-amp", "--ch2-offset"}) {
    if (name == known) return true;
  }
  return false;
}

}  // namespace

ParsedOptions ParseSimOptions(std::span<const std::string_view> args) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    if (name == "-h" || name == "--help") {
      parsed.Options.Help = true;
      continue;
    }
    if (name == "--free-run") {
      parsed.Options.FreeRunning = true;
      continue;
    }
    std::string_view value;
    bool haveValue = false;
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      haveValue = true;
    }
    if (!TakesValue(name)) {
      parsed.Error = "unknown option " + Quoted(name);
      return parsed;
    }
    if (!haveValue) {
      if (i + 1 >= args.size()) {
        parsed.Error = std::string(name) + " needs a value";
        return parsed;
      }
      value = args[++i];
    }
    parsed.Error = ApplyOption(parsed.Options, name, value);
    if (!parsed.Error.empty()) return parsed;
  }
  return parsed;
}

std::string_view SimHelpText() {
  return kHelp;
}
