// SPDX-License-Identifier: GPL-3.0-or-later
// The scope screen on a display scaled by a factor that is not whole, as the X server shows it:
// the whole window read back, and the screen's device pixels compared with the picture laid over
// them by scope::ScaledScreen, which keeps every graticule line equally wide. Runs under Xvfb at
// 125, 150 and 175 % (QT_SCALE_FACTOR); on other platforms and at whole scales it skips.

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <vector>

#include "app/screen/ScreenImage.h"
#include "scope/ScaledScreen.h"
#include "scope/ScreenRenderer.h"
#include "tests/support/FormFixture.h"

using namespace scope;

namespace {

constexpr int kWaitMs = 2000;

// The window pixel an exact edge falls on: a pixel belongs to a widget when its centre does.
int Edge(qreal exact) {
  return static_cast<int>(std::floor(exact + 0.5));
}

class ScaledScreenImageTest : public FormTest, public QObject {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      GTEST_SKIP() << "needs an X server";
    }
    MakeForm();
    form->Timer1->stop();  // only the redraws the test makes
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    scale = form->devicePixelRatio();
    if (scale == std::round(scale)) GTEST_SKIP() << "at a whole scale the screen is in blocks";
    form->Image1->installEventFilter(this);
    form->ClearScreen();
    Settle();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      painted.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }

  /// Lets the event loop present what is pending and repaint; bounded.
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  /// The screen's place in the window, in the window's device pixels.
  QRect DeviceScreen() const {
    const QPointF at = QPointF(form->Image1->mapTo(form.get(), QPoint(0, 0))) * scale;
    const QPoint topLeft(Edge(at.x()), Edge(at.y()));
    return {topLeft, QPoint(Edge(at.x() + kScreenWidth * scale) - 1,
                            Edge(at.y() + kScreenHeight * scale) - 1)};
  }

  /// What the X server shows where the screen lies.
  QImage Shown() const {
    return form->screen()
        ->grabWindow(form->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(DeviceScreen());
  }

  /// The picture laid over the screen's device pixels.
  QImage Laid() const {
    const QSize size = DeviceScreen().size();
    ScaledScreen layout;
    layout.Fit(size.width(), size.height(), GraticuleLineWidth(scale));
    QImage image(size, QImage::Format_RGB32);
    layout.Draw(std::as_const(*form->Image1).Picture(), {0, 0, size.width() - 1, size.height() - 1},
                reinterpret_cast<std::uint32_t*>(image.bits()),
                static_cast<int>(image.bytesPerLine() / 4));
    return image;
  }

  /// Device pixels of the screen whose colour differs from the laid-out picture's.
  int PixelsOff() const {
    const QImage shown = Shown();
    const QImage laid = Laid();
    if (shown.size() != laid.size()) return shown.width() * shown.height() + 1;
    int off = 0;
    for (int y = 0; y < laid.height(); ++y) {
      for (int x = 0; x < laid.width(); ++x) {
        if ((shown.pixel(x, y) & 0xFFFFFFu) != (laid.pixel(x, y) & 0xFFFFFFu)) ++off;
      }
    }
    return off;
  }

  /// The window once it shows the laid-out picture, waiting a bounded time for the X server.
  ::testing::AssertionResult ShowsTheLaidPicture() {
    if (QTest::qWaitFor([this] { return PixelsOff() == 0; }, kWaitMs)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << PixelsOff() << " screen pixels differ";
  }

  /// Channel 1 flat at `level` over the first `count` slots; channel 2 empty.
  void Trace(int level, int count) {
    for (int slot = 0; slot < count; ++slot) form->Instrument.Samples().Ch1.Samples[slot] = level;
    form->Instrument.Samples().Ch1.LastIndex = count;
    form->Instrument.Samples().Ch2.LastIndex = 0;
  }

  qreal scale = 1;
  std::vector<QRegion> painted;
};

TEST_F(ScaledScreenImageTest, TheWindowShowsTheGraticuleEvenlyPixelForPixel) {
  EXPECT_TRUE(ShowsTheLaidPicture());
  // Across a row of the window through the middle of the top division: the eleven lines.
  const QImage shown = Shown();
  const QRgb grid = shown.pixel(0, 0) & 0xFFFFFFu;  // the top left corner is on two lines
  const int y = Edge(15.5 * shown.height() / kScreenHeight);
  std::vector<int> starts;
  std::vector<int> widths;
  for (int x = 0; x < shown.width(); ++x) {
    if ((shown.pixel(x, y) & 0xFFFFFFu) != grid) continue;
    if (!starts.empty() && starts.back() + widths.back() == x) {
      ++widths.back();
    } else {
      starts.push_back(x);
      widths.push_back(1);
    }
  }
  ASSERT_EQ(starts.size(), 11u);
  for (const int width : widths) EXPECT_EQ(width, GraticuleLineWidth(scale));
  int minStep = shown.width();
  int maxStep = 0;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    minStep = std::min(minStep, starts[i] - starts[i - 1]);
    maxStep = std::max(maxStep, starts[i] - starts[i - 1]);
  }
  EXPECT_LE(maxStep - minStep, 1);
}

TEST_F(ScaledScreenImageTest, WhatChangesIsRepaintedThereAndTheWindowStillMatches) {
  Trace(50, 100);
  form->RefreshScreen();
  Settle();
  EXPECT_TRUE(ShowsTheLaidPicture()) << "a trace drawn";

  painted.clear();
  Trace(-10, 100);  // from row 75 to row 135, over the left half
  form->RefreshScreen();
  Settle();
  ASSERT_FALSE(painted.empty());
  const QRect repainted = painted.back().boundingRect();
  EXPECT_LT(repainted.height(), kScreenHeight) << "only around the two rows";
  EXPECT_LT(repainted.width(), kScreenWidth);
  EXPECT_TRUE(ShowsTheLaidPicture()) << "the trace moved";

  form->ClearScreen();
  Settle();
  EXPECT_TRUE(ShowsTheLaidPicture()) << "the trace wiped";
}

}  // namespace
