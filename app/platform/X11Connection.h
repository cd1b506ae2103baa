// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own connection to the X server, for the few requests Qt has no call for.

#include <xcb/xcb.h>

namespace app::platform {

/// The application's X connection; nullptr without an application object or off X11 (the
/// offscreen platform, Wayland).
xcb_connection_t* X11Connection();

/// The first screen of the connection's server: a usual display has no other.
const xcb_screen_t* X11DefaultScreen(xcb_connection_t* connection);

}  // namespace app::platform
