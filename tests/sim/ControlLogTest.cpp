// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ControlLog.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

using std::chrono::microseconds;

TEST(ControlLog, ALineHasTheTimeTheBytesInHexAndWhatTheyMean) {
  const wire::ControlFrame frame{0xFF, 0x85, 0x81, 0x8A, 0xEA, 0x05, 0xC8, 0x64, 0x00, 0x96, 0x00};
  ControlLogBuffer buffer;
  EXPECT_EQ(FormatControlLogLine(microseconds{12'345'678}, frame, buffer),
            "12.345 FF 85 81 8A EA 05 C8 64 00 96 00"
            " | CH1 1V AC pos 200 gain 0 | CH2 20mV DC pos 100 gain 150"
            " | 1S/div | CH2 fall SINGLE level 5 reset");
}

TEST(ControlLog, CodesWithoutAMeaningAreShownAsSuch) {
  const wire::ControlFrame frame{0xFF, 0xBF, 0x83, 0x8F, 0x87, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x00};
  ControlLogBuffer buffer;
  EXPECT_EQ(FormatControlLogLine(microseconds{999}, frame, buffer),
            "0.000 FF BF 83 8F 87 FA 00 00 00 00 00"
            " | CH1 5V AC pos 0 gain 0 | CH2 5V AC pos 0 gain 0"
            " | none/div | CH1 rise AUTO? level 250");
}

}  // namespace
