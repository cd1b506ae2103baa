// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware's control frame parser: KARU's frames as the chip takes them, the damaged ones it
// must refuse, and the C constants against wire/, the table KARU itself encodes from.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "firmware/core/FrameParser.h"
#include "wire/ControlFrameLayout.h"
#include "wire/TriggerModes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/// The panel's defaults as KARU sends them (docs/protocol.md).
const Bytes kDefaultFrame{0xFF, 0xA4, 0x80, 0x82, 0x80, 0x7D, 0x64, 0x64, 0x00, 0x00, 0x00};

/// The frames taken from the bytes, fed one at a time as the UART hands them over.
std::vector<KaruSettings> Parse(const Bytes& bytes) {
  // A fresh parser for each call keeps a half-read frame in one test from leaking into the next.
  KaruFrameParser parser;
  KaruParserInit(&parser);
  std::vector<KaruSettings> frames;
  KaruSettings settings;
  // The struct is filled before the first byte because the same one is passed in with every byte.
  // These start values (range 5, time base 1) differ from the panel's (4 and 2), so a parser that
  // reported a frame without storing those fields would be caught.
  KaruDefaultSettings(&settings);
  for (const std::uint8_t byte : bytes) {
    // The push copies the settings, so frames already collected keep their values when a later
    // frame overwrites the struct.
    if (KaruParserTake(&parser, byte, &settings)) frames.push_back(settings);
  }
  return frames;
}

// Both ranges share one byte: 0xA4 is 1010 0100, so under bit 7 the low three bits give 4 for CH1
// and the next three give 4 for CH2. The level and the positions are plain numbers: 0x7D is 125
// and 0x64 is 100.
TEST(FirmwareFrameParserTest, TheDefaultPanelDecodesToItsSettings) {
  const auto frames = Parse(kDefaultFrame);
  ASSERT_EQ(frames.size(), 1u);
  const KaruSettings& s = frames[0];
  EXPECT_EQ(s.Range[0], 4);
  EXPECT_EQ(s.Range[1], 4);
  EXPECT_EQ(s.Ac[0], 0);
  EXPECT_EQ(s.Ac[1], 0);
  EXPECT_EQ(s.TimeBase, 2);
  EXPECT_EQ(s.TriggerSource, 0);
  EXPECT_EQ(s.TriggerFalling, 0);
  EXPECT_EQ(s.TriggerMode, KARU_MODE_AUTO);
  EXPECT_EQ(s.TriggerReset, 0);
  EXPECT_EQ(s.TriggerLevelCode, 125);
  EXPECT_EQ(s.Position[0], 100);
  EXPECT_EQ(s.Position[1], 100);
  EXPECT_EQ(s.Gain[0], 0);
  EXPECT_EQ(s.Gain[1], 0);
}

// One changed byte of the default frame and the one setting to look at afterwards. The value
// replaces the whole byte, so for bytes 1 to 4 it must include bit 7, or the parser refuses the
// frame.
struct FieldCase {
  const char* what;
  std::size_t byte;
  std::uint8_t value;
  int (*read)(const KaruSettings&);
  int expected;
};

// These small readers give every setting the same signature, so that a FieldCase can hold a plain
// function pointer to whichever one it checks.
int Ch1Range(const KaruSettings& s) {
  return s.Range[0];
}
int Ch2Range(const KaruSettings& s) {
  return s.Range[1];
}
int Ch1Ac(const KaruSettings& s) {
  return s.Ac[0];
}
int Ch2Ac(const KaruSettings& s) {
  return s.Ac[1];
}
int TimeBase(const KaruSettings& s) {
  return s.TimeBase;
}
int Source(const KaruSettings& s) {
  return s.TriggerSource;
}
int Falling(const KaruSettings& s) {
  return s.TriggerFalling;
}
int Mode(const KaruSettings& s) {
  return s.TriggerMode;
}
int Reset(const KaruSettings& s) {
  return s.TriggerReset;
}
int Level(const KaruSettings& s) {
  return s.TriggerLevelCode;
}
int Ch2Position(const KaruSettings& s) {
  return s.Position[1];
}
int Ch1Gain(const KaruSettings& s) {
  return s.Gain[0];
}
int Ch2Gain(const KaruSettings& s) {
  return s.Gain[1];
}

class FirmwareFrameFieldTest : public testing::TestWithParam<FieldCase> {};

