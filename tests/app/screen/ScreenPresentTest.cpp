// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows of the scope screen and the "Trg" lamp, pixel for pixel, and that only
// what changed is presented: the real window, shown on the offscreen platform (whose backing store
// is what a user would see) and, run again under Xvfb, on X11, where both go straight to the X
// server and what the server shows is read back.

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTest>
#include <utility>
#include <vector>

#include "app/platform/X11Presenter.h"
#include "app/screen/ScreenImage.h"
#include "app/screen/ScreenMenu.h"
#include "app/screen/TriggerLamp.h"
#include "tests/app/platform/X11WindowPixels.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app::platform;
using namespace app::screen;
using namespace scope;

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;

std::vector<std::uint32_t> Pixels(std::uint32_t value) {
  return std::vector<std::uint32_t>(kPixels, value);
}

struct ChangedAreaCase {
  const char* Name;
  std::vector<QPoint> ChangedPixels;
  QRect Area;  ///< empty when nothing changed
};

class ChangedAreaTest : public ::testing::TestWithParam<ChangedAreaCase> {};

TEST_P(ChangedAreaTest, IsTheSmallestRectangleAroundThePixelsThatDiffer) {
  const ChangedAreaCase& c = GetParam();
  const auto shown = Pixels(0xFF000040u);
  auto picture = shown;
  for (const QPoint p : c.ChangedPixels) picture[p.y() * kScreenWidth + p.x()] = 0xFFFFFF00u;
  const PictureArea area = ChangedArea(picture.data(), shown.data());
  ASSERT_EQ(area.Empty(), c.Area.isEmpty());
  if (area.Empty()) return;
  EXPECT_EQ(QRect(QPoint(area.Left, area.Top), QPoint(area.Right, area.Bottom)), c.Area);
}

constexpr int kRight = kScreenWidth - 1;
constexpr int kBottom = kScreenHeight - 1;

INSTANTIATE_TEST_SUITE_P(
    Pictures, ChangedAreaTest,
    ::testing::Values(
        ChangedAreaCase{"Identical", {}, QRect()},
        ChangedAreaCase{"FirstPixel", {{0, 0}}, QRect(0, 0, 1, 1)},
        ChangedAreaCase{"LastPixel", {{kRight, kBottom}}, QRect(kRight, kBottom, 1, 1)},
        ChangedAreaCase{"OneInsideRow", {{100, 75}}, QRect(100, 75, 1, 1)},
        ChangedAreaCase{"Diagonal", {{300, 12}, {5, 200}}, QRect(QPoint(5, 12), QPoint(300, 200))},
        ChangedAreaCase{"WidestInAMiddleRow",
                        {{150, 10}, {2, 60}, {310, 61}, {150, 90}},
                        QRect(QPoint(2, 10), QPoint(310, 90))},
        ChangedAreaCase{
            "Corners", {{0, 0}, {kRight, kBottom}}, QRect(0, 0, kScreenWidth, kScreenHeight)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ChangedAreaWithinTest, LooksOnlyWithinTheAreaItIsGiven) {
  const auto shown = Pixels(0xFF000040u);
  auto picture = shown;
  picture[5 * kScreenWidth + 5] = 0xFFFFFF00u;
  picture[100 * kScreenWidth + 200] = 0xFFFFFF00u;
  const PictureArea area = ChangedArea(picture.data(), shown.data(), {100, 50, 300, 200});
  ASSERT_FALSE(area.Empty());
  EXPECT_EQ(QRect(QPoint(area.Left, area.Top), QPoint(area.Right, area.Bottom)),
            QRect(200, 100, 1, 1));
  EXPECT_TRUE(ChangedArea(picture.data(), shown.data(), PictureArea::None()).Empty());
}

/// Every area the screen widget has presented: the regions of its paint events or, when it goes
/// straight to the X server, the areas it sent there (picked up by Look(), one per look).
class PresentRecorder : public QObject {
 public:
  explicit PresentRecorder(ScreenImage* screen)
      : screen_(screen), seen_(screen->DirectPresentCount()) {
    screen->installEventFilter(this);
  }
  void Look() {
    const std::uint64_t count = screen_->DirectPresentCount();
    if (count == seen_) return;
    presented.push_back(count == seen_ + 1 ? QRegion(screen_->LastDirectArea()) : QRegion());
    seen_ = count;
  }
  std::vector<QRegion> presented;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !screen_->PresentsDirectly())
      presented.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }

 private:
  ScreenImage* screen_;
  std::uint64_t seen_;
};

class ScreenPresentTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    form->Timer1->stop();  // only the redraws the test makes
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Settle();
    recorder = std::make_unique<PresentRecorder>(form->Image1);
  }

  /// Lets the event loop present what is pending and repaint; bounded.
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (recorder) recorder->Look();
  }

  /// The shown screen once it matches the picture, waiting a bounded time for an X server to
  /// carry out what it was sent; at once on the offscreen platform.
  bool ShowsThePicture() {
    return QTest::qWaitFor([this] { return ShownScreen() == PictureColours(); }, 2000);
  }

  /// What the window shows: its backing store, as the platform would put it on the screen.
  QImage ShownWindow() const {
    return form->screen()
        ->grabWindow(form->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  /// What the window shows where the screen widget lies, as 0x00BBGGRR colours.
  std::vector<std::uint32_t> ShownScreen() const {
    const QPoint at = form->Image1->mapTo(form.get(), QPoint(0, 0));
    const QImage window = ShownWindow();
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const QRgb pixel = window.pixel(at.x() + x, at.y() + y);
        colours.push_back(
            static_cast<std::uint32_t>(qRed(pixel) | qGreen(pixel) << 8 | qBlue(pixel) << 16));
      }
    }
    return colours;
  }

  std::vector<std::uint32_t> PictureColours() const {
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x)
        colours.push_back(std::as_const(*form->Image1).Picture().ColorAt(x, y));
    }
    return colours;
  }

  const std::vector<QRegion>& Presented() const { return recorder->presented; }

  /// Channel 1 flat at `level` over the first `count` slots; channel 2 empty.
  void Trace(int level, int count) {
    for (int slot = 0; slot < count; ++slot) form->Instrument.Samples().Ch1.Samples[slot] = level;
    form->Instrument.Samples().Ch1.LastIndex = count;
    form->Instrument.Samples().Ch2.LastIndex = 0;
  }

  std::unique_ptr<PresentRecorder> recorder;
};

TEST_F(ScreenPresentTest, TheScreenAndTheLampGoStraightToTheServerOnlyOnX11) {
  const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
  EXPECT_EQ(X11Presenter::Available(), x11);
  EXPECT_EQ(form->Image1->PresentsDirectly(), x11);
  EXPECT_EQ(form->RB_TRGD->PresentsDirectly(), x11);
  EXPECT_TRUE(ShowsThePicture());
}

// With no signal the screen is cleared at every tick; a clear over a clear draws nothing, but
// anything else drawn since, or another colour or Pile, makes the next clear draw.
TEST_F(ScreenPresentTest, AClearOverAnUnchangedClearDrawsNothing) {
  form->ClearScreen();
  const std::vector<std::uint32_t> cleared = PictureColours();
  const std::uint64_t drawings = form->Image1->Drawings();
  form->ClearScreen();
  EXPECT_EQ(form->Image1->Drawings(), drawings);

  Trace(50, 100);
  form->RefreshScreen();
  ASSERT_NE(PictureColours(), cleared);
  form->ClearScreen();
  EXPECT_EQ(PictureColours(), cleared) << "the trace is wiped";

  form->ColorScreen = 0x00103050;
  form->ClearScreen();
  EXPECT_EQ(std::as_const(*form->Image1).Picture().ColorAt(1, 1), 0x00103050u)
      << "the new background";

  const QSignalBlocker onlyTheTick(form->CB_PILE);  // its click handler draws as well
  form->CB_PILE->setChecked(true);
  Trace(50, 100);
  form->RefreshScreen();
  form->ClearScreen();  // Pile keeps the trace
  const std::vector<std::uint32_t> piled = PictureColours();
  form->CB_PILE->setChecked(false);
  form->ClearScreen();
  EXPECT_NE(PictureColours(), piled) << "without Pile the trace is wiped";
  Settle();
  EXPECT_TRUE(ShowsThePicture());
}

