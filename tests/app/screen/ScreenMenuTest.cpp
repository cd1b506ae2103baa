// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's context menu, driven through the real widgets offscreen: how it opens, its items,
// the picture and the samples it saves, the clipboard, a write that fails, and what it keeps in
// the settings file.

#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QTcpServer>
#include <QTest>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

#include "app/remote/RemoteServer.h"
#include "app/screen/MenuHooks.h"
#include "app/screen/ScreenMenu.h"
#include "scope/AcquisitionCycle.h"
#include "scope/OverlayRenderer.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app::instrument;
using namespace app::screen;
using namespace app;
using namespace scope;
using namespace serial;

namespace {

const QString kSavePicture = QStringLiteral("Save Picture\u2026");
const QString kCopyPicture = QStringLiteral("Copy Picture");
const QString kSaveSamples = QStringLiteral("Save Samples\u2026");
const QString kStartRecording = QStringLiteral("Start Recording\u2026");
const QString kStopRecording = QStringLiteral("Stop Recording");
const QString kRemoteControl = QStringLiteral("Remote Control");
const QString kReconnect = QStringLiteral("Reconnect Automatically");
const QString kReadouts = QStringLiteral("Readouts");
const QString kMeasurements = QStringLiteral("Measurements");
const QString kCursors = QStringLiteral("Cursors");
const QString kCursorsOnCh1 = QStringLiteral("Cursors on CH1");
const QString kCursorsOnCh2 = QStringLiteral("Cursors on CH2");

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

/// The image holds exactly the picture's pixels.
::testing::AssertionResult SamePixels(const QImage& image, const ScreenPicture& picture) {
  if (image.width() != kScreenWidth || image.height() != kScreenHeight) {
    return ::testing::AssertionFailure() << "size " << image.width() << " x " << image.height();
  }
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t expected = picture.Bits()[y * kScreenWidth + x];
      if (row[x] != expected) {
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << ": " << std::hex << row[x] << " != " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

/// A known frame: a few samples on each channel, channel 1 longer.
void PutKnownFrame(TForm1& window) {
  const std::int32_t ch1[] = {0, 25, 50, -25, -128, 127};
  const std::int32_t ch2[] = {10, -10, 31};
  for (int i = 0; i < 6; ++i) window.Instrument.Samples().Ch1.Samples[i] = ch1[i];
  for (int i = 0; i < 3; ++i) window.Instrument.Samples().Ch2.Samples[i] = ch2[i];
  window.Instrument.Samples().Ch1.LastIndex = 6;
  window.Instrument.Samples().Ch2.LastIndex = 3;
  window.Instrument.Countdowns().NoSignalMs =
      kNoSignalReloadMs;  // just arrived; the fake clock keeps it so
}

/// Sloped traces that differ with `shift`, so that piled pictures differ from single ones.
void PutSlopes(TForm1& window, int shift) {
  for (int slot = 0; slot < 250; ++slot) {
    window.Instrument.Samples().Ch1.Samples[slot] = (slot + shift) % 200 - 100;
    window.Instrument.Samples().Ch2.Samples[slot] = 100 - (slot * 2 + shift) % 200;
  }
  window.Instrument.Samples().Ch1.LastIndex = 249;
  window.Instrument.Samples().Ch2.LastIndex = 249;
  window.Instrument.Countdowns().NoSignalMs = kNoSignalReloadMs;
}

/// How many pixels of the image have the colour (0x00BBGGRR).
int PixelsOf(const QImage& image, std::uint32_t color) {
  const QRgb wanted = qRgb(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == wanted ? 1 : 0;
  }
  return count;
}

class ScreenMenuTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MenuHooks& hooks = Menu();
    hooks.AskSaveFileName = [this](const QString& caption, const QString& startPath,
                                   const QString& filter, const QString& suffix) {
      asked.push_back(caption.toStdString() + "|" + startPath.toStdString() + "|" +
                      filter.toStdString() + "|" + suffix.toStdString());
      return answer;
    };
    hooks.CopyImage = [this](const QImage& image) { copied.push_back(image); };
    hooks.PicturesFolder = [this] {
      return QString::fromStdString((folder / "Pictures").string());
    };
    hooks.DocumentsFolder = [this] {
      return QString::fromStdString((folder / "Documents").string());
    };
    hooks.Now = [] { return QDateTime(QDate(2026, 12, 16), QTime(8, 38, 9)); };
  }
  void TearDown() override {
    ResetMenuHooks();
    FormTest::TearDown();
  }

  /// A window on the screen, start-up's report (no port) put aside.
  TForm1& ShownForm(const platform::CommandLine& commandLine = platform::CommandLine{}) {
    TForm1& window = MakeForm(commandLine);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    shown.clear();
    return window;
  }

  QMenu& Popup() { return form->ScreenMenu->Popup(); }

  /// A right click on the scope screen, as the window system delivers it.
  void RightClickScreen(QPoint at = QPoint(100, 100)) {
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                      form->Image1->mapTo(form.get(), at));
  }

