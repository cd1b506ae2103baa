// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/SpectrumCommands.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace remote::command {

namespace {

constexpr int kNoSpectrum = -1;  ///< AnalysisOptions::FftChannel with none shown

/// The channel a spectrum query names, or the spectrum's source without a parameter.
std::optional<int> SpectrumChannel(Context& context, RemoteAnalysis& analysis) {
  if (context.Command.Parameters.empty()) return analysis.SpectrumSource();
  return ChannelParameter(context);
}

/// Little-endian, whatever the host: the block's bytes are the line's, not the memory's.
void AppendFloat(std::string& out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(bits >> shift & 0xFFu);
}

}  // namespace

CommandResult SetSpectrumSource(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  if (context.Command.Parameters.empty()) return Fault(context, error::kMissingParameter);
  const std::optional<int> channel = ChannelParameter(context);
  if (!channel) return NoReply();
  analysis::AnalysisOptions options = analysis->Options();
  options.FftChannel = *channel;  // choosing a source shows its spectrum
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskSpectrumSource(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(analysis->SpectrumSource() == 1 ? "CH2" : "CH1");
}

CommandResult SetSpectrumDisplay(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const std::optional<bool> on = OnOffSetting(context);
  if (!on) return NoReply();
  analysis::AnalysisOptions options = analysis->Options();
  options.FftChannel = *on ? analysis->SpectrumSource() : kNoSpectrum;
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskSpectrumDisplay(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(analysis->Options().FftChannel != kNoSpectrum ? "1" : "0");
}

CommandResult AskSpectrumData(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const std::optional<int> channel = SpectrumChannel(context, *analysis);
  if (!channel) return NoReply();
  const SpectrumReading spectrum = analysis->Spectrum(*channel);
  const std::string length = std::to_string(spectrum.Dbv.size() * sizeof(float));
  std::string block;
  block.reserve(2 + length.size() + spectrum.Dbv.size() * sizeof(float));
  block.append("#").append(std::to_string(length.size())).append(length);
  for (const float dbv : spectrum.Dbv) AppendFloat(block, dbv);
  return Reply(std::move(block));
}

CommandResult AskSpectrumPeak(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const std::optional<int> channel = SpectrumChannel(context, *analysis);
  if (!channel) return NoReply();
  const SpectrumReading spectrum = analysis->Spectrum(*channel);
  if (spectrum.Dbv.empty()) {
    return Reply(std::string(kNotANumber) + "," + std::string(kNotANumber));
  }
  return Reply(Number(spectrum.PeakHz) + "," + Number(spectrum.PeakDbv));
}

CommandResult SetDisplayMode(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const std::optional<int> xy = ChooseWord(*p, {{"YT", "YT", 0}, {"XY", "XY", 1}});
  if (!xy) return Fault(context, error::kIllegalValue);
  analysis::AnalysisOptions options = analysis->Options();
  options.Xy = *xy == 1;
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskDisplayMode(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(analysis->Options().Xy ? "XY" : "YT");
}

CommandResult SetMathOperation(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const std::optional<int> operation =
      ChooseWord(*p, {{"ADD", "ADD", static_cast<int>(analysis::MathOperation::Add)},
                      {"SUB", "SUBTRACT", static_cast<int>(analysis::MathOperation::Subtract)},
                      {"MUL", "MULTIPLY", static_cast<int>(analysis::MathOperation::Multiply)}});
  if (!operation) return Fault(context, error::kIllegalValue);
  analysis::AnalysisOptions options = analysis->Options();
  options.Math = static_cast<analysis::MathOperation>(*operation);
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskMathOperation(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  switch (analysis->Options().Math) {
    case analysis::MathOperation::Add:
      return Reply("ADD");
    case analysis::MathOperation::Multiply:
      return Reply("MUL");
    case analysis::MathOperation::Subtract:
      break;
  }
  return Reply("SUB");
}

CommandResult SetMathDisplay(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const std::optional<bool> on = OnOffSetting(context);
  if (!on) return NoReply();
  analysis::AnalysisOptions options = analysis->Options();
  options.MathShown = *on;
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskMathDisplay(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(analysis->Options().MathShown ? "1" : "0");
}

bool NamesMath(const Context& context) {
  const auto& parameters = context.Command.Parameters;
  return parameters.size() == 1 && parameters.front().Type == Parameter::Kind::Word &&
         parameters.front().Text == "MATH";
}

CommandResult AskMathWaveform(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const ChannelWaveform waveform = analysis->MathWaveform();
  const std::string length = std::to_string(waveform.Levels.size());
  std::string block;
  block.reserve(2 + length.size() + waveform.Levels.size());
  block.append("#").append(std::to_string(length.size())).append(length);
  for (const std::int8_t level : waveform.Levels) block += static_cast<char>(level);
  return Reply(std::move(block));
}

CommandResult AskMathPreamble(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const ChannelWaveform waveform = analysis->MathWaveform();
  const auto valueOr = [](double value) {
    return value > 0 ? Number(value) : std::string(kNotANumber);
  };
  return Reply(std::to_string(waveform.Levels.size()) + "," + valueOr(waveform.SecondsPerSample) +
               "," + valueOr(waveform.VoltsPerLevel) + "," + std::to_string(waveform.Sequence));
}

std::optional<ChannelReadings> MathReadingsOf(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return std::nullopt;
  return analysis->MathReadings();
}

std::optional<ChannelReadings> ReadingsNamed(Context& context) {
  if (NamesMath(context)) return MathReadingsOf(context);
  const std::optional<int> channel = ChannelParameter(context);
  if (!channel) return std::nullopt;
  return context.Panel.Measure(*channel);
}

}  // namespace remote::command
