// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a widget's own X window clear of the widgets that Qt shows above it.
//
// A widget with a window of its own (the scope screen, the "Trg" lamp) lies above everything that
// Qt paints into the main window, whatever their order in Qt: the setup panel, opened over the
// screen, would be painted beneath the screen's window, hidden, and its clicks would go to the
// screen. So the window is cut to the part of the widget that no widget above it covers; what lies
// above then shows, and takes the mouse, through the cut. The cut follows every widget above it as
// it is shown, hidden, moved, resized or restacked, and widgets added later.

#include <QObject>
#include <QRegion>

class QWidget;

namespace app::platform {

class WindowAboveClip : public QObject {
  Q_OBJECT
 public:
  /// Watches the widgets above `widget` for as long as it lives (it owns the clip).
  explicit WindowAboveClip(QWidget* widget);
  /// The part of the widget that widgets above it cover, in its own coordinates.
  QRegion Covered() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Watches every sibling of the widget and of each of its ancestors below the window.
  void WatchAll();
  void Update();

  QWidget* widget_;
  QRegion applied_;  ///< the cut now in place
};

}  // namespace app::platform
