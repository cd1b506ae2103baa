// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_FIRMWARE_ACQUISITION_H
#define KARU_FIRMWARE_ACQUISITION_H
// Sweeps, the trigger and the outgoing stream. Every pair of samples is recorded into a ring of
// one sweep, so that a sweep can start a share of itself before its trigger. A sweep of the fast
// time bases is copied whole into the frame that waits for the line; at the slow ones (sweeps
// over 100 ms) the samples go out as they are taken, the 0xFF at the trigger.

#include <stdint.h>

#include "ByteFifo.h"
#include "FrameParser.h"
#include "Protocol.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Samples of a sweep taken before its trigger: one division of the ten.
#define KARU_PRE_TRIGGER_SAMPLES 25

typedef enum KaruAcquisitionState {
  KaruFilling,   ///< recording the samples that go before a trigger; not armed yet
  KaruArmed,     ///< searching for the trigger
  KaruSweeping,  ///< taking the sweep's samples after its trigger
  KaruHeld,      ///< a whole sweep waits in the ring for the frame before it to go out
  KaruDone,      ///< SINGLE took its sweep: nothing until the reset request or a new mode
} KaruAcquisitionState;

typedef struct KaruAcquisition {
  uint8_t Ring[2 * KARU_SAMPLES_PER_SWEEP];   ///< sample bytes, CH1 and CH2 of each slot
  uint8_t Frame[2 * KARU_SAMPLES_PER_SWEEP];  ///< the sweep waiting for the line, in order
  uint16_t FrameQueued;  ///< bytes of the frame (start and end codes too) already queued
  uint8_t Head;          ///< the ring's slot that the next pair goes to
  uint8_t History;       ///< pairs recorded without a gap, up to a sweep
  uint8_t Start;         ///< the ring's slot of the sweep's first pair
  uint8_t Remaining;     ///< pairs of the sweep still to take
  uint8_t State;         ///< a KaruAcquisitionState
  int16_t Previous;      ///< the source's level in the pair before
  uint8_t HavePrevious;
  uint16_t AutoLeft;  ///< pairs until AUTO sweeps on its own
  uint16_t Sweeps;    ///< counts the sweeps started (the board's lamp follows it)
  uint16_t Dropped;   ///< pairs that found no room on the line; 0 in a sound design
  // The settings that matter here, as the last frame set them.
  uint8_t Mode, Source, Falling, Streams, TimeBase;
  int16_t TriggerLevel;  ///< screen level
  uint16_t AutoTimeout;
} KaruAcquisition;

/// Starts from the settings: nothing recorded, nothing queued.
void KaruAcquisitionInit(KaruAcquisition* acquisition, const KaruSettings* settings);
/// Applies a control frame's settings. A new time base drops what was being sent and restarts;
/// a change to or from SINGLE, and a reset request in SINGLE, re-arm. Returns 1 when the bytes
/// already queued for the line must be dropped (the caller owns the queue's other end).
int KaruAcquisitionConfigure(KaruAcquisition* acquisition, const KaruSettings* settings);
/// Takes the next pair of screen levels; in the streaming time bases it queues its bytes.
void KaruAcquisitionTake(KaruAcquisition* acquisition, KaruByteFifo* line, int16_t ch1,
                         int16_t ch2);
/// Bytes one pump moves at most: few enough that the samples coming meanwhile wait little.
#define KARU_PUMP_BYTES 8
/// Moves up to KARU_PUMP_BYTES of the waiting frame to the line as it has room for them, and
/// frees a held sweep once the frame before it has gone. Returns 1 while bytes of a frame wait.
int KaruAcquisitionPump(KaruAcquisition* acquisition, KaruByteFifo* line);

/// Rising: from below the level to at or above it; falling: from above to at or below.
static inline int KaruCrossesTrigger(int16_t previous, int16_t current, int16_t level,
                                     int falling) {
  return falling ? (previous > level && current <= level) : (previous < level && current >= level);
}

#ifdef __cplusplus
}
#endif

#endif
