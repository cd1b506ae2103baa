// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum, XY and math commands, and the math trace as a waveform and measurement source.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "remote/CommandProcessor.h"
#include "tests/remote/CommandProcessorFixture.h"

using analysis::MathOperation;
using remote::CommandProcessor;

namespace {

/// The analysis functions with a spectrum and a math trace to answer.
class SpectrumAnalysis : public FakeRemoteAnalysis {
 public:
  remote::SpectrumReading Spectrum(int channel) const override {
    asked = channel;
    return spectrum;
  }
  int SpectrumSource() const override { return source; }
  remote::ChannelWaveform MathWaveform() const override { return math; }
  remote::ChannelReadings MathReadings() const override { return mathReadings; }

  remote::SpectrumReading spectrum;
  mutable int asked = -1;
  int source = 0;
  remote::ChannelWaveform math;
  remote::ChannelReadings mathReadings;
};

using SpectrumCommandsTest = AnalysisProcessorTest<SpectrumAnalysis>;

TEST_F(SpectrumCommandsTest, SourceShowsTheSpectrumAndDisplayTurnsItOnAndOff) {
  EXPECT_EQ(Run(":FFT:SOUR?;:FFT:DISP?"), "CH1;0");
  EXPECT_EQ(Run(":FFT:SOURce CH2"), "");
  EXPECT_EQ(analysis.options.FftChannel, 1);
  EXPECT_EQ(Run(":FFT:DISP?"), "1");
  EXPECT_EQ(Run(":FFT:DISPlay OFF"), "");
  EXPECT_EQ(analysis.options.FftChannel, -1);
  EXPECT_EQ(Run(":FFT:DISP?"), "0");
  // On again: the source the analysis remembers.
  analysis.source = 1;
  EXPECT_EQ(Run(":FFT:DISP 1;:FFT:SOUR?"), "CH2");
  EXPECT_EQ(analysis.options.FftChannel, 1);
  EXPECT_EQ(Run(":FFT:SOUR 1"), "");
  EXPECT_EQ(analysis.options.FftChannel, 0);
  EXPECT_EQ(errors.Pop(), "0,\"No error\"");
}

TEST_F(SpectrumCommandsTest, DataIsABlockOfLittleEndianFloatsAndPeakTwoNumbers) {
  analysis.spectrum.Dbv = {-3.0f, 1.5f, -200.0f};
  analysis.spectrum.PeakHz = 1000.0;
  analysis.spectrum.PeakDbv = -3.01;
  analysis.source = 1;
  const std::string block = Run(":FFT:DATA?");
  EXPECT_EQ(analysis.asked, 1);  // the source's, without a channel named
  ASSERT_EQ(block.size(), 4u + 12u);
  EXPECT_EQ(block.substr(0, 4), "#212");
  for (std::size_t i = 0; i < 3; ++i) {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) {
      bits |= std::uint32_t{static_cast<std::uint8_t>(block[4 + 4 * i + b])} << (8 * b);
    }
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    EXPECT_EQ(value, analysis.spectrum.Dbv[i]) << i;
  }
  EXPECT_EQ(Run(":FFT:PEAK? CH1"), "1.000000E+03,-3.010000E+00");
  EXPECT_EQ(analysis.asked, 0);

  analysis.spectrum = {};  // no record yet, or no scale
  EXPECT_EQ(Run(":FFT:DATA?;:FFT:PEAK?"), "#10;9.91E+37,9.91E+37");
  EXPECT_EQ(errors.Pop(), "0,\"No error\"");
}

