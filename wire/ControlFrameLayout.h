// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 11-byte control frame as both ends of the line see it: KARU encodes it, the device decodes
// it. Every byte offset, bit and mask of the frame is named here and nowhere else.

#include <array>
#include <cstddef>
#include <cstdint>

namespace wire {

//  byte  content
//  0     0xFF start
//  1     1 0 r2 r2 r2 r1 r1 r1    ranges (20mV=0 .. 5V=7)
//  2     1 0 0 0 0 0 ac2 ac1      AC coupling
//  3     1 0 0 0 t t t t          time base (500uS=0 .. 1S=10)
//  4     1 src slope 0 res m m m  trigger; res is the one-shot reset request
//  5     trigger level 5..250
//  6..9  CH1 pos, CH2 pos, CH1 gain, CH2 gain, each maximum - position
//  10    0x00 end
constexpr std::size_t kControlFrameBytes = 11;
using ControlFrame = std::array<std::uint8_t, kControlFrameBytes>;

constexpr std::size_t kStartByte = 0;
constexpr std::size_t kRangeByte = 1;
constexpr std::size_t kCouplingByte = 2;
constexpr std::size_t kTimeBaseByte = 3;
constexpr std::size_t kTriggerByte = 4;
constexpr std::size_t kTriggerLevelByte = 5;
constexpr std::array<std::size_t, 2> kPositionByte{6, 7};  ///< CH1, CH2
constexpr std::array<std::size_t, 2> kGainByte{8, 9};      ///< CH1, CH2
constexpr std::size_t kEndByte = kControlFrameBytes - 1;

constexpr std::uint8_t kStartCode = 0xFF;  ///< byte 0, and no other byte of a frame is ever 0xFF
constexpr std::uint8_t kEndCode = 0x00;
/// Bit 7 is set in bytes 1..4 (their fields leave it free), so that line noise rarely passes.
constexpr std::uint8_t kMarkBit = 0x80;
constexpr std::size_t kFirstMarkedByte = kRangeByte;
constexpr std::size_t kLastMarkedByte = kTriggerByte;

// A code field is (byte >> shift) & mask; a flag is one bit.
constexpr std::uint8_t kRangeMask = 0x07;
constexpr std::array<unsigned, 2> kRangeShift{0, 3};       ///< CH1, CH2
constexpr std::array<std::uint8_t, 2> kAcBit{0x01, 0x02};  ///< CH1, CH2; set: AC coupled
constexpr std::uint8_t kTimeBaseMask = 0x0F;
constexpr std::uint8_t kTriggerSourceBit = 0x40;  ///< set: CH2
constexpr std::uint8_t kTriggerSlopeBit = 0x20;   ///< set: falling
constexpr std::uint8_t kTriggerResetBit = 0x08;   ///< set: re-arm SINGLE, in one frame only
constexpr std::uint8_t kTriggerModeMask = 0x07;
constexpr std::uint8_t kTriggerLevelMask = 0xFF;  ///< the whole of byte 5

/// A list's index cut to its field's bits; -1 (nothing selected) sets them all.
constexpr std::uint8_t FieldCode(int index, std::uint8_t mask) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(index) & mask);
}

/// The code a position or gain slider sends: its maximum minus its position, modulo 256, so that
/// the slider's top end (position 0) sends the maximum and its bottom end sends 0.
constexpr std::uint8_t SentCode(int maximum, int position) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(maximum) -
                                   static_cast<unsigned>(position));
}

/// The trigger level goes out as the slider's position, 5 at its top ("+") .. 250 at its bottom
/// ("-"); this code stands for the screen's centre line.
constexpr int kTriggerLevelCentreCode = 125;

/// Screen level (+125 top, -125 bottom) that a trigger level code stands for.
constexpr int TriggerScreenLevel(int levelCode) {
  return kTriggerLevelCentreCode - levelCode;
}

}  // namespace wire
