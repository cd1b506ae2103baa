// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/SpectrumRenderer.h"

#include <cmath>
#include <cstdio>

#include "scope/BitmapFont.h"
#include "scope/EngineeringText.h"
#include "scope/OverlayRenderer.h"

namespace scope {

namespace {

constexpr double kRowsPerDivision = (kScreenHeight - 1) / 8.0;  ///< 31.25
constexpr int kBelowScreen = kScreenHeight;
constexpr int kAboveScreen = -1;
constexpr int kRightOfTexts = 6;  ///< clear of the trigger mark's columns, as the readouts are
constexpr int kOutline = 1;

int RightAligned(std::size_t length) {
  return kScreenWidth - kRightOfTexts - TextWidth(length) + 1;
}

}  // namespace

int SpectrumRowOf(double dbv) {
  if (std::isnan(dbv)) return kBelowScreen;
  const double row = (kSpectrumTopDbv - dbv) / kSpectrumDbPerDivision * kRowsPerDivision;
  if (row < 0.0) return kAboveScreen;
  if (row > kScreenHeight - 1) return kBelowScreen;
  return static_cast<int>(std::lround(row));
}

int SpectrumColumnOf(int bin, int bins) {
  if (bins < 2) return 0;
  return static_cast<int>(std::lround(double{kScreenWidth - 1} * bin / (bins - 1)));
}

SpectrumTexts SpectrumTextsOf(int channel, bool valid, double peakHz, double peakDbv, bool alias) {
  SpectrumTexts texts;
  texts.Scale.Append(channel == 1 ? "FFT CH2" : "FFT CH1");
  texts.Scale.Append(" 10dB/div top +10dBV");
  if (!valid) {
    texts.Peak.Append("--");
    return texts;
  }
  AppendEngineering(texts.Peak, peakHz, "Hz", Zeros::Keep);
  char level[16];
  std::snprintf(level, sizeof level, " %.1fdBV", peakDbv);
  texts.Peak.Append(level);
  if (alias) texts.Peak.Append(" ALIAS?");
  return texts;
}

void RenderSpectrum(ScreenPicture& picture, const double* dbv, int bins, std::uint32_t pen) {
  if (dbv == nullptr || bins < 2) return;
  picture.SetPenColor(pen);
  picture.MoveTo(SpectrumColumnOf(0, bins), SpectrumRowOf(dbv[0]));
  for (int k = 1; k < bins; ++k) picture.LineTo(SpectrumColumnOf(k, bins), SpectrumRowOf(dbv[k]));
  // LineTo leaves its end point unpainted: the last bin gets its own pixel.
  picture.LineTo(SpectrumColumnOf(bins - 1, bins) + 1, SpectrumRowOf(dbv[bins - 1]));
}

void RenderSpectrumTexts(ScreenPicture& picture, const SpectrumTexts& texts, std::uint32_t color,
                         std::uint32_t screen) {
  const int peakTop = BottomStrip().Top - kOutline - kCellHeight;
  const int scaleTop = peakTop - kCellHeight;
  DrawOutlinedText(picture, RightAligned(texts.Scale.Size()), scaleTop, texts.Scale.View(), color,
                   screen);
  DrawOutlinedText(picture, RightAligned(texts.Peak.Size()), peakTop, texts.Peak.View(), color,
                   screen);
}

}  // namespace scope
