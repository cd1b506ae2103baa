// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KARU's own icon (a scope screen with a trace), the one the desktop entry names, from the
// program's resources.

#include <QIcon>

namespace app::platform {

/// The icon at every size it is drawn in (48 and 128 pixels).
QIcon KaruIcon();

}  // namespace app::platform
