// SPDX-License-Identifier: GPL-3.0-or-later
// The commands bench scopes share, over KARU's own: each alias sets what KARU's header sets,
// volts and seconds go to the nearest item or place the panel has, MIN and MAX are the least and
// the most of the quantity, and the common waveform form describes the record's own volts.

#include <gtest/gtest.h>

#include <string>

#include "remote/PanelUnits.h"
#include "tests/remote/CommandProcessorFixture.h"

using remote::PanelList;
using remote::PanelTick;

namespace {

using BenchCommandsTest = PanelProcessorTest<>;

struct AliasCase {
  const char* Name;
  const char* Set;
  const char* Query;  ///< in KARU's own headers where there are such
  const char* Reply;
};

class AliasTest : public BenchCommandsTest, public testing::WithParamInterface<AliasCase> {};

TEST_P(AliasTest, SetsWhatKarusOwnHeaderReads) {
  Run(GetParam().Set);
  EXPECT_EQ(errors.Pop(), "0,\"No error\"") << GetParam().Set;
  EXPECT_EQ(Run(GetParam().Query), GetParam().Reply) << GetParam().Set;
}

// The fake's sliders: positions and gains 0..150 (centre 75), the level 5..250 (125 the centre).
// clang-format off
INSTANTIATE_TEST_SUITE_P(Aliases, AliasTest, testing::Values(
    AliasCase{"ScaleOfARange",       ":CHAN1:SCAL 0.5",          "CH1:RANG?;GAIN?",  "5.000000E-01;150"},
    AliasCase{"LongChannelLowerCase", ":channel2:scale 2",       "CH2:RANG?;GAIN?",  "2.000000E+00;150"},
    AliasCase{"ScaleBetweenRanges",  "CHAN1:SCAL 0.3",           "CH1:RANG?;GAIN?",  "5.000000E-01;83"},
    AliasCase{"ScaleAnswersRangeOverGain", "CH1:RANG 1;GAIN 0",  "CHAN1:SCAL?",      "4.000000E-01"},
    AliasCase{"LeastScale",          "CHAN2:SCAL MIN",           "CH2:RANG?;GAIN?",  "2.000000E-02;0"},
    AliasCase{"MostScale",           "CHAN2:SCAL MAX",           "CH2:RANG?;GAIN?",  "5.000000E+00;150"},
    AliasCase{"OffsetUp",            "CHAN1:OFFS 0.16",          "CH1:POS?;:CHAN1:OFFS?", "65;1.600000E-01"},
    AliasCase{"OffsetDown",          "CHANnel1:OFFSet -400mV",   "CH1:POS?",         "100"},
    AliasCase{"OffsetToTheNearestPlace", "CHAN1:OFFS 0.023",     "CH1:POS?",         "74"},
    AliasCase{"LeastOffset",         "CHAN2:OFFS MIN",           "CH2:POS?",         "150"},
    AliasCase{"Coupling",            ":CHAN2:COUP AC",           "CH2:COUP?",        "AC"},
    AliasCase{"ShowSecond",          ":CHAN2:DISP ON",           "DISP:VMOD?;:CHAN1:DISP?;:CHAN2:DISP?", "BOTH;1;1"},
    AliasCase{"HideFirstOfBoth",     "CHAN2:DISP 1;:CHAN1:DISP OFF", "DISP:VMOD?",   "CH2"},
    AliasCase{"TimeScaleExact",      ":TIM:SCAL 1E-3",           "TIM:DIV?",         "1.000000E-03"},
    AliasCase{"TimeScaleByRatio",    ":TIMebase:MAIN:SCALe 1.4ms", "TIM:DIV?",       "1.000000E-03"},
    AliasCase{"TimeScaleUpByRatio",  ":TIM:SCAL 3.5ms",          "TIM:DIV?",         "5.000000E-03"},
    AliasCase{"SlowestTimeScale",    ":TIM:SCAL MAX",            "TIM:DIV?",         "1.000000E+00"},
    AliasCase{"NoDelay",             ":TIM:POS 0",               "TIM:POS?",         "0.000000E+00"},
    AliasCase{"EdgeSource",          ":TRIG:EDGE:SOUR CHAN2",    "TRIG:SOUR?",       "CH2"},
    AliasCase{"EdgeSlope",           ":TRIG:EDGE:SLOP NEG",      "TRIG:SLOP?",       "FALL"},
    AliasCase{"Sweep",               ":TRIG:SWE NORM",           "TRIG:MODE?",       "NORMAL"},
    AliasCase{"LevelInVolts",        ":TRIG:LEV 0.2",            "TRIG:LEV:SLID?;:TRIG:LEV?", "112;2.080000E-01"},
    AliasCase{"LevelOnTheSourcesScale", ":CH2:RANG 5;:TRIG:SOUR CH2;:TRIG:EDGE:LEV -1.6", "TRIG:LEV:SLID?", "135"},
    AliasCase{"LowestLevel",         ":TRIG:LEV MIN",            "TRIG:LEV:SLID?",   "250"},
    AliasCase{"Run",                 "HOLD ON;:RUN",             "HOLD?",            "0"},
    AliasCase{"Stop",                ":STOP",                    "HOLD?",            "1"},
    AliasCase{"Single",              "HOLD ON;:SING",            "HOLD?;:TRIG:MODE?", "0;SINGLE"},
    // MIN and MAX of KARU's sliders: the least and the most of what they set.
    AliasCase{"GainMinIsX1",         "CH1:GAIN 3;GAIN MIN",      "CH1:GAIN?",        "150"},
    AliasCase{"GainMaxIsX2_5",       "CH1:GAIN MAX",             "CH1:GAIN?",        "0"},
    AliasCase{"PositionMinIsLowest", "CH1:POS MIN",              "CH1:POS?",         "150"},
    AliasCase{"PositionMaxIsHighest", "CH1:POS MAX",             "CH1:POS?",         "0"},
    AliasCase{"LevelMaxIsHighest",   "TRIG:LEV:SLID MAX",        "TRIG:LEV:SLID?",   "5"}),
    [](const testing::TestParamInfo<AliasCase>& info) { return std::string(info.param.Name); });
// clang-format on

struct FaultCase {
  const char* Name;
  const char* Line;
  const char* Error;
};

class BenchFaultTest : public BenchCommandsTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(BenchFaultTest, PutsTheFaultInTheQueueAndChangesNothing) {
  const FakeRemotePanel before = panel;
  EXPECT_EQ(Run(GetParam().Line), "");
  const std::string error = errors.Pop();
  EXPECT_EQ(error.substr(0, std::string(GetParam().Error).size()), GetParam().Error) << error;
  EXPECT_EQ(panel.lists, before.lists);
  EXPECT_EQ(panel.ticks, before.ticks);
  for (std::size_t i = 0; i < panel.sliders.size(); ++i) {
    EXPECT_EQ(panel.sliders[i].Position, before.sliders[i].Position) << i;
  }
  EXPECT_EQ(panel.resetPresses, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, BenchFaultTest, testing::Values(
    FaultCase{"ScaleAboveFiveVolts",  ":CHAN1:SCAL 6",     "-222"},
    FaultCase{"ScaleBelowTheLeast",   ":CHAN1:SCAL 7mV",   "-222"},
    FaultCase{"ScaleInSeconds",       ":CHAN1:SCAL 1s",    "-131"},
    FaultCase{"OffsetBeyondTheSlider", ":CHAN1:OFFS 1.3",  "-222"},
    FaultCase{"TimeScaleTooFast",     ":TIM:SCAL 1E-4",    "-222"},
    FaultCase{"TimeScaleTooSlow",     ":TIM:SCAL 2",       "-222"},
    FaultCase{"ADelay",               ":TIM:POS 1E-3",     "-222"},
    FaultCase{"LevelAboveTheScreen",  ":TRIG:LEV 1.95",    "-222"},
    FaultCase{"LevelAsASliderPlace",  ":TRIG:LEV 130",     "-222"},
    FaultCase{"BothChannelsOff",      ":CHAN1:DISP OFF",   "-221,\"Settings conflict"},
    FaultCase{"Autoscale",            ":AUT",              "-200,\"Execution error;AUT not available\""},
    FaultCase{"Force",                ":TRIG:FORC",        "-200,\"Execution error"},
    FaultCase{"ThirdChannel",         ":CHAN3:SCAL 1",     "-114"},
    FaultCase{"WordFormat",           ":WAV:FORM WORD",    "-224"},
    FaultCase{"WaveformOfChannel3",   ":WAV:SOUR CHAN3",   "-224"},
    FaultCase{"PictureAsJpeg",        ":DISP:DATA? JPG",   "-224"},
    FaultCase{"EnableBeyondAByte",    "*ESE 256",          "-222"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.Name); });
// clang-format on

TEST_F(BenchCommandsTest, SingleArmsWithReset) {
  Run(":SING");
  EXPECT_EQ(panel.lists[static_cast<std::size_t>(PanelList::TriggerMode)], 2);
  EXPECT_EQ(panel.resetPresses, 1);
  Run(":SINGLE");
  EXPECT_EQ(panel.resetPresses, 2) << "already SINGLE: Res. re-arms it";
}

TEST_F(BenchCommandsTest, TriggerStatusFollowsTheReadoutsState) {
  using remote::TriggerStatus;
  const std::pair<TriggerStatus, const char*> cases[] = {{TriggerStatus::Triggered, "TD"},
                                                         {TriggerStatus::Waiting, "WAIT"},
                                                         {TriggerStatus::SingleDone, "STOP"},
                                                         {TriggerStatus::Held, "STOP"}};
  for (const auto& [status, reply] : cases) {
    panel.trigger = status;
    EXPECT_EQ(Run(":TRIG:STAT?"), reply);
  }
}

TEST_F(BenchCommandsTest, KarusWaveformFormStaysUntilTheClientChoosesTheCommonOne) {
  panel.waveforms[1] = {{-128, -1, 0, 1, 125}, 0.016, 40e-6, 42};
  panel.waveforms[0] = {{10, 20}, 0.032, 80e-6, 42};
  EXPECT_EQ(Run("WAV:PRE?"), "2,8.000000E-05,3.200000E-02,42") << "KARU's own, of CH1";
  EXPECT_EQ(Run(":WAV:SOUR CHAN2;:WAV:FORM BYTE;:WAV:PRE?;:WAV:POIN?"),
            "0,0,5,1,4.000000E-05,0.000000E+00,0,1.600000E-02,0.000000E+00,128;5");
  EXPECT_EQ(Run(":WAV:DATA?"), std::string("#15") + std::string("\x00\x7f\x80\x81\xfd", 5));
  EXPECT_EQ(Run(":WAV:FORM ASCII;:WAV:FORM?;:WAV:SOUR?;:WAV:DATA?"),
            "ASC;CHAN2;-2.048000E+00,-1.600000E-02,0.000000E+00,1.600000E-02,2.000000E+00");
  EXPECT_EQ(Run(":WAV:PRE?").substr(0, 2), "2,") << "the format field of ASCii";
  // A channel named: KARU's form, whatever the client chose.
  EXPECT_EQ(Run("WAV:PRE? CH2"), "5,4.000000E-05,1.600000E-02,42");
  EXPECT_EQ(Run("WAV:DATA? CHAN2"), std::string("#15") + std::string("\x80\xff\x00\x01\x7d", 5));
}

TEST_F(BenchCommandsTest, NewMeasurementsAndTheScreenPicture) {
  panel.readings[1].Rms = {true, 0.707};
  panel.readings[0].Duty = {true, 25};
  panel.readings[0].RiseTime = {true, 32e-6};
  EXPECT_EQ(Run(":MEAS:VRMS? CHAN2;:MEAS:DUTY?;:MEAS:RISE?;:MEAS:RIS?;:MEAS:PWID?;:MEAS:VAMP?"),
            "7.070000E-01;2.500000E+01;3.200000E-05;3.200000E-05;9.91E+37;9.91E+37");
  panel.png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'x');
  EXPECT_EQ(Run(":DISP:DATA? PNG"), "#3308" + panel.png);
  EXPECT_EQ(errors.Count(), 0u) << errors.Pop();
}

// --- The arithmetic of the rounding ---------------------------------------------------------

struct TimeBaseCase {
  const char* Name;
  double Seconds;
  int Index;  ///< -1: beyond the panel's reach
};

class NearestTimeBaseTest : public testing::TestWithParam<TimeBaseCase> {};

TEST_P(NearestTimeBaseTest, IsNearestByRatioWithinTheTable) {
  const auto index = remote::NearestTimeBase(GetParam().Seconds);
  EXPECT_EQ(index.value_or(-1), GetParam().Index);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Seconds, NearestTimeBaseTest, testing::Values(
    TimeBaseCase{"Fastest",          500e-6,  0},
    TimeBaseCase{"JustUnderFastest", 499e-6, -1},
    TimeBaseCase{"Slowest",          1.0,    10},
    TimeBaseCase{"JustOverSlowest",  1.01,   -1},
    TimeBaseCase{"Zero",             0.0,    -1},
    TimeBaseCase{"Negative",        -1e-3,   -1},
    TimeBaseCase{"BelowGeometricMid", 1.41e-3, 1},
    TimeBaseCase{"AboveGeometricMid", 1.42e-3, 2},
    TimeBaseCase{"ThreeIsNearerTwo", 3e-3,    2},
    TimeBaseCase{"FourIsNearerFive", 4e-3,    3}),
    [](const testing::TestParamInfo<TimeBaseCase>& info) { return std::string(info.param.Name); });
// clang-format on

struct ScaleCase {
  const char* Name;
  double Volts;
  int Range;  ///< -1: beyond the panel's reach
  int GainCode;
};

class NearestScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(NearestScaleTest, TakesTheSmallestRangeAtOrAboveAndTheNearestGain) {
  const auto scale = remote::NearestVerticalScale(GetParam().Volts, 150);
  ASSERT_EQ(scale.has_value(), GetParam().Range >= 0);
  if (!scale) return;
  EXPECT_EQ(scale->RangeIndex, GetParam().Range);
  EXPECT_EQ(scale->GainCode, GetParam().GainCode);
  // The V/div shown is within half a gain step of the one asked.
  const double shown = remote::VoltsPerDivisionOf(scale->RangeIndex, scale->GainCode, 150);
  EXPECT_NEAR(shown, GetParam().Volts, GetParam().Volts * 0.006);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Volts, NearestScaleTest, testing::Values(
    ScaleCase{"ARange",        0.5,    4, 0},
    ScaleCase{"LeastOf20mV",   0.008,  0, 150},
    ScaleCase{"UnderTheLeast", 0.0079, -1, 0},
    ScaleCase{"Most",          5.0,    7, 0},
    ScaleCase{"OverTheMost",   5.1,   -1, 0},
    ScaleCase{"Between",       0.3,    4, 67},
    ScaleCase{"JustOver1V",    1.001,  6, 100}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.Name); });
