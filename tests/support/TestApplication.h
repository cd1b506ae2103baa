#pragma once
// The one application object of a test or benchmark program, and the program-wide receive state
// put back as at start-up.

#include <QApplication>

/// Built on first use, on the offscreen platform unless the environment names another.
QApplication& TestApplication();

/// The receive state and the last tick live as long as the program; a test that builds a new
/// window starts them afresh.
void ResetReceivePath();
