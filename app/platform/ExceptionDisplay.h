// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user sees when a handler fails: the exception's message in a stop box, and the loop
// goes on. Every handler of the main window runs inside RunGuarded.

#include <QString>
#include <exception>
#include <utility>

namespace app::platform {

/// The message with a "." appended when it is not empty and its last character sorts after ".".
QString ExceptionText(const QString& message);

/// Shows the exception display for the exception in flight.
void ShowException(const std::exception& error);

/// Runs one handler; an exception is shown and goes no further. Returns false when one was raised.
template <class Handler>
bool RunGuarded(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const std::exception& error) {
    ShowException(error);
    return false;
  }
}

}  // namespace app::platform
