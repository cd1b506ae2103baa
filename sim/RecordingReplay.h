// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording played back as the device sent it: each frame (start code, its samples, end code)
// goes out when its recorded time comes, measured from the first frame played, the gaps divided
// by the speed. The control frames that arrive are taken and change nothing: the recording sets
// the pace and the content. Its clock starts when a program first opens the port.

#include <cstdint>
#include <optional>
#include <string>

#include "record/RecordReader.h"
#include "sim/StreamSource.h"

namespace sim {

struct ReplayOptions {
  double Speed = 1.0;        ///< 2: twice as fast
  bool Loop = false;         ///< from the start again after the last frame
  double FromSeconds = 0.0;  ///< frames earlier than this, from the recording's start, are skipped
};

class RecordingReplay : public StreamSource {
 public:
  /// Plays the recording open on `fd` (read from where it stands; rewound to 0 for a loop).
  RecordingReplay(int fd, const ReplayOptions& options);

  /// Whether the header was read; Error() says why not.
  bool Ready() const { return ready_; }
  /// Why the header could not be read or the playing stopped early; empty otherwise.
  const std::string& Error() const { return error_; }
  /// Every frame has gone out (never with Loop).
  bool Finished() const { return finished_; }
  std::uint64_t FramesSent() const { return framesSent_; }

  void Apply(const DeviceSettings&, SimTime) override {}
  std::size_t Produce(SimTime now, std::span<std::uint8_t> out) override;
  bool WaitsForListener() const override { return true; }

 private:
  /// Opens the reader on the file's start and reads the header.
  bool Begin();
  /// Takes the next frame to play into pending_; false at the end of the recording.
  bool NextFrame();
  SimTime DueOf(std::int64_t timeNs) const;

  int fd_;
  ReplayOptions options_;
  record::DescriptorSource source_;
  std::optional<record::RecordReader> reader_;
  record::Header header_;
  record::Record record_;
  bool ready_ = false;
  bool finished_ = false;
  std::string error_;
  bool started_ = false;     ///< the clock runs: origin_ and base_ are set
  std::int64_t origin_ = 0;  ///< recorded time (ns) of the first frame of this pass
  SimTime base_{};           ///< when that frame was due
  SimTime lastDue_{};
  std::array<std::uint8_t, record::kMaxSamples + 2> pending_{};
  std::size_t pendingSize_ = 0;
  std::size_t pendingAt_ = 0;
  bool havePending_ = false;
  SimTime pendingDue_{};
  std::uint64_t framesSent_ = 0;
};

}  // namespace sim
