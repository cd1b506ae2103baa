// SPDX-License-Identifier: GPL-3.0-or-later
// The recording in the real window offscreen, with the test as the device on a pseudo-terminal:
// every frame the screen takes goes to the file as it came, under the control frame last sent,
// held frames do not, the line's events are marked; the mark shows while it runs; a disk that
// fails ends it with one box while the scope runs on; a name it must not write into is refused.

#include <sys/stat.h>

#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screen/ScreenMenu.h"
#include "record/RecordReader.h"
#include "scope/RecordingMark.h"
#include "tests/record/RecordFiles.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app;
using record::Record;

namespace {

std::vector<std::uint8_t> Frame(std::size_t samples, std::uint8_t first) {
  std::vector<std::uint8_t> bytes{0xFF};
  for (std::size_t i = 0; i < samples; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(1 + (first + i) % 254));
  }
  bytes.push_back(0x00);
  return bytes;
}

std::vector<Record> ReadRecords(const std::string& path) {
  std::vector<Record> records;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return records;
  record::DescriptorSource source(fd);
  record::RecordReader reader(source);
  record::Header header;
  Record one;
  if (reader.ReadHeader(header)) {
    while (reader.Next(one) == record::RecordReader::Step::Record) records.push_back(one);
  }
  ::close(fd);
  return records;
}

int RedPixels(const scope::ScreenPicture& picture, const scope::ScreenArea& area) {
  int red = 0;
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) {
      red += picture.ColorAt(x, y) == scope::kRecordingMarkColor ? 1 : 0;
    }
  }
  return red;
}

class ScreenRecorderTest : public FormTest {
 protected:
  TForm1& FormOnTheDevice() {
    WriteSettings("[CommPort]\nPortNo=" + device.PortName() + "\nBaud=57600\n");
    TForm1& window = MakeForm();
    EXPECT_EQ(window.Instrument.Port().Opened, 1);
    return window;
  }

  /// The device sends the bytes, and the window's receive path takes them up to a frame end.
  void Deliver(TForm1& window, const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(device.Send(bytes));
    ASSERT_TRUE(AwaitWaitingAtPort(window.Instrument.Port().Handle, bytes.size()));
    window.Instrument.PumpReceive();
  }

  screen::ScreenRecorder& Recorder() { return form->ScreenMenu->Recorder(); }
  std::string PathOf(const std::string& name) const { return (folder / name).string(); }

  PseudoTerminal device;
};

TEST_F(ScreenRecorderTest, KeepsEachFrameTheScreenTakesAsItCameUnderTheLastControlFrame) {
  TForm1& window = FormOnTheDevice();
  ASSERT_TRUE(Recorder().Start(QString::fromStdString(PathOf("r.krec"))));
  window.Instrument.SendControlFrame();
  const std::vector<std::uint8_t> control = device.Receive(wire::kControlFrameBytes);
  ASSERT_EQ(control.size(), wire::kControlFrameBytes);

  const auto whole = Frame(500, 0);
  Deliver(window, whole);
  window.CB_HOLD->SetChecked(true);
  Deliver(window, Frame(500, 40));  // Hold keeps it from the screen: not recorded
  window.CB_HOLD->SetChecked(false);
  const auto cut = Frame(10, 80);
  Deliver(window, cut);
  device.HangUp();
  window.Instrument.Tick();  // the read sees the hang-up
  Recorder().Stop();
  EXPECT_TRUE(shown.empty());

  const auto records = ReadRecords(PathOf("r.krec"));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].Kind, record::kMarkKind);
  EXPECT_EQ(records[0].Mark, record::MarkKind::Opened);
  EXPECT_EQ(std::string(records[0].PortName.data(), records[0].PortNameLength), device.PortName());
  for (const auto& [index, sent] : {std::pair{1, &whole}, std::pair{2, &cut}}) {
    const Record& frame = records[static_cast<std::size_t>(index)];
    SCOPED_TRACE(index);
    ASSERT_EQ(frame.Kind, record::kFrameKind);
    ASSERT_EQ(frame.SampleCount, sent->size() - 2);
    EXPECT_TRUE(std::equal(sent->begin() + 1, sent->end() - 1, frame.Samples.begin()));
    EXPECT_TRUE(std::equal(control.begin(), control.end(), frame.Control.begin()));
    EXPECT_GE(frame.TimeNs, records[static_cast<std::size_t>(index) - 1].TimeNs);
  }
  EXPECT_EQ(records[3].Kind, record::kMarkKind);
  EXPECT_EQ(records[3].Mark, record::MarkKind::HangUp);
}

