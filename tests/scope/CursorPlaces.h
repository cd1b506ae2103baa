// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four cursors placed at once, for the tests of their arithmetic and their drawing.

#include "scope/Cursors.h"

/// T1, T2 on columns, V1, V2 on rows.
inline scope::CursorPositions CursorsAt(int t1, int t2, int v1, int v2) {
  scope::CursorPositions cursors;
  cursors.Set(scope::CursorId::T1, t1);
  cursors.Set(scope::CursorId::T2, t2);
  cursors.Set(scope::CursorId::V1, v1);
  cursors.Set(scope::CursorId::V2, v2);
  return cursors;
}
