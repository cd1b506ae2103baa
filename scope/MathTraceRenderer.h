// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The math trace drawn as a channel's trace is, over the traces in a colour of its own, with
// its label ("CH1-CH2") at the left edge just above its first sample's row.

#include <cstdint>
#include <string_view>

#include "scope/AcquisitionRecord.h"
#include "scope/ScreenPicture.h"

namespace scope {

/// The math trace's colour when the screen's own colours do not make it stand out: magenta.
constexpr std::uint32_t kMathPen = 0x00FF40FF;  ///< 0x00BBGGRR

/// The levels joined across the screen: sample i at SampleToX(i), or under the x5 magnifier
/// from `magnifyStart` on, five time positions a sample, as the channels' traces are.
void RenderMathTrace(ScreenPicture& picture, ChannelSamples math, bool magnify, int magnifyStart,
                     std::uint32_t pen);
/// The label in `pen`, outlined in the screen's colour, at the left edge by the first sample
/// drawn.
void RenderMathLabel(ScreenPicture& picture, ChannelSamples math, int firstSample,
                     std::string_view label, std::uint32_t pen, std::uint32_t screen);

}  // namespace scope
