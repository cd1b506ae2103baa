// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_FIRMWARE_BYTE_FIFO_H
#define KARU_FIRMWARE_BYTE_FIFO_H
// The bytes waiting for the line: the main loop pushes, the UART's interrupt pops. One 8-bit
// index each, so that neither side ever sees the other's index half written.

#include <stdint.h>

typedef struct KaruByteFifo {
  volatile uint8_t Head;  ///< next free byte; written by the pushing side only
  volatile uint8_t Tail;  ///< next byte to send; written by the popping side only
  volatile uint8_t Bytes[256];
} KaruByteFifo;

static inline uint8_t KaruFifoRoom(const KaruByteFifo* fifo) {
  return (uint8_t)(fifo->Tail - fifo->Head - 1u);  // one byte stays free: full differs from empty
}
static inline int KaruFifoEmpty(const KaruByteFifo* fifo) {
  return fifo->Head == fifo->Tail;
}
/// The caller has made sure of the room.
static inline void KaruFifoPush(KaruByteFifo* fifo, uint8_t byte) {
  const uint8_t head = fifo->Head;
  fifo->Bytes[head] = byte;
  fifo->Head = (uint8_t)(head + 1u);
}
/// The caller has made sure that it is not empty.
static inline uint8_t KaruFifoPop(KaruByteFifo* fifo) {
  const uint8_t tail = fifo->Tail;
  const uint8_t byte = fifo->Bytes[tail];
  fifo->Tail = (uint8_t)(tail + 1u);
  return byte;
}

#endif
