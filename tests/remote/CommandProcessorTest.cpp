// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/CommandProcessor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/remote/CommandProcessorFixture.h"

using remote::PanelList;
using remote::PanelSlider;
using remote::PanelTick;

namespace {

using CommandProcessorTest = PanelProcessorTest<>;

struct SettingCase {
  const char* Line;
  PanelList List;
  int Index;
};

class ListSettingTest : public CommandProcessorTest,
                        public testing::WithParamInterface<SettingCase> {};

TEST_P(ListSettingTest, SelectsTheItem) {
  panel.lists.fill(-1);
  EXPECT_EQ(Run(GetParam().Line), "");
  EXPECT_EQ(panel.lists[static_cast<std::size_t>(GetParam().List)], GetParam().Index)
      << GetParam().Line;
  EXPECT_EQ(errors.Pop(), "0,\"No error\"");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, ListSettingTest, testing::Values(
    SettingCase{"TIM:DIV 2E-3",             PanelList::TimeBase,      2},
    SettingCase{"timebase:division 500us",  PanelList::TimeBase,      0},
    SettingCase{"TIM:DIV   1  S",           PanelList::TimeBase,      10},
    SettingCase{"CH1:RANG 0.5",             PanelList::Range1,        4},
    SettingCase{"CHANNEL2:RANGE 20mV",      PanelList::Range2,        0},
    SettingCase{"CH2:RANG 5V",              PanelList::Range2,        7},
    SettingCase{"TRIG:SOUR CH2",            PanelList::TriggerSource, 1},
    SettingCase{"TRIG:SLOP (-)Fall",        PanelList::TriggerSlope,  1},
    SettingCase{"TRIG:SLOP NEG",            PanelList::TriggerSlope,  1},
    SettingCase{"TRIG:SLOP RISE",           PanelList::TriggerSlope,  0},
    SettingCase{"TRIG:MODE SING",           PanelList::TriggerMode,   2},
    SettingCase{"trigger:mode normal",      PanelList::TriggerMode,   1},
    SettingCase{"DISP:VMOD BOTH",           PanelList::VMode,         2},
    // After ';' a header goes on in the subsystem of the one before.
    SettingCase{"TRIG:SOUR CH1;MODE SINGLE", PanelList::TriggerMode,  2},
    SettingCase{"TRIG:SOUR CH1;:DISP:VMOD CH2", PanelList::VMode,     1}));
// clang-format on

TEST_F(CommandProcessorTest, QueriesAnswerWhatTheSettingsSet) {
  EXPECT_EQ(Run("TIM:DIV 20ms;TIM:DIV?"), "2.000000E-02");
  EXPECT_EQ(Run("CH2:RANG 2;:CH2:RANG?;:CH1:RANG?"), "2.000000E+00;5.000000E-01");
  EXPECT_EQ(Run("TRIG:SLOP FALL;SLOP?;MODE?;SOUR?"), "FALL;AUTO;CH1");
  EXPECT_EQ(Run("CH1:COUP AC;:CH1:COUP?;:CH2:COUP?"), "AC;DC");
  EXPECT_EQ(Run("HOLD ON;HOLD?;PILE 1;PILE?;MAG OFF;MAG?"), "1;1;0");
  EXPECT_EQ(Run("CH2:POS 10;POS?;GAIN 7;GAIN?"), "10;7");
  EXPECT_EQ(Run("TRIG:LEV:SLID 130;SLID?"), "130");
  EXPECT_EQ(errors.Count(), 0u) << errors.Pop();
}

TEST_F(CommandProcessorTest, ANothingSelectedListAnswersNoValue) {
  panel.lists.fill(-1);
  EXPECT_EQ(Run("TIM:DIV?;:CH1:RANG?;:TRIG:MODE?"), "9.91E+37;9.91E+37;NONE");
}

struct FaultCase {
  const char* Line;
  const char* Error;
};

class FaultTest : public CommandProcessorTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, PutsTheFaultInTheQueueAndChangesNothing) {
  const FakeRemotePanel before = panel;
  EXPECT_EQ(Run(GetParam().Line), "");
  EXPECT_EQ(errors.Pop().substr(0, std::string(GetParam().Error).size()), GetParam().Error)
      << GetParam().Line;
  EXPECT_EQ(panel.lists, before.lists);
  EXPECT_EQ(panel.ticks, before.ticks);
  for (std::size_t i = 0; i < panel.sliders.size(); ++i) {
    EXPECT_EQ(panel.sliders[i].Position, before.sliders[i].Position);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, FaultTest, testing::Values(
    FaultCase{"FOO:BAR 1",          "-113,\"Undefined header;FOO:BAR\""},
    FaultCase{"TIM:DIV 3ms",        "-222,\"Data out of range;TIM:DIV\""},
    FaultCase{"CH1:RANG 0.3",       "-222"},
    FaultCase{"TIM:DIV 2mV",        "-131"},
    FaultCase{"TIM:DIV",            "-109,\"Missing parameter"},
    FaultCase{"TIM:DIV 1,2",        "-108"},
    FaultCase{"TIM:DIV? 1",         "-108"},
    FaultCase{"TIM:DIV FAST",       "-104"},
    FaultCase{"CH3:RANG 1",         "-114"},
    FaultCase{"CH0:COUP AC",        "-114"},
    FaultCase{"CH9999999999:POS 1", "-114"},
    FaultCase{"CH1:COUP XX",        "-224"},
    FaultCase{"HOLD 2",             "-224"},
    FaultCase{"TRIG:MODE FAST",     "-224"},
    FaultCase{"CH1:POS 151",        "-222"},
    FaultCase{"TRIG:LEV 4",         "-222"},
    FaultCase{"CH1:GAIN 1.5",       "-222"},
    FaultCase{"MEAS:VPP? CH3",      "-224"},
    FaultCase{"MEAS:VPP",           "-113"},
    FaultCase{"*IDN",               "-113"},
    FaultCase{"*FOO?",              "-113"},
    FaultCase{"WAIT:FRAM? 0",       "-222"},
    FaultCase{"SYST:PORT ttyS0",    "-104"},
    FaultCase{"SYST:BAUD -5",       "-222"}));
// clang-format on

TEST_F(CommandProcessorTest, CommonCommands) {
  EXPECT_EQ(Run("*IDN?"), "KARU,KARU,0,1.0");
  Run("*RST");
  EXPECT_EQ(panel.resets, 1);
  Run("NOPE;*CLS");
  EXPECT_EQ(errors.Count(), 0u);
  EXPECT_EQ(Run("FOO;SYST:ERR:COUN?;:SYST:ERR?;:SYST:ERR?"),
            "1;-113,\"Undefined header;FOO\";0,\"No error\"");
}

TEST_F(CommandProcessorTest, MeasurementsOfEitherChannelAndNoValueWhereNoneIsMeasured) {
  panel.readings[0].Vpp = {true, 2.048};
  panel.readings[1].Frequency = {true, 1000};
  EXPECT_EQ(Run("MEAS:VPP? CH1;VPP?;VPP? 2;FREQ? CHAN2;PER? CH2"),
            "2.048000E+00;2.048000E+00;9.91E+37;1.000000E+03;9.91E+37");
}

TEST_F(CommandProcessorTest, WaveformIsADefiniteLengthBlockOfSignedBytes) {
  panel.waveforms[1] = {{-128, -1, 0, 1, 125, 10, 10, 10, 10, 10, 10}, 0.016, 40e-6, 42};
  const std::string block = Run("WAV:DATA? CH2");
  const std::string expected =
      std::string("#211") + "\x80\xff" + std::string(1, '\0') + "\x01\x7d" + std::string(6, '\x0a');
  EXPECT_EQ(block, expected);
  EXPECT_EQ(Run("WAV:PRE? CH2"), "11,4.000000E-05,1.600000E-02,42");
  EXPECT_EQ(Run("WAV:DATA?"), "#10");  // CH1 holds no sample yet
}

TEST_F(CommandProcessorTest, WaitsAskForTheirFramesAndTellWhatTheyAnswer) {
  struct Case {
    const char* line;
    int frames;
    remote::WaitReply reply;
  };
  for (const Case& c : {Case{"WAIT:FRAM? 3", 3, remote::WaitReply::FrameCount},
                        Case{"*OPC?", 1, remote::WaitReply::Complete},
                        Case{"*WAI", 1, remote::WaitReply::Nothing}}) {
    const auto parsed = remote::ParseLine(c.line);
    const auto result = processor.Run(parsed.Commands.front());
    EXPECT_FALSE(result.HasReply) << c.line;
    EXPECT_EQ(result.WaitFrames, c.frames) << c.line;
    EXPECT_EQ(result.Wait, c.reply) << c.line;
  }
}

TEST_F(CommandProcessorTest, ReadingFlagsSayWhatTheScreenMarks) {
  panel.readings[0].TopClipped = true;
  panel.readings[0].MayBeAliased = true;
  panel.readings[1].BottomClipped = true;
  panel.readings[1].FromCentreLine = true;
  EXPECT_EQ(Run("MEAS:FLAG? CH1;FLAGS? CH2"), "\"CLIP TOP,ALIAS\";\"CLIP BOTTOM,CENTRE\"");
  panel.readings[0] = {};
  EXPECT_EQ(Run("MEAS:FLAG?"), "\"\"");
}

TEST_F(CommandProcessorTest, PortAndSpeedReopenAndReportNgInTheQueue) {
  Run("SYST:PORT \"ttyUSB1\";BAUD 38400");
  EXPECT_EQ(panel.opened, (std::vector<std::string>{"ttyUSB1@57600", "ttyUSB1@38400"}));
  EXPECT_EQ(Run("SYST:PORT?;BAUD?;:LINE:STAT?"), "\"ttyUSB1\";38400;\"pts/3 57600 receiving\"");
  EXPECT_EQ(errors.Count(), 0u);
  panel.openSucceeds = false;
  Run("SYST:PORT \"ttyUSB9\"");
  EXPECT_EQ(errors.Pop(), "-240,\"Hardware error;port NG: /dev/ttyUSB9: not found\"");
}

}  // namespace
