// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's measurements read the last whole frame on the scales it was taken under: a range
// turned while a frame comes in changes nothing of that frame's block, and changes the block of
// a frame taken under it.

#include <cstring>
#include <memory>
#include <vector>

#include "app/screen/ScreenMenu.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app;

namespace {

class OverlayOfTheRecordTest : public FormTest {
 protected:
  /// A window on its own device, showing CH1 with the measurements ticked, on the 500mV range.
  struct Bench {
    PseudoTerminal device;
    std::unique_ptr<TForm1> window;
  };

  std::unique_ptr<Bench> Open() {
    auto bench = std::make_unique<Bench>();
    EXPECT_TRUE(bench->device.Ready());
    bench->window = std::make_unique<TForm1>();
    TForm1& window = *bench->window;
    window.Instrument.SetClock(clock);
    EXPECT_TRUE(window.Instrument.OpenPort(bench->device.PortName(), "57600"));
    window.CB_RNG1->SetItemIndex(4);
    window.ScreenMenu->SetMeasurements(true);
    window.Instrument.SendControlFrame();
    return bench;
  }

  static void Deliver(Bench& bench, const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(bench.device.Send(bytes));
    ASSERT_TRUE(AwaitWaitingAtPort(bench.window->Instrument.Port().Handle, bytes.size()));
    bench.window->Instrument.PumpReceive();
  }

  /// A square of +-40 levels on CH1, 50 samples a period; CH2 at 0.
  static std::vector<std::uint8_t> Square() {
    std::vector<std::uint8_t> frame{0xFF};
    for (int slot = 0; slot < 250; ++slot) {
      frame.push_back(static_cast<std::uint8_t>(128 + ((slot / 25) % 2 ? -40 : 40)));
      frame.push_back(128);
    }
    frame.push_back(0x00);
    return frame;
  }

  static bool SamePicture(TForm1& a, TForm1& b) {
    return std::memcmp(a.Image1->Picture().Bits(), b.Image1->Picture().Bits(),
                       sizeof(std::uint32_t) * scope::kScreenWidth * scope::kScreenHeight) == 0;
  }
};

TEST_F(OverlayOfTheRecordTest, ARangeTurnedDuringAFrameLeavesThatFramesMeasurementsAsTaken) {
  const std::vector<std::uint8_t> frame = Square();
  const std::vector<std::uint8_t> start(frame.begin(), frame.begin() + 200);
  const std::vector<std::uint8_t> rest(frame.begin() + 200, frame.end());

  auto steady = Open();  // the knob stays
  Deliver(*steady, start);
  Deliver(*steady, rest);

  auto turnedDuring = Open();  // the knob turns and goes out while the frame comes in
  Deliver(*turnedDuring, start);
  turnedDuring->window->CB_RNG1->SetItemIndex(6);
  turnedDuring->window->Instrument.SendControlFrame();
  Deliver(*turnedDuring, rest);

  auto turnedBefore = Open();  // the knob turns and goes out before the frame starts
  turnedBefore->window->CB_RNG1->SetItemIndex(6);
  turnedBefore->window->Instrument.SendControlFrame();
  Deliver(*turnedBefore, start);
  Deliver(*turnedBefore, rest);

  ASSERT_EQ(steady->window->Instrument.LastRecord().Sequence, 1u);
  ASSERT_EQ(turnedDuring->window->Instrument.LastRecord().Sequence, 1u);
  EXPECT_TRUE(SamePicture(*steady->window, *turnedDuring->window))
      << "the frame's block is on the range it was taken under";
  EXPECT_FALSE(SamePicture(*steady->window, *turnedBefore->window))
      << "a frame taken under the new range reads in its volts";
}

}  // namespace
