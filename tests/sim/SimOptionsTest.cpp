// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimOptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sim;

namespace {

ParsedOptions Parse(std::vector<std::string_view> args) {
  return ParseSimOptions(args);
}

TEST(SimOptions, DefaultsAreA1kHzSineOnCh1AndA250HzSquareOnCh2At57600Baud) {
  const ParsedOptions parsed = Parse({});
  ASSERT_EQ(parsed.Error, "");
  const SimOptions& o = parsed.Options;
  EXPECT_EQ(o.Device, "");
  EXPECT_EQ(o.Baud, 57600u);
  EXPECT_EQ(o.LogPath, "");
  EXPECT_FALSE(o.Help);
  EXPECT_FALSE(o.FreeRunning);
  EXPECT_EQ(o.Signal[0].Shape, WaveShape::Sine);
  EXPECT_DOUBLE_EQ(o.Signal[0].FrequencyHz, 1000.0);
  EXPECT_DOUBLE_EQ(o.Signal[0].AmplitudeV, 1.0);
  EXPECT_EQ(o.Signal[1].Shape, WaveShape::Square);
  EXPECT_DOUBLE_EQ(o.Signal[1].FrequencyHz, 250.0);
  EXPECT_DOUBLE_EQ(o.Signal[1].AmplitudeV, 0.5);
}

TEST(SimOptions, EveryOptionTakesItsValueSeparatelyOrAfterAnEqualsSign) {
  const ParsedOptions parsed =
      Parse({"--device", "ttyUSB0", "--baud=38400", "--ch1", "triangle", "--ch1-freq=50",
             "--ch1-amp", "2.5", "--ch1-offset=-0.5", "--ch2=noise", "--ch2-freq", "0",
             "--ch2-amp=0.1", "--ch2-offset", "1e-1", "--log", "-", "--free-run"});
  ASSERT_EQ(parsed.Error, "");
  const SimOptions& o = parsed.Options;
  EXPECT_EQ(o.Device, "ttyUSB0");
  EXPECT_EQ(o.Baud, 38400u);
  EXPECT_EQ(o.Signal[0].Shape, WaveShape::Triangle);
  EXPECT_DOUBLE_EQ(o.Signal[0].FrequencyHz, 50.0);
  EXPECT_DOUBLE_EQ(o.Signal[0].AmplitudeV, 2.5);
  EXPECT_DOUBLE_EQ(o.Signal[0].OffsetV, -0.5);
  EXPECT_EQ(o.Signal[1].Shape, WaveShape::Noise);
  EXPECT_DOUBLE_EQ(o.Signal[1].FrequencyHz, 0.0);
  EXPECT_DOUBLE_EQ(o.Signal[1].AmplitudeV, 0.1);
  EXPECT_DOUBLE_EQ(o.Signal[1].OffsetV, 0.1);
  EXPECT_EQ(o.LogPath, "-");
  EXPECT_TRUE(o.FreeRunning);
}

TEST(SimOptions, AReplayTakesItsSpeedLoopStartAndCsvFile) {
  const ParsedOptions parsed =
      Parse({"--replay", "night.krec", "--speed=2.5", "--loop", "--from", "90", "--csv", "-"});
  ASSERT_EQ(parsed.Error, "");
  const SimOptions& o = parsed.Options;
  EXPECT_EQ(o.ReplayPath, "night.krec");
  EXPECT_DOUBLE_EQ(o.Speed, 2.5);
  EXPECT_TRUE(o.Loop);
  EXPECT_DOUBLE_EQ(o.FromSeconds, 90.0);
  EXPECT_EQ(o.CsvPath, "-");
  EXPECT_EQ(Parse({"--info", "night.krec"}).Options.InfoPath, "night.krec");
}

TEST(SimOptions, HelpIsRecognisedAndTheHelpTextNamesEveryOption) {
  EXPECT_TRUE(Parse({"--help"}).Options.Help);
  EXPECT_TRUE(Parse({"-h"}).Options.Help);
  for (std::string_view option :
       {"--device",     "--baud", "--ch1 ",     "--ch1-freq", "--ch1-amp",
        "--ch1-offset", "--ch2 ", "--ch2-freq", "--ch2-amp",  "--ch2-offset",
        "--free-run",   "--log",  "--help",     "--version",  "--replay",
        "--speed",      "--loop", "--from",     "--csv",      "--info"}) {
    EXPECT_NE(SimHelpText().find(option), std::string_view::npos) << option;
  }
}

TEST(SimOptions, VersionIsAFlagAndItsTextCarriesTheLicence) {
  EXPECT_TRUE(Parse({"--version"}).Options.Version);
  EXPECT_FALSE(Parse({}).Options.Version);
  EXPECT_NE(Parse({"--version=1"}).Error, "");  // a flag takes no value
  EXPECT_EQ(SimVersionText(),
            "karu-sim 0.25\n"
            "Copyright (C) 2026 The KARU developers\n"
            "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

struct BadLine {
  const char* Name;
  std::vector<std::string_view> Args;
  const char* ErrorPart;
};

class SimOptionsBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(SimOptionsBad, AreRefusedWithAMessageThatSaysWhy) {
  const ParsedOptions parsed = ParseSimOptions(GetParam().Args);
  EXPECT_NE(parsed.Error.find(GetParam().ErrorPart), std::string::npos) << parsed.Error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SimOptionsBad,
    ::testing::Values(BadLine{"UnknownOption", {"--rate", "9600"}, "unknown option '--rate'"},
                      BadLine{"StrayArgument", {"pts/3"}, "unknown option 'pts/3'"},
                      BadLine{"MissingValue", {"--ch1-freq"}, "--ch1-freq needs a value"},
                      BadLine{"UnknownShape", {"--ch2", "sinus"}, "not 'sinus'"},
                      BadLine{"NotANumber", {"--ch1-amp", "1V"}, "needs a number, not '1V'"},
                      BadLine{"NotFinite", {"--ch1-offset=inf"}, "needs a number"},
                      BadLine{"NegativeFrequency", {"--ch2-freq", "-5"}, "must not be negative"},
                      BadLine{"NegativeAmplitude", {"--ch1-amp=-1"}, "must not be negative"},
                      BadLine{"ZeroBaud", {"--baud", "0"}, "--baud needs a whole number"},
                      BadLine{"FractionalBaud", {"--baud=9600.5"}, "--baud needs a whole number"},
                      BadLine{"HugeBaud", {"--baud", "99999999999"}, "--baud needs"},
                      BadLine{"EmptyDevice", {"--device="}, "--device needs a device name"},
                      BadLine{"EmptyLog", {"--log="}, "--log needs"},
                      BadLine{"EmptyReplay", {"--replay="}, "--replay needs a file name"},
                      BadLine{"ZeroSpeed", {"--replay", "a", "--speed", "0"}, "above 0, not '0'"},
                      BadLine{"NegativeFrom", {"--replay", "a", "--from=-1"}, "0 or more"},
                      BadLine{"CsvWithoutReplay", {"--csv", "out.csv"}, "go with --replay"},
                      BadLine{"LoopWithoutReplay", {"--loop"}, "go with --replay"},
                      BadLine{
                          "InfoAndReplay", {"--info", "a", "--replay", "b"}, "not go together"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
