// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording played in the window in place of the port: "Open Recording…" in the screen's menu
// or --play FILE. While it plays, no port is open; its frames come at their recorded pace and
// the instrument takes each as it takes a frame of the line, so that every reading works on
// them. The knobs show each frame's recorded panel and stay so: a change by the user asks
// whether to stop playing, else the knob goes back. Stopping puts back the user's own panel and
// reopens the user's port; the settings file never sees the recorded panel.

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "record/RecordFormat.h"
#include "record/RecordingIndex.h"
#include "record/RecordingPlayer.h"
#include "remote/PlaybackCommands.h"
#include "scope/FixedText.h"
#include "scope/PanelScale.h"

class QShortcut;

namespace app {

class TForm1;
struct PanelBinding;

namespace screen {
class ScreenImage;
}  // namespace screen

class Playback final : public QObject, public ::remote::PlaybackControl {
  Q_OBJECT
 public:
  /// A child of the window; the window's controls, instrument and menu must be made.
  explicit Playback(TForm1& form);
  ~Playback() override;

  /// Plays the file from its first frame, in place of the port (or of the recording playing).
  /// False, with a box and a line on standard error saying why, when it cannot be played.
  bool Start(const QString& path);
  /// Back to the live port: the user's panel, the user's port opened again.
  void Stop();
  /// The window closes: the user's panel back on the knobs for the settings file, no port.
  void EndForClose();
  /// The close did not save and the window stays: a playing that EndForClose ended gives way to
  /// the user's port, as Stop does.
  void StayAfterFailedClose();
  bool Playing() const { return player_ != nullptr; }

  /// Whether a control is one of the knobs the recording sets (they follow it while it plays).
  static bool FollowsRecording(const PanelBinding& binding);
  /// Whether the control is held by the recording now: remote changes of it are not taken.
  bool Holds(const QObject* control) const;
  /// A port or speed entered while playing: asks whether to stop. True when the user keeps
  /// playing (the boxes are put back); false when the entry may go on and open its port.
  bool RefusesPortEntry();
  /// Runs `change` (a remote reset of the panel) without asking: the knobs the recording sets
  /// go back to it afterwards.
  template <class Change>
  void KeepingKnobs(Change change) {
    quiet_ = true;
    change();
    quiet_ = false;
    if (Playing()) ShowPanelOnKnobs(shownPanel_);
  }

  /// Moves on to the frames due now; the timer calls it every 20 ms while playing.
  void Advance();
  /// The strip (frame n/N, time, speed, state) and a mark of the line, drawn on the screen.
  void Draw(screen::ScreenImage* image, bool belowTopStrip, std::uint32_t screenInk);
  /// The strip's text as it is drawn now; empty while nothing plays.
  std::string StripText() const { return std::string(strip_.View()); }
  std::string MarkText() const { return std::string(mark_.View()); }
  /// "Export Frames…": the frames from the range's start to its end ([ and ] while playing; the
  /// whole recording when unset) to a file whose suffix names the format (.csv, .sr, .wav).
  void ExportFrames();
  /// The frames "[" and "]" marked (0 for the first); the whole recording while unset.
  std::size_t RangeStart() const { return rangeStart_; }
  std::size_t RangeEnd() const { return rangeEnd_; }
  void MarkRangeStart();
  void MarkRangeEnd();
  /// The file playing; empty while none.
  const QString& File() const { return path_; }

  // PlaybackControl: the keys and the remote commands.
  void Pause() override;
  void Resume() override;
  void Step() override { StepBy(1); }
  void StepBy(int delta);
  void SeekFrame(std::uint64_t number) override;
  void SeekSeconds(double seconds) override;
  bool SetSpeed(double speed) override;
  double Speed() const override;
  std::uint64_t Frame() const override;
  std::uint64_t FrameCount() const override;
  bool Paused() const override;
  bool Ended() const override;

 private:
  static std::int64_t NowNs();
  /// Reads frame `number`, sets the knobs to its panel and hands it to the instrument.
  void TakeFrame(std::size_t number);
  /// Sets the following knobs to the panel, without asking.
  void ShowPanelOnKnobs(const scope::ScopePanel& panel);
  /// A following knob changed: by the recording, or by the user (who is asked).
  void KnobChanged(const PanelBinding& binding);
  /// Ends playing: the user's panel back; the port is the caller's.
  void End();
  void MakeTexts();
  void RedrawIfTextsChanged();
  void ChangeSpeedStep(int direction);
  void AddKey(int key, void (Playback::*action)());
  void SetKeysEnabled(bool on);
  void TogglePause();
  void StepBack() { StepBy(-1); }
  void StepOn() { StepBy(1); }
  void GoToStart() { SeekFrame(1); }
  void Faster() { ChangeSpeedStep(1); }
  void Slower() { ChangeSpeedStep(-1); }

  /// The values of the knobs the recording sets, in the order of PanelBindings().
  using KnobValues = std::array<int, 32>;  ///< room for every row of the table
  KnobValues ReadKnobs() const;
  void WriteKnobs(const KnobValues& values);

  TForm1& form_;
  QTimer timer_;
  std::unique_ptr<record::RecordingFile> file_;
  std::unique_ptr<record::RecordingPlayer> player_;
  record::Record frame_{};          ///< the frame read last, kept for its whole record
  scope::ScopePanel shownPanel_{};  ///< the panel of the frame shown: what the knobs show
  QString path_;
  KnobValues userKnobs_{};  ///< the user's panel from before playing
  QString userPort_;
  QString userBaud_;
  bool applying_ = false;       ///< the knobs are being set by the recording
  bool asking_ = false;         ///< the question box is open: playing waits
  bool quiet_ = false;          ///< a remote change runs: no question, the knobs go back after
  bool endedForClose_ = false;  ///< EndForClose ended a playing: a failed save gives the port
  bool unreadable_ = false;     ///< a frame could not be read again: the file changed under us
  std::size_t rangeStart_ = 0;
  std::size_t rangeEnd_ = 0;
  bool rangeMarked_ = false;
  scope::FixedText strip_;
  scope::FixedText mark_;
  scope::FixedText drawnStrip_;
  scope::FixedText drawnMark_;
  std::array<QShortcut*, 10> keys_{};
  std::size_t keyCount_ = 0;
};

}  // namespace app
