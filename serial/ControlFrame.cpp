#include "serial/ControlFrame.h"

namespace {

std::uint8_t LowBits(int value, int bits) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(value) & ((1u << bits) - 1u));
}

// Positions and gains go to the device inverted: maximum minus position, modulo 256.
std::uint8_t Inverted(int maximum, int position) {
  return static_cast<std::uint8_t>(LowBits(maximum, 8) - LowBits(position, 8));
}

}  // namespace

// The bytes are laid out as wire/ControlFrameLayout.h shows.
ControlFrame EncodeControlFrame(const PanelSnapshot& panel) {
  ControlFrame frame{};
  frame[0] = 0xFF;
  frame[1] = 0x80 | (LowBits(panel.RangeCh2Index, 3) << 3) | LowBits(panel.RangeCh1Index, 3);
  frame[2] = 0x80 | (panel.AcCh1 ? 0x01 : 0x00) | (panel.AcCh2 ? 0x02 : 0x00);
  frame[3] = 0x80 | LowBits(panel.TimeBaseIndex, 4);
  std::uint8_t trigger = 0x80;
  if (panel.TrigSourceIndex != 0) trigger |= 0x40;
  if (panel.TrigSlopeIndex != 0) trigger |= 0x20;
  if (panel.ResetPending) trigger |= 0x08;
  trigger |= LowBits(panel.TrigModeIndex, 3);
  frame[4] = trigger;
  frame[5] = LowBits(panel.TrigLevelPosition, 8);
  frame[6] = Inverted(panel.PositionCh1Max, panel.PositionCh1);
  frame[7] = Inverted(panel.PositionCh2Max, panel.PositionCh2);
  frame[8] = Inverted(panel.GainCh1Max, panel.GainCh1);
  frame[9] = Inverted(panel.GainCh2Max, panel.GainCh2);
  frame[10] = 0x00;
  return frame;
}
