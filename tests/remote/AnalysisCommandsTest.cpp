// SPDX-License-Identifier: GPL-3.0-or-later
// Averaging, statistics and the further readings by the remote control.

#include <gtest/gtest.h>

#include <string>

#include "remote/CommandProcessor.h"
#include "tests/remote/CommandProcessorFixture.h"

using analysis::ReadingKind;
using remote::CommandProcessor;

namespace {

using AnalysisCommandsTest = AnalysisProcessorTest<>;

TEST_F(AnalysisCommandsTest, AcquireTypeAndAveragesSetAndAnswerTheOptions) {
  EXPECT_EQ(Run(":ACQ:TYPE?;:ACQ:AVER?"), "NORM;16");
  EXPECT_EQ(Run(":ACQuire:TYPE AVERage;:ACQ:AVERages 64"), "");
  EXPECT_TRUE(analysis.options.Averaging);
  EXPECT_EQ(analysis.options.AverageCount, 64);
  EXPECT_EQ(Run(":ACQ:TYPE?;:ACQ:AVER?"), "AVER;64");
  EXPECT_EQ(Run(":ACQ:AVER 2;:ACQ:TYPE NORM"), "");
  EXPECT_FALSE(analysis.options.Averaging);
  EXPECT_EQ(analysis.options.AverageCount, 2);
  EXPECT_EQ(errors.Pop(), "0,\"No error\"");
}

TEST_F(AnalysisCommandsTest, BadAveragingValuesAreFaultsAndChangeNothing) {
  struct Case {
    const char* Line;
    int Error;
  };
  const Case cases[] = {
      {":ACQ:AVER 1", -222},      {":ACQ:AVER 65", -222},   {":ACQ:AVER 4.5", -222},
      {":ACQ:AVER ON", -104},     {":ACQ:TYPE PEAK", -224}, {":ACQ:TYPE", -109},
      {":MEAS:STAT MAYBE", -224},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.Line), "") << c.Line;
    EXPECT_EQ(errors.Pop().substr(0, 4), std::to_string(c.Error)) << c.Line;
  }
  EXPECT_EQ(analysis.optionChanges, 0);
}

TEST_F(AnalysisCommandsTest, ReadingsAnswerStatisticsWhileTheyAreOn) {
  panel.readings[1].Vpp = {true, 2.0};
  analysis::RunningStatistics& vpp = analysis.statistics[1][static_cast<int>(ReadingKind::Vpp)];
  for (const double v : {1.0, 2.0, 3.0}) vpp.Add(v);
  EXPECT_EQ(Run(":MEAS:VPP? CH2"), "2.000000E+00");

  EXPECT_EQ(Run(":MEAS:STAT ON;:MEAS:STAT?"), "1");
  EXPECT_EQ(Run(":MEAS:VPP? CH2"),
            "2.000000E+00,2.000000E+00,1.000000E+00,3.000000E+00,1.000000E+00,3");
  // A reading with no value yet: none for each figure, and a count of 0.
  EXPECT_EQ(Run(":MEAS:FALL? CH1"), "9.91E+37,9.91E+37,9.91E+37,9.91E+37,9.91E+37,0");
  EXPECT_EQ(Run(":MEAS:STAT:RES"), "");
  EXPECT_EQ(analysis.statisticsResets, 1);
  EXPECT_EQ(Run(":MEAS:STAT OFF;:MEAS:STAT?;:MEAS:VPP? CH2"), "0;2.000000E+00");
  EXPECT_EQ(errors.Pop(), "0,\"No error\"");
}

TEST_F(AnalysisCommandsTest, TheNewReadingsAndTheFastEdgeFlagAnswer) {
  panel.readings[0].NegativeWidth = {true, 5e-4};
  panel.readings[0].FallTime = {true, 2e-5};
  panel.readings[0].FastEdge = true;
  panel.readings[0].MayBeAliased = true;
  EXPECT_EQ(Run(":MEAS:NWID? CH1;:MEAS:FALLtime? CH1;:MEAS:FALL?"),
            "5.000000E-04;2.000000E-05;2.000000E-05");
  EXPECT_EQ(Run(":MEAS:FLAG? CH1"), "\"ALIAS,FAST EDGE\"");
  EXPECT_EQ(Run(":MEAS:NWID? CH2"), "9.91E+37");
}

TEST_F(AnalysisCommandsTest, WithoutAnalysisFunctionsTheirCommandsAreExecutionErrors) {
  CommandProcessor bare{panel, errors, "KARU,KARU,0,1.0"};
  EXPECT_EQ(Run(bare, ":ACQ:TYPE?"), "");
  EXPECT_EQ(errors.Pop().substr(0, 4), "-200");
  EXPECT_EQ(Run(bare, ":MEAS:STAT ON"), "");
  EXPECT_EQ(errors.Pop().substr(0, 4), "-200");
  panel.readings[0].Vpp = {true, 1.0};
  EXPECT_EQ(Run(bare, ":MEAS:VPP?"), "1.000000E+00");
}

}  // namespace
