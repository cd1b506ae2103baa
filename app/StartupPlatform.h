#pragma once

/// A window cannot place itself under Wayland; where XWayland is there too, ask Qt for its X11
/// platform so that placement and edge snapping work. A platform the user chose stays.
void PreferX11WhereAvailable();
