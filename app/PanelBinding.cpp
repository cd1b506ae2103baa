// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelBinding.h"

#include <array>

#include "app/KARUmain.h"
#include "wire/ControlFrameLayout.h"

using ::remote::PanelList;
using ::remote::PanelSlider;
using ::remote::PanelTick;
using scope::ScopePanel;
using settings::panel_keys::kControlKeys;

namespace app {

namespace {

template <int kChannel>
void SetRange(ScopePanel& p, int index, int) {
  p.Ch[kChannel].RangeIndex = index;
}
template <int kChannel>
void SetPosition(ScopePanel& p, int position, int maximum) {
  p.Ch[kChannel].Position = position;
  p.Ch[kChannel].PositionMax = maximum;
}
/// The gain goes into the value as the control frame sends it.
template <int kChannel>
void SetGain(ScopePanel& p, int position, int maximum) {
  p.Ch[kChannel].GainCode = wire::SentCode(maximum, position);
  p.Ch[kChannel].GainMax = maximum;
}
template <int kChannel>
void SetAc(ScopePanel& p, int ticked, int) {
  p.Ch[kChannel].Ac = ticked != 0;
}

// clang-format off
const std::array<PanelBinding, 18> kBindings = {{
    // control            settings row      remote name                      field
    {.List = &TForm1::CB_TMDIV,  .Key = &kControlKeys[0],  .RemoteList = PanelList::TimeBase,
     .Set = [](ScopePanel& p, int v, int) { p.TimeBaseIndex = v; }},
    {.List = &TForm1::CB_VMODE,  .Key = &kControlKeys[1],  .RemoteList = PanelList::VMode},
    {.List = &TForm1::CB_TRG_CH, .Key = &kControlKeys[2],  .RemoteList = PanelList::TriggerSource,
     .Set = [](ScopePanel& p, int v, int) { p.TrigSourceIndex = v; }},
    {.List = &TForm1::CB_TRG_MD, .Key = &kControlKeys[3],  .RemoteList = PanelList::TriggerMode,
     .Set = [](ScopePanel& p, int v, int) { p.TrigModeIndex = v; }},
    {.List = &TForm1::CB_TRG_EG, .Key = &kControlKeys[4],  .RemoteList = PanelList::TriggerSlope,
     .Set = [](ScopePanel& p, int v, int) { p.TrigSlopeIndex = v; }},
    {.Slider = &TForm1::TB_TRGL, .Key = &kControlKeys[5],  .RemoteSlider = PanelSlider::TriggerLevel,
     .Set = [](ScopePanel& p, int v, int) { p.TrigLevelPosition = v; }},
    {.List = &TForm1::CB_RNG1,   .Key = &kControlKeys[6],  .RemoteList = PanelList::Range1,
     .Set = SetRange<0>},
    {.List = &TForm1::CB_RNG2,   .Key = &kControlKeys[7],  .RemoteList = PanelList::Range2,
     .Set = SetRange<1>},
    {.Slider = &TForm1::TB_OFS1, .Key = &kControlKeys[8],  .RemoteSlider = PanelSlider::Position1,
     .Set = SetPosition<0>},
    {.Slider = &TForm1::TB_OFS2, .Key = &kControlKeys[9],  .RemoteSlider = PanelSlider::Position2,
     .Set = SetPosition<1>},
    {.Slider = &TForm1::TB_GAIN1, .Key = &kControlKeys[10], .RemoteSlider = PanelSlider::Gain1,
     .Set = SetGain<0>},
    {.Slider = &TForm1::TB_GAIN2, .Key = &kControlKeys[11], .RemoteSlider = PanelSlider::Gain2,
     .Set = SetGain<1>},
    {.Tick = &TForm1::CB_ACC1,   .RemoteTick = PanelTick::Ac1,       .Set = SetAc<0>},
    {.Tick = &TForm1::CB_ACC2,   .RemoteTick = PanelTick::Ac2,       .Set = SetAc<1>},
    {.Tick = &TForm1::CB_HOLD,   .RemoteTick = PanelTick::Hold,
     .Set = [](ScopePanel& p, int v, int) { p.Hold = v != 0; }},
    {.Tick = &TForm1::CB_PILE,   .RemoteTick = PanelTick::Pile},
    {.Tick = &TForm1::CB_HX5,    .RemoteTick = PanelTick::Magnifier,
     .Set = [](ScopePanel& p, int v, int) { p.Magnify = v != 0; }},
    {.Slider = &TForm1::TB_HX5,
     .Set = [](ScopePanel& p, int v, int) { p.MagnifyStart = v; }},
}};
// clang-format on

template <class Name, class Field>
const PanelBinding& Find(Name name, Field field) {
  for (const PanelBinding& binding : kBindings) {
    if (binding.*field == name) return binding;
  }
  return kBindings.front();  // every name has its row (checked by the tests)
}

}  // namespace

std::span<const PanelBinding> PanelBindings() {
  return kBindings;
}

ScopePanel ReadPanelValue(const TForm1& form) {
  ScopePanel panel{};
  for (const PanelBinding& binding : kBindings) {
    if (!binding.Set) continue;
    if (binding.List) {
      binding.Set(panel, (form.*binding.List)->ItemIndex(), 0);
    } else if (binding.Slider) {
      const panel::TrackBar* bar = form.*binding.Slider;
      binding.Set(panel, bar->Position(), bar->Max());
    } else {
      binding.Set(panel, (form.*binding.Tick)->Checked() ? 1 : 0, 0);
    }
  }
  return panel;
}

const PanelBinding& BindingOf(PanelList list) {
  return Find(list, &PanelBinding::RemoteList);
}
const PanelBinding& BindingOf(PanelSlider slider) {
  return Find(slider, &PanelBinding::RemoteSlider);
}
const PanelBinding& BindingOf(PanelTick tick) {
  return Find(tick, &PanelBinding::RemoteTick);
}

}  // namespace app
