// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of the panel's controls: every remote name and every settings row has its
// control, and the instrument's value follows every change of a control, by the user or the
// program, before the control's own handlers run.

#include <QSignalSpy>
#include <set>

#include "app/PanelBinding.h"
#include "tests/support/FormFixture.h"

using namespace app;
using ::remote::PanelList;
using ::remote::PanelSlider;
using ::remote::PanelTick;

namespace {

TEST(PanelBinding, EveryRemoteNameHasARowOfItsKind) {
  for (PanelList list :
       {PanelList::TimeBase, PanelList::Range1, PanelList::Range2, PanelList::TriggerSource,
        PanelList::TriggerSlope, PanelList::TriggerMode, PanelList::VMode}) {
    EXPECT_EQ(BindingOf(list).RemoteList, list);
    EXPECT_NE(BindingOf(list).List, nullptr);
  }
  for (PanelSlider slider : {PanelSlider::Position1, PanelSlider::Position2, PanelSlider::Gain1,
                             PanelSlider::Gain2, PanelSlider::TriggerLevel}) {
    EXPECT_EQ(BindingOf(slider).RemoteSlider, slider);
    EXPECT_NE(BindingOf(slider).Slider, nullptr);
  }
  for (PanelTick tick :
       {PanelTick::Ac1, PanelTick::Ac2, PanelTick::Hold, PanelTick::Pile, PanelTick::Magnifier}) {
    EXPECT_EQ(BindingOf(tick).RemoteTick, tick);
    EXPECT_NE(BindingOf(tick).Tick, nullptr);
  }
}

TEST(PanelBinding, TheSettingsRowsComeFirstEachOnceInTheFilesOrder) {
  std::size_t row = 0;
  std::set<const void*> controls;
  for (const PanelBinding& binding : PanelBindings()) {
    const int kinds =
        (binding.List != nullptr) + (binding.Slider != nullptr) + (binding.Tick != nullptr);
    EXPECT_EQ(kinds, 1) << "one control a row";
    if (!binding.Key) continue;
    ASSERT_LT(row, settings::panel_keys::kControlKeys.size());
    EXPECT_EQ(binding.Key->Key, settings::panel_keys::kControlKeys[row].Key) << "row " << row;
    EXPECT_EQ(binding.Tick, nullptr) << "the file keeps no tick";
    ++row;
  }
  EXPECT_EQ(row, settings::panel_keys::kControlKeys.size());
}

class PanelValueTest : public FormTest {};

TEST_F(PanelValueTest, TheInstrumentsValueFollowsEveryChangeBeforeTheHandlersRun) {
  TForm1& window = MakeForm();
  QSignalSpy changed(&window.Instrument, &instrument::ScopeInstrument::PanelChanged);

  // Changes made by the program raise no handler, but the value follows them all the same.
  window.CB_RNG1->SetItemIndex(6);
  window.TB_GAIN2->SetPosition(0);
  window.TB_OFS1->SetPosition(40);
  window.CB_ACC2->SetChecked(true);
  const scope::ScopePanel& panel = window.Instrument.Panel();
  EXPECT_EQ(panel.Ch[0].RangeIndex, 6);
  EXPECT_EQ(panel.Ch[1].GainCode, window.TB_GAIN2->Max()) << "the gain as the frame sends it";
  EXPECT_EQ(panel.Ch[0].Position, 40);
  EXPECT_EQ(panel.Ch[0].PositionMax, window.TB_OFS1->Max());
  EXPECT_TRUE(panel.Ch[1].Ac);
  EXPECT_EQ(changed.count(), 4);
  window.CB_RNG1->SetItemIndex(6);
  EXPECT_EQ(changed.count(), 4) << "no change, no signal";

  // A handler of the control already reads the new value.
  bool magnifiedInHandler = false;
  QObject::connect(window.CB_HX5, &panel::CheckBox::Click, &window,
                   [&] { magnifiedInHandler = window.Instrument.Panel().Magnify; });
  window.CB_HX5->SetChecked(true);
  EXPECT_TRUE(magnifiedInHandler);
  EXPECT_EQ(window.Instrument.Panel(), ReadPanelValue(window));
}

}  // namespace
