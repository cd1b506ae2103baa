// SPDX-License-Identifier: GPL-3.0-or-later
#include "Signal.h"

#include <math.h>
#include <string.h>

#include "FrontEnd.h"

int SignalKindOf(const char* name, SignalKind* kind) {
  static const struct {
    const char* Name;
    SignalKind Kind;
  } kKinds[] = {{"sine", SignalSine},
                {"square", SignalSquare},
                {"triangle", SignalTriangle},
                {"dc", SignalDc}};
  for (unsigned i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
    if (strcmp(name, kKinds[i].Name) == 0) {
      *kind = kKinds[i].Kind;
      return 1;
    }
  }
  // `kind` keeps its earlier value here; the match is exact, case included.
  return 0;
}

double SignalVolts(const Signal* s, double seconds) {
  // Only the fraction of the cycle is kept, so each waveform is written for one period.
  const double phase = s->Hertz * seconds - floor(s->Hertz * seconds);  // 0..1
  switch (s->Kind) {
    case SignalSine:
      return s->Offset + s->Amplitude * sin(2.0 * M_PI * phase);
    case SignalSquare:
      return s->Offset + (phase < 0.5 ? s->Amplitude : -s->Amplitude);
    case SignalTriangle:
      // Climbs from -1 at phase 0 to +1 at 0.5 and back, the halves meeting without a jump.
      return s->Offset + s->Amplitude * (phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case SignalDc:
      break;
  }
  return s->Offset;
}

unsigned PinMillivolts(double inputVolts) {
  // With the divider at 400, 1 V in moves the pin 250 mV up from the 2500 mV bias, to 2750.
  const double pin = KARU_ADC_REFERENCE_MV / 2.0 + inputVolts * 1000.0 * 100.0 / KARU_DIVIDER_X100;
  // Clamped before the conversion, since a negative value has no unsigned counterpart.
  if (pin <= 0.0) return 0;
  if (pin >= KARU_ADC_REFERENCE_MV) return KARU_ADC_REFERENCE_MV;
  return (unsigned)lround(pin);
}
