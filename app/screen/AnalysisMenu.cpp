// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/AnalysisMenu.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <utility>

#include "analysis/MathTrace.h"
#include "app/instrument/ScopeInstrument.h"
#include "app/platform/ExceptionDisplay.h"

using analysis::AnalysisOptions;
using app::instrument::ScopeInstrument;
using app::platform::RunGuarded;

namespace app::screen {

namespace {

const QString kAnalysis = QStringLiteral("Analysis");
const QString kStatistics = QStringLiteral("Statistics");
const QString kMoreMeasurements = QStringLiteral("More Measurements");
constexpr analysis::MathOperation kMathOperations[] = {analysis::MathOperation::Add,
                                                       analysis::MathOperation::Subtract,
                                                       analysis::MathOperation::Multiply};

}  // namespace

AnalysisMenu::AnalysisMenu(QMenu& menu, ScopeInstrument& instrument, MenuSettings& settings,
                           std::function<void()> redraw, QObject* parent)
    : QObject(parent),
      instrument_(instrument),
      settings_(settings),
      redraw_(std::move(redraw)),
      submenu_(menu.addMenu(kAnalysis)) {
  submenu_->setObjectName(QStringLiteral("AnalysisMenu"));
  for (std::size_t i = 0; i < std::size(kMenuAverageCounts); ++i) {
    const int count = kMenuAverageCounts[i];
    averageTicks_[i] = AddTick(QStringLiteral("Average %1").arg(count),
                               [this, count](bool on) { SetAverage(count, on); });
  }
  statisticsTick_ = AddTick(kStatistics, [this](bool on) { SetStatistics(on); });
  moreMeasurementsTick_ = AddTick(kMoreMeasurements, [this](bool on) { SetMoreMeasurements(on); });
  connect(submenu_->addAction(QStringLiteral("Auto Set")), &QAction::triggered, this,
          [this] { RunGuarded([this] { ChooseAutoSet(); }); });
  for (int reference = 0; reference < analysis::kReferenceCount; ++reference) {
    connect(submenu_->addAction(QStringLiteral("Save Reference %1").arg(reference + 1)),
            &QAction::triggered, this,
            [this, reference] { RunGuarded([&] { emit ReferenceSaveChosen(reference); }); });
  }
  referenceTick_ =
      AddTick(QStringLiteral("Show Reference"), [this](bool on) { SetReferences(on); });
  for (int channel = 0; channel < 2; ++channel) {
    spectrumTicks_[channel] = AddTick(QStringLiteral("FFT CH%1").arg(channel + 1),
                                      [this, channel](bool on) { SetSpectrum(channel, on); });
  }
  xyTick_ = AddTick(QStringLiteral("XY"), [this](bool on) { SetXy(on); });
  for (const analysis::MathOperation operation : kMathOperations) {
    mathTicks_[static_cast<int>(operation)] =
        AddTick(QStringLiteral("Math ") + QString::fromLatin1(analysis::MathName(operation)),
                [this, operation](bool on) { SetMath(operation, on); });
  }
}

QAction* AnalysisMenu::AddTick(const QString& text, std::function<void(bool)> handler) {
  QAction* action = submenu_->addAction(text);
  action->setCheckable(true);
  connect(action, &QAction::toggled, this,
          [handler = std::move(handler)](bool on) { RunGuarded([&] { handler(on); }); });
  return action;
}

void AnalysisMenu::ShowTicks() {
  const AnalysisOptions& options = settings_.Analysis;
  for (std::size_t i = 0; i < std::size(kMenuAverageCounts); ++i) {
    const QSignalBlocker quiet(averageTicks_[i]);
    averageTicks_[i]->setChecked(options.Averaging &&
                                 options.AverageCount == kMenuAverageCounts[i]);
  }
  const QSignalBlocker quietStatistics(statisticsTick_);
  statisticsTick_->setChecked(options.Statistics);
  const QSignalBlocker quietMore(moreMeasurementsTick_);
  moreMeasurementsTick_->setChecked(options.MoreMeasurements);
  for (int channel = 0; channel < 2; ++channel) {
    const QSignalBlocker quiet(spectrumTicks_[channel]);
    spectrumTicks_[channel]->setChecked(options.FftChannel == channel);
  }
  const QSignalBlocker quietReference(referenceTick_);
  referenceTick_->setChecked(options.ReferenceShown[0] || options.ReferenceShown[1]);
  const QSignalBlocker quietXy(xyTick_);
  xyTick_->setChecked(options.Xy);
  for (const analysis::MathOperation operation : kMathOperations) {
    QAction* tick = mathTicks_[static_cast<int>(operation)];
    const QSignalBlocker quiet(tick);
    tick->setChecked(options.MathShown && options.Math == operation);
  }
}

void AnalysisMenu::Apply(const AnalysisOptions& options) {
  settings_.Analysis = options;
  ShowTicks();
  instrument_.Analysis().SetOptions(options);
}

void AnalysisMenu::SetOptions(const AnalysisOptions& options) {
  const bool changed = !(options == settings_.Analysis);
  Apply(options);
  if (changed) redraw_();
}

void AnalysisMenu::SetReferences(bool on) {
  AnalysisOptions options = settings_.Analysis;
  options.ReferenceShown[0] = on;
  options.ReferenceShown[1] = on;
  SetOptions(options);
}

void AnalysisMenu::SetAverage(int count, bool on) {
  AnalysisOptions options = settings_.Analysis;
  if (on) {
    options.Averaging = true;
    options.AverageCount = count;
  } else if (options.AverageCount == count) {
    options.Averaging = false;
  }
  // At most one "Average N" is ticked: the others follow the options.
  SetOptions(options);
}

void AnalysisMenu::SetStatistics(bool on) {
  AnalysisOptions options = settings_.Analysis;
  options.Statistics = on;
  SetOptions(options);
}

void AnalysisMenu::SetSpectrum(int channel, bool on) {
  AnalysisOptions options = settings_.Analysis;
  if (on) {
    options.FftChannel = channel;
  } else if (options.FftChannel == channel) {
    options.FftChannel = -1;
  }
  SetOptions(options);  // at most one "FFT CHn" is ticked
}

void AnalysisMenu::SetXy(bool on) {
  AnalysisOptions options = settings_.Analysis;
  options.Xy = on;
  SetOptions(options);
}

void AnalysisMenu::SetMath(analysis::MathOperation operation, bool on) {
  AnalysisOptions options = settings_.Analysis;
  if (on) {
    options.MathShown = true;
    options.Math = operation;
  } else if (options.Math == operation) {
    options.MathShown = false;
  }
  SetOptions(options);  // at most one "Math ..." is ticked
}

void AnalysisMenu::ResetStatistics() {
  instrument_.Analysis().ResetStatistics();
  if (settings_.Analysis.Statistics) redraw_();
}

void AnalysisMenu::SetMoreMeasurements(bool on) {
  AnalysisOptions options = settings_.Analysis;
  options.MoreMeasurements = on;
  SetOptions(options);
}

}  // namespace app::screen
