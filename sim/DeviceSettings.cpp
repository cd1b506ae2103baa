#include "sim/DeviceSettings.h"

#include <algorithm>

namespace {

//  code  volts/div     code  time/div
//  0     0.020         0     500 us
//  1     0.050         1     1 ms
//  2     0.100         2     2 ms
//  3     0.200         3     5 ms
//  4     0.500         4     10 ms
//  5     1             5     20 ms
//  6     2             6     50 ms
//  7     5             7     100 ms
//                      8     200 ms
//                      9     500 ms
//                      10    1 s
constexpr std::array<double, 8> kVoltsPerDivision{0.020, 0.050, 0.100, 0.200, 0.500, 1.0, 2.0, 5.0};
constexpr std::array<const char*, 8> kRangeNames{"20mV",  "50mV", "100mV", "200mV",
                                                 "500mV", "1V",   "2V",    "5V"};
constexpr std::array<std::int64_t, 11> kMicrosPerDivision{
    500, 1'000, 2'000, 5'000, 10'000, 20'000, 50'000, 100'000, 200'000, 500'000, 1'000'000};
constexpr std::array<const char*, 11> kTimeBaseNames{
    "500uS", "1mS", "2mS", "5mS", "10mS", "20mS", "50mS", "100mS", "200mS", "500mS", "1S"};
constexpr int kDivisionsPerSweep = 10;

int ClampedTimeBase(int code) {
  return std::clamp(code, 0, int(kMicrosPerDivision.size()) - 1);
}

}  // namespace

DeviceSettings DecodeControlFrame(const ControlFrame& frame) {
  DeviceSettings s{};
  s.Channel[0].RangeCode = frame[1] & 0x07;
  s.Channel[1].RangeCode = (frame[1] >> 3) & 0x07;
  s.Channel[0].AcCoupled = (frame[2] & 0x01) != 0;
  s.Channel[1].AcCoupled = (frame[2] & 0x02) != 0;
  s.TimeBaseCode = frame[3] & 0x0F;
  s.TriggerSource = (frame[4] & 0x40) ? 1 : 0;
  s.TriggerFalling = (frame[4] & 0x20) != 0;
  s.ResetRequest = (frame[4] & 0x08) != 0;
  s.TriggerModeCode = frame[4] & 0x07;
  s.TriggerLevelCode = frame[5];
  s.Channel[0].Position = frame[6];
  s.Channel[1].Position = frame[7];
  s.Channel[0].GainCode = frame[8];
  s.Channel[1].GainCode = frame[9];
  return s;
}

double VoltsPerDivision(int rangeCode) {
  return kVoltsPerDivision[rangeCode & 0x07];
}

SimTime SampleInterval(int timeBaseCode) {
  return SimTime{kMicrosPerDivision[ClampedTimeBase(timeBaseCode)] * kDivisionsPerSweep /
                 kSamplesPerSweep};
}

TriggerMode TriggerModeOf(int code) {
  switch (code) {
    case 1:
      return TriggerMode::Normal;
    case 2:
      return TriggerMode::Single;
    default:
      return TriggerMode::Auto;
  }
}

double GainFactor(int gainCode) {
  return 1.0 + 1.5 * std::clamp(gainCode, 0, kMaxGainCode) / kMaxGainCode;
}

double TriggerLevel(int levelCode) {
  return kTriggerLevelCentreCode - levelCode;
}

const char* RangeName(int rangeCode) {
  return kRangeNames[rangeCode & 0x07];
}

const char* TimeBaseName(int timeBaseCode) {
  if (timeBaseCode < 0 || timeBaseCode >= int(kTimeBaseNames.size())) return "none";
  return kTimeBaseNames[timeBaseCode];
}

const char* TriggerModeName(int code) {
  switch (code) {
    case 0:
      return "AUTO";
    case 1:
      return "NORM";
    case 2:
      return "SINGLE";
    default:
      return "AUTO?";
  }
}
