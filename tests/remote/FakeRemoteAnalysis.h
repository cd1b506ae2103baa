// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Analysis functions that only remember what the commands did to them, for the remote commands'
// tests.

#include "analysis/ReadingStatistics.h"
#include "remote/RemoteAnalysis.h"

class FakeRemoteAnalysis : public remote::RemoteAnalysis {
 public:
  analysis::AnalysisOptions Options() const override { return options; }
  void SetOptions(const analysis::AnalysisOptions& next) override {
    options = next;
    ++optionChanges;
  }
  analysis::RunningStatistics Statistic(int channel, analysis::ReadingKind kind) const override {
    return statistics[channel][static_cast<int>(kind)];
  }
  void ResetStatistics() override { ++statisticsResets; }

  analysis::AnalysisOptions options;
  int optionChanges = 0;
  analysis::RunningStatistics statistics[2][analysis::kReadingKinds]{};
  int statisticsResets = 0;
};
