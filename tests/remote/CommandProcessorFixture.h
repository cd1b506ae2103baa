// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command processor over a fake panel (and fake analysis functions, where a suite has them)
// with its own error queue, and the run of one line on it, for the remote commands' tests.

#include <gtest/gtest.h>

#include <string>

#include "remote/CommandProcessor.h"
#include "remote/ScpiParser.h"
#include "tests/remote/FakeRemoteAnalysis.h"
#include "tests/remote/FakeRemotePanel.h"

inline constexpr const char* kTestIdentity = "KARU,KARU,0,1.0";

/// Runs a line's commands on `processor`; their replies joined by ';'. The line must parse.
inline std::string RunLine(remote::CommandProcessor& processor, const std::string& line) {
  const auto parsed = remote::ParseLine(line);
  EXPECT_EQ(parsed.Error, 0) << line;
  processor.StartLine();
  std::string replies;
  for (const auto& command : parsed.Commands) {
    const auto result = processor.Run(command);
    if (!result.HasReply) continue;
    if (!replies.empty()) replies += ';';
    replies += result.Reply;
  }
  return replies;
}

/// A processor over `Panel` without analysis functions.
template <typename Panel = FakeRemotePanel>
class PanelProcessorTest : public testing::Test {
 protected:
  std::string Run(const std::string& line) { return RunLine(processor, line); }

  Panel panel;  // CH1 and CH2 at 500 mV X1, 2 ms, level at the centre line
  remote::ErrorQueue errors;
  remote::CommandProcessor processor{panel, errors, kTestIdentity};
};

/// A processor over a fake panel and the analysis functions `Analysis`.
template <typename Analysis = FakeRemoteAnalysis>
class AnalysisProcessorTest : public testing::Test {
 protected:
  std::string Run(const std::string& line) { return RunLine(processor, line); }
  /// On another processor, such as one without analysis functions or another client's.
  std::string Run(remote::CommandProcessor& on, const std::string& line) {
    return RunLine(on, line);
  }

  FakeRemotePanel panel;
  Analysis analysis;
  remote::ErrorQueue errors;
  remote::CommandProcessor processor{panel, analysis, errors, kTestIdentity};
};
