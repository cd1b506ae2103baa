// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/X11Connection.h"

#include <QGuiApplication>

namespace app::platform {

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // The offscreen platform offers the interface without a connection.
  return x11 ? x11->connection() : nullptr;
}

const xcb_screen_t* X11DefaultScreen(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

}  // namespace app::platform