TEST_F(SpectrumCommandsTest, DisplayModeAndMathSetAndAnswerTheOptions) {
  EXPECT_EQ(Run(":DISP:MODE?;:MATH:OPER?;:MATH:DISP?"), "YT;SUB;0");
  EXPECT_EQ(Run(":DISPlay:MODE XY;:DISP:MODE?"), "XY");
  EXPECT_TRUE(analysis.options.Xy);
  struct Case {
    const char* line;
    MathOperation operation;
    const char* answer;
  } const cases[] = {{":MATH:OPER ADD", MathOperation::Add, "ADD"},
                     {":MATH:OPERation MULtiply", MathOperation::Multiply, "MUL"},
                     {":MATH:OPER SUBTRACT", MathOperation::Subtract, "SUB"},
                     {":MATH:OPER MUL", MathOperation::Multiply, "MUL"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), "") << c.line;
    EXPECT_EQ(analysis.options.Math, c.operation) << c.line;
    EXPECT_EQ(Run(":MATH:OPER?"), c.answer) << c.line;
  }
  EXPECT_FALSE(analysis.options.MathShown);  // choosing the operation does not show it
  EXPECT_EQ(Run(":MATH:DISP ON;:MATH:DISP?"), "1");
  EXPECT_TRUE(analysis.options.MathShown);
  EXPECT_EQ(Run(":MATH:DISP 0;:MATH:DISP?;:DISP:MODE YT;:DISP:MODE?"), "0;YT");
  EXPECT_FALSE(analysis.options.Xy);
  EXPECT_EQ(errors.Pop(), "0,\"No error\"");
}

TEST_F(SpectrumCommandsTest, BadValuesAreFaultsAndChangeNothing) {
  struct Case {
    const char* line;
    int error;
  } const cases[] = {
      {":FFT:SOUR CH3", -224},  {":FFT:SOUR", -109},         {":FFT:DISP MAYBE", -224},
      {":FFT:DISP 2", -224},    {":DISP:MODE XZ", -224},     {":DISP:MODE", -109},
      {":MATH:OPER DIV", -224}, {":MATH:OPER 1", -224},      {":MATH:DISP", -109},
      {":FFT:DATA? CH3", -224}, {":FFT:SOUR CH1,CH2", -108},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), "") << c.line;
    EXPECT_EQ(errors.Pop().substr(0, 4), std::to_string(c.error)) << c.line;
  }
  EXPECT_EQ(analysis.optionChanges, 0);
}

TEST_F(SpectrumCommandsTest, MathIsAWaveformAndMeasurementSource) {
  analysis.math.Levels = {1, -2, 125};
  analysis.math.VoltsPerLevel = 0.032;
  analysis.math.SecondsPerSample = 4e-5;
  analysis.math.Sequence = 7;
  analysis.mathReadings.Vpp = {true, 2.5};
  analysis.mathReadings.TopClipped = true;
  panel.readings[0].Vpp = {true, 1.0};
  EXPECT_EQ(Run(":WAV:DATA? MATH"), std::string("#13\x01\xFE\x7D", 6));
  EXPECT_EQ(Run(":WAV:PRE? MATH"), "3,4.000000E-05,3.200000E-02,7");
  EXPECT_EQ(Run(":MEAS:VPP? MATH;:MEAS:VPP? CH1;:MEAS:FREQ? MATH"),
            "2.500000E+00;1.000000E+00;9.91E+37");
  EXPECT_EQ(Run(":MEAS:FLAG? MATH"), "\"CLIP TOP\"");
  analysis.math = {};
  EXPECT_EQ(Run(":WAV:DATA? MATH;:WAV:PRE? MATH"), "#10;0,9.91E+37,9.91E+37,0");
  EXPECT_EQ(errors.Pop(), "0,\"No error\"");
}

TEST_F(SpectrumCommandsTest, WithoutAnalysisFunctionsTheyAreExecutionErrors) {
  CommandProcessor bare{panel, errors, "KARU,KARU,0,1.0"};
  for (const char* line : {":FFT:SOUR?", ":FFT:DATA?", ":DISP:MODE XY", ":MATH:OPER ADD",
                           ":WAV:DATA? MATH", ":MEAS:VPP? MATH", ":MEAS:FLAG? MATH"}) {
    EXPECT_EQ(Run(bare, line), "") << line;
    EXPECT_EQ(errors.Pop().substr(0, 4), "-200") << line;
  }
}

}  // namespace
