// SPDX-License-Identifier: GPL-3.0-or-later
// The readouts, measurements, cursors and the remote mark are kept as drawn and painted again
// while they show the same: over a run of redraws in which the traces, the texts, the places and
// the ticks change, the window's picture is at every step the one a new window, drawing all of
// it for the first time in the same state, makes.

#include <QApplication>
#include <array>
#include <memory>
#include <vector>

#include "app/screen/ScreenMenu.h"
#include "scope/AcquisitionRecord.h"
#include "scope/Cursors.h"
#include "tests/support/FormFixture.h"

using namespace app;
using scope::CursorId;
using scope::CursorPositions;
using scope::kScreenHeight;
using scope::kScreenWidth;

namespace {

using Pixels = std::vector<std::uint32_t>;

Pixels CopyOf(const scope::ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kScreenWidth * kScreenHeight};
}

/// One redraw's state.
struct Step {
  const char* what;  ///< what changed since the step before
  bool readouts;
  bool measurements;
  bool cursors;
  int t1;           ///< column of the T1 cursor
  int range;        ///< CH1's range, an index of its list
  int shift;        ///< the traces moved along by this many slots
  int record;       ///< the record the readings use: an index into records_, or -1 for none
  int clients;      ///< remote clients connected
  bool cursorsCh2;  ///< the V cursors read CH2
};

constexpr int kT1 = 62;  ///< T1's own place
constexpr int kRange = 4;

// clang-format off
constexpr Step kSteps[] = {
    // what                                rdout  meas   curs   t1   range   shift rec cli  ch2
    {"the readouts ticked",                true,  false, false, kT1, kRange, 0,    -1, 0,   false},
    {"the traces moved",                   true,  false, false, kT1, kRange, 5,    -1, 0,   false},
    {"CH1's range turned",                 true,  false, false, kT1, 6,      5,    -1, 0,   false},
    {"the measurements ticked",            true,  true,  false, kT1, 6,      5,    -1, 0,   false},
    {"a record taken",                     true,  true,  false, kT1, 6,      9,    0,  0,   false},
    {"another record",                     true,  true,  false, kT1, 6,      9,    1,  0,   false},
    {"the cursors ticked",                 true,  true,  true,  kT1, 6,      9,    1,  0,   false},
    {"T1 moved",                           true,  true,  true,  40,  6,      9,    1,  0,   false},
    {"the traces moved under everything",  true,  true,  true,  40,  6,      21,   1,  0,   false},
    {"the V cursors read CH2",             true,  true,  true,  40,  6,      21,   1,  0,   true},
    {"a remote client",                    true,  true,  true,  40,  6,      21,   1,  1,   true},
    {"the readouts unticked",              false, true,  true,  40,  6,      21,   1,  1,   true},
    {"the range turned back",              false, true,  true,  40,  kRange, 21,   1,  1,   true},
    {"the measurements unticked",          false, false, true,  40,  kRange, 33,   1,  0,   true},
    {"the readouts again",                 true,  false, true,  kT1, kRange, 33,   1,  0,   false},
};
// clang-format on

class OverlayRedrawTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // Two frames of different squares on both channels.
    for (int r = 0; r < 2; ++r) {
      scope::AcquisitionRecord& record = records_[r];
      record = {};
      for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
          const int high = 30 + 20 * r + 10 * ch;
          record.Levels[ch][i] = (i / (20 + 5 * r)) % 2 ? -high : high;
        }
        record.Count[ch] = scope::kSamplesPerChannel;
      }
      record.Sequence = static_cast<std::uint64_t>(r) + 1;
    }
  }

  /// Brings a window to the step's state and redraws its screen: what is read first, then the
  /// ticks, so that a new window draws its extras from the whole state whenever it draws them.
  void Apply(TForm1& window, const Step& step) {
    screen::ScreenMenu& menu = *window.ScreenMenu;
    window.CB_RNG1->SetItemIndex(step.range);
    if (step.record >= 0) window.Instrument.Analysis().Take(records_[step.record]);
    scope::SampleStore& samples = window.Instrument.Samples();
    for (int slot = 0; slot < 250; ++slot) {
      samples.Ch1.Samples[slot] = (slot + step.shift) % 200 - 100;
      samples.Ch2.Samples[slot] = 100 - (slot * 2 + step.shift) % 200;
    }
    samples.Ch1.LastIndex = samples.Ch2.LastIndex = 249;
    CursorPositions places;
    places.Set(CursorId::T1, step.t1);
    menu.Cursors().SetPositions(places);
    menu.SetCursorChannel(step.cursorsCh2 ? 1 : 0);
    menu.SetRemoteClients(step.clients);
    menu.SetReadouts(step.readouts);
    menu.SetMeasurements(step.measurements);
    menu.SetCursors(step.cursors);
    window.RefreshScreen();
  }

  std::array<scope::AcquisitionRecord, 2> records_;
};

TEST_F(OverlayRedrawTest, EveryRedrawShowsWhatAFirstDrawingInTheSameStateShows) {
  TForm1& window = MakeForm();
  window.Timer1->stop();
  window.Instrument.SetClock(clock);
  Pixels before;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    Apply(window, step);
    const Pixels kept = CopyOf(window.Image1->Picture());
    EXPECT_NE(kept, before) << "the step changes nothing on the screen";
    before = kept;

    auto fresh = std::make_unique<TForm1>();
    fresh->Timer1->stop();
    fresh->Instrument.SetClock(clock);
    Apply(*fresh, step);
    EXPECT_EQ(kept, CopyOf(fresh->Image1->Picture()));
  }
}

TEST_F(OverlayRedrawTest, TheSameStateRedrawnGivesTheSamePicture) {
  // Painted from what was kept: the redraw over a screen drawn afresh is the first one again.
  TForm1& window = MakeForm();
  window.Timer1->stop();
  window.Instrument.SetClock(clock);
  const Step& everything = kSteps[10];
  Apply(window, everything);
  const Pixels first = CopyOf(window.Image1->Picture());
  for (int again = 0; again < 3; ++again) {
    window.RefreshScreen();
    EXPECT_EQ(CopyOf(window.Image1->Picture()), first) << again;
  }
}

TEST_F(OverlayRedrawTest, PileAfterRedrawsThatKeptTheLayersGetsBackWhatLayUnderTheCursors) {
  // Redraws that keep the cursors' and readouts' pixels still note what lies under the cursors,
  // so that once Pile keeps the picture a cursor moved away leaves exactly that behind.
  const auto run = [&](TForm1& window, int keptRedraws) {
    window.Timer1->stop();
    window.Instrument.SetClock(clock);
    Step step = kSteps[10];  // everything ticked
    for (int redraw = 0; redraw <= keptRedraws; ++redraw) {
      step.shift = 40 - 3 * (keptRedraws - redraw);  // the traces move under the cursors
      Apply(window, step);
    }
    window.CB_PILE->SetChecked(true);
    step.shift = 70;
    step.t1 = 150;
    Apply(window, step);
    return CopyOf(window.Image1->Picture());
  };
  TForm1& window = MakeForm();
  const Pixels afterKept = run(window, 6);
  auto fresh = std::make_unique<TForm1>();
  EXPECT_EQ(afterKept, run(*fresh, 0));
}

}  // namespace