TEST_F(ScreenRecorderTest, FramesPlayedFromAFileAreNotRecordedAndTheLinesAreAfterwards) {
  TForm1& window = FormOnTheDevice();
  ASSERT_TRUE(Recorder().Start(QString::fromStdString(PathOf("r.krec"))));
  window.Instrument.SendControlFrame();
  ASSERT_EQ(device.Receive(wire::kControlFrameBytes).size(), wire::kControlFrameBytes);

  window.Instrument.SetPlaying(true);
  const auto played = Frame(500, 7);
  window.Instrument.TakePlayedFrame(played.data() + 1, played.size() - 2,
                                    window.Instrument.LastControlFrame(),
                                    window.Instrument.Panel());
  ASSERT_EQ(window.Instrument.LastRecord().Sequence, 1u);  // the screen took it
  window.Instrument.SetPlaying(false);
  ASSERT_TRUE(window.Instrument.OpenPort(device.PortName(), "57600"));
  window.Instrument.SendControlFrame();
  ASSERT_EQ(device.Receive(wire::kControlFrameBytes).size(), wire::kControlFrameBytes);
  const auto live = Frame(500, 90);
  Deliver(window, live);
  Recorder().Stop();

  const auto records = ReadRecords(PathOf("r.krec"));
  std::vector<Record> frames;
  for (const Record& one : records) {
    if (one.Kind == record::kFrameKind) frames.push_back(one);
  }
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(std::equal(live.begin() + 1, live.end() - 1, frames[0].Samples.begin()));
}

TEST_F(ScreenRecorderTest, TheMarkShowsTopRightWhileItRunsAndAFailedDiskEndsItWithOneBox) {
  TForm1& window = FormOnTheDevice();
  const scope::ScreenPicture& picture = window.Image1->Picture();
  const scope::ScreenArea area = scope::RecordingMarkArea(19, false);  // "REC 00:00:00 0.0 MB"
  EXPECT_EQ(RedPixels(picture, area), 0);

  const std::string path = PathOf("full.krec");
  bool ended = false;
  {
    // The file-size limit fills the disk right after the header.
    const FileSizeLimit limit(record::kHeaderBytes);
    ASSERT_TRUE(limit.Set());
    ASSERT_TRUE(Recorder().Start(QString::fromStdString(path)));
    EXPECT_GT(RedPixels(picture, area), 50);
    // Its thread finds the disk full within a flush period; the next frame or check ends it.
    for (int i = 0; i < 300 && Recorder().Recording(); ++i) {
      Deliver(window, Frame(500, static_cast<std::uint8_t>(i)));
      QTest::qWait(20);
    }
    ended = !Recorder().Recording();
  }
  ASSERT_TRUE(ended);
  for (int i = 0; i < 100 && shown.empty(); ++i) QTest::qWait(10);  // the box comes from the loop
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "beep",
                       "message:The recording stopped; what was recorded until then is "
                       "kept:\n" +
                           path + ": File too large"}));
  EXPECT_EQ(RedPixels(picture, scope::ScreenArea{0, 0, scope::kScreenWidth, scope::kScreenHeight}),
            0);
  // The scope runs on, and no second box comes.
  Deliver(window, Frame(500, 7));
  QTest::qWait(50);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(window.Instrument.Port().Opened, 1);
}

TEST_F(ScreenRecorderTest, WithNoSignalTheTicksLeaveTheScreenAloneWhileItRecords) {
  TForm1& window = FormOnTheDevice();
  ASSERT_TRUE(Recorder().Start(QString::fromStdString(PathOf("r.krec"))));
  window.Instrument.Tick();  // no signal: the screen is cleared once, with the mark
  const std::uint64_t drawings = window.Image1->Drawings();
  for (int tick = 0; tick < 50; ++tick) {
    clock.now += 20;
    window.Instrument.Tick();
  }
  // The mark's own check, once a second, is what redraws a still screen.
  EXPECT_EQ(window.Image1->Drawings(), drawings);
  EXPECT_TRUE(Recorder().Recording());
}

TEST_F(ScreenRecorderTest, AFileThatCannotBeMadeSaysSoAndNothingRuns) {
  FormOnTheDevice();
  EXPECT_FALSE(Recorder().Start(QString::fromStdString(PathOf("gone/r.krec"))));
  EXPECT_FALSE(Recorder().Recording());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "beep");
  EXPECT_EQ(shown[1], "message:The recording could not be started:\n" + PathOf("gone/r.krec") +
                          ": No such file or directory");
}

TEST_F(ScreenRecorderTest, AFifoAsTheFileIsRefusedWithABoxAndALineWithoutWaitingOnIt) {
  FormOnTheDevice();
  const std::string fifo = PathOf("f.krec");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FifoReleaser releaser(fifo, std::chrono::seconds(5));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Recorder().Start(QString::fromStdString(fifo)));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(releaser.Released()) << "the start waited on the FIFO";
  EXPECT_FALSE(Recorder().Recording());
  const std::string why = fifo + " is a FIFO, not a file";
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "beep", "message:The recording could not be started:\n" + why}));
  EXPECT_NE(errors.find("karu: the recording could not be started: " + why + "\n"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  Recorder().Stop();  // while the released FIFO still has its reader, should it have started
}

}  // namespace
