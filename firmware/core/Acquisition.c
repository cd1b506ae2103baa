// SPDX-License-Identifier: GPL-3.0-or-later
#include "Acquisition.h"

#include "LevelMap.h"
#include "Timing.h"

#define KARU_NO_FRAME KARU_FRAME_BYTES /* FrameQueued when no frame waits */

static uint8_t NextSlot(uint8_t slot) {
  return slot + 1u == KARU_SAMPLES_PER_SWEEP ? 0 : (uint8_t)(slot + 1u);
}

/// Forgets the recording: the next sweep's share before the trigger is recorded anew.
static void Rearm(KaruAcquisition* a) {
  a->State = KaruFilling;
  a->History = 0;
  a->HavePrevious = 0;
}

void KaruAcquisitionInit(KaruAcquisition* a, const KaruSettings* settings) {
  a->Head = 0;
  a->Start = 0;
  a->Remaining = 0;
  a->Sweeps = 0;
  a->Dropped = 0;
  a->AutoLeft = 0;
  a->Previous = 0;
  a->FrameQueued = KARU_NO_FRAME;
  a->TimeBase = settings->TimeBase;
  a->Mode = settings->TriggerMode;
  KaruAcquisitionConfigure(a, settings);
  Rearm(a);
}

int KaruAcquisitionConfigure(KaruAcquisition* a, const KaruSettings* s) {
  const uint8_t oldMode = a->Mode;
  const int newTimeBase = s->TimeBase != a->TimeBase;
  a->Mode = s->TriggerMode;
  a->Source = s->TriggerSource;
  a->Falling = s->TriggerFalling;
  a->TriggerLevel = (int16_t)(KARU_TRIGGER_LEVEL_CENTRE_CODE - (int16_t)s->TriggerLevelCode);
  a->TimeBase = s->TimeBase;
  a->Streams = (uint8_t)KaruStreamsSamples(s->TimeBase);
  a->AutoTimeout = KaruAutoTimeoutSamples(s->TimeBase);
  if (newTimeBase) {
    a->FrameQueued = KARU_NO_FRAME;
    Rearm(a);
    return 1;
  }
  const int toOrFromSingle = (oldMode == KARU_MODE_SINGLE) != (a->Mode == KARU_MODE_SINGLE);
  const int reset = a->Mode == KARU_MODE_SINGLE && s->TriggerReset;
  // A sweep going out as taken is cut short (KARU's next 0xFF restarts it); a whole frame
  // already waiting for the line still goes.
  if (toOrFromSingle || reset) Rearm(a);
  return 0;
}

/// Queues the bytes of ring slots from..to (inclusive), CH1 then CH2 of each.
static void QueueSlots(KaruAcquisition* a, KaruByteFifo* line, uint8_t from, uint8_t to) {
  for (uint8_t slot = from;; slot = NextSlot(slot)) {
    KaruFifoPush(line, a->Ring[2 * slot]);
    KaruFifoPush(line, a->Ring[2 * slot + 1]);
    if (slot == to) return;
  }
}

/// Copies the sweep in the ring, from its first slot on, into the frame for the line.
static void CopyToFrame(KaruAcquisition* a) {
  uint8_t slot = a->Start;
  for (uint16_t i = 0; i < 2 * KARU_SAMPLES_PER_SWEEP; i += 2) {
    a->Frame[i] = a->Ring[2 * slot];
    a->Frame[i + 1] = a->Ring[2 * slot + 1];
    slot = NextSlot(slot);
  }
  a->FrameQueued = 0;
}

static void AfterSweep(KaruAcquisition* a, KaruByteFifo* line) {
  if (a->Streams) {
    if (KaruFifoRoom(line) > 0) KaruFifoPush(line, KARU_END_CODE);
  } else if (a->FrameQueued < KARU_NO_FRAME) {
    a->State = KaruHeld;  // the ring keeps the sweep until the line has room for it
    return;
  } else {
    CopyToFrame(a);
  }
  a->State = a->Mode == KARU_MODE_SINGLE ? KaruDone : KaruArmed;
  a->AutoLeft = a->AutoTimeout;
}

