// SPDX-License-Identifier: GPL-3.0-or-later
// The setup panel over the live scope screen as a user sees it on an X display, where the screen
// has a window of its own that goes straight to the X server: the whole window is read back from
// the server, and the panel is driven with real pointer and key events (xdotool), not with events
// handed to the widgets. Runs under Xvfb (with its shared-memory extension) at scale 1 and 2; on
// any other platform there is nothing to see and the tests skip.

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/platform/X11Presenter.h"
#include "app/screen/ScreenImage.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app::platform;
using namespace scope;

namespace {

constexpr int kWaitMs = 3000;

class SetupPanelOverScreenTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      GTEST_SKIP() << "needs an X server";
    }
    MakeForm();
    form->Timer1->stop();  // the test draws the frames itself, at the same pace
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    scale = X11Presenter::WholeScale(form.get());
    ASSERT_GE(scale, 1);
    ASSERT_TRUE(form->Image1->PresentsDirectly()) << "an X server with shared memory";
    QObject::connect(&frames, &QTimer::timeout, [this] { DrawFrame(); });
    frames.setInterval(20);
  }

  /// A sawtooth over the whole width that moves at every frame, as a live signal does.
  void DrawFrame() {
    ++frameCount;
    for (int slot = 0; slot < 249; ++slot) {
      form->Instrument.Samples().Ch1.Samples[slot] =
          static_cast<std::int8_t>((slot * 3 + frameCount * 5) % 200 - 100);
    }
    form->Instrument.Samples().Ch1.LastIndex = 249;
    form->Instrument.Samples().Ch2.LastIndex = 0;
    form->RefreshScreen();
  }

  /// The whole window as the X server shows it, child windows included, in its own pixels.
  QImage ShownWindow() const {
    return form->screen()
        ->grabWindow(form->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  /// A widget's place in the window, in the window's pixels.
  QRect InWindow(const QWidget* widget) const {
    return {widget->mapTo(form.get(), QPoint(0, 0)) * scale, widget->size() * scale};
  }

  /// The screen's pixels that the window shows where `visible` holds, each compared with the
  /// picture pixel it magnifies; the count of those that differ.
  int ScreenPixelsOffPicture(const QImage& window, const QRegion& visible) const {
    const QRect screen = InWindow(form->Image1);
    const ScreenPicture& picture = std::as_const(*form->Image1).Picture();
    int off = 0;
    for (int y = 0; y < screen.height(); ++y) {
      for (int x = 0; x < screen.width(); ++x) {
        const QPoint at = screen.topLeft() + QPoint(x, y);
        if (!visible.contains(at)) continue;
        const std::uint32_t colour = picture.ColorAt(x / scale, y / scale);  // 0x00BBGGRR
        const QRgb expected = qRgb(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
        if (window.pixel(at) != expected) ++off;
      }
    }
    return off;
  }

  void Xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << "xdotool missing?";
  }

  /// A click of the first mouse button in the middle of `widget`, through the X server.
  void ClickOn(const QWidget* widget) {
    const QPoint at = InWindow(widget).center();
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
             QString::number(form->winId()), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
  }

  void OpenSetUpByClick() {
    ClickOn(form->PB_SETTING);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Panel1->isVisible(); }, kWaitMs));
    ASSERT_EQ(form->PB_SETTING->text(), QStringLiteral("Close SetUp"));
  }

  int scale = 0;
  int frameCount = 0;
  QTimer frames;
};

TEST_F(SetupPanelOverScreenTest, ThePanelShowsOverTheLiveScreenAndTheScreenComesBackWhenItCloses) {
  frames.start();
  OpenSetUpByClick();
  const QRect panel = InWindow(form->Panel1);
  const QImage expectedPanel = form->Panel1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(expectedPanel.size(), panel.size());

  // While frames keep coming, the panel stays in front, exactly as Qt paints it.
  const int openedAt = frameCount;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return frameCount > openedAt + 10 && ShownWindow().copy(panel) == expectedPanel; },
      kWaitMs))
      << "the panel's area does not show the panel";
  EXPECT_EQ(ShownWindow().copy(panel), expectedPanel) << "a frame drew over the panel";

  // Beside the panel the screen is live.
  frames.stop();
  const QRegion beside = QRegion(InWindow(form->Image1)) - panel;
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return ScreenPixelsOffPicture(ShownWindow(), beside) == 0; }, kWaitMs))
      << ScreenPixelsOffPicture(ShownWindow(), beside) << " pixels beside the panel are stale";

  // Closed, the whole screen shows the picture again, what changed under the panel included.
  frames.start();
  ClickOn(form->PB_SETTING);
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->Panel1->isHidden(); }, kWaitMs));
  const int closedAt = frameCount;
  ASSERT_TRUE(QTest::qWaitFor([&] { return frameCount > closedAt + 5; }, kWaitMs));
  frames.stop();
  const QRegion whole(InWindow(form->Image1));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return ScreenPixelsOffPicture(ShownWindow(), whole) == 0; }, kWaitMs))
      << ScreenPixelsOffPicture(ShownWindow(), whole) << " pixels of the screen are stale";
}

TEST_F(SetupPanelOverScreenTest, AClickAndATypedPortReachThePortBoxOverTheScreen) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  frames.start();
  OpenSetUpByClick();
  ASSERT_TRUE(InWindow(form->ComboBox1).intersects(InWindow(form->Image1)))
      << "the port box lies over the screen";

  ClickOn(form->ComboBox1->lineEdit());
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->ComboBox1->lineEdit()->hasFocus(); }, kWaitMs))
      << "the click did not reach the port box";
  Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
  Xdotool({QStringLiteral("type"), QString::fromStdString(device.PortName())});
  Xdotool({QStringLiteral("key"), QStringLiteral("Return")});  // the box takes a typed name
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return form->ComboBox1->Text() == QString::fromStdString(device.PortName()) &&
               form->Instrument.Port().Opened != 0;
      },
      kWaitMs))
      << "port box shows '" << form->ComboBox1->Text().toStdString()
      << "'; last report: " << (shown.empty() ? std::string("none") : shown.back());
  EXPECT_EQ(form->Instrument.Port().DevicePath, "/dev/" + device.PortName());
}

}  // namespace