TEST_F(ScreenPresentTest, AnUnchangedPictureIsNotPresentedAgain) {
  for (int i = 0; i < 3; ++i) {
    form->ClearScreen();  // what the no-signal rule does at every tick
    Settle();
  }
  Trace(50, 100);
  form->RefreshScreen();
  Settle();
  const std::size_t afterTrace = Presented().size();
  form->RefreshScreen();
  Settle();

  EXPECT_EQ(afterTrace, 1u) << "the grid was already shown; only the trace is new";
  EXPECT_EQ(Presented().size(), afterTrace) << "the same trace again";
  EXPECT_TRUE(ShowsThePicture());
}

TEST_F(ScreenPresentTest, OnlyWhatChangedIsRepainted) {
  Trace(50, 100);  // a flat line on row 75 from x = 0 up to x = 124, which stays unpainted
  form->RefreshScreen();
  Settle();
  ASSERT_EQ(Presented().size(), 1u);
  EXPECT_EQ(Presented()[0], QRegion(0, 75, 124, 1));

  Trace(-10, 100);  // moves from row 75 to row 135
  form->RefreshScreen();
  Settle();
  ASSERT_EQ(Presented().size(), 2u);
  EXPECT_EQ(Presented()[1], QRegion(0, 75, 124, 135 - 75 + 1));
  EXPECT_TRUE(ShowsThePicture());
}

TEST_F(ScreenPresentTest, TwoRedrawsBeforeTheLoopRunsPresentOnce) {
  Trace(50, 100);
  form->RefreshScreen();
  Trace(20, 100);
  form->RefreshScreen();
  Settle();
  ASSERT_EQ(Presented().size(), 1u);
  EXPECT_EQ(Presented()[0], QRegion(0, 105, 124, 1)) << "row 75 never showed";
  EXPECT_TRUE(ShowsThePicture());
}

// The setup panel covers part of the screen; what changed beneath it shows once it is closed.
TEST_F(ScreenPresentTest, WhatChangedUnderTheSetupPanelShowsWhenItCloses) {
  form->PB_SETTINGClick(form->PB_SETTING);  // open
  Settle();
  Trace(40, 249);
  form->RefreshScreen();
  Settle();
  Trace(-40, 249);
  form->RefreshScreen();
  Settle();
  form->PB_SETTINGClick(form->PB_SETTING);  // close
  Settle();
  EXPECT_TRUE(ShowsThePicture());
}

// A grab paints the widget into an image of its own; the window must still be told what changed.
TEST_F(ScreenPresentTest, AGrabIsNotTakenForWhatTheWindowShows) {
  Trace(50, 100);
  form->DrawGrid(form->Image1);
  form->DrawTraces(form->Image1, form->CurrentTraceView());
  form->Image1->grab();
  form->Image1->Present();
  Settle();
  EXPECT_TRUE(ShowsThePicture());
}

// The lamp repaints alone, painting its group box's look beneath itself; in the window it must look
// exactly as a plain radio button that lets the box show through, after it has gone on and off,
// lit or not, in the default and in another knob colour.
TEST_F(ScreenPresentTest, TheLampLooksAsIfItsGroupBoxShowedThrough) {
  QRadioButton plain(form->RB_TRGD->text(), form->GB_TRIG);
  plain.setAutoExclusive(false);
  plain.setFont(form->RB_TRGD->font());
  plain.setGeometry(form->RB_TRGD->geometry());
  plain.stackUnder(form->RB_TRGD);  // the lamp's place among the box's controls
  form->PB_RES->hide();             // as every tick hides it outside SINGLE
  const QRect lampInWindow(form->RB_TRGD->mapTo(form.get(), QPoint(0, 0)), form->RB_TRGD->size());
  for (const std::uint32_t knob : {form->ColorKnob, std::uint32_t{0x00205080}}) {
    form->ColorKnob = knob;
    form->ApplyColors();
    for (const bool lit : {false, true}) {
      form->RB_TRGD->hide();
      plain.setChecked(lit);
      plain.show();
      Settle();
      const QImage reference = ShownWindow().copy(lampInWindow);
      plain.hide();
      form->RB_TRGD->show();
      for (const bool state : {!lit, lit, !lit, lit}) {
        form->RB_TRGD->setChecked(state);
        Settle();
      }
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return ShownWindow().copy(lampInWindow) == reference; }, 2000))
          << "knob colour " << knob << (lit ? ", lit" : ", dark");
    }
  }
}

