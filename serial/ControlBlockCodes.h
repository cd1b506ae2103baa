// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The control block's codes that the port and the line settings both read: the flag word's bits
// and the parity codes.

#include <termios.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace serial {

// Low 15 bits of the control block's flag word, by bit:
//   0 binary             1 parity check        2-3 CTS/DSR output flow (off)
//   4-5 DTR control (1)  6 DSR sensitivity (0) 7 TX continue on XOFF (1)
//   8 XON/XOFF out       9 XON/XOFF in         10-11 error char, null strip (off)
//   12-13 RTS control (1) 14 abort on error (0)
constexpr std::uint32_t kOwnFlagBits = 0x7FFF;
constexpr std::uint32_t kFlags8N1 = 0x1091;
constexpr std::uint32_t kParityCheckFlag = 0x0002;
constexpr std::uint32_t kOutXFlag = 0x0100;
constexpr std::uint32_t kInXFlag = 0x0200;

/// One parity code of the control block: the row's index is the code.
struct ParityCode {
  std::string_view Name;  ///< as the setup panel names it
  tcflag_t LineBits;      ///< its part of c_cflag
};

// clang-format off
constexpr std::array<ParityCode, 5> kParityCodes = {{
    // code     name     c_cflag
    /* 0 */    {"NONE",  0},
    /* 1 */    {"ODD",   PARENB | PARODD},
    /* 2 */    {"EVEN",  PARENB},
    /* 3 */    {"MARK",  PARENB | PARODD | CMSPAR},
    /* 4 */    {"SPACE", PARENB | CMSPAR},
}};
// clang-format on

}  // namespace serial
