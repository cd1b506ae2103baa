// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/StartupPlatform.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace app::platform {

namespace {

// Works from environment variables to steer Qt towards X11 and to probe the display.
// PreferX11WhereAvailable must run before the application object is made, as Qt reads the platform
// then.
std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

constexpr char kNeeded[] = ": KARU needs an X11 or XWayland session";

}  // namespace

void PreferX11WhereAvailable() {
  if (!Environment("QT_QPA_PLATFORM").empty() || Environment("WAYLAND_DISPLAY").empty() ||
      Environment("DISPLAY").empty()) {
    return;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}

DisplayCheck::DisplayCheck() {
  const std::string_view chosen = Environment("QT_QPA_PLATFORM");
  // A prefix test, since Qt accepts options after the platform name, as in "xcb:option".
  if (!chosen.empty() && !chosen.starts_with("xcb")) return;
  const std::string display(Environment("DISPLAY"));
  if (display.empty()) {
    missing_ = Environment("WAYLAND_DISPLAY").empty()
                   ? "no display (DISPLAY is not set)"
                   : "no X11 display in this Wayland session (DISPLAY is not set)";
    missing_ += kNeeded;
    return;
  }
  connection_ = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection_) == 0) return;
  // xcb_connect returns a connection object even on failure, and that too must be disconnected.
  Release();
  missing_ = "cannot open the display " + display + kNeeded;
}

void DisplayCheck::Release() {
  if (connection_ == nullptr) return;
  xcb_disconnect(connection_);
  // Cleared so that the destructor does nothing after an earlier call.
  connection_ = nullptr;
}

}  // namespace app::platform
