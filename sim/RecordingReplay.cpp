// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/RecordingReplay.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr std::uint8_t kFrameStart = 0xFF;
constexpr std::uint8_t kFrameEnd = 0x00;
constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kNanosecondsPerMicrosecond = 1e3;
/// Longer gaps (only a damaged file has them) wait this long: about 30 years.
constexpr double kLongestWaitNs = 1e18;

}  // namespace

RecordingReplay::RecordingReplay(int fd, const ReplayOptions& options)
    : fd_(fd), options_(options), source_(fd) {
  ready_ = Begin();
}

bool RecordingReplay::Begin() {
  reader_.emplace(source_);
  if (!reader_->ReadHeader(header_)) {
    error_ = reader_->Error();
    return false;
  }
  return true;
}

bool RecordingReplay::NextFrame() {
  const auto from = static_cast<std::int64_t>(
      std::min(options_.FromSeconds * kNanosecondsPerSecond, kLongestWaitNs));
  for (;;) {
    const record::RecordReader::Step step = reader_->Next(record_);
    if (step == record::RecordReader::Step::Error) {
      error_ = reader_->Error();
      return false;
    }
    if (step == record::RecordReader::Step::End) return false;
    if (record_.Kind != record::kFrameKind) continue;
    if (record::ElapsedNs(header_.MonotonicStartNs, record_.TimeNs) < from) continue;
    pending_[0] = kFrameStart;
    std::copy_n(record_.Samples.begin(), record_.SampleCount, pending_.begin() + 1);
    pending_[record_.SampleCount + 1u] = kFrameEnd;
    pendingSize_ = record_.SampleCount + 2u;
    pendingAt_ = 0;
    return true;
  }
}

SimTime RecordingReplay::DueOf(std::int64_t timeNs) const {
  const double gap = static_cast<double>(record::ElapsedNs(origin_, timeNs)) / options_.Speed;
  return base_ +
         SimTime{std::llround(std::clamp(gap, 0.0, kLongestWaitNs) / kNanosecondsPerMicrosecond)};
}

std::size_t RecordingReplay::Produce(SimTime now, std::span<std::uint8_t> out) {
  std::size_t n = 0;
  while (ready_ && !finished_ && n < out.size()) {
    if (!havePending_) {
      bool got = NextFrame();
      if (!got && error_.empty() && options_.Loop && framesSent_ > 0) {
        // Again from the start, the first frame due when the last one was.
        ::lseek(fd_, 0, SEEK_SET);
        if (Begin() && NextFrame()) {
          got = true;
          started_ = false;
          base_ = lastDue_;
        }
      }
      if (!got) {
        finished_ = true;
        break;
      }
      if (!started_) {
        started_ = true;
        origin_ = record_.TimeNs;
        if (framesSent_ == 0) base_ = now;
      }
      pendingDue_ = DueOf(record_.TimeNs);
      havePending_ = true;
    }
    if (now < pendingDue_) break;
    const std::size_t take = std::min(pendingSize_ - pendingAt_, out.size() - n);
    std::copy_n(pending_.begin() + static_cast<long>(pendingAt_), take,
                out.begin() + static_cast<long>(n));
    pendingAt_ += take;
    n += take;
    if (pendingAt_ == pendingSize_) {
      havePending_ = false;
      lastDue_ = pendingDue_;
      ++framesSent_;
    }
  }
  return n;
}

}  // namespace sim
