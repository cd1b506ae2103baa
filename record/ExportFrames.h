// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frames the session and WAV exports write, from a recording or from the screen's last
// frame, and the stretches they fall into: frames in a row that share a sample rate (and, for a
// WAV, both channels' scales) make one output file. A frame is taken as the slots both channels
// hold, one frame after the other: the time between two frames is not kept.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record/RecordReader.h"
#include "scope/AcquisitionRecord.h"
#include "scope/PanelScale.h"

namespace record {

/// Which frames of a recording an export takes: those whose number (from 0, as `--info` and the
/// CSV count them) lies in [FirstFrame, LastFrame] and whose time from the recording's start lies
/// in [FromNs, ToNs).
struct ExportRange {
  std::uint64_t FirstFrame = 0;
  std::uint64_t LastFrame = std::numeric_limits<std::uint64_t>::max();
  std::int64_t FromNs = std::numeric_limits<std::int64_t>::min();
  std::int64_t ToNs = std::numeric_limits<std::int64_t>::max();

  static ExportRange All() { return {}; }
  /// Frames first to last, both taken.
  static ExportRange Frames(std::uint64_t first, std::uint64_t last);
  /// Frames from `from` seconds after the recording's start up to, not including, `to`.
  static ExportRange Seconds(double from, double to);
  bool IsAll() const;
  bool Holds(std::uint64_t frame, std::int64_t timeNs) const;
};

/// One frame as the exports take it.
struct ExportFrame {
  std::uint64_t Number = 0;               ///< in the recording, from 0
  std::int64_t TimeNs = 0;                ///< from the recording's start
  const std::uint8_t* Samples = nullptr;  ///< as received: CH1, CH2, CH1, ... (byte - 128: level)
  int Slots = 0;  ///< positions that both channels hold: a frame cut after a CH1 sample drops it
  scope::ScopePanel Panel{};

  std::int32_t Level(int channel, int slot) const {
    return std::int32_t{Samples[2 * slot + channel]} - 128;
  }
};

/// Where a source stands, to come back to: the byte offset of the next record and the number
/// the next frame record gets.
struct SourcePosition {
  std::uint64_t Offset = 0;
  std::uint64_t Frame = 0;
};

class FrameSource {
 public:
  enum class Step { Frame, End, Error };
  virtual ~FrameSource() = default;
  /// The next frame of the range that has a time base and both ranges and holds a slot; the
  /// frames without scales are counted in Unscaled(). The frame's samples stay valid until the
  /// next call.
  virtual Step Next(ExportFrame& frame) = 0;
  virtual SourcePosition Position() const = 0;
  /// Back (or on) to a position Position() gave; false with Error() set.
  virtual bool Seek(const SourcePosition& position) = 0;
  virtual const std::string& Error() const = 0;
  /// Frames of the range left out as they had no scales (taken before any control frame).
  virtual std::uint64_t Unscaled() const = 0;
};

/// The frames of a recording open on a descriptor (not closed here), from its start.
class RecordingFrames : public FrameSource {
 public:
  RecordingFrames(int fd, const ExportRange& range);
  /// Whether the header was read; Error() says why not.
  bool Ready() const { return ready_; }

  Step Next(ExportFrame& frame) override;
  SourcePosition Position() const override;
  bool Seek(const SourcePosition& position) override;
  const std::string& Error() const override { return error_; }
  std::uint64_t Unscaled() const override { return unscaled_; }

 private:
  int fd_;
  ExportRange range_;
  DescriptorSource source_;
  std::unique_ptr<RecordReader> reader_;
  std::unique_ptr<Record> record_;
  Header header_;
  std::uint64_t base_ = 0;  ///< file offset the reader started at
  std::uint64_t nextFrame_ = 0;
  std::uint64_t unscaled_ = 0;
  bool ready_ = false;
  std::string error_;
};

/// The one frame of a record of the instrument, on the panel given (the scales it was taken
/// under). A record with no frame, or no scales, gives none.
class SingleFrame : public FrameSource {
 public:
  SingleFrame(const scope::AcquisitionRecord& record, const scope::ScopePanel& panel)
      : record_(record), panel_(panel) {}

  Step Next(ExportFrame& frame) override;
  SourcePosition Position() const override { return {taken_ ? 1u : 0u, 0}; }
  bool Seek(const SourcePosition& position) override;
  const std::string& Error() const override { return error_; }
  std::uint64_t Unscaled() const override { return unscaled_; }

 private:
  const scope::AcquisitionRecord& record_;
  scope::ScopePanel panel_;
  bool taken_ = false;
  std::uint64_t unscaled_ = 0;
  std::string error_;
};

/// Frames in a row that go into one file.
struct Stretch {
  SourcePosition Start;
  std::uint64_t FirstFrame = 0;
  std::uint64_t LastFrame = 0;
  std::uint64_t Frames = 0;
  std::uint64_t Slots = 0;  ///< samples of each channel, all its frames together
  std::int64_t FirstTimeNs = 0;
  std::int64_t LastTimeNs = 0;
  scope::ScopePanel Panel{};  ///< its first frame's
};

enum class StretchRule {
  SampleRate,           ///< a new stretch where the time base changes (sessions: volts per frame)
  SampleRateAndScales,  ///< and where a channel's volts per level change (WAV: levels)
};

/// Samples a second of a time base: 1e6 / microseconds per sample (whole at every time base).
std::uint64_t SampleRateHz(int timeBaseIndex);

/// Reads the source through once and cuts it into stretches; false with `why` set when the
/// source fails, holds no frame, or holds more than `maxStretches` stretches.
bool PlanStretches(FrameSource& frames, StretchRule rule, std::size_t maxStretches,
                   std::vector<Stretch>& stretches, std::string& why);

}  // namespace record
