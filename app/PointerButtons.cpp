#include "app/PointerButtons.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

bool AnyMouseButtonHeld() {
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen) {
      xcb_query_pointer_reply_t* reply =
          xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
      if (reply) {
        constexpr std::uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 |
                                           XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 |
                                           XCB_BUTTON_MASK_5;
        const bool held = (reply->mask & kButtons) != 0;
        std::free(reply);
        return held;
      }
    }
  }
  return QGuiApplication::mouseButtons() != Qt::NoButton;
}
