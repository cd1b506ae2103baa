// SPDX-License-Identifier: GPL-3.0-or-later
// The real karu under Xvfb recording what comes on its line: from karu-sim until a SIGTERM (a
// clean end), and from a device played by the test until a SIGKILL, after which every frame that
// came up to a second before the kill must be in the file, byte for byte and in order. A FIFO
// named as the file is refused with a box, never opened, and the window comes up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "record/RecordReader.h"
#include "tests/support/KaruProcess.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SimulatorChild.h"

namespace fs = std::filesystem;
using record::Record;
using record::RecordReader;

namespace {

constexpr int kSamplesPerFrame = 500;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

struct Recording {
  bool HeaderOk = false;
  record::Header Head;
  std::vector<Record> Frames;
  std::vector<Record> Marks;
  RecordReader::Step Last = RecordReader::Step::End;
  bool EndedMidRecord = false;
  std::string Error;
};

Recording ReadRecording(const fs::path& path) {
  Recording out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  record::DescriptorSource source(fd);
  RecordReader reader(source);
  out.HeaderOk = reader.ReadHeader(out.Head);
  Record one;
  while (out.HeaderOk && (out.Last = reader.Next(one)) == RecordReader::Step::Record) {
    (one.Kind == record::kFrameKind ? out.Frames : out.Marks).push_back(one);
  }
  out.EndedMidRecord = reader.EndedMidRecord();
  out.Error = reader.Error();
  ::close(fd);
  return out;
}

/// Frame n as the test's device sends it: start, 500 samples that differ from frame n - 1's, end.
std::vector<std::uint8_t> DeviceFrame(std::uint32_t n) {
  std::vector<std::uint8_t> bytes;
  bytes.push_back(0xFF);
  for (int i = 0; i < kSamplesPerFrame; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(1 + (n * 37 + static_cast<std::uint32_t>(i)) % 254));
  }
  bytes.push_back(0x00);
  return bytes;
}

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox.Ready()) << "build the karu target first";
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  }

  ChildProcess StartKaru(const std::string& port) { return StartKaru(port, File()); }
  ChildProcess StartKaru(const std::string& port, const fs::path& file) {
    return sandbox.Start({"--port", port, "--baud", "57600", "--settings", Settings().string(),
                          "--record", file.string()},
                         {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display()});
  }
  fs::path File() const { return sandbox.Folder() / "night.krec"; }
  fs::path Settings() const { return sandbox.Folder() / "bench.ini"; }

  KaruSandbox sandbox;
  PrivateXServer x;
};

TEST_F(RecordingTest, FromTheSimulatorEveryFrameIsKeptWithItsPanelAndTheFileEndsWhole) {
  SimulatorChild sim({"--baud", "57600"});
  ASSERT_TRUE(sim.Started());
  const auto port = sim.FirstLine();
  ASSERT_TRUE(port.has_value()) << "karu-sim did not tell its port";
  ChildProcess karu = StartKaru(*port);
  ASSERT_TRUE(Eventually([&] { return ReadRecording(File()).Frames.size() >= 12; }))
      << sandbox.Errors();
  karu.Signal(SIGTERM);
  const auto status = karu.WaitExit(kProcessPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0) << sandbox.Errors();

  const Recording rec = ReadRecording(File());
  ASSERT_TRUE(rec.HeaderOk) << rec.Error;
  EXPECT_EQ(rec.Last, RecordReader::Step::End) << rec.Error;
  EXPECT_FALSE(rec.EndedMidRecord);  // a clean end writes out every record
  ASSERT_FALSE(rec.Marks.empty());
  EXPECT_EQ(rec.Marks[0].Mark, record::MarkKind::Opened);
  EXPECT_EQ(std::string(rec.Marks[0].PortName.data(), rec.Marks[0].PortNameLength), *port);

  // The panel of a fresh settings file, as protocol.md lists it, but for V-Mode.
  const wire::ControlFrame defaults{0xFF, 0xA4, 0x80, 0x82, 0x80, 0x7D, 0x64, 0x64, 0, 0, 0};
  std::int64_t previous = rec.Head.MonotonicStartNs;
  bool panelSent = false;
  for (std::size_t i = 0; i < rec.Frames.size(); ++i) {
    const Record& frame = rec.Frames[i];
    SCOPED_TRACE("frame " + std::to_string(i));
    // The first frame may have begun before the port opened: only its tail came.
    if (i > 0) {
      ASSERT_EQ(frame.SampleCount, kSamplesPerFrame);
    }
    for (int s = 0; s < frame.SampleCount; ++s) {
      ASSERT_TRUE(frame.Samples[s] >= 0x01 && frame.Samples[s] <= 0xFE) << "sample " << s;
    }
    // Frames read before the first control frame went out carry none (all zero).
    if (frame.Control == wire::ControlFrame{}) {
      EXPECT_FALSE(panelSent);
    } else {
      EXPECT_EQ(frame.Control, defaults);
      panelSent = true;
    }
    EXPECT_GT(frame.TimeNs, previous);
    previous = frame.TimeNs;
  }
  EXPECT_TRUE(panelSent);
  // Nothing of the recording goes into the settings file.
  EXPECT_EQ(FileText(Settings()).find("Recording"), std::string::npos);
}

