// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/Readouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace scope;

namespace {

// CH1 500mV DC, CH2 500mV DC, 2 mS, CH1 Rise AUTO, gains at X1.
ScopePanel DefaultPanel() {
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150};
  panel.Ch[1] = {4, false, 0, 150};
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  return panel;
}

const LineStatus kReceiving{"pts/3", 57600, LineState::Receiving, OpenCause::Unknown, 0};

struct PanelRow {
  const char* what;
  std::function<void(ScopePanel&)> change;
  const char *ch1, *ch2, *time;
};

TEST(Readouts, ScalesFollowThePanel) {
  const PanelRow rows[] = {
      {"defaults", [](ScopePanel&) {}, "CH1 500mV", "CH2 500mV", "2ms/div"},
      {"AC coupling and other ranges",
       [](ScopePanel& p) {
         p.Ch[0] = {0, true, 0, 150};
         p.Ch[1] = {7, false, 0, 150};
       },
       "CH1 20mV AC", "CH2 5V", "2ms/div"},
      {"gain at X2.5 and half way",
       [](ScopePanel& p) {
         p.Ch[0].GainCode = 150;
         p.Ch[1] = {5, false, 75, 150};
       },
       "CH1 200mV", "CH2 571mV", "2ms/div"},
      {"x5 Mag.", [](ScopePanel& p) { p.Magnify = true; }, "CH1 500mV", "CH2 500mV", "400us/div"},
      {"fastest with x5 Mag.",
       [](ScopePanel& p) {
         p.TimeBaseIndex = 0;
         p.Magnify = true;
       },
       "CH1 500mV", "CH2 500mV", "100us/div"},
      {"slowest", [](ScopePanel& p) { p.TimeBaseIndex = 10; }, "CH1 500mV", "CH2 500mV", "1s/div"},
      {"nothing selected",
       [](ScopePanel& p) {
         p.Ch[0].RangeIndex = -1;
         p.TimeBaseIndex = -1;
       },
       "CH1 ?", "CH2 500mV", "?/div"},
  };
  for (const PanelRow& row : rows) {
    ScopePanel panel = DefaultPanel();
    row.change(panel);
    ReadoutTexts texts;
    MakeReadouts(panel, TriggerState::Triggered, kReceiving, texts);
    EXPECT_EQ(texts.Ch1.View(), row.ch1) << row.what;
    EXPECT_EQ(texts.Ch2.View(), row.ch2) << row.what;
    EXPECT_EQ(texts.Time.View(), row.time) << row.what;
  }
}

TEST(Readouts, TriggerTellsSourceSlopeModeAndState) {
  struct Row {
    int source, slope, mode;
    bool hold, receiving, singleTaken;
    const char* text;
  } rows[] = {
      {0, 0, 0, false, true, false, "CH1 Rise AUTO Trig'd"},
      {1, 1, 1, false, false, false, "CH2 Fall NORM Wait"},
      {0, 0, 2, false, false, false, "CH1 Rise SINGLE Wait"},
      {0, 0, 2, false, false, true, "CH1 Rise SINGLE Done"},
      {0, 0, 2, false, true, true, "CH1 Rise SINGLE Trig'd"},
      {0, 1, 0, true, true, false, "CH1 Fall AUTO Hold"},
      {-1, -1, -1, false, false, false, "? ? ? Wait"},
  };
  for (const Row& row : rows) {
    ScopePanel panel = DefaultPanel();
    panel.TrigSourceIndex = row.source;
    panel.TrigSlopeIndex = row.slope;
    panel.TrigModeIndex = row.mode;
    panel.Hold = row.hold;
    ReadoutTexts texts;
    MakeReadouts(panel, TriggerStateOf(row.hold, row.mode, row.receiving, row.singleTaken),
                 kReceiving, texts);
    EXPECT_EQ(texts.Trigger.View(), row.text);
  }
}

TEST(Readouts, LineTellsPortSpeedAndState) {
  struct Row {
    LineStatus line;
    const char* text;
  } rows[] = {
      {kReceiving, "pts/3 57600 receiving"},
      {{"ttyUSB0", 57600, LineState::NoSignal, OpenCause::Unknown, 12'999},
       "ttyUSB0 57600 no signal 12s"},
      {{"ttyUSB0", 57600, LineState::NoSignal, OpenCause::Unknown, 125'000},
       "ttyUSB0 57600 no signal 2m"},
      {{"ttyUSB0", 57600, LineState::NoSignal, OpenCause::Unknown, 400'000'000},
       "ttyUSB0 57600 no signal 99h"},
      {{"ttyUSB0", 38400, LineState::NotOpen, OpenCause::NotFound, 0}, "ttyUSB0 38400 not found"},
      {{"ttyS0", 9600, LineState::NotOpen, OpenCause::Permission, 0}, "ttyS0 9600 no permission"},
      {{"ttyACM0", 57600, LineState::NotOpen, OpenCause::Busy, 0}, "ttyACM0 57600 busy"},
      {{"null", 57600, LineState::NotOpen, OpenCause::NotSerial, 0}, "null 57600 not serial"},
      {{"ttyS0", 0, LineState::NotOpen, OpenCause::BadSpeed, 0}, "ttyS0 0 bad speed"},
      {{"ttyS0", 57600, LineState::NotOpen, OpenCause::Unknown, 0}, "ttyS0 57600 not open"},
      {{"ttyUSB0", 57600, LineState::HungUp, OpenCause::Unknown, 0}, "ttyUSB0 57600 hung up"},
  };
  for (const Row& row : rows) {
    ReadoutTexts texts;
    MakeReadouts(DefaultPanel(), TriggerState::Waiting, row.line, texts);
    EXPECT_EQ(texts.Line.View(), row.text);
  }
}

}  // namespace
