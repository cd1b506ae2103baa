// SPDX-License-Identifier: GPL-3.0-or-later
// :REFerence<n>:SAVE and :REFerence<n>:DISPlay against analysis functions that remember them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/remote/CommandProcessorFixture.h"

namespace {

class ReferenceAnalysis : public FakeRemoteAnalysis {
 public:
  std::string SaveReference(int reference, int channel) override {
    saved.push_back({reference, channel});
    return failure;
  }
  struct Saved {
    int reference, channel;
    bool operator==(const Saved&) const = default;
  };
  std::vector<Saved> saved;
  std::string failure;
};

using ReferenceCommandsTest = AnalysisProcessorTest<ReferenceAnalysis>;

TEST_F(ReferenceCommandsTest, SaveKeepsTheNamedChannelAsTheNumberedReference) {
  Run(":REF1:SAVE CH2;:REFerence2:SAVE CHAN1;:REF2:SAVE 2");
  const std::vector<ReferenceAnalysis::Saved> expected{{0, 1}, {1, 0}, {1, 1}};
  EXPECT_EQ(analysis.saved, expected);
  EXPECT_EQ(errors.Count(), 0);

  analysis.failure = "no whole frame has been taken";
  Run(":REF1:SAVE CH1");
  EXPECT_EQ(Run("SYST:ERR?"), "-200,\"Execution error;no whole frame has been taken\"");
}

TEST_F(ReferenceCommandsTest, DisplayShowsEachReferenceOnItsOwn) {
  EXPECT_EQ(Run(":REF1:DISP?;:REF2:DISP?"), "0;0");
  Run(":REF2:DISP ON");
  EXPECT_FALSE(analysis.options.ReferenceShown[0]);
  EXPECT_TRUE(analysis.options.ReferenceShown[1]);
  EXPECT_EQ(Run(":REF1:DISP?;:REF2:DISP?"), "0;1");
  Run(":REF2:DISPlay 0");
  EXPECT_EQ(Run(":REF2:DISP?"), "0");
  EXPECT_EQ(errors.Count(), 0);
}

TEST_F(ReferenceCommandsTest, BadReferencesChannelsAndValuesAreRefused) {
  const char* lines[] = {":REF3:SAVE CH1", ":REF1:SAVE", ":REF1:SAVE CH3", ":REF1:DISP MAYBE",
                         ":REF1:SAVE CH1,CH2"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    errors.Clear();
    Run(line);
    EXPECT_EQ(errors.Count(), 1);
  }
  EXPECT_TRUE(analysis.saved.empty());
  EXPECT_FALSE(analysis.options.ReferenceShown[0]);
}

}  // namespace
