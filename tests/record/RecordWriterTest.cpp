// SPDX-License-Identifier: GPL-3.0-or-later
// The writer's failures: a file it cannot open, a disk that is full from the start or fills up
// on the way, and a ring the disk does not empty in time. Each ends the recording once, with a
// text saying why, and keeps every whole record that was written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "record/ByteRing.h"
#include "tests/record/RecordFiles.h"

using record::RecordReader;
using record::RecordWriter;

namespace {

constexpr std::chrono::hours kNeverFlushes{1};

class RecordWriterTest : public RecordFolder {};

TEST_F(RecordWriterTest, AFileThatCannotBeMadeIsReportedAtTheStart) {
  RecordWriter writer;
  const auto error = writer.Start(PathOf("no-such-folder/rec.krec"));
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("no-such-folder/rec.krec: No such file or directory"), std::string::npos)
      << *error;
  EXPECT_FALSE(writer.Recording());
}

// The file-size limit fills the disk right after the header.
TEST_F(RecordWriterTest, AFullDiskEndsTheRecordingWithOneReasonAndTakesNoMore) {
  const std::string path = PathOf("full.krec");
  RecordWriter writer;
  const auto samples = KnownSamples(0, record::kMaxSamples);
  {
    const FileSizeLimit limit(record::kHeaderBytes);
    ASSERT_TRUE(limit.Set());
    ASSERT_FALSE(writer.Start(path).has_value());
    EXPECT_TRUE(writer.Recording());
    writer.AppendFrame(1, KnownControl(0), samples.data(), samples.size());
    // The thread ends by itself once its write failed, so that stopping never waits on the disk.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!writer.Ended() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_TRUE(writer.Ended());
  writer.Stop();
  ASSERT_TRUE(writer.Failed());
  EXPECT_FALSE(writer.Recording());
  EXPECT_EQ(writer.FailureText(), path + ": File too large");
  const auto taken = writer.BytesTaken();
  writer.AppendFrame(2, KnownControl(0), samples.data(), samples.size());
  EXPECT_EQ(writer.BytesTaken(), taken);
  EXPECT_EQ(FileBytes(path).size(), record::kHeaderBytes);
}

// The file-size limit makes the disk fill up after a few records, in a child process so that the
// limit holds nowhere else.
TEST_F(RecordWriterTest, ADiskThatFillsUpKeepsEveryWholeRecordWrittenBeforeIt) {
  const std::string path = PathOf("filling.krec");
  constexpr rlim_t kLimit = 8000;  // the header and 15 frames, then part of the 16th
  constexpr int kFrames = 40;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordWriter writer;
    if (writer.Start(path)) _exit(10);
    for (int n = 0; n < kFrames; ++n) {
      const auto samples = KnownSamples(n, record::kMaxSamples);
      writer.AppendFrame(n, KnownControl(n), samples.data(), samples.size());
    }
    writer.Stop();
    if (!writer.Failed()) _exit(11);
    if (writer.FailureText() != path + ": File too large") _exit(12);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const auto bytes = FileBytes(path);
  EXPECT_EQ(bytes.size(), kLimit);
  const ReadBack back = ReadAll(bytes);
  ASSERT_TRUE(back.HeaderOk);
  EXPECT_EQ(back.Last, RecordReader::Step::End) << back.Error;
  EXPECT_TRUE(back.EndedMidRecord);
  ASSERT_EQ(back.Records.size(), (kLimit - record::kHeaderBytes) / record::kMaxRecordBytes);
  for (std::size_t n = 0; n < back.Records.size(); ++n) {
    const auto samples = KnownSamples(static_cast<int>(n), record::kMaxSamples);
    EXPECT_EQ(back.Records[n].TimeNs, static_cast<std::int64_t>(n));
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), back.Records[n].Samples.begin()));
  }
}

TEST_F(RecordWriterTest, ARingTheDiskDoesNotEmptyInTimeEndsTheRecordingRatherThanWait) {
  RecordWriter writer;
  // Room for the header and three frames; the thread writes only when stopped.
  const std::size_t ring = record::kHeaderBytes + 3 * record::kMaxRecordBytes;
  ASSERT_FALSE(writer.Start(PathOf("slow.krec"), ring, kNeverFlushes).has_value());
  for (int n = 0; n < 5; ++n) {
    const auto samples = KnownSamples(n, record::kMaxSamples);
    writer.AppendFrame(n, KnownControl(n), samples.data(), samples.size());
  }
  EXPECT_TRUE(writer.Failed());
  EXPECT_NE(writer.FailureText().find("did not keep up"), std::string::npos);
  writer.Stop();
  const ReadBack back = ReadAll(FileBytes(PathOf("slow.krec")));
  EXPECT_EQ(back.Last, RecordReader::Step::End);
  EXPECT_FALSE(back.EndedMidRecord);
  ASSERT_EQ(back.Records.size(), 3u);
  EXPECT_EQ(back.Records[2].TimeNs, 2);
}

TEST_F(RecordWriterTest, WhatIsTakenReachesTheFileWithinAFlushPeriodWithoutAStop) {
  RecordWriter writer;
  ASSERT_FALSE(writer.Start(PathOf("live.krec")).has_value());
  const auto samples = KnownSamples(0, 10);
  writer.AppendFrame(7, KnownControl(0), samples.data(), samples.size());
  const auto taken = writer.BytesTaken();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (FileBytes(PathOf("live.krec")).size() < taken &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const ReadBack back = ReadAll(FileBytes(PathOf("live.krec")));
  ASSERT_EQ(back.Records.size(), 1u);
  EXPECT_EQ(back.Records[0].TimeNs, 7);
}

TEST(ByteRingTest, CarriesEveryByteInOrderAcrossItsWrapBetweenTwoThreads) {
  record::ByteRing ring(1000);
  constexpr std::size_t kTotal = 3'000'000;
  std::vector<std::uint8_t> received;
  received.reserve(kTotal);
  std::thread consumer([&] {
    while (received.size() < kTotal) {
      const std::uint8_t* data = nullptr;
      const std::size_t size = ring.Readable(data);
      received.insert(received.end(), data, data + size);
      ring.Consume(size);
      if (size == 0) std::this_thread::yield();
    }
  });
  std::size_t sent = 0;
  std::uint8_t chunk[97];
  while (sent < kTotal) {
    const std::size_t size = std::min({sizeof(chunk), kTotal - sent, ring.Free()});
    for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<std::uint8_t>((sent + i) % 251);
    ring.Put(chunk, size);
    ring.Publish();
    sent += size;
    if (size == 0) std::this_thread::yield();
  }
  consumer.join();
  for (std::size_t i = 0; i < kTotal; ++i) {
    ASSERT_EQ(received[i], static_cast<std::uint8_t>(i % 251)) << "byte " << i;
  }
}

}  // namespace
