// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen menu's "Analysis" submenu: a tick per analysis function. A tick sets the option in
// the instrument's analysis chain and in the menu's settings and has the screen drawn again; the
// remote control sets the same options through SetOptions, and the ticks follow. Each function
// adds its items here.

#include <QObject>
#include <QString>
#include <functional>

#include "analysis/AnalysisOptions.h"
#include "analysis/ReferenceTrace.h"
#include "app/screen/MenuSettings.h"

class QAction;
class QMenu;

namespace app::instrument {
class ScopeInstrument;
}  // namespace app::instrument

namespace app::screen {

class AnalysisMenu : public QObject {
  Q_OBJECT
 public:
  /// The counts the menu's "Average N" items offer.
  static constexpr int kMenuAverageCounts[] = {4, 16, 64};

  /// Adds the submenu to `menu`. The instrument and the settings (the screen menu's own) must
  /// outlive it; `redraw` draws the screen again as it was last drawn.
  AnalysisMenu(QMenu& menu, instrument::ScopeInstrument& instrument, MenuSettings& settings,
               std::function<void()> redraw, QObject* parent);

  /// Takes the options read from the settings file: the ticks are set without their handlers.
  void Apply(const analysis::AnalysisOptions& options);
  /// As the ticks do: the chain, the ticks, the settings and the screen follow.
  void SetOptions(const analysis::AnalysisOptions& options);
  const analysis::AnalysisOptions& Options() const { return settings_.Analysis; }
  QMenu& Submenu() { return *submenu_; }

  // The items, in their order.
  /// "Average 4", "Average 16", "Average 64": on, averaging over that many; off, no averaging.
  void SetAverage(int count, bool on);
  void SetStatistics(bool on);
  void SetMoreMeasurements(bool on);
  /// The statistics start afresh, and the screen shows it.
  void ResetStatistics();
  /// "Auto Set": asks for an auto-set; the window runs it.
  void ChooseAutoSet() { emit AutoSetChosen(); }
  /// "Show Reference": both reference traces shown, or neither.
  void SetReferences(bool on);

 signals:
  void AutoSetChosen();
  /// "Save Reference 1" or "2" (reference 0 or 1): the window saves it.
  void ReferenceSaveChosen(int reference);

 public:
  /// "FFT CH1", "FFT CH2": on, the spectrum of that channel in place of the traces; off, none.
  void SetSpectrum(int channel, bool on);
  void SetXy(bool on);
  /// "Math CH1+CH2", "Math CH1-CH2", "Math CH1xCH2": on, that trace; off, no math trace.
  void SetMath(analysis::MathOperation operation, bool on);

 private:
  QAction* AddTick(const QString& text, std::function<void(bool)> handler);
  /// The ticks as the options say, without their handlers.
  void ShowTicks();

  instrument::ScopeInstrument& instrument_;
  MenuSettings& settings_;
  std::function<void()> redraw_;
  QMenu* submenu_;
  QAction* averageTicks_[std::size(kMenuAverageCounts)];
  QAction* statisticsTick_;
  QAction* moreMeasurementsTick_;
  QAction* referenceTick_;
  QAction* spectrumTicks_[2];
  QAction* xyTick_;
  QAction* mathTicks_[3];  ///< in the order of analysis::MathOperation
};

}  // namespace app::screen
