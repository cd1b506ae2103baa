#pragma once
// What must be settled before Qt starts: its platform, and whether there is a display at all
// (Qt aborts without one).

#include <string>

/// A window cannot place itself under Wayland; where XWayland is there too, ask Qt for its X11
/// platform so that placement and edge snapping work. A platform the user chose stays.
void PreferX11WhereAvailable();

/// Empty when the X11 display can be reached (or the user chose another Qt platform, which is
/// Qt's to check); otherwise one line that says what is missing and that an X11 or XWayland
/// session is needed.
std::string MissingDisplayReason();
