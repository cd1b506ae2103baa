// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_AVR_SIM_SIGNAL_H
#define KARU_AVR_SIM_SIGNAL_H
// The test signals fed to the simulated chip's inputs, as functions of the chip's own time, and
// the front end of docs/hardware.md that turns them into millivolts at the converter's pin.

typedef enum SignalKind { SignalSine, SignalSquare, SignalTriangle, SignalDc } SignalKind;

typedef struct Signal {
  SignalKind Kind;
  double Hertz;
  double Amplitude;  ///< volts, peak
  double Offset;     ///< volts
} Signal;

/// The kind named on the command line ("sine", "square", "triangle", "dc"); 0 for another name.
int SignalKindOf(const char* name, SignalKind* kind);
/// Volts at the board's input at `seconds`.
double SignalVolts(const Signal* signal, double seconds);
/// Millivolts at the converter's pin for volts at the input: the divider and its 2.5 V bias,
/// then the clamp diodes, which hold the pin within the supply.
unsigned PinMillivolts(double inputVolts);

#endif
