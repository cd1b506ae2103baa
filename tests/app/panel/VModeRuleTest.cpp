// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panel/VModeRule.h"

#include <gtest/gtest.h>

#include <string>

using namespace app::panel;
using namespace scope;

namespace {

struct VModeCase {
  const char* name;
  const char16_t* text;
  bool ch1;
  bool ch2;
};

class VModeRuleTest : public ::testing::TestWithParam<VModeCase> {};

TEST_P(VModeRuleTest, ShowsTheChannelsNamedByTheExactText) {
  const VModeCase& c = GetParam();
  const TraceView view = TraceViewOf(QStringView(c.text), true, 42);
  EXPECT_EQ(view.ShowCh1, c.ch1);
  EXPECT_EQ(view.ShowCh2, c.ch2);
  EXPECT_TRUE(view.Magnify);
  EXPECT_EQ(view.MagnifyStart, 42);
}

INSTANTIATE_TEST_SUITE_P(Texts, VModeRuleTest,
                         ::testing::Values(VModeCase{"NoSelection", u"", false, false},
                                           VModeCase{"Ch1", u"CH1", true, false},
                                           VModeCase{"Ch2", u"CH2", false, true},
                                           VModeCase{"Both", u"BOTH", true, true},
                                           VModeCase{"LowerCaseBoth", u"both", false, false},
                                           VModeCase{"MixedCaseCh1", u"Ch1", false, false},
                                           VModeCase{"TrailingBlank", u"BOTH ", false, false},
                                           VModeCase{"LongerText", u"BOTHBOTHBOTH", false, false},
                                           VModeCase{"FullWidth", u"ＣＨ１", false, false},
                                           VModeCase{"OtherText", u"CH3", false, false}),
                         [](const ::testing::TestParamInfo<VModeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
