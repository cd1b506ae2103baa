// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectrum drawn in place of the traces on the graticule: 0 Hz at the left edge, the Nyquist
// frequency at the right, 10 dB a division down from +10 dBV at the top edge (-70 dBV at the
// bottom), the bins joined by lines; and two lines of text in the bottom right corner, above the
// readouts' bottom strip: what is shown ("FFT CH1 10dB/div top +10dBV") and the peak
// ("1.00kHz -3.0dBV", with "ALIAS?" after it when the peak may be an alias).

#include <cstdint>

#include "scope/FixedText.h"
#include "scope/ScreenPicture.h"

namespace scope {

constexpr double kSpectrumTopDbv = 10.0;  ///< the level at the screen's top edge
constexpr double kSpectrumDbPerDivision = 10.0;

/// The row of a level: +10 dBV at row 0, -70 dBV at row 250, 31.25 rows a division; levels
/// beyond the edges sit just outside them (-1 or 251), so that the line goes off the screen.
int SpectrumRowOf(double dbv);
/// The column of bin `bin` of `bins` (0 Hz .. Nyquist): bin 0 at column 0, the last at 311.
int SpectrumColumnOf(int bin, int bins);

/// The two text lines, as drawn.
struct SpectrumTexts {
  FixedText Scale;  ///< "FFT CH1 10dB/div top +10dBV"
  FixedText Peak;   ///< "1.00kHz -3.0dBV ALIAS?"; "--" without a spectrum
};
/// Texts of channel 0 or 1's spectrum with its peak; `valid` false gives "--" for the peak.
SpectrumTexts SpectrumTextsOf(int channel, bool valid, double peakHz, double peakDbv, bool alias);

/// The bins as a joined line in `pen` (0x00BBGGRR).
void RenderSpectrum(ScreenPicture& picture, const double* dbv, int bins, std::uint32_t pen);
/// The texts in `color`, outlined in the screen's colour, above the bottom strip.
void RenderSpectrumTexts(ScreenPicture& picture, const SpectrumTexts& texts, std::uint32_t color,
                         std::uint32_t screen);

}  // namespace scope
