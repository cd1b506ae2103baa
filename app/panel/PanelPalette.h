// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's own colours for everything the seven user colours do not paint, and the ink for
// text on a ground of any colour: the panel looks the same on a light desktop and on a dark one,
// and its text stays readable whatever colours the user picks.

#include <QColor>
#include <QPalette>

namespace app::panel {

/// The style's own standard palette, light in every style Qt ships (Fusion's is the default look),
/// with every role claimed, so that no role falls through to the desktop's palette.
QPalette PanelPalette();

/// Black or white, whichever stands out more on the ground: at least 4.58:1 (the WCAG contrast
/// ratio of relative luminances) on any colour.
QColor InkOn(const QColor& ground);

}  // namespace app::panel
