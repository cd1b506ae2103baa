// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// karu-sim's command line.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sim/SignalGenerator.h"

namespace sim {

constexpr std::uint32_t kDefaultBaud = 57600;

struct SimOptions {
  std::string Device;  ///< empty: make a pseudo-terminal
  std::uint32_t Baud = kDefaultBaud;
  std::array<SignalShape, 2> Signal{
      {{WaveShape::Sine, 1000.0, 1.0, 0.0}, {WaveShape::Square, 250.0, 0.5, 0.0}}};
  std::string LogPath;       ///< empty: no log; "-": standard error
  bool FreeRunning = false;  ///< frames back to back at the line rate, trigger and time base aside
  std::string ReplayPath;    ///< a recording to play instead of the signals
  double Speed = 1.0;        ///< of the replay
  bool Loop = false;         ///< the replay starts again after its last frame
  double FromSeconds = 0.0;  ///< the replay skips frames before this, from the recording's start
  std::string CsvPath;       ///< with ReplayPath: write the recording as CSV here ("-": output)
  std::string SrPath;        ///< with ReplayPath: write the recording as a session file (.sr)
  std::string WavPath;       ///< with ReplayPath: write the recording as a WAV file
  std::string InfoPath;      ///< print what this recording holds
  bool Help = false;
  bool Version = false;
};

struct ParsedOptions {
  SimOptions Options;
  std::string Error;  ///< empty when the command line was good
};

/// Options take their value as the next argument or after "=" ("--baud 38400", "--baud=38400").
ParsedOptions ParseSimOptions(std::span<const std::string_view> args);

std::string_view SimHelpText();
/// The whole text of --version: "karu-sim <version>", the copyright and the licence.
std::string SimVersionText();

}  // namespace sim
