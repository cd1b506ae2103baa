// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the remote commands may do to the screen's analysis functions: read and set their options
// as the screen menu's "Analysis" submenu does (its ticks follow), and ask what each function
// has made of the records. The window provides it beside its RemotePanel.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisOptions.h"
#include "analysis/ReadingStatistics.h"
#include "remote/RemotePanel.h"

namespace remote {

/// A channel's spectrum as the remote control answers it.
struct SpectrumReading {
  std::vector<float> Dbv;  ///< 0 Hz to the Nyquist frequency, in dBV; empty without a spectrum
  double PeakHz = 0;
  double PeakDbv = 0;
};

/// How far the auto-sets have come: those started and ended so far (1 for the first), and
/// whether the last one ended found no signal.
struct AutoSetProgress {
  std::uint64_t Started = 0;
  std::uint64_t Ended = 0;
  bool NoSignal = false;
};

class RemoteAnalysis {
 public:
  virtual analysis::AnalysisOptions Options() const = 0;
  /// Takes the options as the submenu's ticks do: the chain, the ticks, the settings and the
  /// screen follow.
  virtual void SetOptions(const analysis::AnalysisOptions& options) = 0;
  // Each function's queries follow, one virtual each.

  // Statistics of the readings, since turned on, reset or restarted by a panel change; without
  // them, none counted.
  virtual analysis::RunningStatistics Statistic(int /*channel*/,
                                                analysis::ReadingKind /*kind*/) const {
    return {};
  }
  /// Starts the statistics afresh.
  virtual void ResetStatistics() {}
  // Auto-set; without it, :AUToscale is not available.
  /// Starts an auto-set from the panel as it is (none while one runs): its number, 0 for none.
  virtual std::uint64_t StartAutoSet() { return 0; }
  virtual AutoSetProgress AutoSet() const { return {}; }
  // Reference traces.
  /// Keeps channel 0 or 1 of the last whole frame as reference 0 or 1 and writes its file: an
  /// empty text, or why it could not.
  virtual std::string SaveReference(int /*reference*/, int /*channel*/) {
    return "references not available";
  }

  // Spectrum and math, of the record every reading uses; without them, nothing to answer.
  /// The spectrum of channel 0 or 1.
  virtual SpectrumReading Spectrum(int /*channel*/) const { return {}; }
  /// The channel the spectrum is of, also while it is not shown.
  virtual int SpectrumSource() const { return Options().FftChannel == 1 ? 1 : 0; }
  /// The math trace of the options' operation, as a channel's waveform (levels on its scale)
  /// and readings.
  virtual ChannelWaveform MathWaveform() const { return {}; }
  virtual ChannelReadings MathReadings() const { return {}; }

 protected:
  ~RemoteAnalysis() = default;
};

}  // namespace remote