  QAction* Item(const QString& text) {
    for (QAction* action : Popup().actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  /// Opens the menu with a right click and chooses the item with the keyboard.
  void Choose(const QString& text) {
    RightClickScreen();
    ASSERT_TRUE(Popup().isVisible());
    QAction* action = Item(text);
    ASSERT_NE(action, nullptr) << text.toStdString();
    Popup().setActiveAction(action);
    QTest::keyClick(&Popup(), Qt::Key_Return);
    ASSERT_FALSE(Popup().isVisible());
  }

  std::string PathIn(const std::string& sub) const { return (folder / sub).string(); }

  std::vector<std::string> asked;  ///< "caption|start path|filter|suffix"
  QString answer;                  ///< the dialog's answer; empty is Cancel
  std::vector<QImage> copied;
};

TEST_F(ScreenMenuTest, ARightClickOnTheScreenOpensTheMenuWithItsItems) {
  ShownForm();
  EXPECT_FALSE(Popup().isVisible());
  RightClickScreen();
  ASSERT_TRUE(Popup().isVisible());

  QStringList texts;
  for (QAction* action : Popup().actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  EXPECT_EQ(texts,
            (QStringList{kSavePicture, kCopyPicture, kSaveSamples, kStartRecording, kStopRecording,
                         QStringLiteral("Open Recording\u2026"), QStringLiteral("Stop Playing"),
                         QStringLiteral("Export Frames\u2026"), kReconnect, kReadouts,
                         kMeasurements, kCursors, kCursorsOnCh1, kCursorsOnCh2,
                         QStringLiteral("Analysis"), kRemoteControl}));
  EXPECT_TRUE(Item(kStartRecording)->isEnabled());
  EXPECT_FALSE(Item(kStopRecording)->isEnabled());
  EXPECT_FALSE(Item(QStringLiteral("Stop Playing"))->isEnabled());
  for (const QString& tick : {kReconnect, kReadouts, kMeasurements, kCursors, kRemoteControl}) {
    EXPECT_TRUE(Item(tick)->isCheckable());
    EXPECT_FALSE(Item(tick)->isChecked());
  }
  // The channel the voltage cursors read: one of the two, CH1 at first.
  EXPECT_TRUE(Item(kCursorsOnCh1)->isChecked());
  EXPECT_FALSE(Item(kCursorsOnCh2)->isChecked());
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenMenuTest, TheMenuKeyAndShiftF10OpenItAndAClickBesideTheScreenDoesNot) {
  TForm1& window = ShownForm();
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, {},
                    window.GB_TRIG->mapTo(&window, QPoint(20, 60)));
  EXPECT_FALSE(Popup().isVisible());

  QTest::keyClick(&window, Qt::Key_Menu);
  EXPECT_TRUE(Popup().isVisible());
  Popup().hide();

  window.CB_TMDIV->setFocus();
  QTest::keyClick(window.CB_TMDIV, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(Popup().isVisible());
  Popup().hide();
}

TEST_F(ScreenMenuTest, SavedPictureIsTheScreenPixelForPixelInEveryVModeAndWithPile) {
  TForm1& window = ShownForm();
  std::filesystem::create_directories(folder / "Pictures");
  int round = 0;
  for (int vmode = 0; vmode < 3; ++vmode) {
    for (bool pile : {false, true}) {
      SCOPED_TRACE("V-Mode " + std::to_string(vmode) + (pile ? " with Pile" : ""));
      window.CB_VMODE->SetItemIndex(vmode);
      window.CB_PILE->SetChecked(false);
      PutSlopes(window, round);
      window.RefreshScreen();
      window.CB_PILE->SetChecked(pile);
      PutSlopes(window, round + 37);
      window.RefreshScreen();

      answer = QString::fromStdString(PathIn("Pictures/shot" + std::to_string(round) + ".png"));
      Choose(kSavePicture);
      QImage saved(answer, "PNG");
      ASSERT_FALSE(saved.isNull());
      EXPECT_TRUE(SamePixels(saved, window.Image1->Picture()));
      EXPECT_GT(PixelsOf(saved, vmode == 1 ? window.ColorCH2Pen : window.ColorCH1Pen), 250)
          << "the traces are in the picture";
      ++round;
    }
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenMenuTest, SaveDialogStartsInPicturesThenInTheFolderLastUsedWithATimedName) {
  ShownForm();
  std::filesystem::create_directories(folder / "Pictures");
  std::filesystem::create_directories(folder / "shots");

  answer.clear();  // Cancel: nothing written, nothing remembered
  Choose(kSavePicture);
  answer = QString::fromStdString(PathIn("shots/a.png"));
  Choose(kSavePicture);
  Choose(kSavePicture);

  const std::string filter = "|PNG images (*.png)|png";
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], "Save Picture|" + PathIn("Pictures/karu-20261216-083809.png") + filter);
  EXPECT_EQ(asked[1], asked[0]);
  EXPECT_EQ(asked[2], "Save Picture|" + PathIn("shots/karu-20261216-083809.png") + filter);
  EXPECT_TRUE(std::filesystem::exists(folder / "shots/a.png"));
}

TEST_F(ScreenMenuTest, StartRecordingAsksForAFileInDocumentsThenTheFolderLastUsed) {
  ShownForm();
  std::filesystem::create_directories(folder / "night");
  answer = QString::fromStdString(PathIn("night/a.krec"));
  Choose(kStartRecording);
  EXPECT_TRUE(form->ScreenMenu->Recorder().Recording());
  EXPECT_FALSE(Item(kStartRecording)->isEnabled());
  EXPECT_TRUE(Item(kStopRecording)->isEnabled());
  Choose(kStopRecording);
  EXPECT_FALSE(form->ScreenMenu->Recorder().Recording());
  EXPECT_TRUE(Item(kStartRecording)->isEnabled());
  EXPECT_EQ(ReadFile(folder / "night/a.krec").substr(0, 8), "KARUREC\n");
  answer.clear();
  Choose(kStartRecording);
  EXPECT_FALSE(form->ScreenMenu->Recorder().Recording());

  const std::string filter = "|KARU recordings (*.krec)|krec";
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Start Recording|" + PathIn("Documents/karu-20261216-083809.krec") + filter);
  EXPECT_EQ(asked[1], "Start Recording|" + PathIn("night/karu-20261216-083809.krec") + filter);
  form->close();
  EXPECT_NE(ReadSettings().find("Recording_Folder=" + PathIn("night") + "\n"), std::string::npos);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenMenuTest, CopyPicturePutsTheSameImageOnTheClipboard) {
  TForm1& window = ShownForm();
  window.CB_VMODE->SetItemIndex(2);
  PutSlopes(window, 5);
  window.RefreshScreen();
  Choose(kCopyPicture);
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_TRUE(SamePixels(copied[0], window.Image1->Picture()));

  // The desktop's own hook reaches the clipboard.
  ResetMenuHooks();
  Choose(kCopyPicture);
  EXPECT_TRUE(SamePixels(QGuiApplication::clipboard()->image(), window.Image1->Picture()));
}

TEST_F(ScreenMenuTest, SavedSamplesOfAKnownFrameMatchTheGoldenFileOnTheScalesItWasTakenUnder) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  TForm1& window = ShownForm();
  ASSERT_TRUE(window.Instrument.OpenPort(device.PortName(), "57600"));
  window.CB_RNG1->SetItemIndex(4);  // 500mV
  window.CB_RNG2->SetItemIndex(1);  // 50mV
  window.CB_ACC2->SetChecked(true);
  window.CB_TMDIV->SetItemIndex(0);  // 500 uS
  window.CB_TRG_CH->SetItemIndex(1);
  window.CB_TRG_EG->SetItemIndex(1);
  window.CB_TRG_MD->SetItemIndex(1);
  window.TB_TRGL->SetPosition(100);
  window.Instrument.SendControlFrame();

  // A known frame: CH1 0, 25, 50, -25, -127, 126 and CH2 10, -10, 31, -31, 64, interleaved.
  const std::vector<std::uint8_t> start{0xFF, 128, 138, 153, 118, 178};
  const std::vector<std::uint8_t> rest{159, 103, 97, 1, 192, 254, 0x00};
  const auto deliver = [&](const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(device.Send(bytes));
    ASSERT_TRUE(AwaitWaitingAtPort(window.Instrument.Port().Handle, bytes.size()));
    window.Instrument.PumpReceive();
  };
  deliver(start);
  // Knobs turned in the middle of the frame, and sent before its end: the frame keeps the
  // scales it was taken under. The magnifier is the screen's: it shows in the time step.
  window.CB_RNG1->SetItemIndex(6);
  window.CB_TMDIV->SetItemIndex(3);
  window.Instrument.SendControlFrame();
  deliver(rest);
  window.CB_TMDIV->SetItemIndex(0);
  window.CB_HX5->SetChecked(true);

  answer = QString::fromStdString(PathIn("frame.csv"));
  Choose(kSaveSamples);
  const std::filesystem::path golden =
      std::filesystem::path(KARU_SOURCE_DIR) / "tests/app/golden/known-frame.csv";
  EXPECT_EQ(ReadFile(folder / "frame.csv"), ReadFile(golden));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Save Samples|" + PathIn("Documents/karu-20261216-083809.csv") +
                          "|CSV files (*.csv);;sigrok sessions (*.sr);;WAV files, 16-bit stereo "
                          "(*.wav)|csv");
  EXPECT_TRUE(shown.empty());
}

