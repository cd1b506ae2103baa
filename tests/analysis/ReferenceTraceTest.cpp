// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ReferenceTrace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "record/RecordFormat.h"

using analysis::ReferenceLoad;
using analysis::ReferenceTrace;
using scope::AcquisitionRecord;

namespace {

/// A frame with a ramp on CH1 and its mirror on CH2, taken at 500mV / 200mV and 1 mS.
AcquisitionRecord RampRecord() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(128 + i / 2 - 60));
    bytes.push_back(static_cast<std::uint8_t>(128 - i / 2 + 60));
  }
  AcquisitionRecord record{};
  scope::FillRecordSamples(record, bytes.data(), bytes.size());
  // ranges 500mV (4) and 200mV (3), time base 1 mS, AUTO on CH1 at the centre
  record.Control = {0xFF, 0x80 | 4 | 3 << 3, 0x80, 0x80 | 1, 0x80, 125, 100, 100, 0, 0, 0x00};
  record.Panel.Ch[0].RangeIndex = 4;
  record.Panel.Ch[1].RangeIndex = 3;
  record.Panel.TimeBaseIndex = 1;
  record.Sequence = 7;
  return record;
}

class ReferenceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karu-reference-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    settings_ = folder_ + "/karu.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  std::string folder_;
  std::string settings_;
};

TEST(ReferenceTraceTest, KeepsTheChannelOfAWholeRecordAndNothingOfAnEmptyOne) {
  const AcquisitionRecord record = RampRecord();
  ReferenceTrace reference;
  ASSERT_TRUE(analysis::SaveReference(reference, record, 1));
  EXPECT_TRUE(reference.Present);
  EXPECT_EQ(reference.Channel, 1);
  ASSERT_EQ(reference.Count, scope::kSamplesPerChannel);
  EXPECT_EQ(reference.Levels[0], 60);
  EXPECT_EQ(reference.Levels[249], 60 - 124);
  EXPECT_EQ(reference.Panel.Ch[1].RangeIndex, 3);

  ReferenceTrace kept = reference;
  EXPECT_FALSE(analysis::SaveReference(kept, AcquisitionRecord{}, 0));
  EXPECT_EQ(kept.Channel, 1);
  EXPECT_EQ(kept.Count, scope::kSamplesPerChannel);
}

TEST(ReferenceTraceTest, FileNamesSitBesideTheSettingsFile) {
  EXPECT_EQ(analysis::ReferenceFileName("/home/u/.config/karu/karu.ini", 0, 1),
            "/home/u/.config/karu/karu-ref1-ch2.kar");
  EXPECT_EQ(analysis::ReferenceFileName("bench.d/scope", 1, 0), "bench.d/scope-ref2-ch1.kar");
}

TEST_F(ReferenceFileTest, ARoundTripKeepsTheFrameItsScalesAndItsChannel) {
  ReferenceTrace saved;
  ASSERT_TRUE(analysis::SaveReference(saved, RampRecord(), 1));
  ASSERT_EQ(analysis::WriteReferenceFile(settings_, 0, saved), "");

  ReferenceTrace loaded;
  std::string why;
  ASSERT_EQ(analysis::ReadReferenceFile(settings_, 0, loaded, why), ReferenceLoad::Loaded) << why;
  EXPECT_TRUE(loaded.Present);
  EXPECT_EQ(loaded.Channel, 1);
  EXPECT_EQ(loaded.Control, saved.Control);
  EXPECT_EQ(loaded.Panel.Ch[1].RangeIndex, 3);
  EXPECT_EQ(loaded.Panel.TimeBaseIndex, 1);
  ASSERT_EQ(loaded.Count, saved.Count);
  EXPECT_TRUE(std::equal(loaded.Levels, loaded.Levels + loaded.Count, saved.Levels));

  // Saved again from CH1: its file takes the place of the CH2 one.
  ASSERT_TRUE(analysis::SaveReference(saved, RampRecord(), 0));
  ASSERT_EQ(analysis::WriteReferenceFile(settings_, 0, saved), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/karu-ref1-ch2.kar"));
  ASSERT_EQ(analysis::ReadReferenceFile(settings_, 0, loaded, why), ReferenceLoad::Loaded) << why;
  EXPECT_EQ(loaded.Channel, 0);
  EXPECT_EQ(loaded.Levels[0], -60);

  // The other reference has no file.
  EXPECT_EQ(analysis::ReadReferenceFile(settings_, 1, loaded, why), ReferenceLoad::Missing);
  EXPECT_FALSE(loaded.Present);
}

TEST_F(ReferenceFileTest, ADamagedFileIsNoReferenceAndSaysWhy) {
  ReferenceTrace saved;
  ASSERT_TRUE(analysis::SaveReference(saved, RampRecord(), 0));
  const std::vector<std::uint8_t> whole = analysis::EncodeReferenceFile(saved, 1);
  const auto cut = [&](std::size_t size) {
    return std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size));
  };
  std::vector<std::uint8_t> wrongMagic = whole;
  wrongMagic[0] = 'X';
  std::vector<std::uint8_t> badKind = whole;
  badKind[record::kHeaderBytes] = 'Z';
  std::vector<std::uint8_t> twoFrames = whole;
  twoFrames.insert(twoFrames.end(), whole.begin() + record::kHeaderBytes, whole.end());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"half a header", cut(record::kHeaderBytes / 2)},
      {"no recording", wrongMagic},
      {"a header alone", cut(record::kHeaderBytes)},
      {"the frame cut short", cut(whole.size() - 10)},
      {"no record kind", badKind},
      {"more than one frame", twoFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(folder_ + "/karu-ref2-ch1.kar", c.bytes);
    ReferenceTrace loaded;
    loaded.Present = true;
    std::string why;
    EXPECT_EQ(analysis::ReadReferenceFile(settings_, 1, loaded, why), ReferenceLoad::Damaged);
    EXPECT_FALSE(loaded.Present);
    EXPECT_NE(why.find("karu-ref2-ch1.kar: "), std::string::npos) << why;
  }
}

}  // namespace
