// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/SigrokSession.h"

#include <sys/types.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "record/RecordFormat.h"

namespace record {

namespace {

constexpr const char* kVersionFile = "version";
constexpr const char* kVersionText = "2";
constexpr const char* kMetadataFile = "metadata";
constexpr std::array<const char*, 2> kAnalogFiles{"analog-1-1-1", "analog-1-2-1"};
constexpr std::size_t kBytesPerValue = sizeof(float);
static_assert(sizeof(float) == 4, "samples are float32");

/// The archive's bytes go to the staged file: a new archive (nothing to read from it), written
/// once from the start, its headers written back in place.
struct ArchiveTarget {
  std::FILE* Out;
  zip_error_t Error;
};

zip_int64_t Fail(zip_error_t& error, int zipError, int systemError) {
  zip_error_set(&error, zipError, systemError);
  return -1;
}

zip_int64_t ArchiveCallback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  ArchiveTarget& target = *static_cast<ArchiveTarget*>(user);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
          ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
      // "No such file": libzip then makes a new archive rather than read an old one.
      return Fail(target.Error, ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&target.Error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_WRITE:
      if (std::fwrite(data, 1, length, target.Out) != length) {
        return Fail(target.Error, ZIP_ER_WRITE, errno);
      }
      return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
      const auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &target.Error);
      if (seek == nullptr) return -1;
      if (::fseeko(target.Out, static_cast<off_t>(seek->offset), seek->whence) != 0) {
        return Fail(target.Error, ZIP_ER_SEEK, errno);
      }
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
      const off_t at = ::ftello(target.Out);
      return at < 0 ? Fail(target.Error, ZIP_ER_TELL, errno) : static_cast<zip_int64_t>(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
      return std::fflush(target.Out) == 0 ? 0 : Fail(target.Error, ZIP_ER_WRITE, errno);
    default:
      return Fail(target.Error, ZIP_ER_OPNOTSUPP, 0);
  }
}

/// One channel's samples as the archive reads them: the stretch's frames, read again from its
/// start for each channel, turned into float volts a read at a time.
class ChannelStream {
 public:
  ChannelStream(FrameSource& frames, const Stretch& stretch, int channel)
      : frames_(frames), stretch_(stretch), channel_(channel) {
    zip_error_init(&error_);
  }
  ~ChannelStream() { zip_error_fini(&error_); }
  ChannelStream(const ChannelStream&) = delete;
  ChannelStream& operator=(const ChannelStream&) = delete;

  static zip_int64_t Callback(void* user, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    return static_cast<ChannelStream*>(user)->Serve(data, length, command);
  }
  /// Why the samples could not be read; empty when they were.
  const std::string& Why() const { return why_; }

