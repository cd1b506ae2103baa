// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one application object of a test or benchmark program.

#include <QApplication>

/// Built on first use, on the offscreen platform unless the environment names another.
QApplication& TestApplication();
