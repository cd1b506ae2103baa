// SPDX-License-Identifier: GPL-3.0-or-later
// The PLAYback commands against a recording stand-in: what each asks of it, the values it
// refuses, and the settings conflict while nothing plays.

#include "remote/PlaybackCommands.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/remote/CommandProcessorFixture.h"

namespace {

/// A recording of 10 frames that remembers what it was told.
class FakePlayback : public remote::PlaybackControl {
 public:
  void Pause() override { paused = true; }
  void Resume() override { paused = false; }
  void Step() override {
    paused = true;
    ++frame;
  }
  void SeekFrame(std::uint64_t number) override { frame = number; }
  void SeekSeconds(double s) override { seconds = s; }
  bool SetSpeed(double s) override {
    if (s < 0.25 || s > 8) return false;
    speed = s;
    return true;
  }
  double Speed() const override { return speed; }
  std::uint64_t Frame() const override { return frame; }
  std::uint64_t FrameCount() const override { return 10; }
  bool Paused() const override { return paused; }
  bool Ended() const override { return ended; }

  bool paused = false;
  bool ended = false;
  std::uint64_t frame = 1;
  double seconds = -1;
  double speed = 1;
};

class PlayingPanel : public FakeRemotePanel {
 public:
  remote::PlaybackControl* Playback() override { return playing ? &recording : nullptr; }
  bool playing = true;
  FakePlayback recording;
};

using PlaybackCommandsTest = PanelProcessorTest<PlayingPanel>;

TEST_F(PlaybackCommandsTest, DrivesTheRecordingAndTellsWhereItStands) {
  FakePlayback& recording = panel.recording;
  EXPECT_EQ(Run(":PLAY:STAT?"), "PLAY");
  EXPECT_EQ(Run(":PLAYBACK:PAUSE;STATE?"), "PAUSE");
  EXPECT_EQ(Run(":PLAY:RES;STAT?"), "PLAY");
  EXPECT_EQ(Run(":PLAY:STEP;FRAM?;STAT?"), "2;PAUSE");
  EXPECT_EQ(Run(":PLAY:FRAM 7;FRAM?"), "7");
  EXPECT_EQ(Run(":PLAY:SEEK 1.5"), "");
  EXPECT_EQ(recording.seconds, 1.5);
  EXPECT_EQ(Run(":PLAY:SEEK 250ms"), "");
  EXPECT_EQ(recording.seconds, 0.25);
  EXPECT_EQ(Run(":PLAY:SPE 0.25;SPE?"), "2.500000E-01");
  recording.ended = true;
  EXPECT_EQ(Run(":PLAY:STAT?"), "END");
  EXPECT_EQ(errors.Count(), 0u) << errors.Pop();
}

TEST_F(PlaybackCommandsTest, RefusesValuesOutsideTheRecordingWithTheirErrors) {
  struct Case {
    const char* Line;
    const char* Error;
  };
  const Case cases[] = {
      {":PLAY:FRAM 0", "-222"},  {":PLAY:FRAM 11", "-222"}, {":PLAY:FRAM 2.5", "-222"},
      {":PLAY:FRAM", "-109"},    {":PLAY:FRAM ON", "-104"}, {":PLAY:SEEK -1", "-222"},
      {":PLAY:SEEK 2V", "-131"}, {":PLAY:SPE 9", "-222"},   {":PLAY:SPE 0.1", "-222"},
      {":PLAY:PAUS 1", "-108"},  {":PLAY:STAT 1", "-113"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.Line), "") << c.Line;
    ASSERT_EQ(errors.Count(), 1u) << c.Line;
    EXPECT_EQ(errors.Pop().substr(0, 4), c.Error) << c.Line;
  }
  EXPECT_EQ(panel.recording.frame, 1u);
  EXPECT_EQ(panel.recording.speed, 1.0);
  EXPECT_EQ(panel.recording.seconds, -1.0);
}

TEST_F(PlaybackCommandsTest, WithNothingPlayingSettingsConflictAndQueriesSayStop) {
  panel.playing = false;
  EXPECT_EQ(Run(":PLAY:STAT?;FRAM?"), "STOP;0");
  for (const char* line :
       {":PLAY:PAUS", ":PLAY:RES", ":PLAY:STEP", ":PLAY:FRAM 1", ":PLAY:SEEK 0", ":PLAY:SPE 2"}) {
    EXPECT_EQ(Run(line), "") << line;
    ASSERT_EQ(errors.Count(), 1u) << line;
    EXPECT_EQ(errors.Pop().substr(0, 4), "-221") << line;
  }
}

}  // namespace