// The file size limit makes the write fail even for root.
TEST_F(ScreenMenuTest, AFailedWriteLeavesTheOldFileAndShowsTheBox) {
  TForm1& window = ShownForm();
  PutKnownFrame(window);
  const std::string oldText = "old";
  for (const QString& item : {kSaveSamples, kSavePicture}) {
    SCOPED_TRACE(item.toStdString());
    shown.clear();
    const std::string path = PathIn("kept.out");
    std::ofstream(path, std::ios::binary) << oldText;
    answer = QString::fromStdString(path);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    tiny.rlim_cur = 8;
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    Choose(item);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(ReadFile(path), oldText);
    EXPECT_EQ(shown, (std::vector<std::string>{"beep",
                                               "message:The file could not be written:\n" + path}));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::set<std::string>{"kept.out"}) << "no temporary file is left";
  }
}

TEST_F(ScreenMenuTest, TicksAndFoldersLiveInASectionOfTheirOwn) {
  ShownForm();
  std::filesystem::create_directories(folder / "shots");
  Choose(kReconnect);
  EXPECT_TRUE(Item(kReconnect)->isChecked());
  answer = QString::fromStdString(PathIn("shots/a.png"));
  Choose(kSavePicture);
  form->close();
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("[Screen_Menu]\nReconnect_Auto=1\nPicture_Folder=" + PathIn("shots") + "\n"),
            std::string::npos)
      << saved;
  form.reset();

  ShownForm();
  EXPECT_TRUE(Item(kReconnect)->isChecked());
  Choose(kSavePicture);
  EXPECT_EQ(asked.back().substr(0, 13 + PathIn("shots").size()), "Save Picture|" + PathIn("shots"));
  Choose(kReconnect);  // unticked: written as such, since the key is in the file
  form->close();
  EXPECT_NE(ReadSettings().find("Reconnect_Auto=0\n"), std::string::npos);
}

