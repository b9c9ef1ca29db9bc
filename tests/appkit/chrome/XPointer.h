#pragma once

// The X server's own pointer, moved and pressed through the XTest extension, so that a
// window receives the same events a user's mouse makes. Kept free of the framework's
// headers, which clash with Xlib's macros.
namespace verdell::test
{
/** Moves the pointer to (x, y) on the screen; false when the display or XTest is missing. */
bool xPointerMoveTo (int x, int y);

/** Presses (`down`) or releases pointer button `button` (1 left, 3 right). */
bool xPointerButton (int button, bool down);
} // namespace verdell::test
