// SPDX-License-Identifier: GPL-3.0-or-later
// The window's serial port handling against a pseudo-terminal: the report after opening, one
// reopen and one report for each entry the user takes in the port and speed boxes, nothing opened
// by the program's own changes of their texts, and the cause of a failure on standard error.

#include <fcntl.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "serial/PortFailureText.h"
#include "serial/TerminalDevice.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/StableLink.h"

using namespace app::panel;
using namespace app;
using namespace serial;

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
  PseudoTerminal other;  ///< a second line to type in
};

TEST_F(PortHandlingTest, StartUpOnAPortThatOpensIsSilentAndSoIsOpenPortWithoutReport) {
  TForm1& window = MakeFormOn(device.PortName());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);

  window.OpenPort(false);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
}

TEST_F(PortHandlingTest, APortThatDoesNotOpenBeepsThenShowsNgEvenWithoutReport) {
  TForm1& window = MakeFormOn(kMissingPort);
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg}));
  EXPECT_EQ(window.Instrument.Port().Opened, 0);

  shown.clear();
  window.OpenPort(false);
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg}));
}

// Every open that reaches a device goes through here while a test counts.
int deviceOpens = 0;
int CountingOpen(const char* path, int flags) {
  ++deviceOpens;
  return open(path, flags);
}

// One step of the user (or of the program) on a box of the "COM Port" page.
struct Step {
  enum Kind { Type, Return, Tab, FocusIn, PickAbove, PickBelow, ProgramSets } kind;
  const char* text = "";  ///< what is typed or set; "$other" is a second device's name
};

struct EntryCase {
  const char* what;
  bool portBox;  ///< ComboBox1, else CB_Br1
  std::vector<Step> steps;
  int opens;                  ///< opens that reached a device
  std::vector<bool> reports;  ///< one per report: OK (true) or NG (false)
  const char* shownAfter;     ///< the box's text at the end; "$device", "$other" as above
};

// The window shown with its setup panel open, the focus in the chosen box, on `device` at 57600
// baud; a second device stands by to be typed in.
class PortEntryTest : public PortHandlingTest, public testing::WithParamInterface<EntryCase> {
 protected:
  void SetUp() override {
    PortHandlingTest::SetUp();
    ASSERT_TRUE(other.Ready());
    TForm1& window = MakeFormOn(device.PortName());
    ASSERT_EQ(window.Instrument.Port().Opened, 1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.PB_SETTING->click();
    box = GetParam().portBox ? window.ComboBox1 : window.CB_Br1;
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(box->hasFocus());
    window.ComboBox1->SetItems({QString::fromStdString(other.PortName()), DeviceName()});
    deviceOpens = 0;
    SetDeviceOpenCall(&CountingOpen);
  }
  void TearDown() override {
    SetDeviceOpenCall(nullptr);
    PortHandlingTest::TearDown();
  }

  /// The text with "$device" and "$other" put in for the devices' names.
  QString Expand(const char* text) const {
    return QString::fromUtf8(text)
        .replace(QStringLiteral("$device"), DeviceName())
        .replace(QStringLiteral("$other"), QString::fromStdString(other.PortName()));
  }

  void Run(const Step& step) {
    switch (step.kind) {
      case Step::Type:
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, Expand(step.text));
        break;
      case Step::Return:
        QTest::keyClick(box, Qt::Key_Return);
        break;
      case Step::Tab:
        QTest::keyClick(box, Qt::Key_Tab);
        break;
      case Step::FocusIn:
        box->setFocus(Qt::MouseFocusReason);
        break;
      case Step::PickAbove:
        QTest::keyClick(box, Qt::Key_Up);
        break;
      case Step::PickBelow:
        QTest::keyClick(box, Qt::Key_Down);
        break;
      case Step::ProgramSets:
        box->SetText(Expand(step.text));
        break;
    }
  }

  EditCombo* box = nullptr;
};

