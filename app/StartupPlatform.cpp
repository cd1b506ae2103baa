#include "app/StartupPlatform.h"

#include <cstdlib>

void PreferX11WhereAvailable() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  if ((chosen && *chosen) || !(wayland && *wayland) || !(x11 && *x11)) return;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}
