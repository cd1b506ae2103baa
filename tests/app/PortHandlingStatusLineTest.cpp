// SPDX-License-Identifier: GPL-3.0-or-later
// The status line of the "COM Port" page: the state of the line as the instrument tells it, and
// after a failed open the device and its cause in the words of the line on standard error; first
// run on ttyUSB0; the longest texts wrapped inside the page; nothing of it with the panel closed.

#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app;

namespace {

const std::string kNg = "message:\u3000ＣＯＭポート初期化 ＮＧ\u3000";
const std::string kNotFound =
    ": not found: check the name on the \"COM Port\" page, or plug the adapter in";

class PortStatusLineTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(device.Ready());
    clock.now = 1000;
  }

  TForm1& MakeFormOn(const std::string& port) {
    WriteSettings("[CommPort]\nPortNo=" + port + "\nBaud=57600\n");
    TForm1& window = MakeForm();
    window.Timer1->stop();  // only the ticks the test drives
    return window;
  }

  std::string Status() const { return form->L_PORT_STATUS->text().toStdString(); }

  /// Advances the clock by ms and runs one tick; what the port sent is thrown away.
  void Tick(std::uint32_t ms = 20) {
    clock.now += ms;
    form->Timer1Timer(nullptr);
    device.Drain();
  }

  PseudoTerminal device;
};

TEST_F(PortStatusLineTest, FirstRunOpensTtyUsb0OrShowsNgAndTellsWhy) {
  if (std::filesystem::exists("/dev/ttyUSB0")) GTEST_SKIP() << "an adapter is on ttyUSB0 here";
  testing::internal::CaptureStderr();
  TForm1& window = MakeForm();  // no settings file yet
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(window.ComboBox1->Text().toStdString(), "ttyUSB0");
  EXPECT_EQ(window.Instrument.Port().DevicePath, "/dev/ttyUSB0");
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg}));  // as for any port that is missing
  EXPECT_EQ(Status(), "/dev/ttyUSB0" + kNotFound);
  EXPECT_EQ(errors, "karu: " + Status() + "\n");  // the same words
}

TEST_F(PortStatusLineTest, AnOpenLineTellsWhetherSamplesComeAndWhenItHangsUp) {
  const std::string name = device.PortName();
  MakeFormOn(name);
  ASSERT_EQ(form->Instrument.Port().Opened, 1);
  EXPECT_EQ(Status(), name + " at 57600 baud: open, no signal");

  Tick();
  const std::vector<std::uint8_t> samples = {0xFF, 10, 20, 30, 40};
  ASSERT_TRUE(device.Send(samples));
  ASSERT_TRUE(AwaitWaitingAtPort(form->Instrument.Port().Handle, samples.size()));
  Tick();
  EXPECT_EQ(Status(), name + " at 57600 baud: open, receiving");

  Tick(400);  // nothing for longer than 300 ms
  EXPECT_EQ(Status(), name + " at 57600 baud: open, no signal");

  device.HangUp();
  Tick();
  ASSERT_TRUE(form->Instrument.Port().HungUp());
  EXPECT_EQ(Status(), "/dev/" + name + ": hung up: choose the port again once the device is back");
  EXPECT_TRUE(shown.empty());  // the line's changes bring no box
}

// The state and the cause stay the same from one missing port to the next: the line still names
// the port last tried.
TEST_F(PortStatusLineTest, EachOpenNamesThePortItTried) {
  TForm1& window = MakeFormOn("ttyKARU9");
  EXPECT_EQ(Status(), "/dev/ttyKARU9" + kNotFound);

  window.ComboBox1->SetText(QStringLiteral("ttyKARU8"));
  window.ComboBox1Change(window.ComboBox1);
  EXPECT_EQ(Status(), "/dev/ttyKARU8" + kNotFound);

  window.ComboBox1->SetText(QString::fromStdString(device.PortName()));
  window.ComboBox1Change(window.ComboBox1);
  EXPECT_EQ(Status(), device.PortName() + " at 57600 baud: open, no signal");
}

/// Rows of the widget's picture that hold any pixel other than the top-left one's.
int InkedRows(QWidget& widget, int& lastInkedColumn) {
  const QImage picture = widget.grab().toImage();
  const QRgb background = picture.pixel(0, 0);
  int rows = 0;
  lastInkedColumn = -1;
  for (int y = 0; y < picture.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) == background) continue;
      inked = true;
      lastInkedColumn = std::max(lastInkedColumn, x);
    }
    rows += inked ? 1 : 0;
  }
  return rows;
}

// The longest cause after a long stable link: wrapped at its words, and inside the link where a
// line is full, it stays inside the page, under the boxes.
TEST_F(PortStatusLineTest, LongTextsWrapInsideThePageUnderTheBoxes) {
  const std::string link = "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  TForm1& window = MakeFormOn(link);
  window.show();
  window.PB_SETTING->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QLabel& status = *window.L_PORT_STATUS;
  ASSERT_TRUE(status.isVisible());
  const int lineHeight = QFontMetrics(status.font()).height();

  for (const std::string& text :
       {Status(), "/dev/" + link +
                      ": busy, held by another program: close that program, then choose the port "
                      "again"}) {
    SCOPED_TRACE(text);
    status.setText(QString::fromStdString(text));
    EXPECT_LE(status.heightForWidth(status.width()), status.height());
    int lastInkedColumn = -1;
    // Drawn over several lines, none of them running past the right edge.
    EXPECT_GT(InkedRows(status, lastInkedColumn), 2 * lineHeight);
    EXPECT_LT(lastInkedColumn, status.width() - 1);
  }
  EXPECT_TRUE(window.TabSheet1->rect().contains(status.geometry()));
  EXPECT_GT(status.y(), window.CB_Br1->geometry().bottom());
  EXPECT_GT(status.y(), window.StaticText2->geometry().bottom());
}

TEST_F(PortStatusLineTest, WithTheSetupPanelClosedNothingOfItShows) {
  TForm1& window = MakeFormOn("ttyKARU9");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_FALSE(window.Panel1->isVisible());
  EXPECT_FALSE(window.L_PORT_STATUS->isVisible());

  window.PB_SETTING->click();
  EXPECT_TRUE(window.L_PORT_STATUS->isVisible());
  window.PB_SETTING->click();
  EXPECT_FALSE(window.L_PORT_STATUS->isVisible());
}

}  // namespace