TEST_P(PortEntryTest, EachTakenEntryReopensOnceAndReportsOnce) {
  for (const Step& step : GetParam().steps) Run(step);

  std::vector<std::string> expected;
  for (bool ok : GetParam().reports) {
    expected.push_back("beep");
    expected.push_back(ok ? kOk : kNg);
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(deviceOpens, GetParam().opens);
  EXPECT_EQ(box->Text(), Expand(GetParam().shownAfter));
  if (!GetParam().reports.empty()) {
    // After a taken change the boxes show what the port was last opened with.
    EXPECT_EQ(form->ComboBox1->Text().toStdString(), form->Instrument.Port().DevicePath.substr(5));
    EXPECT_EQ(form->CB_Br1->Text(), QString::number(form->Instrument.Port().BaudRate));
  }
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Entries, PortEntryTest,
    testing::Values(
        EntryCase{
            "SpeedTypedWithReturn", false, {{S::Type, "38400"}, {S::Return}}, 1, {true}, "38400"},
        EntryCase{
            "SpeedTypedThenFocusLeaves", false, {{S::Type, "38400"}, {S::Tab}}, 1, {true}, "38400"},
        EntryCase{"SpeedTypedNotFinished", false, {{S::Type, "38400"}}, 0, {}, "38400"},
        EntryCase{"FocusInAndOutWithoutAnEdit",
                  false,
                  {{S::Tab}, {S::FocusIn}, {S::Tab}},
                  0,
                  {},
                  "57600"},
        EntryCase{"SpeedInUseTypedAgain",
                  false,
                  {{S::Type, "57600"}, {S::Return}, {S::Tab}},
                  0,
                  {},
                  "57600"},
        EntryCase{"SpeedWithTrailingWordsShowsTheSpeedOpened",
                  false,
                  {{S::Type, "38400 baud"}, {S::Return}},
                  1,
                  {true},
                  "38400"},
        EntryCase{
            "SpeedThatFailsShowsWhatWasTried", false, {{S::Type, "0"}, {S::Tab}}, 1, {false}, "0"},
        EntryCase{"ReturnTwiceReopensOnce",
                  false,
                  {{S::Type, "38400"}, {S::Return}, {S::Return}, {S::Tab}},
                  1,
                  {true},
                  "38400"},
        EntryCase{"SpeedPickedFromTheList", false, {{S::PickAbove}}, 1, {true}, "38400"},
        EntryCase{"ProgramSetTextThenFocusLeaves",
                  false,
                  {{S::ProgramSets, "38400"}, {S::Tab}},
                  0,
                  {},
                  "38400"},
        EntryCase{"PortTypedKeyByKeyAndFinished",
                  true,
                  {{S::Type, "$other"}, {S::Return}},
                  1,
                  {true},
                  "$other"},
        EntryCase{"PortMissingThenFocusLeaves",
                  true,
                  {{S::Type, kMissingPort}, {S::Tab}},
                  0,
                  {false},
                  kMissingPort},
        EntryCase{
            "PortInUseTypedAgain", true, {{S::Type, "$device"}, {S::Return}}, 0, {}, "$device"},
        EntryCase{"PortPickedFromTheList", true, {{S::PickAbove}}, 1, {true}, "$other"},
        // The box takes the names that --port takes: "/dev/" typed before the name is taken off.
        EntryCase{"PortTypedAsItsDevicePath",
                  true,
                  {{S::Type, "/dev/$other"}, {S::Return}},
                  1,
                  {true},
                  "$other"},
        EntryCase{"PortInUseTypedAsItsDevicePath",
                  true,
                  {{S::Type, "/dev/$device"}, {S::Return}},
                  0,
                  {},
                  "$device"},
        EntryCase{"PortMissingThenTheOneInUseAgain",
                  true,
                  {{S::Type, kMissingPort}, {S::Return}, {S::Type, "$device"}, {S::Return}},
                  1,
                  {false, true},
                  "$device"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PortHandlingTest, AfterAHangUpTheSameEntryOpensAgain) {
  TForm1& window = MakeFormOn(device.PortName());
  ASSERT_EQ(window.Instrument.Port().Opened, 1);
  QTest::keyClick(window.ComboBox1, Qt::Key_Return);  // the port in use: nothing happens
  EXPECT_TRUE(shown.empty());

  device.HangUp();
  window.Poll();  // the next tick reads, and sees the hang-up
  EXPECT_TRUE(window.Instrument.Port().HungUp());
  EXPECT_EQ(window.Instrument.Port().Handle, SerialPort::kInvalidHandle);
  QTest::keyClick(window.ComboBox1, Qt::Key_Return);          // no longer in use: it is tried again
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg}));  // the pseudo-terminal is gone
}

// A stable link under /dev, as under /dev/serial/by-id/, is a name far longer than ten characters:
// the settings file and the box open it by its whole name, and the save keeps it whole.
TEST_F(PortHandlingTest, ALongLinkNameIsOpenedAndSavedWhole) {
  const StableLink link("/dev/" + device.PortName());
  if (!link.Ready()) GTEST_SKIP() << "/dev/shm cannot take the link";
  ASSERT_TRUE(other.Ready());
  TForm1& window = MakeFormOn(other.PortName());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.PB_SETTING->click();
  window.ComboBox1->setFocus(Qt::MouseFocusReason);

  QTest::keyClick(window.ComboBox1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(window.ComboBox1, QString::fromStdString("/dev/" + link.PortName()));
  QTest::keyClick(window.ComboBox1, Qt::Key_Return);
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kOk}));
  EXPECT_EQ(window.Instrument.Port().DevicePath, "/dev/" + link.PortName());
  EXPECT_EQ(window.ComboBox1->Text().toStdString(), link.PortName());
  ASSERT_TRUE(window.close());
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("\nPortNo=" + link.PortName() + "\n"), std::string::npos) << saved;

  // The next start opens the same line by the saved name, silently.
  shown.clear();
  form.reset();
  TForm1& again = MakeForm();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(again.Instrument.Port().Opened, 1);
  EXPECT_EQ(again.Instrument.Port().DevicePath, "/dev/" + link.PortName());
}

