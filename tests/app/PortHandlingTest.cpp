// The window's serial port handling against a pseudo-terminal: the report after opening, the
// reopen at every user edit of the port and speed boxes, and nothing opened by the program's own
// changes of their texts.

#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "tests/app/FormFixture.h"
#include "tests/serial/SerialPortPseudoTerminal.h"

namespace {

const std::string kOk = "message:\u3000ＣＯＭポート初期化 ＯＫ\u3000";
const std::string kNg = "message:\u3000ＣＯＭポート初期化 ＮＧ\u3000";
constexpr char kMissingPort[] = "ttyKARU9";

class PortHandlingTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(device.Ready());
  }

  /// Builds the window with the port box naming port.
  TForm1& MakeFormOn(const std::string& port) {
    WriteSettings("[CommPort]\nPortNo=" + port + "\nBaud=57600\n");
    return MakeForm();
  }

  QString DeviceName() const { return QString::fromStdString(device.PortName()); }

  PseudoTerminal device;
};

TEST_F(PortHandlingTest, StartUpOnAPortThatOpensIsSilentAndSoIsOpenPortWithoutReport) {
  TForm1& window = MakeFormOn(device.PortName());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.SerialPort.Opened, 1);

  window.OpenPort(false);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.SerialPort.Opened, 1);
}

TEST_F(PortHandlingTest, APortThatDoesNotOpenBeepsThenShowsNgEvenWithoutReport) {
  TForm1& window = MakeFormOn(kMissingPort);
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg}));
  EXPECT_EQ(window.SerialPort.Opened, 0);

  shown.clear();
  window.OpenPort(false);
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg}));
}

TEST_F(PortHandlingTest, EveryUserEditOfThePortNameReopensWithItsReport) {
  TForm1& window = MakeFormOn(device.PortName());
  QLineEdit* edit = window.ComboBox1->lineEdit();

  QTest::keyClick(edit, Qt::Key_Z);  // "pts/Nz" names no device
  EXPECT_EQ(window.ComboBox1->Text(), DeviceName() + "z");
  EXPECT_EQ(window.SerialPort.Opened, 0);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(window.SerialPort.Opened, 1);

  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg, "beep", kOk}));
}

TEST_F(PortHandlingTest, PickingAPortFromTheListReopensWithItsReport) {
  TForm1& window = MakeFormOn(kMissingPort);
  window.ComboBox1->SetItems({DeviceName(), QString::fromLatin1(kMissingPort)});
  window.ComboBox1->setCurrentIndex(1);  // the program's own choice opens nothing
  shown.clear();

  QTest::keyClick(window.ComboBox1, Qt::Key_Up);  // the user picks the item above
  EXPECT_EQ(window.ComboBox1->Text(), DeviceName());
  EXPECT_EQ(window.SerialPort.Opened, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kOk}));
}

TEST_F(PortHandlingTest, SpeedTypedAs9600OpensAt9600WithTwoMillisecondsPerByte) {
  TForm1& window = MakeFormOn(device.PortName());
  window.CB_Br1->SetText(QStringLiteral("960"));
  QTest::keyClick(window.CB_Br1->lineEdit(), Qt::Key_0);

  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kOk}));
  EXPECT_EQ(window.SerialPort.Dcb.BaudRate, 9600u);
  EXPECT_EQ(window.SerialPort.Timeouts.WriteTotalTimeoutMultiplier, 2u);
}

TEST_F(PortHandlingTest, PickingASpeedFromTheListReopensAtThatSpeed) {
  TForm1& window = MakeFormOn(device.PortName());
  window.CB_Br1->setCurrentIndex(1);  // "57600", chosen by the program: nothing opens
  EXPECT_TRUE(shown.empty());

  QTest::keyClick(window.CB_Br1, Qt::Key_Up);  // the user picks "38400"
  EXPECT_EQ(window.CB_Br1->Text(), QStringLiteral("38400"));
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kOk}));
  EXPECT_EQ(window.SerialPort.Dcb.BaudRate, 38400u);
  EXPECT_EQ(window.SerialPort.Timeouts.WriteTotalTimeoutMultiplier, 1u);
}

TEST_F(PortHandlingTest, TextsSetByTheProgramOpenNothing) {
  TForm1& window = MakeFormOn(device.PortName());
  window.ComboBox1->SetText(QString::fromLatin1(kMissingPort));
  window.CB_Br1->SetText(QStringLiteral("abc"));

  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.SerialPort.Opened, 1);
  EXPECT_EQ(window.SerialPort.Dcb.BaudRate, 57600u);
}

TEST_F(PortHandlingTest, RefillingThePortListKeepsTheTextAndTheOpenPort) {
  TForm1& window = MakeFormOn(device.PortName());
  window.ComboBox1->SetItems({QStringLiteral("ttyKARU1"), QStringLiteral("ttyKARU2")});

  window.ListPorts(window.ComboBox1);
  EXPECT_EQ(window.ComboBox1->Text(), DeviceName());
  EXPECT_LE(window.ComboBox1->count(), 20);
  EXPECT_EQ(window.ComboBox1->findText(QStringLiteral("ttyKARU1")), -1);  // the list is refilled
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.SerialPort.Opened, 1);
}

}  // namespace
