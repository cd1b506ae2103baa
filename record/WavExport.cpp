// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/WavExport.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "record/RecordFormat.h"
#include "scope/EngineeringText.h"

namespace record {

namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kBytesPerSlot = kChannels * kBitsPerSample / 8;
constexpr std::uint32_t kFmtBytes = 16;
constexpr std::size_t kChunkHeadBytes = 8;

std::string WriteError() {
  return std::string("write failed (") + std::strerror(errno) + ")";
}

void AppendChunkHead(std::string& out, const char* id, std::uint32_t size) {
  out.append(id, 4);
  std::uint8_t bytes[4];
  PutLe(bytes, size, 4);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

void AppendLe(std::string& out, std::uint64_t value, std::size_t size) {
  std::uint8_t bytes[8];
  PutLe(bytes, value, size);
  out.append(reinterpret_cast<const char*>(bytes), size);
}

/// "0.0064" volts per level, with as many digits as it takes.
std::string VoltsText(double volts) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", volts);
  return text;
}

}  // namespace

std::string WavComment(const Stretch& stretch) {
  const scope::ScopePanel& panel = stretch.Panel;
  std::string text = "KARU:";
  for (int ch = 0; ch < 2; ++ch) {
    const scope::ChannelPanel& channel = panel.Ch[ch];
    text += ch == 0 ? " CH1 " : "; CH2 ";
    text += VoltsText(scope::VoltsPerLevel(channel));
    text += " V per level (";
    text += scope::RangeName(channel.RangeIndex);
    text += " range, gain X";
    scope::FixedText gain;
    scope::AppendEngineering(gain, scope::GainFactor(channel), "", scope::Zeros::Trim);
    text += gain.View();
    text += ")";
  }
  text += "; volts = sample / " + std::to_string(kWavUnitsPerLevel) + " * volts per level";
  text += "; " + std::to_string(scope::MicrosecondsPerDivision(panel.TimeBaseIndex)) + " us/div, " +
          std::to_string(scope::MicrosecondsPerSample(panel.TimeBaseIndex)) + " us per sample";
  text +=
      "; frames " + std::to_string(stretch.FirstFrame) + " to " + std::to_string(stretch.LastFrame);
  return text;
}

bool WriteWav(FrameSource& frames, const Stretch& stretch, std::FILE* out, std::string& why) {
  if (stretch.Slots > kMaxWavSlots) {
    why = "more samples than a WAV file holds: export a part of the recording at a time";
    return false;
  }
  const std::uint64_t rate = SampleRateHz(stretch.Panel.TimeBaseIndex);
  std::string comment = WavComment(stretch);
  comment += '\0';                               // the text's end
  if (comment.size() % 2 != 0) comment += '\0';  // chunks are of even size
  const auto dataBytes = static_cast<std::uint32_t>(stretch.Slots * kBytesPerSlot);
  const auto infoBytes = static_cast<std::uint32_t>(4 + kChunkHeadBytes + comment.size());
  const auto riffBytes = static_cast<std::uint32_t>(
      4 + kChunkHeadBytes + kFmtBytes + kChunkHeadBytes + infoBytes + kChunkHeadBytes + dataBytes);
  std::string head;
  AppendChunkHead(head, "RIFF", riffBytes);
  head += "WAVE";
  AppendChunkHead(head, "fmt ", kFmtBytes);
  AppendLe(head, kPcmFormat, 2);
  AppendLe(head, kChannels, 2);
  AppendLe(head, rate, 4);
  AppendLe(head, rate * kBytesPerSlot, 4);
  AppendLe(head, kBytesPerSlot, 2);
  AppendLe(head, kBitsPerSample, 2);
  AppendChunkHead(head, "LIST", infoBytes);
  head += "INFO";
  AppendChunkHead(head, "ICMT", static_cast<std::uint32_t>(comment.size()));
  head += comment;
  AppendChunkHead(head, "data", dataBytes);
  if (std::fwrite(head.data(), 1, head.size(), out) != head.size()) {
    why = WriteError();
    return false;
  }
  if (!frames.Seek(stretch.Start)) {
    why = frames.Error();
    return false;
  }
  std::array<std::uint8_t, scope::kSamplesPerChannel * kBytesPerSlot> block{};
  ExportFrame frame;
  std::uint64_t slots = 0;
  for (std::uint64_t taken = 0; taken < stretch.Frames; ++taken) {
    const FrameSource::Step step = frames.Next(frame);
    if (step != FrameSource::Step::Frame) {
      why = step == FrameSource::Step::Error ? frames.Error() : "the recording changed meanwhile";
      return false;
    }
    std::size_t at = 0;
    for (int slot = 0; slot < frame.Slots; ++slot) {
      for (int ch = 0; ch < 2; ++ch) {
        const auto sample = static_cast<std::uint16_t>(WavSampleOfLevel(frame.Level(ch, slot)));
        PutLe(&block[at], sample, 2);
        at += 2;
      }
    }
    slots += static_cast<std::uint64_t>(frame.Slots);
    if (std::fwrite(block.data(), 1, at, out) != at) {
      why = WriteError();
      return false;
    }
  }
  if (slots != stretch.Slots) {
    why = "the recording changed meanwhile";
    return false;
  }
  if (std::fflush(out) != 0) {
    why = WriteError();
    return false;
  }
  return true;
}

}  // namespace record
