// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordingCsv.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "record/RecordedPanel.h"
#include "scope/SamplesCsv.h"

namespace record {

namespace {

constexpr int kSecondDecimals = 6;
constexpr std::int64_t kNanosecondsPerMicrosecond = 1000;

/// The control frame without the one-shot reset request, which changes no scale.
wire::ControlFrame ScalesOf(wire::ControlFrame frame) {
  frame[wire::kTriggerByte] &= static_cast<std::uint8_t>(~wire::kTriggerResetBit);
  return frame;
}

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
  std::string line;
  line.reserve(4096);
  bool first = true;
  wire::ControlFrame shown{};
  RecordReader::Step step;
  while ((step = reader->Next(*record)) == RecordReader::Step::Record) {
    if (record->Kind != kFrameKind) continue;
    line.clear();
    const scope::ScopePanel panel = PanelOfControlFrame(record->Control);
    if (first || ScalesOf(record->Control) != shown) {
      line += first ? "# KARU recording: every frame of both channels\n"
                    : "# from frame " + std::to_string(result.Frames) + ":\n";
      scope::AppendSettingsComments(line, panel);
      if (first)
        line += "frame,frame_time_s,time_s,ch1_level,ch1_div,ch1_V,ch2_level,ch2_div,ch2_V\n";
      shown = ScalesOf(record->Control);
      first = false;
    }
    const std::int64_t frameMicros =
        ElapsedNs(header.MonotonicStartNs, record->TimeNs) / kNanosecondsPerMicrosecond;
    const std::int32_t microsPerSample = scope::MicrosecondsPerSample(panel.TimeBaseIndex);
    for (int slot = 0; 2 * slot < record->SampleCount; ++slot) {
      line += std::to_string(result.Frames);
      line += ',';
      scope::AppendFixed(line, frameMicros, kSecondDecimals);
      line += ',';
      if (microsPerSample != 0) {
        scope::AppendFixed(line, std::int64_t{slot} * microsPerSample, kSecondDecimals);
      }
      for (int ch = 0; ch < 2; ++ch) {
        const int at = 2 * slot + ch;
        if (at < record->SampleCount) {
          scope::AppendSampleCells(line, record->Samples[static_cast<std::size_t>(at)] - 128,
                                   panel.Ch[ch]);
        } else {
          line += ",,,";
        }
      }
      line += '\n';
      ++result.Rows;
    }
    ++result.Frames;
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) {
      result.Error = std::string("write failed (") + std::strerror(errno) + ")";
      return result;
    }
  }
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
