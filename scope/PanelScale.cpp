#include "scope/PanelScale.h"

#include <array>

namespace {

//  index  range   mV/div    index  time/div  us/div
//  0      20mV    20        0      500 uS    500
//  1      50mV    50        1        1 mS    1000
//  2      100mV   100       2        2 mS    2000
//  3      200mV   200       3        5 mS    5000
//  4      500mV   500       4       10 mS    10000
//  5      1V      1000      5       20 mS    20000
//  6      2V      2000      6       50 mS    50000
//  7      5V      5000      7      100 mS    100000
//                           8      200 mS    200000
//                           9      500 mS    500000
//                           10       1  S    1000000
constexpr std::array<std::int32_t, 8> kMillivolts{20, 50, 100, 200, 500, 1000, 2000, 5000};
constexpr std::array<std::string_view, 8> kRangeNames{"20mV",  "50mV", "100mV", "200mV",
                                                      "500mV", "1V",   "2V",    "5V"};
constexpr std::array<std::int32_t, 11> kMicroseconds{
    500, 1'000, 2'000, 5'000, 10'000, 20'000, 50'000, 100'000, 200'000, 500'000, 1'000'000};
constexpr double kGainAtTop = 2.5;  ///< "X2.5"
constexpr std::string_view kNone = "?";

template <class T, std::size_t N>
bool Within(const std::array<T, N>&, int index) {
  return index >= 0 && index < static_cast<int>(N);
}

}  // namespace

std::int32_t MillivoltsPerDivision(int rangeIndex) {
  return Within(kMillivolts, rangeIndex) ? kMillivolts[rangeIndex] : 0;
}

std::int32_t MicrosecondsPerDivision(int timeBaseIndex) {
  return Within(kMicroseconds, timeBaseIndex) ? kMicroseconds[timeBaseIndex] : 0;
}

std::int32_t MicrosecondsPerSample(int timeBaseIndex) {
  return MicrosecondsPerDivision(timeBaseIndex) * kDivisionsAcross / kTimePositionsAcross;
}

std::int32_t TriggerLevelOf(int sliderPosition) {
  return kCentreLevelRow - sliderPosition;
}

double GainFactor(const ChannelPanel& channel) {
  if (channel.GainMax <= 0) return 1.0;
  return 1.0 + (kGainAtTop - 1.0) * channel.GainCode / channel.GainMax;
}

std::string_view RangeName(int rangeIndex) {
  return Within(kRangeNames, rangeIndex) ? kRangeNames[rangeIndex] : kNone;
}

std::string_view TriggerSourceName(int index) {
  constexpr std::array<std::string_view, 2> kNames{"CH1", "CH2"};
  return Within(kNames, index) ? kNames[index] : kNone;
}

std::string_view TriggerSlopeName(int index) {
  constexpr std::array<std::string_view, 2> kNames{"Rise", "Fall"};
  return Within(kNames, index) ? kNames[index] : kNone;
}

std::string_view TriggerModeName(int index) {
  constexpr std::array<std::string_view, 3> kNames{"AUTO", "NORM", "SINGLE"};
  return Within(kNames, index) ? kNames[index] : kNone;
}
