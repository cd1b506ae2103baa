// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panel/PanelPalette.h"

#include <QApplication>
#include <QStyle>
#include <cmath>

namespace app::panel {

namespace {

/// WCAG relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor& color) {
  auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) +
         0.0722 * linear(color.blue());
}

}  // namespace

QPalette PanelPalette() {
  QPalette palette = QApplication::style()->standardPalette();
  // A role the style leaves unset would be resolved against the application's palette.
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      if (r != QPalette::NoRole) palette.setBrush(g, r, palette.brush(g, r));
    }
  }
  return palette;
}

QColor InkOn(const QColor& ground) {
  // Black on it gives (L + 0.05) / 0.05, white gives 1.05 / (L + 0.05): equal at L = 0.179.
  const double luminance = RelativeLuminance(ground);
  const double onBlack = (luminance + 0.05) / 0.05;
  const double onWhite = 1.05 / (luminance + 0.05);
  return onBlack >= onWhite ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace app::panel
