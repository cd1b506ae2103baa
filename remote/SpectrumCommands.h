// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectrum, XY and math commands: FFT:SOURce, FFT:DISPlay, FFT:DATA?, FFT:PEAK?,
// DISPlay:MODE YT|XY, MATH:OPERation, MATH:DISPlay, and the math trace as the source of the
// waveform and measurement queries ("WAV:DATA? MATH", "MEAS:VPP? MATH").

#include <optional>

#include "remote/CommandContext.h"

namespace remote::command {

CommandResult SetSpectrumSource(Context& context);
CommandResult AskSpectrumSource(Context& context);
CommandResult SetSpectrumDisplay(Context& context);
CommandResult AskSpectrumDisplay(Context& context);
/// An IEEE 488.2 definite block of float32 little-endian dBV, bin 0 to Nyquist, of the source
/// (or of the channel named); "#10" without a spectrum.
CommandResult AskSpectrumData(Context& context);
/// "<frequency in Hz>,<level in dBV>" of the source's (or the named channel's) peak.
CommandResult AskSpectrumPeak(Context& context);
CommandResult SetDisplayMode(Context& context);
CommandResult AskDisplayMode(Context& context);
CommandResult SetMathOperation(Context& context);
CommandResult AskMathOperation(Context& context);
CommandResult SetMathDisplay(Context& context);
CommandResult AskMathDisplay(Context& context);

/// Whether the query's one parameter is the word MATH.
bool NamesMath(const Context& context);
/// WAV:DATA? MATH: the math trace's levels on its own scale, as WAV:DATA? CH1 gives CH1's.
CommandResult AskMathWaveform(Context& context);
/// WAV:PRE? MATH: points, seconds between two samples, volts (V^2 for a product) a level, the
/// frame's number, as WAV:PRE? CH1.
CommandResult AskMathPreamble(Context& context);
/// The math trace's readings; a fault without the analysis.
std::optional<ChannelReadings> MathReadingsOf(Context& context);
/// MEAS:<reading>? MATH.
template <Reading ChannelReadings::*kReading>
CommandResult AskMathReading(Context& context) {
  const std::optional<ChannelReadings> readings = MathReadingsOf(context);
  if (!readings) return NoReply();
  const Reading reading = (*readings).*kReading;
  return Reply(reading.Valid ? Number(reading.Value) : std::string(kNotANumber));
}
/// The readings of the channel or the math trace the query names; a fault for a bad name.
std::optional<ChannelReadings> ReadingsNamed(Context& context);

}  // namespace remote::command
