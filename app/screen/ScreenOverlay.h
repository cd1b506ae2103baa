// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Readouts" and "Measurements" ticks: what they draw over the screen picture at every
// redraw, and a quarter-second look at whether the readouts have changed while nothing redraws
// (the line stopped, the no-signal time grew, a knob moved). Nothing is allocated per redraw.
// What they draw is kept (scope::OverlayLayer) and painted again as it was while their texts,
// places and colours stay; the measurements are taken again only when the record they read, its
// scales or the channels shown change.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

#include "app/screen/ScreenRedraw.h"
#include "scope/AcquisitionRecord.h"
#include "scope/OverlayRenderer.h"
#include "scope/PanelScale.h"
#include "scope/Readouts.h"

namespace app::instrument {
class ScopeInstrument;
}  // namespace app::instrument

namespace app::screen {

class ScreenImage;

class ScreenOverlay : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kReadoutCheckInterval{250};

  /// The instrument, the panel and the screen must outlive the overlay.
  ScreenOverlay(instrument::ScopeInstrument& instrument, ScreenRedraw& screen, QObject* parent);

  void SetReadouts(bool on);
  void SetMeasurements(bool on);
  bool Readouts() const { return readouts_; }
  bool Measurements() const { return measurements_; }
  /// Remote clients connected: "REM n" in the top left corner while there is any.
  void SetRemoteClients(int count) { remoteClients_ = count; }
  int RemoteClients() const { return remoteClients_; }

  /// Draws what is ticked over the picture just drawn. `traces` tells whether the screen was
  /// redrawn with its traces (RefreshScreen) or cleared (ClearScreen), so that a change of the
  /// readouts alone can redraw the screen the same way.
  void Draw(ScreenImage* image, bool traces, const ScreenInks& inks);
  /// Before a redraw: takes the measurements and makes the readouts' texts for it, makes the
  /// layer again when what it shows has changed, and tells whether the redraw may keep the layer
  /// (scope::ScreenPicture::RestoreBase): it paints what it painted last time, or nothing, as
  /// last time. Draw() then paints what this prepared.
  bool PrepareLayer(const ScreenInks& inks);
  /// Redraws the screen as it was last drawn, with what is ticked now.
  void Redraw();

 private:
  /// What the layer shows; equal: it is painted as it was.
  struct Shown {
    bool Readouts = false;
    bool Measurements = false;
    int RemoteClients = 0;
    ScreenInks Inks{};
    scope::ReadoutTexts Texts;
    int TrigLevel = -1;
    int TrigSource = 0;
    scope::MeasurementBlock Block{};
    bool operator==(const Shown& other) const;
  };
  /// What the measurements were taken from; equal: block_ stands.
  struct Measured {
    const scope::AcquisitionRecord* Record = nullptr;
    std::uint64_t Sequence = 0;
    int Count[2] = {-1, -1};
    scope::ScopePanel Panel{};
    bool Visible[2] = {false, false};
    std::uint32_t Pens[2] = {0, 0};
    std::uint32_t Note = 0;
    bool operator==(const Measured&) const = default;
  };

  void CheckReadouts();
  void MakeReadoutTexts(scope::ReadoutTexts& texts);
  void Measure(const ScreenInks& inks);
  /// Everything ticked, straight into the picture.
  void DrawTicked(scope::ScreenPicture& picture, const ScreenInks& inks) const;

  instrument::ScopeInstrument& instrument_;
  ScreenRedraw& screen_;
  bool readouts_ = false;
  bool measurements_ = false;
  int remoteClients_ = 0;
  bool lastDrawHadTraces_ = false;
  bool singleTaken_ = false;   ///< SINGLE has taken a frame since it was armed
  scope::ReadoutTexts drawn_;  ///< the readouts in the picture
  int drawnTrigLevel_ = -1;
  scope::ReadoutTexts current_;
  scope::MeasurementBlock block_{};
  Measured measured_;
  bool measuredValid_ = false;
  Shown shown_;
  std::unique_ptr<scope::OverlayLayer> layer_;  ///< large: kept off the stack
  QTimer check_;
};

}  // namespace app::screen
