// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisChain.h"

#include <algorithm>

namespace analysis {

void AnalysisChain::SetOptions(const AnalysisOptions& options) {
  const AnalysisOptions before = options_;
  options_ = options;
  if (options.FftChannel == 0 || options.FftChannel == 1) spectrumSource_ = options.FftChannel;
  options_.AverageCount = std::clamp(options.AverageCount, kFewestAveraged, kMostAveraged);
  if (options_.Averaging != before.Averaging) average_.Restart();
  average_.SetCount(options_.AverageCount);
  // Readings of another record (averaged or not) are not the ones counted so far.
  if (options_.Statistics != before.Statistics || options_.Averaging != before.Averaging ||
      (options_.Averaging && options_.AverageCount != before.AverageCount)) {
    statistics_.Restart();
  }
}

void AnalysisChain::Take(const scope::AcquisitionRecord& record) {
  last_ = &record;
  if (options_.Averaging) average_.Add(record);
  if (options_.Statistics) {
    const scope::AcquisitionRecord& reading = Reading();
    scope::ScopePanel panel = reading.Panel;
    panel.Magnify = magnify_;
    panel.MagnifyStart = magnifyStart_;
    statistics_.Add(MeasureReadings(reading, panel, 0), MeasureReadings(reading, panel, 1));
  }
}

void AnalysisChain::Restart() {
  average_.Restart();
  statistics_.Restart();
}

void AnalysisChain::SetMagnifier(bool on, int start) {
  if (!on) start = 0;
  if (on == magnify_ && start == magnifyStart_) return;
  magnify_ = on;
  magnifyStart_ = start;
  statistics_.Restart();
}

const Spectrum& AnalysisChain::SpectrumOf(int channel) {
  spectrum_.Compute(Reading(), channel == 1 ? 1 : 0);
  return spectrum_;
}

const MathTrace& AnalysisChain::MathOf(MathOperation operation) {
  math_.Compute(Reading(), operation);
  return math_;
}

scope::SampleStore* AnalysisChain::AveragedTraces() {
  if (!options_.Averaging || average_.Taken() == 0) return nullptr;
  return &average_.Traces();
}

const scope::AcquisitionRecord& AnalysisChain::Reading() const {
  if (options_.Averaging && average_.Taken() > 0) return average_.Averaged();
  return last_ != nullptr ? *last_ : empty_;
}

}  // namespace analysis
