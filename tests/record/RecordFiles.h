// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder per test, known frames and marks to record, and a recording read back whole.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "record/RecordReader.h"
#include "record/RecordWriter.h"

class RecordFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "karu-record-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// A frame of `count` samples that differs from frame `n - 1` in every byte.
inline std::vector<std::uint8_t> KnownSamples(int n, std::size_t count) {
  std::vector<std::uint8_t> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::uint8_t>(1 + (n * 7 + i) % 254);
  return samples;
}

inline wire::ControlFrame KnownControl(int n) {
  return {0xFF, 0xA4, 0x80, static_cast<std::uint8_t>(0x80 + n % 11), 0x80, 0x7D, 100, 100,
          0,    0,    0};
}

/// What a recording holds, read back: the header, every whole record, and how it ended.
struct ReadBack {
  bool HeaderOk = false;
  record::Header Head;
  std::vector<record::Record> Records;
  record::RecordReader::Step Last = record::RecordReader::Step::End;
  std::string Error;
  bool EndedMidRecord = false;
};

inline ReadBack ReadAll(record::ByteSource& source) {
  ReadBack back;
  record::RecordReader reader(source);
  back.HeaderOk = reader.ReadHeader(back.Head);
  if (!back.HeaderOk) {
    back.Error = reader.Error();
    return back;
  }
  record::Record one;
  while ((back.Last = reader.Next(one)) == record::RecordReader::Step::Record) {
    back.Records.push_back(one);
  }
  back.Error = reader.Error();
  back.EndedMidRecord = reader.EndedMidRecord();
  return back;
}

inline ReadBack ReadAll(const std::vector<std::uint8_t>& bytes) {
  record::MemorySource source(bytes.data(), bytes.size());
  return ReadAll(source);
}
