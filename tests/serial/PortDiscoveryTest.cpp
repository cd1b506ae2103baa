// SPDX-License-Identifier: GPL-3.0-or-later
// Port discovery: the names the system reports, in the order a person reads them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "serial/NaturalOrder.h"
#include "serial/PortDiscovery.h"
#include "tests/support/PseudoTerminal.h"

using namespace serial;

namespace {

// Checks the order of port names and the rules the system's port list must keep. The first tests
// give NaturalLess fixed names, where runs of digits count by value and the rest as text. The
// discovery tests judge the live result of ListSerialPortNames with the same comparison, so they
// state rules that hold whatever ports the machine has, not a fixed list.
struct OrderCase {
  const char* what;
  const char* before;
  const char* after;
};

class NaturalOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(NaturalOrderTest, PutsTheFirstBeforeTheSecondAndNotTheOtherWayRound) {
  // A comparison that put each name before the other would pass this check alone, yet break
  // std::sort, so the next line asks the reverse.
  EXPECT_TRUE(NaturalLess(GetParam().before, GetParam().after));
  EXPECT_FALSE(NaturalLess(GetParam().after, GetParam().before));
}

// The 64-bit row has twenty nines against a number one digit longer: both overflow a 64-bit
// integer, so the digits cannot be judged by converting them to one. For ttyS1 and ttyS01 the
// values tie and the count of zeros decides.
INSTANTIATE_TEST_SUITE_P(Pairs, NaturalOrderTest,
                         testing::Values(OrderCase{"NumbersByValue", "ttyS2", "ttyS10"},
                                         OrderCase{"SameLengthNumbers", "ttyS3", "ttyS4"},
                                         OrderCase{"TextBeforeNumbersDecide", "ttyACM9", "ttyS0"},
                                         OrderCase{"SerialBeforeUsb", "ttyS19", "ttyUSB0"},
                                         OrderCase{"PrefixFirst", "ttyS", "ttyS0"},
                                         OrderCase{"SecondNumberDecides", "ttyX1p2", "ttyX1p10"},
                                         OrderCase{"LongerNumberIsLarger", "ttyS99", "ttyS100"},
                                         OrderCase{"NumbersBeyond64Bits", "x99999999999999999999",
                                                   "x100000000000000000000"},
                                         OrderCase{"FewerLeadingZerosFirst", "ttyS1", "ttyS01"},
                                         OrderCase{"LeadingZerosDoNotChangeTheValue", "ttyS02",
                                                   "ttyS10"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(NaturalOrderTest, EqualNamesAreNotLess) {
  EXPECT_FALSE(NaturalLess("ttyS10", "ttyS10"));
  EXPECT_FALSE(NaturalLess("", ""));
}

TEST(NaturalOrderTest, SortsAMixedListAsPeopleRead) {
  std::vector<std::string> names{"ttyUSB10", "ttyS10", "ttyUSB2", "ttyS2", "ttyACM0", "ttyS1"};
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return NaturalLess(a, b); });
  // Plain text order would put ttyS10 before ttyS2 and ttyUSB10 before ttyUSB2.
  EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB2",
                                             "ttyUSB10"}));
}

TEST(PortDiscoveryTest, ListIsSortedCappedAndEveryNameIsADeviceUnderDev) {
  const std::vector<std::string> names = ListSerialPortNames();
  EXPECT_LE(names.size(), 20u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const auto& a, const auto& b) { return NaturalLess(a, b); }));
  // On a machine without serial ports the list may be empty; the loop then checks nothing and the
  // test still passes.
  for (const std::string& name : names) {
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::exists("/dev/" + name)) << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << "a name under /dev, not a path: " << name;
  }
}

TEST(PortDiscoveryTest, PseudoTerminalsAreNotListed) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  // The device lives until the test ends, so its name is missing from the list while the terminal
  // exists.
  EXPECT_THAT(ListSerialPortNames(), testing::Not(testing::Contains(device.PortName())));
}

}  // namespace
