// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Auto-set on the window's side: the panel's controls as the auto-set moves them (a list's pick,
// a slider's move, a box's tick, so that the same handlers run as for a click), the run itself,
// and the menu's "Auto Set" item wired to it once the screen menu exists.

#include <QObject>
#include <cstdint>

#include "app/screen/AutoSetRun.h"
#include "scope/AcquisitionRecord.h"
#include "scope/ScreenPicture.h"

namespace app {

class TForm1;

class WindowAutoSet final : public QObject, public screen::AutoSetControls {
 public:
  explicit WindowAutoSet(TForm1& form);

  bool Shown(int channel) const override;
  void SetPanel(const scope::ScopePanel& panel) override;

  /// Starts an auto-set (none while one runs): its number, as AutoSetRun::Start.
  std::uint64_t Start();
  const screen::AutoSetRun& Run() const { return run_; }

  /// Whether the waits of the remote control are held at `record`: while an auto-set runs, and
  /// after it until a frame starts after the control frame carrying the panel it left, no
  /// frame counts as taken under the commands before it.
  bool HoldsWaits(const scope::AcquisitionRecord& record) const {
    return run_.Running() || (held_ && record.ControlFramesBefore < releaseAfter_);
  }
  /// Draws "no signal" over the screen while it is shown; whether the picture holds it is kept,
  /// so that a clear screen is drawn again when it goes.
  void DrawMessage(scope::ScreenPicture& picture, std::uint32_t ink, std::uint32_t screen);
  bool MessageOnScreen() const { return messageOnScreen_; }
  /// Once the window is built: the menu's item, and the screen drawn again for the message.
  void Attach();

  /// The last frame's number and control frames before it when the auto-set began.
  std::uint64_t HeldSequence() const { return heldSequence_; }
  std::uint64_t HeldControlFrames() const { return heldControlFrames_; }

 private:
  TForm1& form_;
  screen::AutoSetRun run_;
  bool messageOnScreen_ = false;
  bool held_ = false;
  std::uint64_t releaseAfter_ = 0;
  std::uint64_t heldSequence_ = 0;
  std::uint64_t heldControlFrames_ = 0;
};

}  // namespace app
