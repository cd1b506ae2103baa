// SPDX-License-Identifier: GPL-3.0-or-later
// The device on an ATmega328P at 16 MHz (Arduino Uno or Nano): the registers, the interrupts and
// the main loop around the plain parts in core/. Timer1 paces the pairs of conversions; the
// converter's interrupt hands each pair to the main loop, which maps, triggers and queues them;
// the UART's interrupts carry the control frames in and the stream out.

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <string.h>
#include <util/atomic.h>

#include "Acquisition.h"
#include "FrameParser.h"
#include "FrontEnd.h"
#include "LevelMap.h"
#include "Timing.h"

// Pins (docs/hardware.md): CH1 on A0, CH2 on A1. For front-end switches where they are fitted,
// each channel's range code and AC tick on a nibble: CH1 on D4..D6 and D7 (PD4..PD7), CH2 on
// D8..D10 and D11 (PB0..PB3); D2 and D3 stay free for the external interrupts. The board's LED
// on D13 changes at each sweep.
#define CH1_ADC_INPUT 0
#define CH2_ADC_INPUT 1
#define CH1_SWITCH_SHIFT 4 /* PD4..PD7 */
#define CH2_SWITCH_SHIFT 0 /* PB0..PB3 */
#define SWITCH_NIBBLE 0x0F
#define AC_SWITCH_BIT 0x08 /* above the three range bits */
#define LED_PIN PB5

#define ADMUX_FOR(input) (_BV(REFS0) | (input)) /* AVcc as the reference, right adjusted */
// A converter clock of 16 MHz / 16 = 1 MHz: 13 us a conversion, enough for the 8 bits a sample
// carries.
#define ADC_PRESCALER_BITS _BV(ADPS2)

#define RAW_PAIRS 32 /* a power of two; copying a sweep whole holds the main loop ~8 pairs */
#define RX_BYTES 32  /* a power of two; three control frames */

static volatile uint16_t rawCh1[RAW_PAIRS], rawCh2[RAW_PAIRS];
static volatile uint8_t rawHead, rawTail;
static volatile uint16_t convertedCh1;
static volatile uint8_t converting;  ///< 0 idle, 1 converting CH1, 2 converting CH2
static volatile uint16_t lateTicks;  ///< ticks that found the pair before still converting

static volatile uint8_t lineTook;  ///< the UART took a byte: the waiting frame may go on

static volatile uint8_t rxBytes[RX_BYTES];
static volatile uint8_t rxHead, rxTail;

static KaruByteFifo line;
static KaruAcquisition acquisition;
static KaruFrameParser parser;
static KaruSettings settings;
static KaruChannelMap maps[2];

ISR(TIMER1_COMPA_vect) {
  if (converting) {
    ++lateTicks;
    return;
  }
  converting = 1;
  ADMUX = ADMUX_FOR(CH1_ADC_INPUT);
  ADCSRA |= _BV(ADSC);
}

ISR(ADC_vect) {
  if (converting == 1) {
    convertedCh1 = ADC;
    ADMUX = ADMUX_FOR(CH2_ADC_INPUT);
    ADCSRA |= _BV(ADSC);
    converting = 2;
    return;
  }
  converting = 0;
  const uint8_t head = rawHead;
  const uint8_t next = (uint8_t)((head + 1u) & (RAW_PAIRS - 1u));
  if (next == rawTail) return;  // the main loop is this far behind: the pair is lost
  rawCh1[head] = convertedCh1;
  rawCh2[head] = ADC;
  rawHead = next;
}

ISR(USART_RX_vect) {
  const uint8_t byte = UDR0;
  const uint8_t head = rxHead;
  const uint8_t next = (uint8_t)((head + 1u) & (RX_BYTES - 1u));
  if (next == rxTail) return;  // KARU sends every 100 ms: a lost frame is sent again
  rxBytes[head] = byte;
  rxHead = next;
}

ISR(USART_UDRE_vect) {
  if (KaruFifoEmpty(&line)) {
    UCSR0B &= (uint8_t)~_BV(UDRIE0);
    return;
  }
  UDR0 = KaruFifoPop(&line);
  lineTook = 1;
}

static void StartUart(void) {
  UCSR0A = _BV(U2X0);
  UBRR0 = KaruUbrr(F_CPU, KARU_LINE_BAUD, 1);
  UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);  // 8N1
  UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

static void StartSampling(uint8_t timeBase) {
  KaruTimer1 timer;
  if (!KaruTimer1For(F_CPU, KaruSampleIntervalUs(timeBase), &timer)) return;
  ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
    TCCR1B = 0;
    TCNT1 = 0;
    OCR1A = timer.Compare;
    rawTail = rawHead;  // pairs of the time base before are dropped
    TIFR1 = _BV(OCF1A);
    TCCR1B = _BV(WGM12) | timer.ClockSelect;  // CTC up to OCR1A
  }
}

