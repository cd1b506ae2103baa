// SPDX-License-Identifier: GPL-3.0-or-later
// Save Samples' other file types: the name's suffix, which the dialog's type sets, picks a
// session (.sr) or a WAV file of the last frame; a name that cannot take the file shows why.

#include <QAction>
#include <QMenu>
#include <QTest>
#include <fstream>
#include <iterator>

#include "app/screen/MenuHooks.h"
#include "app/screen/ScreenMenu.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app;
using namespace app::screen;

namespace {

const QString kSaveSamples = QStringLiteral("Save Samples\u2026");

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveSamplesFormatsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Menu().AskSaveFileName = [this](const QString&, const QString&, const QString& filter,
                                    const QString&) {
      filters.push_back(filter.toStdString());
      return answer;
    };
    Menu().DocumentsFolder = [this] { return QString::fromStdString(folder.string()); };
  }
  void TearDown() override {
    ResetMenuHooks();
    FormTest::TearDown();
  }

  /// Save Samples chosen from the menu, the dialog answering `path`.
  void SaveSamplesAs(const std::filesystem::path& path) {
    answer = QString::fromStdString(path.string());
    QMenu& menu = form->ScreenMenu->Popup();
    for (QAction* action : menu.actions()) {
      if (action->text() == kSaveSamples) action->trigger();
    }
  }

  std::vector<std::string> filters;
  QString answer;
};

TEST_F(SaveSamplesFormatsTest, TheSuffixPicksASessionOrAWavFileOfTheLastFrame) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  TForm1& window = MakeForm();
  shown.clear();
  ASSERT_TRUE(window.Instrument.OpenPort(device.PortName(), "57600"));
  window.CB_RNG1->SetItemIndex(4);   // 500mV
  window.CB_RNG2->SetItemIndex(1);   // 50mV
  window.CB_TMDIV->SetItemIndex(1);  // 1 mS: 25 kHz
  window.Instrument.SendControlFrame();
  // Five slots of both channels and a CH1 sample without its CH2 one.
  const std::vector<std::uint8_t> frame{0xFF, 128, 138, 153, 118, 178, 159,
                                        103,  97,  1,   192, 254, 0x00};
  ASSERT_TRUE(device.Send(frame));
  ASSERT_TRUE(AwaitWaitingAtPort(window.Instrument.Port().Handle, frame.size()));
  window.Instrument.PumpReceive();

  SaveSamplesAs(folder / "frame.wav");
  const std::string wav = ReadFile(folder / "frame.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  const std::size_t data = wav.find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(wav.size() - data - 8, 5u * 4) << "five slots of two 16-bit samples";
  EXPECT_EQ(static_cast<std::uint8_t>(wav[data + 11]), 10) << "CH2's first level, 10, times 256";

  SaveSamplesAs(folder / "frame.SR");
  EXPECT_EQ(ReadFile(folder / "frame.SR").substr(0, 4), std::string("PK\x03\x04", 4));
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].rfind("CSV files (*.csv);;", 0), 0u) << "CSV comes first: the default";
  EXPECT_TRUE(shown.empty());

  std::filesystem::create_directory(folder / "taken.wav");
  SaveSamplesAs(folder / "taken.wav");
  EXPECT_EQ(shown, (std::vector<std::string>{"beep", "message:The file could not be written:\n" +
                                                         (folder / "taken.wav").string() +
                                                         ": a folder, not a file"}));
}

}  // namespace
