// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

namespace app::platform {

/// Where the pointer is on the desktop and whether a mouse button is held.
struct PointerState {
  QPoint Position;  ///< screen pixels
  bool ButtonHeld;
};

/// The pointer as the display server sees it. While a window manager drags a window it holds the
/// pointer, so the program's own events do not tell; on X11 the server is asked.
PointerState QueryPointer();

/// Whether a mouse button is held anywhere on the desktop.
bool AnyMouseButtonHeld();

}  // namespace app::platform