 private:
  zip_int64_t Serve(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SUPPORTS, -1);
      case ZIP_SOURCE_OPEN:
        if (!frames_.Seek(stretch_.Start)) return Failed(frames_.Error());
        frame_.Slots = 0;
        slot_ = 0;
        framesTaken_ = 0;
        pendingAt_ = pending_.size();
        return 0;
      case ZIP_SOURCE_READ:
        return Read(static_cast<std::uint8_t*>(data), length);
      case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = stretch_.Slots * kBytesPerValue;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      default:
        return Fail(error_, ZIP_ER_OPNOTSUPP, 0);
    }
  }

  zip_int64_t Failed(const std::string& why) {
    if (why_.empty()) why_ = why;
    return Fail(error_, ZIP_ER_READ, EIO);
  }

  /// The next value's four bytes into pending_; false at the stretch's end.
  bool TakeValue(bool& failed) {
    if (slot_ == frame_.Slots) {
      if (framesTaken_ == stretch_.Frames) return false;
      const FrameSource::Step step = frames_.Next(frame_);
      if (step != FrameSource::Step::Frame) {
        Failed(step == FrameSource::Step::Error ? frames_.Error()
                                                : "the recording changed meanwhile");
        failed = true;
        return false;
      }
      ++framesTaken_;
      slot_ = 0;
      voltsPerLevel_ = scope::VoltsPerLevel(frame_.Panel.Ch[channel_]);
    }
    const auto volts = static_cast<float>(frame_.Level(channel_, slot_++) * voltsPerLevel_);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &volts, sizeof bits);
    PutLe(pending_.data(), bits, pending_.size());
    pendingAt_ = 0;
    return true;
  }

  zip_int64_t Read(std::uint8_t* out, zip_uint64_t length) {
    zip_uint64_t n = 0;
    bool failed = false;
    while (n < length) {
      if (pendingAt_ == pending_.size() && !TakeValue(failed)) break;
      out[n++] = pending_[pendingAt_++];
    }
    return failed ? -1 : static_cast<zip_int64_t>(n);
  }

  FrameSource& frames_;
  const Stretch& stretch_;
  int channel_;
  zip_error_t error_;
  ExportFrame frame_;
  int slot_ = 0;
  std::uint64_t framesTaken_ = 0;
  double voltsPerLevel_ = 0;
  std::array<std::uint8_t, kBytesPerValue> pending_{};
  std::size_t pendingAt_ = kBytesPerValue;
  std::string why_;
};

bool AddFile(zip_t* archive, const char* name, zip_source_t* source, std::string& why) {
  if (source == nullptr) {
    why = zip_strerror(archive);
    return false;
  }
  if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    why = zip_strerror(archive);
    return false;
  }
  return true;
}

}  // namespace

std::string SigrokMetadata(const Stretch& stretch) {
  std::string text = "[global]\n";
  text += "\n[device 1]\n";
  text += "samplerate=" + std::to_string(SampleRateHz(stretch.Panel.TimeBaseIndex)) + " Hz\n";
  text += "total analog=2\n";
  text += "analog1=CH1\n";
  text += "analog2=CH2\n";
  return text;
}

bool WriteSigrokSession(FrameSource& frames, const Stretch& stretch, std::FILE* out,
                        std::string& why) {
  ArchiveTarget target{out, {}};
  zip_error_init(&target.Error);
  zip_source_t* file = zip_source_function_create(ArchiveCallback, &target, &target.Error);
  zip_t* archive = file == nullptr
                       ? nullptr
                       : zip_open_from_source(file, ZIP_CREATE | ZIP_TRUNCATE, &target.Error);
  if (archive == nullptr) {
    why = zip_error_strerror(&target.Error);
    if (file != nullptr) zip_source_free(file);
    zip_error_fini(&target.Error);
    return false;
  }
  // Both outlive zip_close(), which reads them.
  const std::string metadata = SigrokMetadata(stretch);
  ChannelStream ch1(frames, stretch, 0);
  ChannelStream ch2(frames, stretch, 1);
  ChannelStream* const channels[2] = {&ch1, &ch2};
  bool added =
      AddFile(archive, kVersionFile,
              zip_source_buffer(archive, kVersionText, std::strlen(kVersionText), 0), why) &&
      AddFile(archive, kMetadataFile,
              zip_source_buffer(archive, metadata.data(), metadata.size(), 0), why);
  for (int ch = 0; added && ch < 2; ++ch) {
    added = AddFile(archive, kAnalogFiles[static_cast<std::size_t>(ch)],
                    zip_source_function(archive, ChannelStream::Callback, channels[ch]), why);
  }
  if (!added) {
    zip_discard(archive);
    zip_error_fini(&target.Error);
    return false;
  }
  const bool closed = zip_close(archive) == 0;
  if (!closed) {
    // The channels' own words first: they know which frame failed to read.
    why = !ch1.Why().empty() ? ch1.Why() : !ch2.Why().empty() ? ch2.Why() : zip_strerror(archive);
    zip_discard(archive);
  }
  zip_error_fini(&target.Error);
  return closed;
}

}  // namespace record
