// SPDX-License-Identifier: GPL-3.0-or-later
// The stream decoder and its pump over any bytes. The sample store lies between two guard blocks,
// and its slot 250 is never written: every byte of the guards and that slot must stay as it was,
// whatever the stream (the address sanitizer catches a store further out).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "scope/SampleStore.h"
#include "serial/StreamDecoder.h"

using namespace scope;
using namespace serial;

namespace {

constexpr std::int32_t kUntouched = 0x5A5A5A5A;

struct GuardedStore {
  std::int32_t Before[64];
  SampleStore Store;
  std::int32_t After[64];
};

/// The fuzzer's bytes as a port: -1 once they are used up.
struct ByteSource {
  const std::uint8_t* Next;
  std::size_t Left;
  int ReadByte() {
    if (Left == 0) return -1;
    --Left;
    return *Next++;
  }
};

GuardedStore guarded;  // one store for the process, as the program has

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Untouched(const std::int32_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (words[i] != kUntouched) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::memset(&guarded, 0x5A, sizeof guarded);
  if (size == 0) return 0;
  // The first byte ticks Hold, and when the tick changes part-way.
  const bool hold = (data[0] & 1) != 0;
  const std::size_t holdFlipsAt = data[0] >> 1;
  ByteSource source{data + 1, size - 1};

  ReceiveState state;
  for (std::size_t call = 0; source.Left > 0; ++call) {
    const std::size_t before = source.Left;
    const bool holdTicked = call < holdFlipsAt ? hold : !hold;
    const PumpResult seen = PumpStream(source, guarded.Store, holdTicked, state);
    const bool frameEnded = seen.FrameEnded;
    const std::size_t read = before - source.Left;
    Check(seen.SawFrameStart || seen.SawSample || read == 0);  // every byte read is one or other
    Check(read <= static_cast<std::size_t>(kMaxBytesPerPump));
    Check(!frameEnded || source.Next[-1] == kFrameEnd);  // it stops right after a frame end
    Check(frameEnded || read == static_cast<std::size_t>(kMaxBytesPerPump) || source.Left == 0);
    Check(state.RxIndex >= 0);
  }
  Check(Untouched(guarded.Before, 64) && Untouched(guarded.After, 64));
  for (const ChannelBuffer* channel : {&guarded.Store.Ch1, &guarded.Store.Ch2}) {
    Check(channel->Samples[kSlotsPerChannel - 1] == kUntouched);
    Check(channel->LastIndex == kUntouched ||
          (channel->LastIndex >= 0 && channel->LastIndex < kSlotsPerChannel - 1));
    Check(channel->Visible == kUntouched);
  }
  return 0;
}
