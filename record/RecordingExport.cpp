// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordingExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "record/RecordingCsv.h"
#include "record/SigrokSession.h"
#include "record/StagedFile.h"
#include "record/WavExport.h"
#include "scope/SamplesCsv.h"

namespace record {

namespace {

/// A recording's header and the frame records of a range, as bytes of a recording again: what
/// the CSV export reads when it is to take only a range.
class RangeRecords : public ByteSource {
 public:
  RangeRecords(ByteSource& recording, const ExportRange& range)
      : reader_(std::make_unique<RecordReader>(recording)),
        record_(std::make_unique<Record>()),
        range_(range) {}

  long Read(std::uint8_t* out, std::size_t size) override {
    if (at_ == size_ && !Refill()) return 0;
    const std::size_t n = std::min(size, size_ - at_);
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  /// Why the recording could not be read to its end; empty when it was.
  const std::string& Error() const { return error_; }

 private:
  bool Refill() {
    at_ = size_ = 0;
    if (!headed_) {
      headed_ = true;
      if (!reader_->ReadHeader(header_)) {
        error_ = reader_->Error();
        return false;
      }
      const auto head = EncodeHeader(header_);
      std::copy(head.begin(), head.end(), bytes_.begin());
      size_ = head.size();
      return true;
    }
    for (;;) {
      const RecordReader::Step step = reader_->Next(*record_);
      if (step == RecordReader::Step::Error) error_ = reader_->Error();
      if (step != RecordReader::Step::Record) return false;
      if (record_->Kind != kFrameKind) continue;
      const std::uint64_t number = frame_++;
      if (number > range_.LastFrame) return false;
      if (!range_.Holds(number, ElapsedNs(header_.MonotonicStartNs, record_->TimeNs))) continue;
      bytes_[0] = kFrameKind;
      PutLe(&bytes_[1], static_cast<std::uint64_t>(record_->TimeNs), 8);
      std::copy(record_->Control.begin(), record_->Control.end(), bytes_.begin() + 9);
      PutLe(&bytes_[kFrameFixedBytes - 2], record_->SampleCount, 2);
      std::copy_n(record_->Samples.begin(), record_->SampleCount,
                  bytes_.begin() + kFrameFixedBytes);
      size_ = kFrameFixedBytes + record_->SampleCount;
      return true;
    }
  }

  std::unique_ptr<RecordReader> reader_;
  std::unique_ptr<Record> record_;
  ExportRange range_;
  Header header_;
  bool headed_ = false;
  std::uint64_t frame_ = 0;
  std::array<std::uint8_t, kMaxRecordBytes> bytes_{};
  std::size_t size_ = 0;
  std::size_t at_ = 0;
  std::string error_;
};

std::string Reason(const std::string& file, const std::string& why) {
  return file + ": " + why;
}

/// An export that put no file in place.
ExportOutcome Failed(std::string why) {
  ExportOutcome outcome;
  outcome.Why = std::move(why);
  return outcome;
}

ExportOutcome ExportCsv(int fd, const std::string& recording, const std::string& out,
                        const ExportRange& range) {
  ExportOutcome outcome;
  StagedFile file(out, OtherThanFile::Refuse);
  if (file.Stream() == nullptr) {
    outcome.Why = Reason(out, file.Error());
    return outcome;
  }
  DescriptorSource whole(fd);
  RangeRecords part(whole, range);
  ByteSource& source = range.IsAll() ? static_cast<ByteSource&>(whole) : part;
  const CsvExport result = ExportRecordingCsv(source, file.Stream());
  if (!result.Ok || !part.Error().empty()) {
    outcome.Why = Reason(recording, !part.Error().empty()  ? part.Error()
                                    : result.Error.empty() ? "write failed"
                                                           : result.Error);
    return outcome;
  }
  if (!file.Commit()) {
    outcome.Why = Reason(out, file.Error());
    return outcome;
  }
  outcome.Ok = true;
  outcome.Frames = result.Frames;
  outcome.Files.push_back(out);
  return outcome;
}

/// The frames of `frames` into one file per stretch, every file committed only once all are
/// whole.
ExportOutcome ExportStretches(FrameSource& frames, const std::string& source,
                              const std::string& out, ExportFormat format) {
  ExportOutcome outcome;
  std::vector<Stretch> stretches;
  stretches.reserve(kMaxExportParts);
  const StretchRule rule =
      format == ExportFormat::Wav ? StretchRule::SampleRateAndScales : StretchRule::SampleRate;
  std::string why;
  if (!PlanStretches(frames, rule, kMaxExportParts, stretches, why)) {
    outcome.Why = Reason(source, why);
    return outcome;
  }
  outcome.Unscaled = frames.Unscaled();
  std::vector<std::unique_ptr<StagedFile>> files;
  files.reserve(stretches.size());
  for (std::size_t part = 0; part < stretches.size(); ++part) {
    const std::string name = stretches.size() == 1 ? out : PartName(out, part + 1);
    auto& file = files.emplace_back(std::make_unique<StagedFile>(name, OtherThanFile::Refuse));
    if (file->Stream() == nullptr) return Failed(Reason(name, file->Error()));
    const bool written = format == ExportFormat::Wav
                             ? WriteWav(frames, stretches[part], file->Stream(), why)
                             : WriteSigrokSession(frames, stretches[part], file->Stream(), why);
    // A frame that could not be read is the source's fault, anything else the file's.
    if (!written) return Failed(Reason(frames.Error().empty() ? name : source, why));
    outcome.Files.push_back(name);
    outcome.Frames += stretches[part].Frames;
  }
  for (std::size_t part = 0; part < files.size(); ++part) {
    if (!files[part]->Commit()) {
      outcome.Why = Reason(outcome.Files[part], files[part]->Error());
      outcome.Files.resize(part);  // those before it are in place
      return outcome;
    }
  }
  outcome.Ok = true;
  return outcome;
}

}  // namespace

ExportFormat ExportFormatOfName(const std::string& name) {
  const auto endsWith = [&name](const char* suffix) {
    const std::size_t size = std::strlen(suffix);
    if (name.size() < size) return false;
    for (std::size_t i = 0; i < size; ++i) {
      const char c = name[name.size() - size + i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != suffix[i]) return false;
    }
    return true;
  };
  if (endsWith(".sr")) return ExportFormat::Sigrok;
  if (endsWith(".wav")) return ExportFormat::Wav;
  return ExportFormat::Csv;
}

std::string PartName(const std::string& out, std::size_t number) {
  const std::size_t slash = out.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = out.find_last_of('.');
  // A dot that starts the name (".sr") or lies in a folder's name is no suffix.
  if (dot == std::string::npos || dot <= nameStart) dot = out.size();
  return out.substr(0, dot) + "-" + std::to_string(number) + out.substr(dot);
}

ExportOutcome ExportRecordingFiles(const std::string& recording, const std::string& out,
                                   ExportFormat format, const ExportRange& range) {
  ExportOutcome outcome;
  // O_NONBLOCK: a FIFO given as the recording must not make the export wait for a writer.
  const int fd = ::open(recording.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    outcome.Why = Reason(recording, std::strerror(errno));
    return outcome;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    outcome.Why = Reason(recording, "not a file that a recording can be read from");
    ::close(fd);
    return outcome;
  }
  if (format == ExportFormat::Csv) {
    outcome = ExportCsv(fd, recording, out, range);
  } else {
    RecordingFrames frames(fd, range);
    if (!frames.Ready()) {
      outcome.Why = Reason(recording, frames.Error());
    } else {
      outcome = ExportStretches(frames, recording, out, format);
    }
  }
  ::close(fd);
  return outcome;
}

bool ExportRecording(const std::string& recording, const std::string& out, ExportFormat format,
                     ExportRange range, std::string& why) {
  const ExportOutcome outcome = ExportRecordingFiles(recording, out, format, range);
  why = outcome.Why;
  return outcome.Ok;
}

bool ExportLastFrame(const scope::AcquisitionRecord& record, const scope::ScopePanel& panel,
                     const std::string& out, ExportFormat format, std::string& why) {
  if (format == ExportFormat::Csv) {
    StagedFile file(out, OtherThanFile::Refuse);
    const std::string csv = scope::SamplesCsv(record, panel);
    if (file.Stream() == nullptr ||
        std::fwrite(csv.data(), 1, csv.size(), file.Stream()) != csv.size() || !file.Commit()) {
      why = Reason(out, file.Error().empty() ? std::strerror(errno) : file.Error());
      return false;
    }
    return true;
  }
  SingleFrame frames(record, panel);
  const ExportOutcome outcome = ExportStretches(frames, "the last frame", out, format);
  why = outcome.Why;
  return outcome.Ok;
}

}  // namespace record
