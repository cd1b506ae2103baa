// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RecordAverage.h"

#include <algorithm>
#include <cmath>

namespace analysis {

void RecordAverage::SetCount(int count) {
  count = std::clamp(count, kFewestAveraged, kMostAveraged);
  if (count == count_) return;
  count_ = count;
  Restart();
}

void RecordAverage::Restart() {
  taken_ = 0;
  oldest_ = 0;
  for (auto& channel : sums_) std::fill(std::begin(channel), std::end(channel), 0);
  averaged_ = {};
  traces_.Ch1.LastIndex = traces_.Ch2.LastIndex = 0;
}

bool RecordAverage::Matches(const scope::AcquisitionRecord& record) const {
  return record.Panel == averaged_.Panel && record.ByteCount == averaged_.ByteCount &&
         record.Count[0] == averaged_.Count[0] && record.Count[1] == averaged_.Count[1];
}

void RecordAverage::Add(const scope::AcquisitionRecord& record) {
  if (taken_ > 0 && !Matches(record)) Restart();
  // The slot the record goes into: the next free one, else the oldest record's.
  const int slot = taken_ < count_ ? taken_ : oldest_;
  const bool replacing = taken_ == count_;
  for (int ch = 0; ch < 2; ++ch) {
    const int count = std::clamp(record.Count[ch], 0, scope::kSamplesPerChannel);
    for (int i = 0; i < count; ++i) {
      if (replacing) sums_[ch][i] -= ring_[slot][ch][i];
      ring_[slot][ch][i] = record.Levels[ch][i];
      sums_[ch][i] += record.Levels[ch][i];
    }
  }
  if (replacing) {
    oldest_ = (oldest_ + 1) % count_;
  } else {
    ++taken_;
  }

  // The newest record's panel, time and number; its samples the mean's.
  averaged_.Panel = record.Panel;
  averaged_.Control = record.Control;
  averaged_.ControlFramesBefore = record.ControlFramesBefore;
  averaged_.EndTickMs = record.EndTickMs;
  averaged_.Sequence = record.Sequence;
  averaged_.ByteCount = record.ByteCount;
  for (int ch = 0; ch < 2; ++ch) {
    const int count = std::clamp(record.Count[ch], 0, scope::kSamplesPerChannel);
    averaged_.Count[ch] = count;
    for (int i = 0; i < count; ++i) {
      const auto level =
          static_cast<std::int32_t>(std::lround(static_cast<double>(sums_[ch][i]) / taken_));
      averaged_.Levels[ch][i] = level;
      // The byte as the device would have sent the mean: channels interleaved, CH1 first.
      const std::size_t position = 2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(ch);
      if (position < record.ByteCount) {
        averaged_.Bytes[position] = static_cast<std::uint8_t>(std::clamp(level + 128, 0, 255));
      }
    }
  }
  scope::ChannelBuffer* traces[] = {&traces_.Ch1, &traces_.Ch2};
  for (int ch = 0; ch < 2; ++ch) {
    const int count = averaged_.Count[ch];
    std::copy_n(averaged_.Levels[ch], count, traces[ch]->Samples);
    traces[ch]->LastIndex = std::max(count - 1, 0);
  }
}

}  // namespace analysis