static void StartSweep(KaruAcquisition* a, KaruByteFifo* line, uint8_t slot) {
  ++a->Sweeps;
  a->Start = (uint8_t)(slot >= KARU_PRE_TRIGGER_SAMPLES
                           ? slot - KARU_PRE_TRIGGER_SAMPLES
                           : slot + KARU_SAMPLES_PER_SWEEP - KARU_PRE_TRIGGER_SAMPLES);
  a->Remaining = KARU_SAMPLES_PER_SWEEP - KARU_PRE_TRIGGER_SAMPLES - 1;
  a->State = KaruSweeping;
  if (!a->Streams) return;
  // The 0xFF at the trigger lights KARU's lamp; the share before it follows at once.
  if (KaruFifoRoom(line) < 1 + 2 * (KARU_PRE_TRIGGER_SAMPLES + 1)) {
    ++a->Dropped;
    a->State = KaruArmed;
    a->AutoLeft = a->AutoTimeout;
    return;
  }
  KaruFifoPush(line, KARU_START_CODE);
  QueueSlots(a, line, a->Start, slot);
}

void KaruAcquisitionTake(KaruAcquisition* a, KaruByteFifo* line, int16_t ch1, int16_t ch2) {
  if (a->State == KaruHeld || a->State == KaruDone) return;
  const uint8_t slot = a->Head;
  a->Ring[2 * slot] = KaruSampleByte(ch1);
  a->Ring[2 * slot + 1] = KaruSampleByte(ch2);
  a->Head = NextSlot(slot);
  if (a->History < KARU_SAMPLES_PER_SWEEP) ++a->History;
  const int16_t level = a->Source ? ch2 : ch1;

  switch (a->State) {
    case KaruFilling:
      // Armed once the share before a trigger at the next pair is recorded.
      if (a->History >= KARU_PRE_TRIGGER_SAMPLES) {
        a->State = KaruArmed;
        a->AutoLeft = a->AutoTimeout;
      }
      break;
    case KaruArmed: {
      const int crossed =
          a->HavePrevious && KaruCrossesTrigger(a->Previous, level, a->TriggerLevel, a->Falling);
      const int timedOut = a->Mode == KARU_MODE_AUTO && --a->AutoLeft == 0;
      if (crossed || timedOut) StartSweep(a, line, slot);
      break;
    }
    case KaruSweeping:
      if (a->Streams) {
        if (KaruFifoRoom(line) >= 2) {
          KaruFifoPush(line, a->Ring[2 * slot]);
          KaruFifoPush(line, a->Ring[2 * slot + 1]);
        } else {
          ++a->Dropped;
        }
      }
      if (--a->Remaining == 0) AfterSweep(a, line);
      break;
    default:
      break;
  }
  a->Previous = level;
  a->HavePrevious = 1;
}

int KaruAcquisitionPump(KaruAcquisition* a, KaruByteFifo* line) {
  for (uint8_t moved = 0;
       moved < KARU_PUMP_BYTES && a->FrameQueued < KARU_NO_FRAME && KaruFifoRoom(line) > 0;
       ++moved) {
    const uint16_t at = a->FrameQueued++;
    if (at == 0) {
      KaruFifoPush(line, KARU_START_CODE);
    } else if (at == KARU_NO_FRAME - 1) {
      KaruFifoPush(line, KARU_END_CODE);
    } else {
      KaruFifoPush(line, a->Frame[at - 1]);
    }
  }
  if (a->State == KaruHeld && a->FrameQueued >= KARU_NO_FRAME) {
    CopyToFrame(a);
    // The ring stood still while held: the next trigger's share before it is recorded anew.
    if (a->Mode == KARU_MODE_SINGLE) {
      a->State = KaruDone;
    } else {
      Rearm(a);
    }
  }
  return a->FrameQueued < KARU_NO_FRAME;
}
