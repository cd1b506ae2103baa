// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ReferenceTrace.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "record/RecordFormat.h"
#include "record/RecordReader.h"
#include "record/RecordedPanel.h"
#include "record/StagedFile.h"

namespace analysis {

namespace {

/// A header and one whole frame: the largest file that is a reference.
constexpr std::size_t kMostFileBytes = record::kHeaderBytes + record::kMaxRecordBytes;

/// The channel's levels out of the frame's bytes.
void FillLevels(ReferenceTrace& reference) {
  scope::AcquisitionRecord record{};
  scope::FillRecordSamples(record, reference.Bytes, reference.ByteCount);
  const int ch = reference.Channel;
  reference.Count = record.Count[ch];
  std::copy_n(record.Levels[ch], record.Count[ch], reference.Levels);
}

std::string Stem(const std::string& settingsFile) {
  const std::size_t slash = settingsFile.rfind('/');
  const std::size_t dot = settingsFile.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return settingsFile;
  return settingsFile.substr(0, dot);
}

bool Exists(const std::string& path, struct timespec& modified) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  modified = info.st_mtim;
  return true;
}

}  // namespace

bool SaveReference(ReferenceTrace& reference, const scope::AcquisitionRecord& record, int channel) {
  if (record.Empty() || channel < 0 || channel > 1 || record.Count[channel] == 0) return false;
  reference.Present = true;
  reference.Channel = channel;
  reference.ByteCount = std::min(record.ByteCount, std::size(reference.Bytes));
  std::copy_n(record.Bytes, reference.ByteCount, reference.Bytes);
  reference.Control = record.Control;
  reference.Panel = scope::FramePanelOf(record.Panel);
  FillLevels(reference);
  return true;
}

std::vector<std::uint8_t> EncodeReferenceFile(const ReferenceTrace& reference,
                                              std::int64_t timeNs) {
  record::Header header;
  header.WallStartNs = record::WallNowNs();
  header.MonotonicStartNs = timeNs;
  const auto head = record::EncodeHeader(header);
  std::vector<std::uint8_t> bytes(head.size() + record::kFrameFixedBytes + reference.ByteCount);
  std::uint8_t* out = bytes.data();
  std::memcpy(out, head.data(), head.size());
  out += head.size();
  out[0] = record::kFrameKind;
  record::PutLe(out + 1, static_cast<std::uint64_t>(timeNs), 8);
  std::memcpy(out + record::kRecordPrefixBytes, reference.Control.data(), wire::kControlFrameBytes);
  record::PutLe(out + record::kRecordPrefixBytes + wire::kControlFrameBytes, reference.ByteCount,
                2);
  std::memcpy(out + record::kFrameFixedBytes, reference.Bytes, reference.ByteCount);
  return bytes;
}

std::string DecodeReferenceFile(const std::uint8_t* bytes, std::size_t size, int channel,
                                ReferenceTrace& reference) {
  reference.Present = false;
  record::MemorySource source(bytes, size);
  record::RecordReader reader(source);
  record::Header header;
  if (!reader.ReadHeader(header)) return reader.Error();
  record::Record frame;
  for (;;) {
    const record::RecordReader::Step step = reader.Next(frame);
    if (step == record::RecordReader::Step::Error) return reader.Error();
    if (step == record::RecordReader::Step::End) {
      return reader.EndedMidRecord() ? "the frame is cut short" : "it holds no frame";
    }
    if (frame.Kind == record::kFrameKind) break;
  }
  if (frame.SampleCount < 2) return "its frame holds no samples";
  const scope::ScopePanel panel = record::PanelOfControlFrame(frame.Control);
  reference.Channel = channel;
  reference.ByteCount = frame.SampleCount;
  std::copy_n(frame.Samples.begin(), frame.SampleCount, reference.Bytes);
  reference.Control = frame.Control;
  reference.Panel = panel;
  FillLevels(reference);
  reference.Present = true;
  return {};
}

std::string ReferenceFileName(const std::string& settingsFile, int reference, int channel) {
  return Stem(settingsFile) + "-ref" + std::to_string(reference + 1) + "-ch" +
         std::to_string(channel + 1) + ".kar";
}

std::string WriteReferenceFile(const std::string& settingsFile, int reference,
                               const ReferenceTrace& trace) {
  const std::string path = ReferenceFileName(settingsFile, reference, trace.Channel);
  const std::vector<std::uint8_t> bytes = EncodeReferenceFile(trace, record::MonotonicNowNs());
  record::StagedFile file(path, record::OtherThanFile::Refuse);
  if (!file.Stream()) return path + ": " + file.Error();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    return path + ": " + std::strerror(errno);
  }
  if (!file.Commit()) return path + ": " + file.Error();
  const std::string other = ReferenceFileName(settingsFile, reference, 1 - trace.Channel);
  if (std::remove(other.c_str()) != 0 && errno != ENOENT) {
    return other + ": " + std::strerror(errno);
  }
  return {};
}

ReferenceLoad ReadReferenceFile(const std::string& settingsFile, int reference,
                                ReferenceTrace& trace, std::string& why) {
  trace.Present = false;
  struct timespec modified[2]{};
  bool exists[2];
  for (int ch = 0; ch < 2; ++ch) {
    exists[ch] = Exists(ReferenceFileName(settingsFile, reference, ch), modified[ch]);
  }
  if (!exists[0] && !exists[1]) return ReferenceLoad::Missing;
  int channel = exists[0] ? 0 : 1;
  if (exists[0] && exists[1]) {
    const bool secondNewer = modified[1].tv_sec != modified[0].tv_sec
                                 ? modified[1].tv_sec > modified[0].tv_sec
                                 : modified[1].tv_nsec > modified[0].tv_nsec;
    channel = secondNewer ? 1 : 0;
  }
  const std::string path = ReferenceFileName(settingsFile, reference, channel);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(kMostFileBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad() || (!in && !in.eof())) {
    why = path + ": cannot be read";
    return ReferenceLoad::Damaged;
  }
  const std::size_t size = static_cast<std::size_t>(in.gcount());
  if (size > kMostFileBytes) {
    why = path + ": more than one frame";
    return ReferenceLoad::Damaged;
  }
  const std::string error = DecodeReferenceFile(bytes.data(), size, channel, trace);
  if (!error.empty()) {
    why = path + ": " + error;
    return ReferenceLoad::Damaged;
  }
  return ReferenceLoad::Loaded;
}

}  // namespace analysis
