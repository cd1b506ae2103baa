// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording file's layout: a fixed header, then records appended one after another, every
// number little-endian. docs/recording.md describes each field.
//
//  header (32 bytes)
//  0   8  magic "KARUREC\n"
//  8   2  version (1)
//  10  2  header size (32)
//  12  4  reserved, 0
//  16  8  wall-clock time of the start, ns since 1970-01-01 UTC (signed)
//  24  8  CLOCK_MONOTONIC at the start, ns (signed)
//
//  frame record (22 + n bytes)          mark record (12 + n bytes)
//  0   1  kind 'F'                      0   1  kind 'M'
//  1   8  CLOCK_MONOTONIC, ns           1   8  CLOCK_MONOTONIC, ns
//  9   11 control frame last sent       9   1  mark: 'H' hang-up, 'O' opened, 'P' port change
//  20  2  sample count n (0..500)       10  2  port name length n (0..255)
//  22  n  samples as received           12  n  port name, as the setup panel shows it

#include <array>
#include <cstddef>
#include <cstdint>

#include "wire/ControlFrameLayout.h"

namespace record {

constexpr std::array<std::uint8_t, 8> kMagic{'K', 'A', 'R', 'U', 'R', 'E', 'C', '\n'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 32;

constexpr std::uint8_t kFrameKind = 'F';
constexpr std::uint8_t kMarkKind = 'M';
/// The bytes every record starts with: its kind and its time.
constexpr std::size_t kRecordPrefixBytes = 1 + 8;
constexpr std::size_t kFrameFixedBytes = kRecordPrefixBytes + wire::kControlFrameBytes + 2;
constexpr std::size_t kMarkFixedBytes = kRecordPrefixBytes + 1 + 2;

/// The most samples a frame record holds: the 500 positions a frame has (the receiver drops
/// the rest).
constexpr std::size_t kMaxSamples = 500;
constexpr std::size_t kMaxPortName = 255;
constexpr std::size_t kMaxRecordBytes = kFrameFixedBytes + kMaxSamples;

enum class MarkKind : std::uint8_t {
  HangUp = 'H',      ///< the line hung up (adapter pulled out)
  Opened = 'O',      ///< the port (re)opened, by hand or by the quiet reconnection
  PortChange = 'P',  ///< another port or speed was chosen
};

/// Whether a byte names a mark this version knows.
constexpr bool IsMarkKind(std::uint8_t code) {
  return code == 'H' || code == 'O' || code == 'P';
}

struct Header {
  std::uint16_t Version = kVersion;
  std::int64_t WallStartNs = 0;
  std::int64_t MonotonicStartNs = 0;
};

/// One record as read back; only the fields of its kind are meaningful.
struct Record {
  std::uint8_t Kind = 0;
  std::int64_t TimeNs = 0;
  wire::ControlFrame Control{};
  std::uint16_t SampleCount = 0;
  std::array<std::uint8_t, kMaxSamples> Samples{};
  MarkKind Mark = MarkKind::Opened;
  std::uint16_t PortNameLength = 0;
  std::array<char, kMaxPortName> PortName{};
};

/// Little-endian field access over raw bytes.
inline void PutLe(std::uint8_t* out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline std::uint64_t GetLe(const std::uint8_t* in, std::size_t bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{in[i]} << (8 * i);
  return value;
}

/// to - from in ns, wrapping rather than overflowing: a damaged file may hold any times.
inline std::int64_t ElapsedNs(std::int64_t from, std::int64_t to) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(to) -
                                   static_cast<std::uint64_t>(from));
}

/// The header's 32 bytes.
std::array<std::uint8_t, kHeaderBytes> EncodeHeader(const Header& header);

/// CLOCK_MONOTONIC and the wall clock now, in ns: the clocks of the file's times.
std::int64_t MonotonicNowNs();
std::int64_t WallNowNs();

}  // namespace record
