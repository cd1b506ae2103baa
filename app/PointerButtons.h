#pragma once

/// Whether a mouse button is held anywhere on the desktop. While a window manager drags the window
/// it holds the pointer, so the program's own events do not tell; on X11 the server is asked.
bool AnyMouseButtonHeld();
