// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/ExportFrames.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "record/RecordedPanel.h"

namespace record {

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

std::int64_t NanosecondsOf(double seconds) {
  const double ns = seconds * kNanosecondsPerSecond;
  if (std::isnan(ns)) return 0;
  if (ns >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (ns <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return std::llround(ns);
}

/// Whether the frame's panel gives every scale an export writes.
bool HasScales(const scope::ScopePanel& panel) {
  return scope::MicrosecondsPerSample(panel.TimeBaseIndex) != 0 &&
         scope::MillivoltsPerDivision(panel.Ch[0].RangeIndex) != 0 &&
         scope::MillivoltsPerDivision(panel.Ch[1].RangeIndex) != 0;
}

bool SameScale(const scope::ChannelPanel& a, const scope::ChannelPanel& b) {
  return a.RangeIndex == b.RangeIndex && a.GainCode == b.GainCode && a.GainMax == b.GainMax;
}

bool SameStretch(const scope::ScopePanel& a, const scope::ScopePanel& b, StretchRule rule) {
  if (a.TimeBaseIndex != b.TimeBaseIndex) return false;
  return rule == StretchRule::SampleRate ||
         (SameScale(a.Ch[0], b.Ch[0]) && SameScale(a.Ch[1], b.Ch[1]));
}

}  // namespace

ExportRange ExportRange::Frames(std::uint64_t first, std::uint64_t last) {
  ExportRange range;
  range.FirstFrame = first;
  range.LastFrame = last;
  return range;
}

ExportRange ExportRange::Seconds(double from, double to) {
  ExportRange range;
  range.FromNs = NanosecondsOf(from);
  range.ToNs = NanosecondsOf(to);
  return range;
}

bool ExportRange::IsAll() const {
  const ExportRange all;
  return FirstFrame == all.FirstFrame && LastFrame == all.LastFrame && FromNs == all.FromNs &&
         ToNs == all.ToNs;
}

bool ExportRange::Holds(std::uint64_t frame, std::int64_t timeNs) const {
  return frame >= FirstFrame && frame <= LastFrame && timeNs >= FromNs && timeNs < ToNs;
}

RecordingFrames::RecordingFrames(int fd, const ExportRange& range)
    : fd_(fd),
      range_(range),
      source_(fd),
      reader_(std::make_unique<RecordReader>(source_)),
      record_(std::make_unique<Record>()) {
  ready_ = reader_->ReadHeader(header_);
  if (!ready_) error_ = reader_->Error();
}

FrameSource::Step RecordingFrames::Next(ExportFrame& frame) {
  if (!ready_) return Step::Error;
  for (;;) {
    const RecordReader::Step step = reader_->Next(*record_);
    if (step == RecordReader::Step::Error) {
      error_ = reader_->Error();
      return Step::Error;
    }
    if (step == RecordReader::Step::End) return Step::End;
    if (record_->Kind != kFrameKind) continue;
    const std::uint64_t number = nextFrame_++;
    if (number > range_.LastFrame) return Step::End;
    const std::int64_t timeNs = ElapsedNs(header_.MonotonicStartNs, record_->TimeNs);
    if (!range_.Holds(number, timeNs)) continue;
    const scope::ScopePanel panel = PanelOfControlFrame(record_->Control);
    if (!HasScales(panel)) {
      ++unscaled_;
      continue;
    }
    if (record_->SampleCount < 2) continue;
    frame.Number = number;
    frame.TimeNs = timeNs;
    frame.Samples = record_->Samples.data();
    frame.Slots = record_->SampleCount / 2;
    frame.Panel = panel;
    return Step::Frame;
  }
}

SourcePosition RecordingFrames::Position() const {
  return {base_ + reader_->Offset(), nextFrame_};
}

bool RecordingFrames::Seek(const SourcePosition& position) {
  if (!ready_) return false;
  if (::lseek(fd_, static_cast<off_t>(position.Offset), SEEK_SET) < 0) {
    error_ = std::string("cannot go back in the recording (") + std::strerror(errno) + ")";
    return false;
  }
  // A reader of its own from there: the header lies behind.
  reader_ = std::make_unique<RecordReader>(source_);
  base_ = position.Offset;
  nextFrame_ = position.Frame;
  unscaled_ = 0;
  return true;
}

FrameSource::Step SingleFrame::Next(ExportFrame& frame) {
  if (taken_ || record_.Empty()) return Step::End;
  taken_ = true;
  if (!HasScales(panel_)) {
    ++unscaled_;
    return Step::End;
  }
  if (record_.ByteCount < 2) return Step::End;
  frame.Number = 0;
  frame.TimeNs = 0;
  frame.Samples = record_.Bytes;
  frame.Slots = static_cast<int>(record_.ByteCount / 2);
  frame.Panel = panel_;
  return Step::Frame;
}

bool SingleFrame::Seek(const SourcePosition& position) {
  taken_ = position.Offset != 0;
  unscaled_ = 0;
  return true;
}

std::uint64_t SampleRateHz(int timeBaseIndex) {
  const std::int32_t micros = scope::MicrosecondsPerSample(timeBaseIndex);
  return micros > 0 ? static_cast<std::uint64_t>(kMicrosecondsPerSecond / micros) : 0;
}

bool PlanStretches(FrameSource& frames, StretchRule rule, std::size_t maxStretches,
                   std::vector<Stretch>& stretches, std::string& why) {
  stretches.clear();
  ExportFrame frame;
  SourcePosition before = frames.Position();
  FrameSource::Step step;
  while ((step = frames.Next(frame)) == FrameSource::Step::Frame) {
    if (stretches.empty() || !SameStretch(stretches.back().Panel, frame.Panel, rule)) {
      if (stretches.size() == maxStretches) {
        why = std::string(rule == StretchRule::SampleRate ? "the time base"
                                                          : "the time base or a channel's scale") +
              " changes more than " + std::to_string(maxStretches - 1) + " times (at frame " +
              std::to_string(frame.Number) + "): export a part of the recording at a time";
        return false;
      }
      Stretch& next = stretches.emplace_back();
      next.Start = before;
      next.FirstFrame = frame.Number;
      next.FirstTimeNs = frame.TimeNs;
      next.Panel = frame.Panel;
    }
    Stretch& current = stretches.back();
    current.LastFrame = frame.Number;
    current.LastTimeNs = frame.TimeNs;
    ++current.Frames;
    current.Slots += static_cast<std::uint64_t>(frame.Slots);
    before = frames.Position();
  }
  if (step == FrameSource::Step::Error) {
    why = frames.Error();
    return false;
  }
  if (stretches.empty()) {
    why = frames.Unscaled() > 0 ? "no frame with a known time base and ranges to export (the "
                                  "frames came before any control frame)"
                                : "no frame to export";
    return false;
  }
  return true;
}

}  // namespace record