// --remote shows in the tick for this run only; taking the tick off ends it for the run, and only
// what the user chose in the menu reaches the settings file.
TEST_F(ScreenMenuTest, RemoteOnTheCommandLineShowsTickedAndLeavesTheFileAsTheUserChose) {
  // On a port of the system's choosing rather than the default 5025, which may be taken here.
  platform::CommandLine commandLine;
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  commandLine.RemotePort = probe.serverPort();
  probe.close();

  TForm1& window = ShownForm(commandLine);
  RightClickScreen();
  EXPECT_TRUE(Item(kRemoteControl)->isChecked());
  Popup().hide();
  ASSERT_NE(window.RemoteServer, nullptr);
  EXPECT_TRUE(window.RemoteServer->Listening());
  EXPECT_FALSE(window.ScreenMenu->Settings().RemoteControl);
  window.SaveSettings(SettingsPath(), true);
  EXPECT_EQ(ReadSettings().find("Screen_Menu"), std::string::npos) << ReadSettings();

  Choose(kRemoteControl);  // off: the server stops for the rest of the run
  EXPECT_FALSE(Item(kRemoteControl)->isChecked());
  EXPECT_FALSE(window.RemoteServer->Listening());
  window.SaveSettings(SettingsPath(), true);
  EXPECT_EQ(ReadSettings().find("Screen_Menu"), std::string::npos) << ReadSettings();

  Choose(kRemoteControl);  // on again: the user's choice now, on the command line's port
  EXPECT_TRUE(Item(kRemoteControl)->isChecked());
  ASSERT_TRUE(window.RemoteServer->Listening());
  EXPECT_EQ(window.RemoteServer->Port(), commandLine.RemotePort);
  window.SaveSettings(SettingsPath(), true);
  EXPECT_NE(ReadSettings().find("[Screen_Menu]\nRemote_Control=1\n"), std::string::npos)
      << ReadSettings();
  Choose(kRemoteControl);
  EXPECT_FALSE(window.RemoteServer->Listening()) << "--remote does not come back";
  form->close();
  EXPECT_NE(ReadSettings().find("[Screen_Menu]\nRemote_Control=0\n"), std::string::npos)
      << ReadSettings();
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenMenuTest, AFileWithoutTheSectionGetsNoneWhenTheMenuIsNotUsed) {
  ShownForm();
  RightClickScreen();
  Popup().hide();
  form->close();
  EXPECT_EQ(ReadSettings().find("Screen_Menu"), std::string::npos);
}