// Fields that share a byte get cases of their own: 0x87 is 1000 0111, which must read as 7 for CH1
// and 0 for CH2, so a wrong mask or shift shows in one of the two. Codes past the end of a list or
// scale are expected to be held to a valid one: time base 15 reads as 10, gain 200 as 150.
TEST_P(FirmwareFrameFieldTest, TheFieldDecodesFromItsBits) {
  const FieldCase& c = GetParam();
  Bytes frame = kDefaultFrame;
  frame[c.byte] = c.value;
  const auto frames = Parse(frame);
  // This has to stop the test, since the next line reads frames[0], which does not exist when the
  // frame was refused.
  ASSERT_EQ(frames.size(), 1u) << c.what;
  EXPECT_EQ(c.read(frames[0]), c.expected) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fields, FirmwareFrameFieldTest, testing::Values(
    FieldCase{"CH1 range 5 V",               1, 0x87, Ch1Range,    7},
    FieldCase{"CH2 range 20 mV beside 5 V",  1, 0x87, Ch2Range,    0},
    FieldCase{"CH2 range 2 V",               1, 0xB0, Ch2Range,    6},
    FieldCase{"CH1 AC",                      2, 0x81, Ch1Ac,       1},
    FieldCase{"CH2 AC alone",                2, 0x82, Ch2Ac,       1},
    FieldCase{"CH1 DC beside CH2 AC",        2, 0x82, Ch1Ac,       0},
    FieldCase{"1 s a division",              3, 0x8A, TimeBase,   10},
    FieldCase{"nothing selected: slowest",   3, 0x8F, TimeBase,   10},
    FieldCase{"CH2 source",                  4, 0xC0, Source,      1},
    FieldCase{"falling slope",               4, 0xA0, Falling,     1},
    FieldCase{"NORM",                        4, 0x81, Mode,        KARU_MODE_NORM},
    FieldCase{"SINGLE with reset",           4, 0x8A, Mode,        KARU_MODE_SINGLE},
    FieldCase{"the reset request",           4, 0x8A, Reset,       1},
    FieldCase{"nothing selected: AUTO",      4, 0x87, Mode,        KARU_MODE_AUTO},
    FieldCase{"level at the top",            5, 5, Level,       5},
    FieldCase{"CH2 position at the top",     7, 200, Ch2Position, 200},
    FieldCase{"CH1 gain X2.5",               8, 150, Ch1Gain,     150},
    FieldCase{"CH2 gain beyond X2.5",        9, 200, Ch2Gain,     150}));
// clang-format on

TEST(FirmwareFrameParserTest, DamagedFramesAreRefusedAndTheNextOneIsTaken) {
  // Each case spoils a single byte of a good frame. The first four clear bit 7, the fifth changes
  // the end byte, so every one of these checks is tested alone.
  struct Case {
    const char* what;
    std::size_t byte;
    std::uint8_t value;
  };
  for (const Case& c :
       {Case{"range byte without bit 7", 1, 0x24}, Case{"coupling byte without bit 7", 2, 0x00},
        Case{"time base byte without bit 7", 3, 0x02}, Case{"trigger byte without bit 7", 4, 0x00},
        Case{"end byte not 0x00", 10, 0x01}}) {
    // The good frame follows the damaged one with nothing between them, so the parser must be
    // ready for a start byte as soon as it has given up on the bad frame.
    Bytes bytes = kDefaultFrame;
    bytes[c.byte] = c.value;
    Bytes good = kDefaultFrame;
    good[3] = 0x85;  // 20 ms: tells the good frame from the damaged one
    bytes.insert(bytes.end(), good.begin(), good.end());
    const auto frames = Parse(bytes);
    ASSERT_EQ(frames.size(), 1u) << c.what;
    // The count alone would also be 1 if the damaged frame were taken and the good one lost. The
    // time base tells them apart: 0x85 reads as 5, while the default byte 0x82 would give 2.
    EXPECT_EQ(frames[0].TimeBase, 5) << c.what;
  }
}

// The second 0xFF arrives where the CH1 position is due. Taken as data, it would shift the rest:
// the tenth byte after the first start would be 0x80 instead of the end code, and no frame would
// come out at all.
TEST(FirmwareFrameParserTest, A0xFFInsideAFrameStartsANewOne) {
  Bytes bytes(kDefaultFrame.begin(), kDefaultFrame.begin() + 6);  // cut after the level
  bytes.insert(bytes.end(), kDefaultFrame.begin(), kDefaultFrame.end());
  EXPECT_EQ(Parse(bytes).size(), 1u);
}

