// SPDX-License-Identifier: GPL-3.0-or-later
// A recording as CSV: Save Samples' comment lines for the panel each frame was taken under, one
// row per sample instant with both channels on the readouts' volt scale, and the panel read back
// from the recorded control frame.

#include "record/RecordingCsv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "record/RecordedPanel.h"
#include "scope/SamplesCsv.h"
#include "tests/record/RecordFiles.h"

namespace {

/// A fresh settings file's panel: both 500mV DC, 2ms (80 us a sample), CH1 rising AUTO at 125.
const wire::ControlFrame kDefaults{0xFF, 0xA4, 0x80, 0x82, 0x80, 0x7D, 0x64, 0x64, 0, 0, 0};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RecordingCsvTest : public RecordFolder {
 protected:
  std::string Export(const std::vector<std::uint8_t>& bytes, record::CsvExport& result) {
    record::MemorySource source(bytes.data(), bytes.size());
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    result = record::ExportRecordingCsv(source, out);
    std::fclose(out);
    std::string csv(text, size);
    std::free(text);
    return csv;
  }
};

TEST(RecordedPanel, ReadsTheScalesBackFromTheControlFrame) {
  wire::ControlFrame frame = kDefaults;
  frame[1] = 0x80 | 5 << 3 | 2;  // CH1 100mV, CH2 1V
  frame[2] = 0x82;               // CH2 AC
  frame[3] = 0x80 | 10;          // 1 s
  frame[4] = 0x80 | 0x40 | 0x20 | 2;
  frame[5] = 40;
  frame[6] = 150;  // CH1 half-way up from the centre
  frame[9] = 150;  // CH2 gain X2.5
  const scope::ScopePanel panel = record::PanelOfControlFrame(frame);
  EXPECT_EQ(panel.Ch[0].RangeIndex, 2);
  EXPECT_EQ(panel.Ch[1].RangeIndex, 5);
  EXPECT_FALSE(panel.Ch[0].Ac);
  EXPECT_TRUE(panel.Ch[1].Ac);
  EXPECT_EQ(panel.TimeBaseIndex, 10);
  EXPECT_EQ(panel.TrigSourceIndex, 1);
  EXPECT_EQ(panel.TrigSlopeIndex, 1);
  EXPECT_EQ(panel.TrigModeIndex, 2);
  EXPECT_EQ(panel.TrigLevelPosition, 40);
  EXPECT_TRUE(scope::PositionOffCentre(panel.Ch[0]));
  EXPECT_FALSE(scope::PositionOffCentre(panel.Ch[1]));
  EXPECT_DOUBLE_EQ(scope::GainFactor(panel.Ch[1]), 2.5);
  EXPECT_DOUBLE_EQ(scope::VoltsPerDivision(panel.Ch[1]), 0.4);

  // Nothing selected in a list sends all of its field's bits; no frame sent yet is all zero.
  frame[3] = 0x8F;
  EXPECT_EQ(record::PanelOfControlFrame(frame).TimeBaseIndex, -1);
  const scope::ScopePanel none = record::PanelOfControlFrame(wire::ControlFrame{});
  EXPECT_EQ(none.Ch[0].RangeIndex, -1);
  EXPECT_EQ(none.TimeBaseIndex, -1);
}

TEST_F(RecordingCsvTest, OneRowPerSampleInstantUnderSaveSamplesCommentLines) {
  record::RecordWriter writer;
  ASSERT_FALSE(writer.Start(PathOf("r.krec")).has_value());
  const std::int64_t start = writer.StartMonotonicNs();
  std::vector<std::uint8_t> whole(500, 128);
  whole[0] = 160;  // CH1 +32 levels: 1.024 div, 0.512 V at 500 mV/div
  whole[1] = 96;   // CH2 -32
  whole[499] = 0xFE;
  writer.AppendMark(start, record::MarkKind::Opened, "pts/1");
  writer.AppendFrame(start + 100'000'000, kDefaults, whole.data(), whole.size());
  wire::ControlFrame reset = kDefaults;
  reset[4] |= 0x08;  // "Res." changes no scale
  const std::vector<std::uint8_t> shortFrame{200, 50, 129};
  writer.AppendFrame(start + 250'000'000, reset, shortFrame.data(), shortFrame.size());
  wire::ControlFrame fiveVolts = kDefaults;
  fiveVolts[1] = 0x80 | 7 << 3 | 7;
  writer.AppendFrame(start + 1'000'000'000, fiveVolts, whole.data(), whole.size());
  writer.Stop();

  record::CsvExport result;
  const std::string csv = Export(FileBytes(PathOf("r.krec")), result);
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Frames, 3u);
  EXPECT_EQ(result.Rows, 250u + 2u + 250u);

  // Save Samples' comment lines for the same panel, after its first line.
  const auto saved =
      Lines(scope::SamplesCsv(scope::SampleStore{}, record::PanelOfControlFrame(kDefaults)));
  const auto lines = Lines(csv);
  ASSERT_GT(lines.size(), 7u);
  EXPECT_EQ(lines[0], "# KARU recording: every frame of both channels");
  for (std::size_t i = 1; i <= 5; ++i) EXPECT_EQ(lines[i], saved[i]) << "line " << i;
  EXPECT_EQ(lines[6], "frame,frame_time_s,time_s,ch1_level,ch1_div,ch1_V,ch2_level,ch2_div,ch2_V");
  EXPECT_EQ(lines[7], "0,0.100000,0.000000,32,1.024,0.512000,-32,-1.024,-0.512000");
  EXPECT_EQ(lines[8], "0,0.100000,0.000080,0,0.000,0.000000,0,0.000,0.000000");
  EXPECT_EQ(lines[7 + 249], "0,0.100000,0.019920,0,0.000,0.000000,126,4.032,2.016000");
  // The short frame: its third sample has no CH2 partner; the reset alone starts no new block.
  EXPECT_EQ(lines[7 + 250], "1,0.250000,0.000000,72,2.304,1.152000,-78,-2.496,-1.248000");
  EXPECT_EQ(lines[7 + 251], "1,0.250000,0.000080,1,0.032,0.016000,,,");
  // A new range: the comment lines again, then rows on the new scale.
  EXPECT_EQ(lines[7 + 252], "# from frame 2:");
  EXPECT_EQ(lines[7 + 254], "# CH1: 5V/div, DC");
  EXPECT_EQ(lines[7 + 258], "2,1.000000,0.000000,32,1.024,5.120000,-32,-1.024,-5.120000");
}

// A recording started before the first control frame went out: the head tells the panel of the
// first frame that has one, and the frames before it stand under it without a scale of their own.
TEST_F(RecordingCsvTest, TheHeadTellsThePanelOfTheFirstFrameThatHasAControlFrame) {
  const std::vector<std::uint8_t> samples{160, 96, 128, 128};
  const auto record = [&](const std::vector<wire::ControlFrame>& controls) {
    record::RecordWriter writer;
    EXPECT_FALSE(writer.Start(PathOf("r.krec")).has_value());
    for (std::size_t n = 0; n < controls.size(); ++n) {
      writer.AppendFrame(writer.StartMonotonicNs() + static_cast<std::int64_t>(n), controls[n],
                         samples.data(), samples.size());
    }
    writer.Stop();
    return FileBytes(PathOf("r.krec"));
  };
  const wire::ControlFrame none{};

  record::CsvExport result;
  const std::string csv = Export(record({none, none, kDefaults, kDefaults}), result);
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Frames, 4u);
  const auto saved =
      Lines(scope::SamplesCsv(scope::SampleStore{}, record::PanelOfControlFrame(kDefaults)));
  const auto lines = Lines(csv);
  ASSERT_EQ(lines.size(), 7u + 4 * 2) << csv;
  for (std::size_t i = 1; i <= 5; ++i) EXPECT_EQ(lines[i], saved[i]) << "line " << i;
  EXPECT_EQ(csv.find("# from frame"), std::string::npos) << csv;
  EXPECT_EQ(lines[7].rfind("0,0.000000,,32,", 0), 0u) << lines[7];  // no scale for frame 0's time
  EXPECT_EQ(lines[11], "2,0.000000,0.000000,32,1.024,0.512000,-32,-1.024,-0.512000");

  // With no control frame at all, the head says that no scale is known.
  EXPECT_NE(Export(record({none, none}), result).find("# Time/div: ?\n"), std::string::npos);
  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Frames, 2u);
}

TEST_F(RecordingCsvTest, ACutOffRecordingExportsItsWholeFramesAndGarbageStopsWithItsOffset) {
  record::RecordWriter writer;
  ASSERT_FALSE(writer.Start(PathOf("r.krec")).has_value());
  const std::vector<std::uint8_t> samples(500, 130);
  for (int n = 0; n < 3; ++n) {
    writer.AppendFrame(writer.StartMonotonicNs() + n, kDefaults, samples.data(), samples.size());
  }
  writer.Stop();
  auto bytes = FileBytes(PathOf("r.krec"));
  bytes.resize(bytes.size() - 7);

  record::CsvExport result;
  Export(bytes, result);
  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Frames, 2u);

  bytes[record::kHeaderBytes + record::kMaxRecordBytes] = 'X';
  Export(bytes, result);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Frames, 1u);
  EXPECT_NE(result.Error.find("unknown record kind 88"), std::string::npos) << result.Error;
}

}  // namespace