using Pixels = std::vector<std::uint32_t>;

Pixels CopyOf(const ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kScreenWidth * kScreenHeight};
}

/// Pixels that differ outside the areas, and inside them.
std::pair<int, int> Differences(const Pixels& a, const Pixels& b,
                                const std::vector<ScreenArea>& areas) {
  int outside = 0;
  int inside = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (a[y * kScreenWidth + x] == b[y * kScreenWidth + x]) continue;
      bool in = false;
      for (const ScreenArea& area : areas) in = in || area.Contains(x, y);
      (in ? inside : outside) += 1;
    }
  }
  return {outside, inside};
}

TEST_F(ScreenMenuTest, ReadoutsAndMeasurementsChangeOnlyTheirAreasAndLeaveNoTraceWhenOff) {
  TForm1& window = ShownForm();
  window.CB_VMODE->SetItemIndex(2);
  PutSlopes(window, 3);
  window.RefreshScreen();
  const Pixels plain = CopyOf(window.Image1->Picture());
  const int level = window.TB_TRGL->Position();

  Choose(kReadouts);
  const auto [readoutsOutside, readoutsInside] = Differences(
      plain, CopyOf(window.Image1->Picture()), {TopStrip(), BottomStrip(), TriggerMarkArea(level)});
  EXPECT_EQ(readoutsOutside, 0);
  EXPECT_GT(readoutsInside, 200);

  Choose(kMeasurements);
  const auto [bothOutside, bothInside] =
      Differences(plain, CopyOf(window.Image1->Picture()),
                  {TopStrip(), BottomStrip(), TriggerMarkArea(level),
                   MeasurementArea(2 * kMeasurementLines, true)});
  EXPECT_EQ(bothOutside, 0);
  EXPECT_GT(bothInside, readoutsInside);

  // Both off: the picture is the plain one again, byte for byte; they were remembered.
  Choose(kReadouts);
  Choose(kMeasurements);
  EXPECT_EQ(CopyOf(window.Image1->Picture()), plain);
  Choose(kReadouts);
  Choose(kMeasurements);
  form->close();
  EXPECT_NE(ReadSettings().find("[Screen_Menu]\nShow_Readouts=1\nShow_Measurements=1\n"),
            std::string::npos)
      << ReadSettings();
  EXPECT_TRUE(shown.empty());
}

TEST_F(ScreenMenuTest, TicksReadFromTheFileShowFromTheFirstPicture) {
  WriteSettings("[Screen_Menu]\nShow_Readouts=1\n");
  TForm1& window = ShownForm();
  EXPECT_TRUE(Item(kReadouts)->isChecked());
  EXPECT_FALSE(Item(kMeasurements)->isChecked());
  // The strips say what the panel and the port say: the port did not open, for want of a device.
  ASSERT_EQ(window.Instrument.Port().LastFailure(), PortFailure::NotFound);
  ReadoutTexts texts;
  MakeReadouts(window.Instrument.Panel(), TriggerState::Waiting,
               {"ttyUSB0", 57600, LineState::NotOpen, OpenCause::NotFound, 0}, texts);
  EXPECT_EQ(texts.Line.View(), "ttyUSB0 57600 not found");
  EXPECT_EQ(texts.Trigger.View(), "CH1 Rise AUTO Wait");
  auto expected = std::make_unique<ScreenPicture>(window.Image1->Picture());
  RenderReadouts(*expected, texts, window.TB_TRGL->Position(), 0,
                 {window.ColorScreen, window.ColorBody, window.ColorCH1Pen, window.ColorCH2Pen});
  EXPECT_EQ(CopyOf(window.Image1->Picture()), CopyOf(*expected));
}

}  // namespace
