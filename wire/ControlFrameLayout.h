#pragma once
// The 11-byte control frame as both ends of the line see it: KARU encodes it, the device decodes
// it.

#include <array>
#include <cstdint>

//  byte  content
//  0     0xFF start
//  1     1 0 r2 r2 r2 r1 r1 r1    ranges (20mV=0 .. 5V=7)
//  2     1 0 0 0 0 0 ac2 ac1      AC coupling
//  3     1 0 0 0 t t t t          time base (500uS=0 .. 1S=10)
//  4     1 src slope 0 res m m m  trigger; res is the one-shot reset request
//  5     trigger level 5..250
//  6..9  CH1 pos, CH2 pos, CH1 gain, CH2 gain, each maximum - position
//  10    0x00 end
using ControlFrame = std::array<std::uint8_t, 11>;