// The noise includes 0xA4 and 0x80, which are valid range and coupling bytes, but no 0xFF. Without
// a start byte they must not count towards a frame.
TEST(FirmwareFrameParserTest, NoiseBeforeAndBetweenFramesIsSkipped) {
  Bytes bytes{0x00, 0x12, 0xA4, 0x80};
  bytes.insert(bytes.end(), kDefaultFrame.begin(), kDefaultFrame.end());
  bytes.insert(bytes.end(), {0x55, 0x00, 0x80});
  bytes.insert(bytes.end(), kDefaultFrame.begin(), kDefaultFrame.end());
  EXPECT_EQ(Parse(bytes).size(), 2u);
}

TEST(FirmwareFrameParserTest, TheDefaultsBeforeTheFirstFrameAreOneVoltAndOneMillisecond) {
  KaruSettings s;
  KaruDefaultSettings(&s);
  EXPECT_EQ(s.Range[0], 5);
  EXPECT_EQ(s.Range[1], 5);
  EXPECT_EQ(s.TimeBase, 1);
  EXPECT_EQ(s.TriggerMode, KARU_MODE_AUTO);
  EXPECT_EQ(s.TriggerLevelCode, 125);
  EXPECT_EQ(s.Position[0], 100);
}

// The firmware's C header and the wire table each spell out the layout, so a change to one side
// alone fails here.
TEST(FirmwareFrameParserTest, TheCConstantsAreWiresValues) {
  EXPECT_EQ(KARU_CONTROL_FRAME_BYTES, wire::kControlFrameBytes);
  EXPECT_EQ(KARU_RANGE_BYTE, wire::kRangeByte);
  EXPECT_EQ(KARU_COUPLING_BYTE, wire::kCouplingByte);
  EXPECT_EQ(KARU_TIME_BASE_BYTE, wire::kTimeBaseByte);
  EXPECT_EQ(KARU_TRIGGER_BYTE, wire::kTriggerByte);
  EXPECT_EQ(KARU_TRIGGER_LEVEL_BYTE, wire::kTriggerLevelByte);
  EXPECT_EQ(KARU_POSITION_BYTE, wire::kPositionByte[0]);
  // The C side names only the first of the two position bytes, and the gain bytes likewise. CH2's
  // must therefore follow CH1's directly in the table.
  EXPECT_EQ(KARU_POSITION_BYTE + 1, wire::kPositionByte[1]);
  EXPECT_EQ(KARU_GAIN_BYTE, wire::kGainByte[0]);
  EXPECT_EQ(KARU_GAIN_BYTE + 1, wire::kGainByte[1]);
  EXPECT_EQ(KARU_END_BYTE, wire::kEndByte);
  EXPECT_EQ(KARU_START_CODE, wire::kStartCode);
  EXPECT_EQ(KARU_END_CODE, wire::kEndCode);
  EXPECT_EQ(KARU_MARK_BIT, wire::kMarkBit);
  EXPECT_EQ(KARU_RANGE_MASK, wire::kRangeMask);
  EXPECT_EQ(KARU_RANGE_SHIFT_CH2, wire::kRangeShift[1]);
  EXPECT_EQ(KARU_AC_BIT_CH1, wire::kAcBit[0]);
  EXPECT_EQ(KARU_AC_BIT_CH2, wire::kAcBit[1]);
  EXPECT_EQ(KARU_TIME_BASE_MASK, wire::kTimeBaseMask);
  EXPECT_EQ(KARU_TRIGGER_SOURCE_BIT, wire::kTriggerSourceBit);
  EXPECT_EQ(KARU_TRIGGER_SLOPE_BIT, wire::kTriggerSlopeBit);
  EXPECT_EQ(KARU_TRIGGER_RESET_BIT, wire::kTriggerResetBit);
  EXPECT_EQ(KARU_TRIGGER_MODE_MASK, wire::kTriggerModeMask);
  EXPECT_EQ(KARU_MODE_AUTO, wire::kTriggerModeAuto);
  EXPECT_EQ(KARU_MODE_NORM, wire::kTriggerModeNormal);
  EXPECT_EQ(KARU_MODE_SINGLE, wire::kTriggerModeSingle);
  EXPECT_EQ(KARU_TRIGGER_LEVEL_CENTRE_CODE, wire::kTriggerLevelCentreCode);
}

}  // namespace
