#include "app/StartupPlatform.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace {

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

std::string MissingDisplayReason() {
  const std::string_view chosen = Environment("QT_QPA_PLATFORM");
  if (!chosen.empty() && !chosen.starts_with("xcb")) return {};
  const std::string display(Environment("DISPLAY"));
  if (display.empty()) {
    if (!Environment("WAYLAND_DISPLAY").empty()) {
      return std::string("no X11 display in this Wayland session (DISPLAY is not set)") + kNeeded;
    }
    return std::string("no display (DISPLAY is not set)") + kNeeded;
  }
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (reached) return {};
  return "cannot open the display " + display + kNeeded;
}
