// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowAutoSet.h"

#include "app/KARUmain.h"
#include "app/PanelBinding.h"
#include "app/screen/AnalysisMenu.h"
#include "app/screen/ScreenMenu.h"
#include "scope/BitmapFont.h"
#include "scope/PanelScale.h"
#include "wire/ControlFrameLayout.h"

namespace app {

namespace {

void Pick(panel::DropDownList* list, int index) {
  if (list->ItemIndex() != index) list->Pick(index);
}

void Move(panel::TrackBar* slider, int position) {
  if (slider->Position() != position) slider->setValue(position);
}

void Tick(panel::CheckBox* box, bool on) {
  if (box->Checked() != on) box->setChecked(on);
}

}  // namespace

WindowAutoSet::WindowAutoSet(TForm1& form) : form_(form), run_(form.Instrument, *this, this) {
  connect(&run_, &screen::AutoSetRun::Finished, this,
          [this] { releaseAfter_ = form_.Instrument.ControlFramesSent() + 1; });
}

std::uint64_t WindowAutoSet::Start() {
  if (!run_.Running()) {
    const scope::AcquisitionRecord& record = form_.Instrument.LastRecord();
    held_ = true;
    heldSequence_ = record.Sequence;
    heldControlFrames_ = record.ControlFramesBefore;
  }
  return run_.Start();
}

void WindowAutoSet::Attach() {
  if (!form_.ScreenMenu) return;
  connect(&form_.ScreenMenu->Analysis(), &screen::AnalysisMenu::AutoSetChosen, &run_,
          [this] { Start(); });
  connect(&run_, &screen::AutoSetRun::MessageChanged, this, [this] {
    if (!form_.Ready) return;
    if (form_.Instrument.Receiving()) {
      form_.RefreshScreen();
    } else {
      form_.ClearScreen();
    }
  });
}

void WindowAutoSet::DrawMessage(scope::ScreenPicture& picture, std::uint32_t ink,
                                std::uint32_t screen) {
  messageOnScreen_ = run_.ShowsNoSignal();
  if (!messageOnScreen_) return;
  const int left = (scope::kScreenWidth - scope::TextWidth(screen::kNoSignalText.size())) / 2;
  const int top = (scope::kScreenHeight - scope::kCellHeight) / 2;
  scope::DrawOutlinedText(picture, left, top, screen::kNoSignalText, ink, screen);
}

bool WindowAutoSet::Shown(int channel) const {
  const QString mode = form_.CB_VMODE->Text();
  return mode == QStringLiteral("BOTH") ||
         mode == (channel == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2"));
}

void WindowAutoSet::SetPanel(const scope::ScopePanel& panel) {
  // AUTO and Hold first, so that frames come whatever the rest does.
  Pick(form_.CB_TRG_MD, panel.TrigModeIndex);
  Tick(form_.CB_HOLD, panel.Hold);
  Tick(form_.CB_HX5, panel.Magnify);
  panel::DropDownList* const ranges[2] = {form_.CB_RNG1, form_.CB_RNG2};
  panel::TrackBar* const positions[2] = {form_.TB_OFS1, form_.TB_OFS2};
  panel::TrackBar* const gains[2] = {form_.TB_GAIN1, form_.TB_GAIN2};
  for (int ch = 0; ch < 2; ++ch) {
    const scope::ChannelPanel& channel = panel.Ch[ch];
    Pick(ranges[ch], channel.RangeIndex);
    Move(positions[ch], channel.Position);
    // The gain slider sends its maximum minus its place: X1 (code 0) is at the maximum.
    Move(gains[ch], gains[ch]->Max() - channel.GainCode);
  }
  Pick(form_.CB_TMDIV, panel.TimeBaseIndex);
  Pick(form_.CB_TRG_CH, panel.TrigSourceIndex);
  Move(form_.TB_TRGL, panel.TrigLevelPosition);
}

}  // namespace app