static uint8_t SwitchNibble(const KaruSettings* s, uint8_t ch) {
  return (uint8_t)(s->Range[ch] | (s->Ac[ch] ? AC_SWITCH_BIT : 0));
}

static void DriveFrontEnd(const KaruSettings* s) {
  PORTD = (uint8_t)((PORTD & ~(SWITCH_NIBBLE << CH1_SWITCH_SHIFT)) |
                    (SwitchNibble(s, 0) << CH1_SWITCH_SHIFT));
  PORTB = (uint8_t)((PORTB & ~(SWITCH_NIBBLE << CH2_SWITCH_SHIFT)) |
                    (SwitchNibble(s, 1) << CH2_SWITCH_SHIFT));
}

static void Apply(const KaruSettings* next) {
  const uint8_t newTimeBase = next->TimeBase != settings.TimeBase;
  settings = *next;
  for (uint8_t ch = 0; ch < 2; ++ch) {
    maps[ch] =
        KaruMapFor(settings.Range[ch], settings.Gain[ch], settings.Position[ch], KARU_DIVIDER_X100);
  }
  DriveFrontEnd(&settings);
  if (KaruAcquisitionConfigure(&acquisition, &settings)) {
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
      line.Tail = line.Head;
    }
  }
  if (newTimeBase) StartSampling(settings.TimeBase);
}

static void Setup(void) {
  DDRD |= SWITCH_NIBBLE << CH1_SWITCH_SHIFT;
  DDRB |= (SWITCH_NIBBLE << CH2_SWITCH_SHIFT) | _BV(LED_PIN);
  DIDR0 = _BV(ADC0D) | _BV(ADC1D);  // no digital input buffers on the analogue pins
  ADMUX = ADMUX_FOR(CH1_ADC_INPUT);
  ADCSRA = _BV(ADEN) | _BV(ADIE) | ADC_PRESCALER_BITS;
  KaruDefaultSettings(&settings);
  KaruParserInit(&parser);
  KaruAcquisitionInit(&acquisition, &settings);
  settings.TimeBase = KARU_TIME_BASES;  // so that Apply starts Timer1
  KaruSettings defaults;
  KaruDefaultSettings(&defaults);
  Apply(&defaults);
  StartUart();
  TIMSK1 = _BV(OCIE1A);
  set_sleep_mode(SLEEP_MODE_IDLE);
}

int main(void) {
  Setup();
  sei();
  uint16_t sweepsShown = 0;
  uint8_t framePending = 0;
  for (;;) {
    // Asleep until an interrupt brings work: the conversion of CH1 and the timer's tick wake the
    // chip too, and cost no more than this check. Interrupts stay off from the check to the
    // sleep, so that none comes between the two unseen.
    cli();
    while (rxTail == rxHead && rawTail == rawHead && !(framePending && lineTook)) {
      sleep_enable();
      sei();
      sleep_cpu();
      sleep_disable();
      cli();
    }
    lineTook = 0;
    sei();
    while (rxTail != rxHead) {
      const uint8_t tail = rxTail;
      const uint8_t byte = rxBytes[tail];
      rxTail = (uint8_t)((tail + 1u) & (RX_BYTES - 1u));
      KaruSettings next = settings;
      // KARU sends its panel every 100 ms: only a frame that changes it costs a new map.
      if (KaruParserTake(&parser, byte, &next) && memcmp(&next, &settings, sizeof next) != 0) {
        Apply(&next);
      }
    }
    while (rawTail != rawHead) {
      const uint8_t tail = rawTail;
      const uint16_t ch1 = rawCh1[tail];
      const uint16_t ch2 = rawCh2[tail];
      rawTail = (uint8_t)((tail + 1u) & (RAW_PAIRS - 1u));
      KaruAcquisitionTake(&acquisition, &line, KaruLevelOf(&maps[0], ch1),
                          KaruLevelOf(&maps[1], ch2));
    }
    framePending = (uint8_t)KaruAcquisitionPump(&acquisition, &line);
    if (framePending && KaruFifoRoom(&line) > 0) lineTook = 1;  // room left: pump on at once
    if (!KaruFifoEmpty(&line)) {
      ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
        UCSR0B |= _BV(UDRIE0);
      }
    }
    if (acquisition.Sweeps != sweepsShown) {
      sweepsShown = acquisition.Sweeps;
      PINB = _BV(LED_PIN);  // writing a one to PINx toggles the pin
    }
  }
}
