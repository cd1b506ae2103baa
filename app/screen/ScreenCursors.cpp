// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ScreenCursors.h"

#include <QMouseEvent>
#include <QShortcut>
#include <QWidget>
#include <cmath>

#include "app/instrument/ScopeInstrument.h"
#include "app/platform/ExceptionDisplay.h"
#include "app/screen/ScreenImage.h"
#include "app/screen/TriggerLevelControl.h"
#include "scope/OverlayRenderer.h"

using app::platform::RunGuarded;
using scope::CursorId;
using scope::CursorInks;
using scope::IsTimeCursor;
using scope::MakeCursorTexts;
using scope::MakeTriggerLevelText;
using scope::PictureArea;
using scope::ReadableTextColor;
using scope::ReadCursors;
using scope::RenderCursors;
using scope::RenderTriggerLevelLabel;
using scope::ScreenArea;
using scope::ScreenPicture;
using scope::TriggerMarkArea;
using scope::TriggerPositionOfRow;

namespace app::screen {

namespace {

/// A press this far beside the trigger mark still takes it: the mark is small.
constexpr int kTriggerMarkSlackPixels = 3;

bool SameTexts(const scope::CursorTexts& a, const scope::CursorTexts& b) {
  for (int line = 0; line < scope::CursorTexts::kLines; ++line) {
    if (a.Line(line).View() != b.Line(line).View()) return false;
  }
  return true;
}

}  // namespace

ScreenCursors::ScreenCursors(QWidget& window, ScreenImage& screen,
                             const instrument::ScopeInstrument& instrument, ScreenRedraw& redraw,
                             QObject* parent)
    : QObject(parent),
      screen_(screen),
      instrument_(instrument),
      redraw_(redraw),
      underlay_(std::make_unique<scope::CursorUnderlay>()) {
  screen.installEventFilter(this);

  // Window-wide keys, live only while the cursors show: otherwise every control keeps its own.
  // A line edit claims its Ctrl+arrows (word moves) before these are looked at.
  const auto add = [&](QKeySequence keys, auto action) {
    auto* shortcut = new QShortcut(keys, &window, nullptr, nullptr, Qt::WindowShortcut);
    shortcut->setEnabled(false);
    connect(shortcut, &QShortcut::activated, this,
            [this, action] { RunGuarded([&] { action(); }); });
    shortcuts_[shortcutCount_++] = shortcut;
  };
  const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
  for (CursorId id : scope::kCursorIds) {
    add(QKeySequence(Qt::CTRL | digits[static_cast<int>(id)]), [this, id] { Pick(id); });
  }
  for (bool byDivision : {false, true}) {
    const Qt::KeyboardModifiers modifiers =
        byDivision ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    add(QKeySequence(modifiers | Qt::Key_Left),
        [this, byDivision] { Step(false, -1, byDivision); });
    add(QKeySequence(modifiers | Qt::Key_Right),
        [this, byDivision] { Step(false, 1, byDivision); });
    add(QKeySequence(modifiers | Qt::Key_Up), [this, byDivision] { Step(true, -1, byDivision); });
    add(QKeySequence(modifiers | Qt::Key_Down), [this, byDivision] { Step(true, 1, byDivision); });
  }
}

ScreenCursors::~ScreenCursors() = default;

void ScreenCursors::SetShown(bool on) {
  shown_ = on;
  for (int i = 0; i < shortcutCount_; ++i) shortcuts_[i]->setEnabled(on);
  if (!on) {
    grabbed_.reset();
    active_.reset();
  }
  screen_.setMouseTracking(shown_ || triggerMarkShown_);
  if (!shown_ && !triggerMarkShown_) screen_.unsetCursor();
}

void ScreenCursors::SetTriggerMarkShown(bool on) {
  triggerMarkShown_ = on;
  if (!on) draggingTrigger_ = false;
  screen_.setMouseTracking(shown_ || triggerMarkShown_);
  if (!shown_ && !triggerMarkShown_) screen_.unsetCursor();
}

std::uint32_t ScreenCursors::Ink(const ScreenInks& inks) const {
  return ReadableTextColor(inks.Screen, color_);
}

bool ScreenCursors::PrepareLayer(const ScreenInks& inks) {
  if (!shown_) return !layer_ || !layer_->Painted();
  UpdateTexts();
  const CursorInks cursorInks{inks.Screen, Ink(inks)};
  if (!layer_) layer_ = std::make_unique<scope::OverlayLayer>();
  if (!layer_->Made() || layerPositions_ != positions_ || layerActive_ != active_ ||
      !SameTexts(layerTexts_, texts_) || layerInks_.Screen != cursorInks.Screen ||
      layerInks_.Cursor != cursorInks.Cursor) {
    layerPositions_ = positions_;
    layerActive_ = active_;
    layerTexts_ = texts_;
    layerInks_ = cursorInks;
    layer_->Make([&](ScreenPicture& drawn) {
      RenderCursors(drawn, positions_, active_, texts_, cursorInks);
    });
  }
  return layer_->PaintsAsLastTime();
}

void ScreenCursors::DrawUnder(ScreenImage* image, bool traces, const ScreenInks& inks) {
  lastDrawHadTraces_ = traces;
  if (!shown_ && underlay_->Empty()) {
    if (layer_) layer_->Skipped();
    return;  // the picture is not even asked for
  }
  ScreenPicture& picture = image->Picture();
  if (picture.LayersKept() && shown_ && layer_ && layer_->Painted()) {
    // The layer is as painted last time and still shows outside the area to paint again: what
    // lies under it there is what was kept then.
    const PictureArea within = picture.LayerRepaintArea();
    underlay_->KeepFirst(layerUnderAreas_);
    underlay_->SaveAgain(picture, within);
    layer_->Paint(picture);
    underlay_->NoteDrawnAgain(picture, within);
    return;
  }
  underlay_->Restore(picture);
  if (layer_) layer_->Skipped();
  if (!shown_) return;
  PrepareLayer(inks);
  if (!layer_->Made()) {
    RenderCursors(picture, positions_, active_, texts_, layerInks_, underlay_.get());
    return;
  }
  scope::SaveUnderCursors(picture, positions_, *underlay_);
  layerUnderAreas_ = underlay_->Areas();
  layer_->Paint(picture);
  underlay_->NoteDrawn(picture);
}

void ScreenCursors::UpdateTexts() {
  // The volts and seconds of the last whole frame, on the scales it was taken under.
  const scope::ScopePanel panel = instrument_.ReadingPanel();
  if (textsValid_ && textsPositions_ == positions_ && textsPanel_ == panel &&
      textsChannel_ == channel_) {
    return;
  }
  MakeCursorTexts(ReadCursors(positions_, panel, channel_), channel_, texts_);
  textsValid_ = true;
  textsPositions_ = positions_;
  textsPanel_ = panel;
  textsChannel_ = channel_;
}

void ScreenCursors::DrawOver(ScreenImage* image, const ScreenInks& inks) {
  if (!draggingTrigger_ || !triggerMarkShown_) return;
  const scope::ScopePanel& panel = instrument_.Panel();
  MakeTriggerLevelText(panel, triggerText_);
  RenderTriggerLevelLabel(image->Picture(), panel.TrigLevelPosition, triggerText_,
                          CursorInks{inks.Screen, Ink(inks)}, underlay_.get());
}

void ScreenCursors::Redraw() {
  if (redraw_.ScreenReady()) redraw_.RedrawScreen(lastDrawHadTraces_);
}

bool ScreenCursors::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &screen_) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPointF at = mouse->position();
  const int x = static_cast<int>(std::floor(at.x()));
  const int y = static_cast<int>(std::floor(at.y()));
  bool taken = false;
  RunGuarded([&] {
    if (type == QEvent::MouseButtonPress) {
      taken = mouse->button() == Qt::LeftButton && Press(x, y);
    } else if (type == QEvent::MouseMove) {
      taken = (mouse->buttons() & Qt::LeftButton) != 0 && Drag(x, y);
      if (!taken && mouse->buttons() == Qt::NoButton) Hover(x, y);
    } else if (mouse->button() == Qt::LeftButton) {
      taken = Release();
    }
  });
  return taken;
}

