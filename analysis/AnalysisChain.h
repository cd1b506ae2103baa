// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analysis state the instrument keeps: the options, and what each function has made of the
// records taken so far. The instrument hands it every whole record (Take, before it tells of the
// record) and restarts it on a panel change, on Hold released and on a signal loss (Restart).
// Every reading (the screen's measurements, the cursors' volts, the remote control's MEAS and
// WAV answers, Save Samples) reads Reading(). Each function adds its own members and methods
// here; its heavy work lives in a file of its own.

#include "analysis/AnalysisOptions.h"
#include "analysis/MathTrace.h"
#include "analysis/ReadingStatistics.h"
#include "analysis/RecordAverage.h"
#include "analysis/ReferenceTrace.h"
#include "analysis/Spectrum.h"
#include "scope/AcquisitionRecord.h"

namespace analysis {

class AnalysisChain {
 public:
  AnalysisChain() = default;
  // Reading() may point into the chain itself.
  AnalysisChain(const AnalysisChain&) = delete;
  AnalysisChain& operator=(const AnalysisChain&) = delete;

  /// Takes new options; a function turned on or changed starts afresh.
  void SetOptions(const AnalysisOptions& options);
  const AnalysisOptions& Options() const { return options_; }

  /// A whole record was taken. The record must stay where it is (the instrument's own) for as
  /// long as the chain reads it: while no function changes it, Reading() is that record, and
  /// what the instrument does to it (a signal loss empties it) shows there at once.
  void Take(const scope::AcquisitionRecord& record);
  /// What came before no longer counts: the panel changed, Hold was released, the signal lost.
  void Restart();

  /// The record every reading uses: the averaged one while averaging, else the record itself
  /// (an empty one before the first).
  const scope::AcquisitionRecord& Reading() const;

  // Averaging.
  /// Records in the mean now (0 until the first after a restart), and how many it covers.
  int AveragesTaken() const { return average_.Taken(); }
  int AverageCount() const { return average_.Count(); }
  /// The mean as the screen draws it in place of the store; null while not averaging or before
  /// the first record of the mean.
  scope::SampleStore* AveragedTraces();

  // Statistics: over the records since turned on, since ResetStatistics() and since the last
  // Restart() (a panel change, Hold released, a signal loss), of the Reading() of each.
  /// The screen's magnifier: the readings cover the part it shows. A change starts the
  /// statistics afresh.
  void SetMagnifier(bool on, int start);
  void ResetStatistics() { statistics_.Restart(); }
  const ReadingStatistics& Statistics() const { return statistics_; }

  // Spectrum and math: made from Reading() each time they are asked for, so that they show what
  // it holds now; a spectrum costs a few microseconds.
  /// The spectrum of channel 0 or 1 (another number: CH1).
  const Spectrum& SpectrumOf(int channel);
  /// The channel the spectrum was last shown of (CH1 at first), also while none is shown.
  int SpectrumSource() const { return spectrumSource_; }
  const MathTrace& MathOf(MathOperation operation);

  // Reference traces: kept until saved again, drawn while ReferenceShown says so.
  /// Reference 0 or 1.
  ReferenceTrace& Reference(int reference) { return references_[reference == 1 ? 1 : 0]; }
  const ReferenceTrace& Reference(int reference) const {
    return references_[reference == 1 ? 1 : 0];
  }

 private:
  AnalysisOptions options_;
  const scope::AcquisitionRecord* last_ = nullptr;  ///< the record last taken
  scope::AcquisitionRecord empty_{};
  RecordAverage average_;
  ReadingStatistics statistics_;
  bool magnify_ = false;
  int magnifyStart_ = 0;
  Spectrum spectrum_;
  int spectrumSource_ = 0;
  MathTrace math_;
  ReferenceTrace references_[kReferenceCount];
};

}  // namespace analysis
