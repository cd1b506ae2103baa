// SPDX-License-Identifier: GPL-3.0-or-later
// KARU's encoder and the device's decoder, field by field over every value a control can take:
// the device reads back what the panel set, and no other field moves.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "serial/ControlFrame.h"
#include "sim/DeviceSettings.h"

using namespace serial;
using namespace sim;

namespace {

constexpr int kPositionMax = 200;
constexpr int kGainMax = 150;

// Every list at an item whose code has bits clear and set, the sliders off their ends.
PanelSnapshot MixedPanel() {
  return PanelSnapshot{.RangeCh1Index = 5,
                       .RangeCh2Index = 2,
                       .AcCh1 = false,
                       .AcCh2 = true,
                       .TimeBaseIndex = 6,
                       .TrigSourceIndex = 1,
                       .TrigSlopeIndex = 0,
                       .TrigModeIndex = 1,
                       .ResetPending = false,
                       .TrigLevelPosition = 90,
                       .PositionCh1Max = kPositionMax,
                       .PositionCh1 = 30,
                       .PositionCh2Max = kPositionMax,
                       .PositionCh2 = 170,
                       .GainCh1Max = kGainMax,
                       .GainCh1 = 40,
                       .GainCh2Max = kGainMax,
                       .GainCh2 = 110};
}

// The device's fields, as plain numbers; the order is the row order of kFields.
constexpr int kFieldCount = 14;
using Fields = std::array<int, kFieldCount>;

Fields FieldsOf(const DeviceSettings& s) {
  return {s.Channel[0].RangeCode, s.Channel[1].RangeCode, s.Channel[0].AcCoupled,
          s.Channel[1].AcCoupled, s.TimeBaseCode,         s.TriggerSource,
          s.TriggerFalling,       s.TriggerModeCode,      s.ResetRequest,
          s.TriggerLevelCode,     s.Channel[0].Position,  s.Channel[1].Position,
          s.Channel[0].GainCode,  s.Channel[1].GainCode};
}

struct FieldCase {
  const char* name;
  int first, last;                   ///< the control's values, all tried
  void (*set)(PanelSnapshot&, int);  ///< puts the control at a value
  int (*deviceReads)(int);           ///< what the device must read for that value
};

int Same(int value) {
  return value;
}

class EncoderDecoderAgreement : public testing::TestWithParam<int> {};

// clang-format off
const FieldCase kFields[kFieldCount] = {
  {"Ch1Range", 0, 7, [](PanelSnapshot& p, int v) { p.RangeCh1Index = v; }, Same},
  {"Ch2Range", 0, 7, [](PanelSnapshot& p, int v) { p.RangeCh2Index = v; }, Same},
  {"Ch1Ac", 0, 1, [](PanelSnapshot& p, int v) { p.AcCh1 = v != 0; }, Same},
  {"Ch2Ac", 0, 1, [](PanelSnapshot& p, int v) { p.AcCh2 = v != 0; }, Same},
  {"TimeBase", 0, 10, [](PanelSnapshot& p, int v) { p.TimeBaseIndex = v; }, Same},
  {"TriggerSource", 0, 1, [](PanelSnapshot& p, int v) { p.TrigSourceIndex = v; }, Same},
  {"TriggerSlope", 0, 1, [](PanelSnapshot& p, int v) { p.TrigSlopeIndex = v; }, Same},
  {"TriggerMode", 0, 2, [](PanelSnapshot& p, int v) { p.TrigModeIndex = v; }, Same},
  {"ResetRequest", 0, 1, [](PanelSnapshot& p, int v) { p.ResetPending = v != 0; }, Same},
  {"TriggerLevel", 5, 250, [](PanelSnapshot& p, int v) { p.TrigLevelPosition = v; }, Same},
  // The sliders' top end is position 0: the device reads the distance from the bottom end.
  {"Ch1Position", 0, kPositionMax, [](PanelSnapshot& p, int v) { p.PositionCh1 = v; },
   [](int v) { return kPositionMax - v; }},
  {"Ch2Position", 0, kPositionMax, [](PanelSnapshot& p, int v) { p.PositionCh2 = v; },
   [](int v) { return kPositionMax - v; }},
  {"Ch1Gain", 0, kGainMax, [](PanelSnapshot& p, int v) { p.GainCh1 = v; },
   [](int v) { return kGainMax - v; }},
  {"Ch2Gain", 0, kGainMax, [](PanelSnapshot& p, int v) { p.GainCh2 = v; },
   [](int v) { return kGainMax - v; }},
};
// clang-format on

TEST_P(EncoderDecoderAgreement, DeviceReadsEveryValueAndNothingElseMoves) {
  const int field = GetParam();
  const FieldCase& c = kFields[field];
  const Fields before = FieldsOf(DecodeControlFrame(EncodeControlFrame(MixedPanel())));
  for (int value = c.first; value <= c.last; ++value) {
    PanelSnapshot panel = MixedPanel();
    c.set(panel, value);
    Fields expected = before;
    expected[field] = c.deviceReads(value);
    ASSERT_EQ(FieldsOf(DecodeControlFrame(EncodeControlFrame(panel))), expected)
        << c.name << " at " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, EncoderDecoderAgreement, testing::Range(0, kFieldCount),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kFields[info.param].name);
                         });

}  // namespace
