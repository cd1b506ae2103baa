// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Cursors" tick and the trigger mark's drag, on the scope screen. A left press within a few
// pixels of a cursor's line grabs it, moving drags it and the release lets go; with "Readouts"
// ticked, a press on the trigger mark drags the trigger level slider the same way and shows the
// level in volts beside the mark meanwhile. Keyboard, while "Cursors" is ticked: Ctrl+1..4 picks
// T1, T2, V1 or V2, Ctrl+arrows move it a pixel, Ctrl+Shift+arrows to the next division. The
// screen is redrawn as last drawn with the cursors in their new place; nothing is allocated per
// redraw. The cursors' drawing is kept (scope::OverlayLayer) and painted again as it was while
// their places, texts and ink stay; the texts are made again only when the places, the channel
// or the scales they read change.

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/screen/ScreenRedraw.h"
#include "scope/CursorRenderer.h"
#include "scope/Cursors.h"
#include "scope/OverlayRenderer.h"
#include "scope/PanelScale.h"

class QShortcut;
class QWidget;

namespace app::instrument {
class ScopeInstrument;
}  // namespace app::instrument

namespace app::screen {

class ScreenImage;
class TriggerLevelControl;

class ScreenCursors : public QObject {
  Q_OBJECT
 public:
  /// Watches the screen's pointer events and the window's keys; the instrument, the panel and
  /// the screen must outlive it.
  ScreenCursors(QWidget& window, ScreenImage& screen, const instrument::ScopeInstrument& instrument,
                ScreenRedraw& redraw, QObject* parent);
  ~ScreenCursors() override;

  /// The slider that dragging the trigger mark moves; none: the mark does not move.
  void SetTriggerLevelControl(TriggerLevelControl* control) { triggerLevel_ = control; }

  void SetShown(bool on);
  bool Shown() const { return shown_; }
  /// Whether the trigger mark is on the screen to be dragged.
  void SetTriggerMarkShown(bool on);
  void SetPositions(const scope::CursorPositions& positions) { positions_ = positions; }
  const scope::CursorPositions& Positions() const { return positions_; }
  /// 0 for CH1, 1 for CH2: whose volts the V cursors read.
  void SetChannel(int channel) { channel_ = channel == 1 ? 1 : 0; }
  int Channel() const { return channel_; }
  void SetColor(std::uint32_t color) { color_ = color; }  ///< 0x00BBGGRR
  /// The cursor the keyboard moves, drawn solid; none until one is picked or grabbed.
  std::optional<scope::CursorId> Active() const { return active_; }

  /// Whether the next redraw has anything to do here.
  bool Draws() const { return shown_ || draggingTrigger_ || !underlay_->Empty(); }
  /// Before a redraw: makes the cursors' layer again when what it shows has changed, and tells
  /// whether the redraw may keep the layer (scope::ScreenPicture::RestoreBase): it paints what it
  /// painted last time, or nothing, as last time.
  bool PrepareLayer(const ScreenInks& inks);
  /// Before the readouts and measurements: puts back what the last drawing covered where the
  /// picture kept it, then draws the cursors when they are shown.
  void DrawUnder(ScreenImage* image, bool traces, const ScreenInks& inks);
  /// After them: the trigger level beside its mark while it is dragged.
  void DrawOver(ScreenImage* image, const ScreenInks& inks);

  /// Redraws the screen as it was last drawn, when it may be drawn.
  void Redraw();

 signals:
  /// A cursor was moved: the settings file keeps its place.
  void Moved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Press(int x, int y);
  bool Drag(int x, int y);
  bool Release();
  void Hover(int x, int y);
  bool OnTriggerMark(int x, int y) const;
  void Pick(scope::CursorId id);
  /// A step of the keyboard: `along` < 0 left or up, > 0 right or down.
  void Step(bool vertical, int along, bool byDivision);
  std::uint32_t Ink(const ScreenInks& inks) const;
  /// The readout's texts for the places, channel and scales now, made again only when they changed.
  void UpdateTexts();

  ScreenImage& screen_;
  const instrument::ScopeInstrument& instrument_;
  ScreenRedraw& redraw_;
  TriggerLevelControl* triggerLevel_ = nullptr;
  bool shown_ = false;
  bool triggerMarkShown_ = false;
  scope::CursorPositions positions_;
  int channel_ = 0;
  std::uint32_t color_ = scope::kDefaultCursorColor;
  std::optional<scope::CursorId> active_;
  std::optional<scope::CursorId> grabbed_;
  bool draggingTrigger_ = false;
  int triggerGrabOffset_ = 0;  ///< pointer row minus the mark's row at the press
  bool lastDrawHadTraces_ = false;
  QShortcut* shortcuts_[12] = {};
  int shortcutCount_ = 0;
  scope::CursorTexts texts_;
  bool textsValid_ = false;
  scope::CursorPositions textsPositions_;  ///< what texts_ were made from
  scope::ScopePanel textsPanel_{};
  int textsChannel_ = 0;
  /// What the layer shows: the cursors' places, the one drawn solid, the texts and the inks.
  scope::CursorPositions layerPositions_;
  std::optional<scope::CursorId> layerActive_;
  scope::CursorTexts layerTexts_;
  scope::CursorInks layerInks_{};
  std::unique_ptr<scope::OverlayLayer> layer_;  ///< large: kept off the stack
  int layerUnderAreas_ = 0;                     ///< the underlay's areas saved for the layer
  scope::FixedText triggerText_;
  std::unique_ptr<scope::CursorUnderlay> underlay_;  ///< large: kept off the stack
};

}  // namespace app::screen
