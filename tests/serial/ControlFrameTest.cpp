// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ControlFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scope/PanelScale.h"
#include "wire/ControlFrameLayout.h"

using namespace serial;
using scope::ChannelPanel;
using scope::ScopePanel;

namespace {

// The panel at its slider ranges: trigger level 5..250, positions 0..200, gains 0..150.
constexpr int kTrigLevelMin = 5;
constexpr int kTrigLevelMax = 250;
constexpr int kPositionMax = 200;
constexpr int kGainMax = 150;

// The code the gain slider sends at a position of its range.
constexpr int GainAt(int sliderPosition) {
  return wire::SentCode(kGainMax, sliderPosition);
}

// Everything at its first item or its top end.
ScopePanel TopEndPanel() {
  const ChannelPanel topEnd{.RangeIndex = 0,
                            .Ac = false,
                            .GainCode = GainAt(0),
                            .GainMax = kGainMax,
                            .Position = 0,
                            .PositionMax = kPositionMax};
  return ScopePanel{.Ch = {topEnd, topEnd},
                    .TimeBaseIndex = 0,
                    .Magnify = false,
                    .MagnifyStart = 0,
                    .TrigSourceIndex = 0,
                    .TrigSlopeIndex = 0,
                    .TrigModeIndex = 0,
                    .TrigLevelPosition = kTrigLevelMin,
                    .Hold = false};
}

struct EncodingCase {
  const char* name;
  void (*set)(ScopePanel&);
  int byteIndex;
  std::uint8_t expected;
  bool resetPending = false;  ///< "Res." pressed since the last frame
};

class ControlFrameEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(ControlFrameEncoding, GivesTheByteOfItsField) {
  ScopePanel panel = TopEndPanel();
  GetParam().set(panel);
  const ControlFrame frame = EncodeControlFrame(panel, GetParam().resetPending);
  EXPECT_EQ(frame[GetParam().byteIndex], GetParam().expected) << "byte " << GetParam().byteIndex;
  EXPECT_EQ(frame[0], 0xFF);
  EXPECT_EQ(frame[10], 0x00);
}

// clang-format off
const EncodingCase kEncodingCases[] = {
  // Ranges: CH1 in bits 0-2, CH2 in bits 3-5.
  {"Ch1At5VCh2At20mV", [](ScopePanel& p) {
     p.Ch[0].RangeIndex = 7; p.Ch[1].RangeIndex = 0; },
   1, 0x87},
  {"Ch1At20mVCh2At5V", [](ScopePanel& p) {
     p.Ch[0].RangeIndex = 0; p.Ch[1].RangeIndex = 7; },
   1, 0xB8},
  {"Ch1At500mVCh2At1V", [](ScopePanel& p) {
     p.Ch[0].RangeIndex = 4; p.Ch[1].RangeIndex = 5; },
   1, 0xAC},
  // Coupling: CH1 bit 0, CH2 bit 1.
  {"BothAc", [](ScopePanel& p) { p.Ch[0].Ac = true; p.Ch[1].Ac = true; }, 2, 0x83},
  {"NeitherAc", [](ScopePanel&) {}, 2, 0x80},
  {"OnlyCh1Ac", [](ScopePanel& p) { p.Ch[0].Ac = true; }, 2, 0x81},
  {"OnlyCh2Ac", [](ScopePanel& p) { p.Ch[1].Ac = true; }, 2, 0x82},
  // Time base.
  {"TimeBase500us", [](ScopePanel&) {}, 3, 0x80},
  {"TimeBase1s", [](ScopePanel& p) { p.TimeBaseIndex = 10; }, 3, 0x8A},
  // Trigger: source bit 6, slope bit 5, reset bit 3, mode bits 0-2.
  {"TrigCh2FallingSingleWithReset", [](ScopePanel& p) {
     p.TrigSourceIndex = 1; p.TrigSlopeIndex = 1; p.TrigModeIndex = 2; },
   4, 0xEA, true},
  {"TrigCh2FallingSingleWithoutReset", [](ScopePanel& p) {
     p.TrigSourceIndex = 1; p.TrigSlopeIndex = 1; p.TrigModeIndex = 2; },
   4, 0xE2},
  {"TrigCh1RisingAuto", [](ScopePanel&) {}, 4, 0x80},
  {"TrigNorm", [](ScopePanel& p) { p.TrigModeIndex = 1; }, 4, 0x81},
  // Trigger level goes out as the position itself.
  {"TrigLevelTopEnd", [](ScopePanel& p) { p.TrigLevelPosition = kTrigLevelMin; }, 5, 0x05},
  {"TrigLevelBottomEnd", [](ScopePanel& p) { p.TrigLevelPosition = kTrigLevelMax; }, 5, 0xFA},
  {"TrigLevelMiddle", [](ScopePanel& p) { p.TrigLevelPosition = 125; }, 5, 0x7D},
  // Positions go out as maximum minus position; the gain as its code, which the slider gives the
  // same way.
  {"Ch1PositionTopEnd", [](ScopePanel& p) { p.Ch[0].Position = 0; }, 6, 0xC8},
  {"Ch1PositionHome", [](ScopePanel& p) { p.Ch[0].Position = 100; }, 6, 0x64},
  {"Ch1PositionBottomEnd", [](ScopePanel& p) { p.Ch[0].Position = kPositionMax; }, 6, 0x00},
  {"Ch2PositionTopEnd", [](ScopePanel& p) { p.Ch[1].Position = 0; }, 7, 0xC8},
  {"Ch2PositionHome", [](ScopePanel& p) { p.Ch[1].Position = 100; }, 7, 0x64},
  {"Ch2PositionBottomEnd", [](ScopePanel& p) { p.Ch[1].Position = kPositionMax; }, 7, 0x00},
  {"Ch1GainTopEnd", [](ScopePanel& p) { p.Ch[0].GainCode = GainAt(0); }, 8, 150},
  {"Ch1GainHome", [](ScopePanel& p) { p.Ch[0].GainCode = GainAt(kGainMax); }, 8, 0},
  {"Ch1GainOneStepUp", [](ScopePanel& p) { p.Ch[0].GainCode = GainAt(140); }, 8, 10},
  {"Ch2GainTopEnd", [](ScopePanel& p) { p.Ch[1].GainCode = GainAt(0); }, 9, 150},
  {"Ch2GainHome", [](ScopePanel& p) { p.Ch[1].GainCode = GainAt(kGainMax); }, 9, 0},
  // Nothing selected (-1) sets every bit of the field.
  {"Ch1RangeUnselected", [](ScopePanel& p) { p.Ch[0].RangeIndex = -1; }, 1, 0x87},
  {"Ch2RangeUnselected", [](ScopePanel& p) { p.Ch[1].RangeIndex = -1; }, 1, 0xB8},
  {"TimeBaseUnselected", [](ScopePanel& p) { p.TimeBaseIndex = -1; }, 3, 0x8F},
  {"TrigModeUnselected", [](ScopePanel& p) { p.TrigModeIndex = -1; }, 4, 0x87},
  {"TrigSourceUnselected", [](ScopePanel& p) { p.TrigSourceIndex = -1; }, 4, 0xC0},
  {"TrigSlopeUnselected", [](ScopePanel& p) { p.TrigSlopeIndex = -1; }, 4, 0xA0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fields, ControlFrameEncoding, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ControlFrame, StartUpDefaultsGiveTheWholeFrame) {
  // 500mV on both, 2 ms, CH1 rising AUTO, level 125, both channels at "Home".
  ScopePanel panel = TopEndPanel();
  panel.Ch[0].RangeIndex = 4;
  panel.Ch[1].RangeIndex = 4;
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  panel.Ch[0].Position = 100;
  panel.Ch[1].Position = 100;
  panel.Ch[0].GainCode = GainAt(kGainMax);
  panel.Ch[1].GainCode = GainAt(kGainMax);
  const ControlFrame expected = {0xFF, 0xA4, 0x80, 0x82, 0x80, 0x7D, 0x64, 0x64, 0x00, 0x00, 0x00};
  EXPECT_EQ(EncodeControlFrame(panel), expected);
}

TEST(ControlFrame, ChannelsEachGoToTheirOwnByte) {
  // Distinct values per slider, so that a swapped pair shows.
  ScopePanel panel = TopEndPanel();
  panel.Ch[0].Position = 10;
  panel.Ch[1].Position = 20;
  panel.Ch[0].GainCode = GainAt(30);
  panel.Ch[1].GainCode = GainAt(40);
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
                  const ScopePanel panel{
                      .Ch = {{.RangeIndex = rng1,
                              .Ac = (ac & 1) != 0,
                              .GainCode = GainAt(static_cast<int>(k % 151)),
                              .GainMax = kGainMax,
                              .Position = static_cast<int>(k % 201),
                              .PositionMax = kPositionMax},
                             {.RangeIndex = rng2,
                              .Ac = (ac & 2) != 0,
                              .GainCode = GainAt(static_cast<int>((k * 3) % 151)),
                              .GainMax = kGainMax,
                              .Position = static_cast<int>((k * 7) % 201),
                              .PositionMax = kPositionMax}},
                      .TimeBaseIndex = tmdiv,
                      .Magnify = false,
                      .MagnifyStart = 0,
                      .TrigSourceIndex = src,
                      .TrigSlopeIndex = slope,
                      .TrigModeIndex = mode,
                      .TrigLevelPosition = kTrigLevelMin + static_cast<int>(k % 246),
                      .Hold = false};
                  const ControlFrame f = EncodeControlFrame(panel, reset != 0);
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