bool ScreenCursors::OnTriggerMark(int x, int y) const {
  if (!triggerMarkShown_ || triggerLevel_ == nullptr) return false;
  const ScreenArea mark = TriggerMarkArea(triggerLevel_->Position());
  const ScreenArea grown{mark.Left - kTriggerMarkSlackPixels, mark.Top - kTriggerMarkSlackPixels,
                         mark.Right + kTriggerMarkSlackPixels,
                         mark.Bottom + kTriggerMarkSlackPixels};
  return grown.Contains(x, y);
}

bool ScreenCursors::Press(int x, int y) {
  // The small mark first: a voltage cursor's line may run through it.
  if (OnTriggerMark(x, y)) {
    draggingTrigger_ = true;
    triggerGrabOffset_ = y - triggerLevel_->Position();
    Redraw();
    return true;
  }
  CursorId id{};
  if (!shown_ || !positions_.Nearest(x, y, id)) return false;
  grabbed_ = id;
  active_ = id;
  Redraw();
  return true;
}

bool ScreenCursors::Drag(int x, int y) {
  if (draggingTrigger_) {
    const int position = TriggerPositionOfRow(y - triggerGrabOffset_, triggerLevel_->Minimum(),
                                              triggerLevel_->Maximum());
    if (position != triggerLevel_->Position()) {
      triggerLevel_->SetPosition(position);
      Redraw();
    }
    return true;
  }
  if (!grabbed_) return false;
  const scope::CursorPositions before = positions_;
  positions_.Set(*grabbed_, IsTimeCursor(*grabbed_) ? x : y);
  if (positions_ != before) {
    Redraw();
    emit Moved();
  }
  return true;
}

bool ScreenCursors::Release() {
  if (draggingTrigger_) {
    draggingTrigger_ = false;
    Redraw();  // without the level's label
    return true;
  }
  if (!grabbed_) return false;
  grabbed_.reset();
  return true;
}

void ScreenCursors::Hover(int x, int y) {
  CursorId id{};
  if (OnTriggerMark(x, y)) {
    screen_.setCursor(Qt::SizeVerCursor);
  } else if (shown_ && positions_.Nearest(x, y, id)) {
    screen_.setCursor(IsTimeCursor(id) ? Qt::SizeHorCursor : Qt::SizeVerCursor);
  } else {
    screen_.unsetCursor();
  }
}

void ScreenCursors::Pick(CursorId id) {
  active_ = id;
  Redraw();
}

void ScreenCursors::Step(bool vertical, int along, bool byDivision) {
  // The arrows along the picked cursor's own axis move it; with none picked, T1 takes left and
  // right, V1 up and down.
  if (!active_) active_ = vertical ? CursorId::V1 : CursorId::T1;
  if (IsTimeCursor(*active_) == vertical) return;
  if (byDivision) {
    positions_.MoveByDivisions(*active_, along);
  } else {
    positions_.MoveByPixels(*active_, along);
  }
  Redraw();
  emit Moved();
}

}  // namespace app::screen