TEST_F(RecordingTest, AfterASigkillEveryFrameUpToASecondBeforeItIsInTheFileByteForByte) {
  PseudoTerminal line;
  ASSERT_TRUE(line.Ready());
  const int master = line.MasterSide();
  ChildProcess karu = StartKaru(line.PortName());
  // Its first control frame: the port is open and the recording runs. Until karu opens the
  // line, the master side reports a hang-up at once.
  ASSERT_TRUE(Eventually([&] {
    std::uint8_t heard[64];
    pollfd entry{master, POLLIN, 0};
    return poll(&entry, 1, 20) > 0 && read(master, heard, sizeof heard) > 0;
  })) << sandbox.Errors();

  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> sent{0};
  // The device: frame after frame as fast as the line takes them, until karu is gone.
  std::thread device([&] {
    std::uint8_t heard[256];
    while (!stop) {
      const auto frame = DeviceFrame(sent);
      std::size_t at = 0;
      while (at < frame.size() && !stop) {
        const ssize_t n = write(master, frame.data() + at, frame.size() - at);
        if (n > 0) {
          at += static_cast<std::size_t>(n);
          continue;
        }
        if (n < 0 && errno != EAGAIN) return;
        while (read(master, heard, sizeof heard) > 0) {
        }
        pollfd entry{master, POLLOUT, 0};
        poll(&entry, 1, 50);
      }
      if (at == frame.size()) ++sent;
    }
  });
  // Frames have come for two seconds and more, as the file shows.
  const bool long_enough = Eventually([&] {
    const Recording now = ReadRecording(File());
    return !now.Frames.empty() &&
           now.Frames.back().TimeNs - now.Head.MonotonicStartNs > 2 * kNanosecondsPerSecond;
  });
  const std::int64_t killedAt = record::MonotonicNowNs();
  karu.Signal(SIGKILL);
  karu.WaitExit(kProcessPatience);
  stop = true;
  device.join();
  ASSERT_TRUE(long_enough) << sandbox.Errors();

  const Recording rec = ReadRecording(File());
  ASSERT_TRUE(rec.HeaderOk) << rec.Error;
  ASSERT_EQ(rec.Last, RecordReader::Step::End) << rec.Error;
  ASSERT_FALSE(rec.Frames.empty());
  // Every frame from the first on, in order, none missing: the device sent them back to back.
  for (std::size_t n = 0; n < rec.Frames.size(); ++n) {
    const Record& frame = rec.Frames[n];
    const auto sentFrame = DeviceFrame(static_cast<std::uint32_t>(n));
    ASSERT_EQ(frame.SampleCount, kSamplesPerFrame) << "frame " << n;
    ASSERT_TRUE(std::equal(sentFrame.begin() + 1, sentFrame.end() - 1, frame.Samples.begin()))
        << "frame " << n << " differs from the frame sent";
    ASSERT_LE(frame.TimeNs, killedAt);
  }
  // Frames kept coming until the kill, so the last one kept must be at most a second old.
  EXPECT_LE(rec.Frames.size(), sent.load());
  EXPECT_GE(rec.Frames.back().TimeNs, killedAt - kNanosecondsPerSecond)
      << "the file lost " << (killedAt - rec.Frames.back().TimeNs) / 1'000'000
      << " ms before the kill";
}

// Before, the start waited in the FIFO's open for a reader, with no window, and a SIGTERM then
// lost the settings.
TEST_F(RecordingTest, AFifoAsTheFileIsRefusedWithABoxAndTheWindowComesUpWithinSeconds) {
  constexpr std::chrono::seconds kQuickly{5};
  PseudoTerminal line;
  ASSERT_TRUE(line.Ready());
  const fs::path fifo = sandbox.Folder() / "f.krec";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ChildProcess karu = StartKaru(line.PortName(), fifo);
  // Its box comes before the window, as every box of the start does.
  std::string box;
  ASSERT_TRUE(Eventually(
      [&] {
        box = x.ShownWindows("^Karu$");
        return !box.empty();
      },
      kQuickly))
      << "no box; errors: " << sandbox.Errors();
  const std::string errors = sandbox.Errors();
  EXPECT_NE(errors.find("karu: the recording could not be started: " + fifo.string() +
                        " is a FIFO, not a file"),
            std::string::npos)
      << errors;
  box = box.substr(0, box.find('\n'));
  // OK lets the window come; the key is sent again in case the box was not yet taking keys.
  EXPECT_TRUE(Eventually(
      [&] {
        x.PressReturn(box);
        return !x.ShownWindows("KARU Ver").empty();
      },
      kQuickly))
      << sandbox.Errors();
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

  karu.Signal(SIGTERM);
  const auto status = karu.WaitExit(kProcessPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0) << sandbox.Errors();
  EXPECT_NE(FileText(Settings()).find("PortNo=" + line.PortName()), std::string::npos);
}

}  // namespace
