// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordingCsv.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "record/RecordedPanel.h"
#include "scope/SamplesCsv.h"

namespace record {

namespace {

constexpr int kSecondDecimals = 6;
constexpr std::int64_t kNanosecondsPerMicrosecond = 1000;
/// Frames with no control frame yet that may wait for the first one, whose panel heads the file:
/// far more than the start of a recording holds (KARU sends a control frame every 100 ms). Past
/// them, or when none comes, the head says that no scale is known.
constexpr std::size_t kMaxFramesBeforeControl = 16;

/// The control frame without the one-shot reset request, which changes no scale.
wire::ControlFrame ScalesOf(wire::ControlFrame frame) {
  frame[wire::kTriggerByte] &= static_cast<std::uint8_t>(~wire::kTriggerResetBit);
  return frame;
}

/// Whether a control frame had been sent when the frame was taken.
bool HasControlFrame(const Record& record) {
  return record.Control[wire::kStartByte] == wire::kStartCode;
}

/// Writes the rows one frame after another, with the comment lines wherever the panel changes.
class CsvRows {
 public:
  CsvRows(const Header& header, std::FILE* out, CsvExport& result)
      : header_(header), out_(out), result_(result) {
    line_.reserve(4096);
  }

  /// The file's first lines, for the panel of this control frame.
  void Head(const wire::ControlFrame& control) {
    line_ += "# KARU recording: every frame of both channels\n";
    scope::AppendSettingsComments(line_, PanelOfControlFrame(control));
    line_ += "frame,frame_time_s,time_s,ch1_level,ch1_div,ch1_V,ch2_level,ch2_div,ch2_V\n";
    shown_ = ScalesOf(control);
  }

  /// The frame's rows, after the comment lines of its panel when that differs from the last one
  /// shown (unless it is a frame from before the first control frame, under the head); false when
  /// the write failed.
  bool Write(const Record& record, bool underTheHead) {
    const scope::ScopePanel panel = PanelOfControlFrame(record.Control);
    if (!underTheHead && ScalesOf(record.Control) != shown_) {
      line_ += "# from frame ";
      line_ += std::to_string(result_.Frames);
      line_ += ":\n";
      scope::AppendSettingsComments(line_, panel);
      shown_ = ScalesOf(record.Control);
    }
    const std::int64_t frameMicros =
        ElapsedNs(header_.MonotonicStartNs, record.TimeNs) / kNanosecondsPerMicrosecond;
    const std::int32_t microsPerSample = scope::MicrosecondsPerSample(panel.TimeBaseIndex);
    for (int slot = 0; 2 * slot < record.SampleCount; ++slot) {
      line_ += std::to_string(result_.Frames);
      line_ += ',';
      scope::AppendFixed(line_, frameMicros, kSecondDecimals);
      line_ += ',';
      if (microsPerSample != 0) {
        scope::AppendFixed(line_, std::int64_t{slot} * microsPerSample, kSecondDecimals);
      }
      for (int ch = 0; ch < 2; ++ch) {
        const int at = 2 * slot + ch;
        if (at < record.SampleCount) {
          scope::AppendSampleCells(line_, record.Samples[static_cast<std::size_t>(at)] - 128,
                                   panel.Ch[ch]);
        } else {
          line_ += ",,,";
        }
      }
      line_ += '\n';
      ++result_.Rows;
    }
    ++result_.Frames;
    const bool written = std::fwrite(line_.data(), 1, line_.size(), out_) == line_.size();
    line_.clear();
    if (!written) result_.Error = std::string("write failed (") + std::strerror(errno) + ")";
    return written;
  }

 private:
  const Header& header_;
  std::FILE* out_;
  CsvExport& result_;
  std::string line_;
  wire::ControlFrame shown_{};
};

}  // namespace

CsvExport ExportRecordingCsv(ByteSource& recording, std::FILE* out) {
  CsvExport result;
  auto reader = std::make_unique<RecordReader>(recording);
  auto record = std::make_unique<Record>();
  Header header;
  if (!reader->ReadHeader(header)) {
    result.Error = reader->Error();
    return result;
  }
  CsvRows rows(header, out, result);
  // The first frames may come before any control frame: they wait, so that the head can tell
  // the panel of the first frame that has one.
  std::vector<Record> waiting;
  waiting.reserve(kMaxFramesBeforeControl);
  bool headed = false;
  const auto headAndWriteWaiting = [&](const wire::ControlFrame& control) {
    rows.Head(control);
    headed = true;
    for (const Record& early : waiting) {
      if (!rows.Write(early, true)) return false;
    }
    waiting.clear();
    return true;
  };
  RecordReader::Step step;
  while ((step = reader->Next(*record)) == RecordReader::Step::Record) {
    if (record->Kind != kFrameKind) continue;
    if (!headed) {
      if (!HasControlFrame(*record) && waiting.size() < kMaxFramesBeforeControl) {
        waiting.push_back(*record);
        continue;
      }
      if (!headAndWriteWaiting(record->Control)) return result;
    }
    if (!rows.Write(*record, false)) return result;
  }
  // No control frame came: the head of the first frame, which knows no scale.
  if (!headed && !waiting.empty() && !headAndWriteWaiting(waiting.front().Control)) return result;
  if (step == RecordReader::Step::Error) {
    result.Error = reader->Error();
    return result;
  }
  if (std::fflush(out) != 0) {
    result.Error = std::string("write failed (") + std::strerror(errno) + ")";
    return result;
  }
  result.Ok = true;
  return result;
}

}  // namespace record
