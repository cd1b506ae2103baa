// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/RecordingInfo.h"

#include <ctime>
#include <memory>
#include <string_view>

namespace sim {

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

std::string_view MarkName(record::MarkKind mark) {
  switch (mark) {
    case record::MarkKind::HangUp:
      return "hung up";
    case record::MarkKind::Opened:
      return "opened";
    case record::MarkKind::PortChange:
      return "port changed to";
  }
  return "?";
}

/// "2026-12-17 05:12:17.123 UTC"
std::string WallText(std::int64_t ns) {
  // Whole seconds go to gmtime_r, and the remainder is cut, not rounded, to milliseconds:
  // 123,999,999 ns left over prints as .123.
  const std::time_t seconds = static_cast<std::time_t>(ns / 1'000'000'000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  char millis[16];
  std::snprintf(millis, sizeof millis, ".%03d UTC",
                static_cast<int>(ns % 1'000'000'000 / kNanosecondsPerMillisecond));
  return std::string(text, n) + millis;
}

double SecondsFrom(std::int64_t start, std::int64_t ns) {
  return static_cast<double>(record::ElapsedNs(start, ns)) / kNanosecondsPerSecond;
}

}  // namespace

int PrintRecordingInfo(const std::string& name, record::ByteSource& recording, std::FILE* out,
                       std::FILE* errors) {
  auto reader = std::make_unique<record::RecordReader>(recording);
  // This one record is filled again by each Next(), so anything needed later must be copied out of
  // it within the loop.
  auto one = std::make_unique<record::Record>();
  record::Header header;
  if (!reader->ReadHeader(header)) {
    std::fprintf(errors, "karu-sim: %s: %s\n", name.c_str(), reader->Error().c_str());
    return 1;
  }
  std::fprintf(out, "recording: %s\nversion: %u\nstarted: %s\n", name.c_str(),
               static_cast<unsigned>(header.Version), WallText(header.WallStartNs).c_str());
  std::uint64_t frames = 0;
  std::uint64_t samples = 0;
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string marks;
  // Declared outside the loop because its last value tells, after the loop, whether reading
  // stopped at the end or at an error.
  record::RecordReader::Step step;
  while ((step = reader->Next(*one)) == record::RecordReader::Step::Record) {
    if (one->Kind == record::kFrameKind) {
      // The frame count, not a zero in `first`, tells which frame is the first, so a frame time of
      // 0 works too.
      if (frames == 0) first = one->TimeNs;
      last = one->TimeNs;
      ++frames;
      samples += one->SampleCount;
      continue;
    }
    char line[400];
    // The port name comes with its length, and `%.*s` reads no further than that, so the name
    // needs no terminator.
    std::snprintf(line, sizeof line, "  %.3f s  %s %.*s\n",
                  SecondsFrom(header.MonotonicStartNs, one->TimeNs),
                  std::string(MarkName(one->Mark)).c_str(), static_cast<int>(one->PortNameLength),
                  one->PortName.data());
    // Marks are collected as text because they are printed below the frame totals, which are known
    // only once the loop has ended.
    marks += line;
  }
  std::fprintf(out, "frames: %llu (%llu samples)\n", static_cast<unsigned long long>(frames),
               static_cast<unsigned long long>(samples));
  // Without frames `first` and `last` were never set from a record, so there is no span to print.
  // A single frame gives a span of 0.000 s.
  if (frames > 0) {
    std::fprintf(out, "span: %.3f s, from %.3f s to %.3f s after the start\n",
                 SecondsFrom(first, last), SecondsFrom(header.MonotonicStartNs, first),
                 SecondsFrom(header.MonotonicStartNs, last));
  }
  // Each collected line brings its own newline, so the list follows the heading directly; with no
  // marks, " none" completes the heading instead.
  std::fprintf(out, "marks:%s\n%s", marks.empty() ? " none" : "", marks.c_str());
  // This comes after the totals so that whatever was read before the damage is still reported;
  // only then does the status become 1.
  if (step == record::RecordReader::Step::Error) {
    std::fprintf(errors, "karu-sim: %s: %s\n", name.c_str(), reader->Error().c_str());
    return 1;
  }
  // A recording that stops in the middle of a record is noted on `out` but does not count as an
  // error: the status stays 0.
  if (reader->EndedMidRecord()) {
    std::fprintf(out, "end: cut off inside a record after byte %llu (killed while writing?)\n",
                 static_cast<unsigned long long>(reader->Offset()));
  } else {
    std::fprintf(out, "end: whole\n");
  }
  return 0;
}

}  // namespace sim
