// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestApplication.h"

#include <cstdlib>

// Shares one QApplication that is never deleted.
QApplication& TestApplication() {
  // Static because QApplication keeps referring to argc and argv.
  static int argc = 1;
  static char name[] = "karu_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Must come first, as the constructor reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    return new QApplication(argc, argv);
  }();
  return *app;
}
