// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ControlFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace serial;

namespace {

// The panel at its slider ranges: trigger level 5..250, positions 0..200, gains 0..150.
constexpr int kTrigLevelMin = 5;
constexpr int kTrigLevelMax = 250;
constexpr int kPositionMax = 200;
constexpr int kGainMax = 150;

// Everything at its first item or its top end, "Res." not pressed.
PanelSnapshot TopEndPanel() {
  return PanelSnapshot{.RangeCh1Index = 0,
                       .RangeCh2Index = 0,
                       .AcCh1 = false,
                       .AcCh2 = false,
                       .TimeBaseIndex = 0,
                       .TrigSourceIndex = 0,
                       .TrigSlopeIndex = 0,
                       .TrigModeIndex = 0,
                       .ResetPending = false,
                       .TrigLevelPosition = kTrigLevelMin,
                       .PositionCh1Max = kPositionMax,
                       .PositionCh1 = 0,
                       .PositionCh2Max = kPositionMax,
                       .PositionCh2 = 0,
                       .GainCh1Max = kGainMax,
                       .GainCh1 = 0,
                       .GainCh2Max = kGainMax,
                       .GainCh2 = 0};
}

struct EncodingCase {
  const char* name;
  void (*set)(PanelSnapshot&);
  int byteIndex;
  std::uint8_t expected;
};

class ControlFrameEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(ControlFrameEncoding, GivesTheByteOfItsField) {
  PanelSnapshot panel = TopEndPanel();
  GetParam().set(panel);
  const ControlFrame frame = EncodeControlFrame(panel);
  EXPECT_EQ(frame[GetParam().byteIndex], GetParam().expected) << "byte " << GetParam().byteIndex;
  EXPECT_EQ(frame[0], 0xFF);
  EXPECT_EQ(frame[10], 0x00);
}

// clang-format off
const EncodingCase kEncodingCases[] = {
  // Ranges: CH1 in bits 0-2, CH2 in bits 3-5.
  {"Ch1At5VCh2At20mV", [](PanelSnapshot& p) { p.RangeCh1Index = 7; p.RangeCh2Index = 0; }, 1, 0x87},
  {"Ch1At20mVCh2At5V", [](PanelSnapshot& p) { p.RangeCh1Index = 0; p.RangeCh2Index = 7; }, 1, 0xB8},
  {"Ch1At500mVCh2At1V", [](PanelSnapshot& p) { p.RangeCh1Index = 4; p.RangeCh2Index = 5; }, 1, 0xAC},
  // Coupling: CH1 bit 0, CH2 bit 1.
  {"BothAc", [](PanelSnapshot& p) { p.AcCh1 = true; p.AcCh2 = true; }, 2, 0x83},
  {"NeitherAc", [](PanelSnapshot&) {}, 2, 0x80},
  {"OnlyCh1Ac", [](PanelSnapshot& p) { p.AcCh1 = true; }, 2, 0x81},
  {"OnlyCh2Ac", [](PanelSnapshot& p) { p.AcCh2 = true; }, 2, 0x82},
  // Time base.
  {"TimeBase500us", [](PanelSnapshot&) {}, 3, 0x80},
  {"TimeBase1s", [](PanelSnapshot& p) { p.TimeBaseIndex = 10; }, 3, 0x8A},
  // Trigger: source bit 6, slope bit 5, reset bit 3, mode bits 0-2.
  {"TrigCh2FallingSingleWithReset", [](PanelSnapshot& p) {
     p.TrigSourceIndex = 1; p.TrigSlopeIndex = 1; p.TrigModeIndex = 2; p.ResetPending = true; },
   4, 0xEA},
  {"TrigCh2FallingSingleWithoutReset", [](PanelSnapshot& p) {
     p.TrigSourceIndex = 1; p.TrigSlopeIndex = 1; p.TrigModeIndex = 2; },
   4, 0xE2},
  {"TrigCh1RisingAuto", [](PanelSnapshot&) {}, 4, 0x80},
  {"TrigNorm", [](PanelSnapshot& p) { p.TrigModeIndex = 1; }, 4, 0x81},
  // Trigger level goes out as the position itself.
  {"TrigLevelTopEnd", [](PanelSnapshot& p) { p.TrigLevelPosition = kTrigLevelMin; }, 5, 0x05},
  {"TrigLevelBottomEnd", [](PanelSnapshot& p) { p.TrigLevelPosition = kTrigLevelMax; }, 5, 0xFA},
  {"TrigLevelMiddle", [](PanelSnapshot& p) { p.TrigLevelPosition = 125; }, 5, 0x7D},
  // Positions and gains go out as maximum minus position.
  {"Ch1PositionTopEnd", [](PanelSnapshot& p) { p.PositionCh1 = 0; }, 6, 0xC8},
  {"Ch1PositionHome", [](PanelSnapshot& p) { p.PositionCh1 = 100; }, 6, 0x64},
  {"Ch1PositionBottomEnd", [](PanelSnapshot& p) { p.PositionCh1 = kPositionMax; }, 6, 0x00},
  {"Ch2PositionTopEnd", [](PanelSnapshot& p) { p.PositionCh2 = 0; }, 7, 0xC8},
  {"Ch2PositionHome", [](PanelSnapshot& p) { p.PositionCh2 = 100; }, 7, 0x64},
  {"Ch2PositionBottomEnd", [](PanelSnapshot& p) { p.PositionCh2 = kPositionMax; }, 7, 0x00},
  {"Ch1GainTopEnd", [](PanelSnapshot& p) { p.GainCh1 = 0; }, 8, 150},
  {"Ch1GainHome", [](PanelSnapshot& p) { p.GainCh1 = kGainMax; }, 8, 0},
  {"Ch1GainOneStepUp", [](PanelSnapshot& p) { p.GainCh1 = 140; }, 8, 10},
  {"Ch2GainTopEnd", [](PanelSnapshot& p) { p.GainCh2 = 0; }, 9, 150},
  {"Ch2GainHome", [](PanelSnapshot& p) { p.GainCh2 = kGainMax; }, 9, 0},
  // Nothing selected (-1) sets every bit of the field.
  {"Ch1RangeUnselected", [](PanelSnapshot& p) { p.RangeCh1Index = -1; }, 1, 0x87},
  {"Ch2RangeUnselected", [](PanelSnapshot& p) { p.RangeCh2Index = -1; }, 1, 0xB8},
  {"TimeBaseUnselected", [](PanelSnapshot& p) { p.TimeBaseIndex = -1; }, 3, 0x8F},
  {"TrigModeUnselected", [](PanelSnapshot& p) { p.TrigModeIndex = -1; }, 4, 0x87},
  {"TrigSourceUnselected", [](PanelSnapshot& p) { p.TrigSourceIndex = -1; }, 4, 0xC0},
  {"TrigSlopeUnselected", [](PanelSnapshot& p) { p.TrigSlopeIndex = -1; }, 4, 0xA0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fields, ControlFrameEncoding, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ControlFrame, StartUpDefaultsGiveTheWholeFrame) {
  // 500mV on both, 2 ms, CH1 rising AUTO, level 125, both channels at "Home".
  PanelSnapshot panel = TopEndPanel();
  panel.RangeCh1Index = 4;
  panel.RangeCh2Index = 4;
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  panel.PositionCh1 = 100;
  panel.PositionCh2 = 100;
  panel.GainCh1 = kGainMax;
  panel.GainCh2 = kGainMax;
  const ControlFrame expected = {0xFF, 0xA4, 0x80, 0x82, 0x80, 0x7D, 0x64, 0x64, 0x00, 0x00, 0x00};
  EXPECT_EQ(EncodeControlFrame(panel), expected);
}

TEST(ControlFrame, ChannelsEachGoToTheirOwnByte) {
  // Distinct values per slider, so that a swapped pair shows.
  PanelSnapshot panel = TopEndPanel();
  panel.PositionCh1 = 10;
  panel.PositionCh2 = 20;
  panel.GainCh1 = 30;
  panel.GainCh2 = 40;
  const ControlFrame frame = EncodeControlFrame(panel);
  EXPECT_EQ(frame[6], 190);
  EXPECT_EQ(frame[7], 180);
  EXPECT_EQ(frame[8], 120);
  EXPECT_EQ(frame[9], 110);
}

TEST(ControlFrame, ASlidersCodeIsItsMaximumMinusItsPositionModulo256) {
  struct Row {
    int maximum, position;
    std::uint8_t sent;
  } rows[] = {
      {kPositionMax, 0, 200},           // top end
      {kPositionMax, kPositionMax, 0},  // bottom end
      {kGainMax, 1, 149},
      {300, 0, 44},     // a maximum past one byte keeps its low byte
      {200, 201, 255},  // a position past the maximum wraps below 0
  };
  for (const Row& row : rows) {
    EXPECT_EQ(wire::SentCode(row.maximum, row.position), row.sent)
        << "maximum " << row.maximum << ", position " << row.position;
  }
}

// Every combination of the lists (unselected included), the check boxes and the reset request,
// with the sliders stepped through their whole ranges alongside: 0xFF is only ever byte 0, so the
// device can always find the start of a frame.
TEST(ControlFrame, OnlyTheFirstByteIsEverFF) {
  long k = 0;
  for (int rng1 = -1; rng1 <= 7; ++rng1)
    for (int rng2 = -1; rng2 <= 7; ++rng2)
      for (int ac = 0; ac < 4; ++ac)
        for (int tmdiv = -1; tmdiv <= 10; ++tmdiv)
          for (int src = -1; src <= 1; ++src)
            for (int slope = -1; slope <= 1; ++slope)
              for (int mode = -1; mode <= 2; ++mode)
                for (int reset = 0; reset < 2; ++reset, ++k) {
                  const PanelSnapshot panel{
                      .RangeCh1Index = rng1,
                      .RangeCh2Index = rng2,
                      .AcCh1 = (ac & 1) != 0,
                      .AcCh2 = (ac & 2) != 0,
                      .TimeBaseIndex = tmdiv,
                      .TrigSourceIndex = src,
                      .TrigSlopeIndex = slope,
                      .TrigModeIndex = mode,
                      .ResetPending = reset != 0,
                      .TrigLevelPosition = kTrigLevelMin + static_cast<int>(k % 246),
                      .PositionCh1Max = kPositionMax,
                      .PositionCh1 = static_cast<int>(k % 201),
                      .PositionCh2Max = kPositionMax,
                      .PositionCh2 = static_cast<int>((k * 7) % 201),
                      .GainCh1Max = kGainMax,
                      .GainCh1 = static_cast<int>(k % 151),
                      .GainCh2Max = kGainMax,
                      .GainCh2 = static_cast<int>((k * 3) % 151)};
                  const ControlFrame f = EncodeControlFrame(panel);
                  const bool sound = f[0] == 0xFF && f[10] == 0x00 && (f[1] & 0x80) &&
                                     (f[2] & 0x80) && (f[3] & 0x80) && (f[4] & 0x80) &&
                                     f[1] <= 0xBF && f[2] <= 0x83 && f[3] <= 0x8F && f[4] <= 0xEF &&
                                     f[5] <= 250 && f[6] <= 250 && f[7] <= 250 && f[8] <= 250 &&
                                     f[9] <= 250;
                  ASSERT_TRUE(sound) << "combination " << k << ": bytes 1-9 = " << +f[1] << ' '
                                     << +f[2] << ' ' << +f[3] << ' ' << +f[4] << ' ' << +f[5] << ' '
                                     << +f[6] << ' ' << +f[7] << ' ' << +f[8] << ' ' << +f[9];
                }
  EXPECT_EQ(k, 9L * 9 * 4 * 12 * 3 * 3 * 4 * 2);
}

}  // namespace
