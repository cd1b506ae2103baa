// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/PointerButtons.h"

#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <cstdlib>

#include "app/platform/X11Connection.h"

namespace app::platform {

// Asks the X server for the pointer in one blocking round trip over Qt's connection, and falls
// back to Qt's own cursor position and button state when there is no connection, screen or reply.
// AnyMouseButtonHeld makes the same query and drops the position.
PointerState QueryPointer() {
  if (xcb_connection_t* connection = X11Connection()) {
    const xcb_screen_t* screen = X11DefaultScreen(connection);
    if (screen) {
      xcb_query_pointer_reply_t* reply =
          xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
      if (reply) {
        // The reply's mask also carries modifier keys such as Shift, so only the button bits may
        // count.
        constexpr std::uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 |
                                           XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 |
                                           XCB_BUTTON_MASK_5;
        const PointerState state{QPoint(reply->root_x, reply->root_y),
                                 (reply->mask & kButtons) != 0};
        std::free(reply);
        return state;
      }
    }
  }
  return {QCursor::pos(), QGuiApplication::mouseButtons() != Qt::NoButton};
}

bool AnyMouseButtonHeld() {
  return QueryPointer().ButtonHeld;
}

}  // namespace app::platform
