// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recording: every frame the screen takes goes to a file with its arrival time and the control
// frame it was taken under, and the line's hang-ups, reopenings and port changes are marked in
// it. The disk is left to the writer's own thread; a frame costs a copy into its ring. While a
// recording runs, a red mark in the top left corner tells its length and size; a recording that
// fails stops with one box saying why, and the scope runs on.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>

#include "record/RecordWriter.h"
#include "scope/FixedText.h"
#include "scope/Readouts.h"

namespace app::instrument {
class ScopeInstrument;
}  // namespace app::instrument

namespace app::screen {

class ScreenImage;
class ScreenRedraw;

class ScreenRecorder : public QObject {
  Q_OBJECT
 public:
  /// How often the mark and the writer's state are looked at while nothing else redraws.
  static constexpr std::chrono::milliseconds kCheckInterval{1000};

  /// The instrument and the screen must outlive the recorder.
  ScreenRecorder(instrument::ScopeInstrument& instrument, ScreenImage& screen, ScreenRedraw& redraw,
                 QObject* parent);
  ~ScreenRecorder() override;

  /// Starts recording into the file, replacing a file or symlink there; false, after a box and a
  /// line on standard error saying why, when it holds a FIFO, a device or a folder (none of which
  /// is opened) or the file cannot be made.
  bool Start(const QString& path);
  /// Ends the recording, with what it holds on the disk.
  void Stop();
  bool Recording() const { return recording_; }

  /// Draws the mark over the picture just drawn while a recording runs.
  void Draw(ScreenImage* image, bool traces, bool belowTopStrip, std::uint32_t screen);

 signals:
  /// A recording started or ended (by hand or on a failure).
  void RecordingChanged(bool recording);

 private:
  void TakeFrame();
  void TakePortOpened();
  void TakeLineState(scope::LineState state);
  void Mark(record::MarkKind kind);
  /// Ends a failed recording once with its box; whether it had failed.
  bool EndIfFailed();
  void Check();
  void MakeMark(scope::FixedText& text) const;
  void RedrawMark();

  instrument::ScopeInstrument& instrument_;
  ScreenImage& screen_;
  ScreenRedraw& redraw_;
  record::RecordWriter writer_;
  bool recording_ = false;
  bool retiring_ = false;  ///< failed: its thread is still finishing, joined once it has
  QTimer check_;
  scope::FixedText drawn_;  ///< the mark in the picture; empty when none
  scope::FixedText current_;
  bool lastDrawHadTraces_ = false;
  std::string openedPort_;  ///< the port and speed last opened, to tell a change from a reopen
};

}  // namespace app::screen