// clang-format on

struct PlaceCase {
  const char* Name;
  double Volts;
  int Position;  ///< of a position slider 0..200; -1: beyond its reach
  int Level;     ///< of the level slider 5..250; -1: beyond its reach
};

class NearestPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(NearestPlaceTest, RoundsToTheNearestLevelHalfwayAwayFromZero) {
  constexpr double kStep = 0.016;  // 500 mV a division
  EXPECT_EQ(remote::PositionForOffset(GetParam().Volts, kStep, 0, 200).value_or(-1),
            GetParam().Position);
  EXPECT_EQ(remote::TriggerPlaceForVolts(GetParam().Volts, kStep, 5, 250).value_or(-1),
            GetParam().Level);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Volts, NearestPlaceTest, testing::Values(
    PlaceCase{"Centre",          0.0,     100, 125},
    PlaceCase{"HalfALevelUp",    0.008,    99, 124},
    PlaceCase{"UnderHalfALevel", 0.0079,  100, 125},
    PlaceCase{"HalfALevelDown", -0.008,   101, 126},
    PlaceCase{"TopOfEither",     1.92,     -1,   5},
    PlaceCase{"TopOfPosition",   1.6,       0,  25},
    PlaceCase{"PastTheTop",      1.6081,   -1,  24},
    PlaceCase{"BottomOfLevel",  -2.0,      -1, 250},
    PlaceCase{"FarOut",          1e30,     -1,  -1}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.Name); });
// clang-format on

}  // namespace