// Each failed open writes one line on standard error: the device, why, and what to do.
struct CauseCase {
  const char* what;
  const char* port;  ///< "$device" for the pseudo-terminal, "$file" for a plain file
  const char* baud;
  bool heldElsewhere;
  const char* cause;
};

class FailureLineTest : public PortHandlingTest, public testing::WithParamInterface<CauseCase> {
 protected:
  void TearDown() override {
    if (!file.empty()) unlink(file.c_str());
    PortHandlingTest::TearDown();
  }
  std::string file;
};

TEST_P(FailureLineTest, NamesTheDeviceTheCauseAndWhatToDo) {
  std::string port = GetParam().port;
  if (port == "$device") port = device.PortName();
  if (port == "$file") {
    port = "shm/k" + std::to_string(getpid() % 100000);
    file = "/dev/" + port;
    std::ofstream(file) << "not a line";
  }
  SerialPort holder;
  if (GetParam().heldElsewhere) {
    holder.SetPort(device.PortName());
    holder.SetBaudText("57600");
    ASSERT_TRUE(holder.Open());
  }
  WriteSettings("[CommPort]\nPortNo=" + port + "\nBaud=" + GetParam().baud + "\n");
  testing::internal::CaptureStderr();
  TForm1& window = MakeForm();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(window.Instrument.Port().Opened, 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", kNg}));  // the box keeps its text
  EXPECT_EQ(errors, "karu: /dev/" + port + ": " + GetParam().cause + "\n");
  // The "COM Port" page says the same, for a user who never sees standard error.
  EXPECT_EQ(window.L_PORT_STATUS->text().toStdString(), "/dev/" + port + ": " + GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailureLineTest,
    testing::Values(
        CauseCase{"NotFound", kMissingPort, "57600", false,
                  "not found: check the name on the \"COM Port\" page, or plug the adapter in"},
        CauseCase{"Busy", "$device", "57600", true,
                  "busy, held by another program: close that program, then choose the port "
                  "again"},
        CauseCase{"NotSerialDevice", "null", "57600", false,
                  "not a serial device: choose a serial port such as ttyUSB0, ttyACM0 or ttyS0"},
        CauseCase{"PlainFile", "$file", "57600", false,
                  "not a serial device: choose a serial port such as ttyUSB0, ttyACM0 or ttyS0"},
        CauseCase{"ControllingTerminal", "tty", "57600", false,
                  "not a serial device: choose a serial port such as ttyUSB0, ttyACM0 or ttyS0"},
        CauseCase{"SpeedTheLineCannotTake", "$device", "0", false,
                  "the line cannot take the speed 0: choose another speed, such as 57600"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PortFailureLineTest, PermissionAndAnyOtherCauseSayWhatToDo) {
  EXPECT_EQ(PortFailureLine("/dev/ttyUSB0", PortFailure::Permission, 57600),
            "karu: /dev/ttyUSB0: permission denied: add yourself to the group dialout, then log "
            "in again");
  EXPECT_EQ(PortFailureLine("/dev/ttyUSB0", PortFailure::Other, 57600),
            "karu: /dev/ttyUSB0: could not be opened: check the device, then choose the port "
            "again");
  // A typed control character cannot break the line in two.
  EXPECT_EQ(PortFailureLine("/dev/a\nb", PortFailure::NotFound, 57600).find('\n'),
            std::string::npos);
}

TEST_F(PortHandlingTest, AnOpenThatSucceedsWritesNothing) {
  testing::internal::CaptureStderr();
  MakeFormOn(device.PortName());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PortHandlingTest, TextsSetByTheProgramOpenNothing) {
  TForm1& window = MakeFormOn(device.PortName());
  window.ComboBox1->SetText(QString::fromLatin1(kMissingPort));
  window.CB_Br1->SetText(QStringLiteral("abc"));

  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
  EXPECT_EQ(window.Instrument.Port().Dcb.BaudRate, 57600u);
}

TEST_F(PortHandlingTest, RefillingThePortListKeepsTheTextAndTheOpenPort) {
  TForm1& window = MakeFormOn(device.PortName());
  window.ComboBox1->SetItems({QStringLiteral("ttyKARU1"), QStringLiteral("ttyKARU2")});

  window.ListPorts(window.ComboBox1);
  EXPECT_EQ(window.ComboBox1->Text(), DeviceName());
  EXPECT_LE(window.ComboBox1->count(), 20);
  EXPECT_EQ(window.ComboBox1->findText(QStringLiteral("ttyKARU1")), -1);  // the list is refilled
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
}

}  // namespace
