// SPDX-License-Identifier: GPL-3.0-or-later
// KARU's encoder and the device's decoder, field by field over every value a control can take:
// the device reads back what the panel set, and no other field moves.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "scope/PanelScale.h"
#include "serial/ControlFrame.h"
#include "sim/DeviceSettings.h"
#include "wire/ControlFrameLayout.h"

using namespace serial;
using namespace sim;

namespace {

constexpr int kPositionMax = 200;
constexpr int kGainMax = 150;

// What goes into one frame: the panel, and whether "Res." was pressed since the last one.
struct Controls {
  scope::ScopePanel Panel;
  bool ResetPending;
};

ControlFrame Encode(const Controls& controls) {
  return EncodeControlFrame(controls.Panel, controls.ResetPending);
}

// The code the gain slider sends at a position of its range (0 at its top end).
int GainAt(int sliderPosition) {
  return wire::SentCode(kGainMax, sliderPosition);
}

// Every list at an item whose code has bits clear and set, the sliders off their ends.
Controls MixedControls() {
  return Controls{.Panel = {.Ch = {{.RangeIndex = 5,
                                    .Ac = false,
                                    .GainCode = GainAt(40),
                                    .GainMax = kGainMax,
                                    .Position = 30,
                                    .PositionMax = kPositionMax},
                                   {.RangeIndex = 2,
                                    .Ac = true,
                                    .GainCode = GainAt(110),
                                    .GainMax = kGainMax,
                                    .Position = 170,
                                    .PositionMax = kPositionMax}},
                            .TimeBaseIndex = 6,
                            .Magnify = false,
                            .MagnifyStart = 0,
                            .TrigSourceIndex = 1,
                            .TrigSlopeIndex = 0,
                            .TrigModeIndex = 1,
                            .TrigLevelPosition = 90,
                            .Hold = false},
                  .ResetPending = false};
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
  int first, last;              ///< the control's values, all tried
  void (*set)(Controls&, int);  ///< puts the control at a value
  int (*deviceReads)(int);      ///< what the device must read for that value
};

int Same(int value) {
  return value;
}

class EncoderDecoderAgreement : public testing::TestWithParam<int> {};

// clang-format off
const FieldCase kFields[kFieldCount] = {
  {"Ch1Range", 0, 7, [](Controls& c, int v) { c.Panel.Ch[0].RangeIndex = v; }, Same},
  {"Ch2Range", 0, 7, [](Controls& c, int v) { c.Panel.Ch[1].RangeIndex = v; }, Same},
  {"Ch1Ac", 0, 1, [](Controls& c, int v) { c.Panel.Ch[0].Ac = v != 0; }, Same},
  {"Ch2Ac", 0, 1, [](Controls& c, int v) { c.Panel.Ch[1].Ac = v != 0; }, Same},
  {"TimeBase", 0, 10, [](Controls& c, int v) { c.Panel.TimeBaseIndex = v; }, Same},
  {"TriggerSource", 0, 1, [](Controls& c, int v) { c.Panel.TrigSourceIndex = v; }, Same},
  {"TriggerSlope", 0, 1, [](Controls& c, int v) { c.Panel.TrigSlopeIndex = v; }, Same},
  {"TriggerMode", 0, 2, [](Controls& c, int v) { c.Panel.TrigModeIndex = v; }, Same},
  {"ResetRequest", 0, 1, [](Controls& c, int v) { c.ResetPending = v != 0; }, Same},
  {"TriggerLevel", 5, 250, [](Controls& c, int v) { c.Panel.TrigLevelPosition = v; }, Same},
  // The sliders' top end is position 0: the device reads the distance from the bottom end.
  {"Ch1Position", 0, kPositionMax, [](Controls& c, int v) { c.Panel.Ch[0].Position = v; },
   [](int v) { return kPositionMax - v; }},
  {"Ch2Position", 0, kPositionMax, [](Controls& c, int v) { c.Panel.Ch[1].Position = v; },
   [](int v) { return kPositionMax - v; }},
  {"Ch1Gain", 0, kGainMax, [](Controls& c, int v) { c.Panel.Ch[0].GainCode = GainAt(v); },
   [](int v) { return kGainMax - v; }},
  {"Ch2Gain", 0, kGainMax, [](Controls& c, int v) { c.Panel.Ch[1].GainCode = GainAt(v); },
   [](int v) { return kGainMax - v; }},
};
// clang-format on

TEST_P(EncoderDecoderAgreement, DeviceReadsEveryValueAndNothingElseMoves) {
  const int field = GetParam();
  const FieldCase& c = kFields[field];
  const Fields before = FieldsOf(DecodeControlFrame(Encode(MixedControls())));
  for (int value = c.first; value <= c.last; ++value) {
    Controls controls = MixedControls();
    c.set(controls, value);
    Fields expected = before;
    expected[field] = c.deviceReads(value);
    ASSERT_EQ(FieldsOf(DecodeControlFrame(Encode(controls))), expected)
        << c.name << " at " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, EncoderDecoderAgreement, testing::Range(0, kFieldCount),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kFields[info.param].name);
                         });

}  // namespace
