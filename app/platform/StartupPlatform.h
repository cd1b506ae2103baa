// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What must be settled before Qt starts: its platform, and whether there is a display at all
// (Qt aborts without one).

#include <string>

struct xcb_connection_t;

namespace app::platform {

/// A window cannot place itself under Wayland; where XWayland is there too, ask Qt for its X11
/// platform so that placement and edge snapping work. A platform the user chose stays.
void PreferX11WhereAvailable();

/// Whether the X11 display can be reached, told by a connection of its own that is kept until Qt
/// has made its connection. An X server that resets when its last client leaves (Xvfb does by
/// default) would otherwise reset between this check and Qt's connection, and Qt aborts when its
/// connection is cut at start-up.
class DisplayCheck {
 public:
  DisplayCheck();
  ~DisplayCheck() { Release(); }
  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  /// Empty when the display can be reached (or the user chose another Qt platform, which is
  /// Qt's to check); otherwise one line that says what is missing and that an X11 or XWayland
  /// session is needed.
  const std::string& MissingReason() const { return missing_; }

  /// Lets the connection go: call it once the application object holds its own.
  void Release();

 private:
  xcb_connection_t* connection_ = nullptr;
  std::string missing_;
};

}  // namespace app::platform