// A change of a few pixels goes to the X server in the request itself, a new picture through
// shared memory; the screen's own window shows each exactly as drawn, at the display's scale.
// Run under Xvfb at scale 1 and 2.
/// Whether the screen's X window shows its picture, every window pixel of it.
::testing::AssertionResult WindowShowsThePicture(const ScreenImage& screen) {
  const int m = X11Presenter::WholeScale(&screen);
  const std::vector<std::uint32_t> window = X11WindowPixels(
      static_cast<std::uint32_t>(screen.winId()), QRect(0, 0, kScreenWidth * m, kScreenHeight * m));
  if (window.size() != static_cast<std::size_t>(kPixels) * m * m) {
    return ::testing::AssertionFailure() << "the window could not be read back";
  }
  const std::uint32_t* picture = screen.Picture().Bits();
  int off = 0;
  for (int y = 0; y < kScreenHeight * m; ++y) {
    for (int x = 0; x < kScreenWidth * m; ++x) {
      const std::uint32_t want = picture[(y / m) * kScreenWidth + x / m] & 0x00FFFFFFu;
      off += window[static_cast<std::size_t>(y) * kScreenWidth * m + x] != want ? 1 : 0;
    }
  }
  if (off == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << off << " window pixels differ from the picture";
}

TEST_F(ScreenPresentTest, ASmallAndALargeChangeShowInTheScreensWindowAsDrawn) {
  if (!form->Image1->PresentsDirectly()) GTEST_SKIP() << "Qt shows the screen here";
  const int m = X11Presenter::WholeScale(form->Image1);
  const auto windowBytes = [m](QRect area) {
    return static_cast<std::size_t>(area.width()) * m * area.height() * m * 4;
  };
  const auto windowShowsThePicture = [&] { return WindowShowsThePicture(*form->Image1); };

  Trace(50, 100);
  form->RefreshScreen();
  Settle();
  ASSERT_EQ(Presented().size(), 1u);
  EXPECT_LE(windowBytes(form->Image1->LastDirectArea()), X11Presenter::kInlinePutBytes);
  EXPECT_TRUE(windowShowsThePicture()) << "after a small change";

  form->ColorScreen = 0x00103050;
  form->ClearScreen();
  Settle();
  ASSERT_EQ(Presented().size(), 2u);
  EXPECT_GT(windowBytes(form->Image1->LastDirectArea()), X11Presenter::kInlinePutBytes);
  EXPECT_TRUE(windowShowsThePicture()) << "after a whole new picture";
}

/// The window on a device that streams into it, ticked by hand.
class GrowingFramePresentTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(device.Ready());
    WriteSettings("[CommPort]\nPortNo=" + device.PortName() + "\n");
    MakeForm();
    form->Timer1->stop();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  PseudoTerminal device;
};

TEST_F(GrowingFramePresentTest, AFrameGrowingUnderTheOverlaysShowsInTheWindowAsDrawn) {
  // At "  1  S" each tick redraws only where the frame grew, under the readouts, measurements
  // and cursors; what the window shows is the picture after every tick.
  if (!form->Image1->PresentsDirectly()) GTEST_SKIP() << "Qt shows the screen here";
  form->CB_TMDIV->SetItemIndex(10);
  form->ScreenMenu->SetReadouts(true);
  form->ScreenMenu->SetMeasurements(true);
  form->ScreenMenu->SetCursors(true);
  const std::vector<std::uint8_t> frameStart = {0xFF};
  device.Send(frameStart);
  for (int tick = 0; tick < 16; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 2 * (1 + tick % 4); ++i) {
      bytes.push_back(static_cast<std::uint8_t>(0x80 + ((tick * 13 + i * 29) % 180) - 90));
    }
    device.Send(bytes);
    ASSERT_TRUE(AwaitWaitingAtPort(form->Instrument.Port().Handle, bytes.size()));
    form->Instrument.Countdowns().NoSignalMs = 300;  // a signal is present: no clear
    clock.now += 20;
    form->Timer1Timer(nullptr);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(WindowShowsThePicture(*form->Image1));
  }
}

}  // namespace
