// SPDX-License-Identifier: GPL-3.0-or-later
// Reference traces in the real main window against karu-sim: a reference file beside the
// settings file is loaded at start and drawn dimmed under the live traces; "Save Reference 1"
// writes CH1 of the last whole frame there; a damaged file is no reference.

#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/ReferenceTrace.h"
#include "app/screen/AnalysisMenu.h"
#include "app/screen/ScreenMenu.h"
#include "scope/ReferenceRenderer.h"
#include "scope/ScreenRenderer.h"
#include "tests/e2e/SimulatorWindowFixture.h"

using namespace app;

namespace {

constexpr int kReferenceLevel = 100;  ///< above both of the device's signals at 500mV

class ReferenceWindow : public SimulatorWindowTest {
 protected:
  void Start(const std::string& menuSettings) {
    StartWindowOnSimulator({}, "[Screen_Menu]\n" + menuSettings);
  }

  QAction* Item(const QString& text) {
    for (QAction* action : form->ScreenMenu->Analysis().Submenu().actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  /// Pixels of the row where the reference's flat line lies that have its dimmed colour.
  int DimmedOnTheReferenceRow(std::uint32_t pen) const {
    const std::uint32_t dimmed = scope::BlendHalfway(pen, form->ColorScreen);
    const int y = scope::LevelToY(kReferenceLevel);
    int count = 0;
    for (int x = 0; x < scope::kScreenWidth; ++x) {
      count += form->Image1->Picture().ColorAt(x, y) == dimmed ? 1 : 0;
    }
    return count;
  }
};

/// Reference 2 of CH2: a flat line at kReferenceLevel, taken at 200mV.
void WriteFlatReference(const std::string& settingsFile) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    bytes.push_back(128);
    bytes.push_back(static_cast<std::uint8_t>(128 + kReferenceLevel));
  }
  scope::AcquisitionRecord record{};
  scope::FillRecordSamples(record, bytes.data(), bytes.size());
  record.Control = {0xFF, 0x80 | 5 | 3 << 3, 0x80, 0x80 | 1, 0x80, 125, 100, 100, 0, 0, 0x00};
  record.Sequence = 1;
  analysis::ReferenceTrace trace;
  ASSERT_TRUE(analysis::SaveReference(trace, record, 1));
  ASSERT_EQ(analysis::WriteReferenceFile(settingsFile, 1, trace), "");
}

TEST_F(ReferenceWindow, AReferenceFileIsLoadedAtStartAndDrawnDimmedUnderTheLiveTraces) {
  WriteFlatReference(SettingsPath());
  Start("AnalysisReference2=1\n");
  ASSERT_TRUE(RunUntil([&] { return form->Instrument.Analysis().Reference(1).Present; }));
  EXPECT_FALSE(form->Instrument.Analysis().Reference(0).Present);
  EXPECT_EQ(form->Instrument.Analysis().Reference(1).Panel.Ch[1].RangeIndex, 3);
  ASSERT_TRUE(RunUntil([&] {
    return form->Instrument.LastRecord().Sequence > 2 &&
           DimmedOnTheReferenceRow(form->ColorCH2Pen) > scope::kScreenWidth - 10;
  })) << DimmedOnTheReferenceRow(form->ColorCH2Pen)
      << " dimmed pixels on its row";

  // Unticked, it is gone from the next redraw.
  QAction* tick = Item(QStringLiteral("Show Reference"));
  ASSERT_NE(tick, nullptr);
  EXPECT_TRUE(tick->isChecked());
  tick->trigger();
  EXPECT_FALSE(form->Instrument.Analysis().Options().ReferenceShown[1]);
  const std::uint64_t after = form->Instrument.LastRecord().Sequence + 1;
  ASSERT_TRUE(RunUntil([&] { return form->Instrument.LastRecord().Sequence > after; }));
  EXPECT_EQ(DimmedOnTheReferenceRow(form->ColorCH2Pen), 0);
}

TEST_F(ReferenceWindow, SaveReferenceOneKeepsCh1OfTheLastWholeFrameInItsFile) {
  // A damaged file of reference 1 on the way: no reference, and the window runs on.
  {
    std::ofstream damaged(folder / "karu-ref1-ch2.kar", std::ios::binary);
    damaged << "KARUREC\nnot a header";
  }
  Start("");
  ASSERT_TRUE(RunUntil([&] { return form->Instrument.LastRecord().Sequence > 1; }));
  EXPECT_FALSE(form->Instrument.Analysis().Reference(0).Present);

  QAction* save = Item(QStringLiteral("Save Reference 1"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  const analysis::ReferenceTrace& kept = form->Instrument.Analysis().Reference(0);
  ASSERT_TRUE(kept.Present);
  EXPECT_EQ(kept.Channel, 0);
  EXPECT_TRUE(
      std::equal(kept.Levels, kept.Levels + kept.Count, form->Instrument.LastRecord().Levels[0]));
  EXPECT_TRUE(std::filesystem::exists(folder / "karu-ref1-ch1.kar"));
  EXPECT_FALSE(std::filesystem::exists(folder / "karu-ref1-ch2.kar"));

  analysis::ReferenceTrace loaded;
  std::string why;
  ASSERT_EQ(analysis::ReadReferenceFile(SettingsPath(), 0, loaded, why),
            analysis::ReferenceLoad::Loaded)
      << why;
  EXPECT_TRUE(std::equal(loaded.Levels, loaded.Levels + loaded.Count, kept.Levels));
}

}  // namespace
