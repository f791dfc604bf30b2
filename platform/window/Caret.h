// The text cursor (caret): one per thread, owned by a window and destroyed with it, drawn by
// inverting the window's pixels and blinking on a timer of the thread's event loop. The timer runs
// only while the caret shows, so a hidden caret (or none) costs no wake-ups.
//
// A caret is made hidden; ShowCaret and HideCaret count, so it shows once every HideCaret (and the
// one of CreateCaret) has been matched. Painting a window of the caret's top-level window takes the
// caret off the pixels between BeginPaint and EndPaint, so painting never leaves half a caret.
#pragma once

#include "platform/window/User.h"

namespace zrv::user {

// The caret's shape: hBitmap 0 a solid block, 1 a grey one (both width x height pixels, 0 giving
// the border width and height), any other bitmap of the raster layer its own pixels (inverted onto
// the window where they are set). Replaces the thread's caret; FALSE for a window not of this thread.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Client coordinates of the owner.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pt);
// hwnd 0 means the caret's owner, whichever it is; another window than the owner fails.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// Milliseconds between the caret's on and off phases for every thread (530 at start); INFINITE
// (0xFFFFFFFF) keeps it on. 0 fails.
BOOL SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();
inline constexpr UINT INFINITE = 0xFFFFFFFFu;

namespace caret {
// What the thread's caret is doing now: its owner (0 without one), whether it is on the pixels
// now, and whether its blink timer is running.
HWND owner();
bool drawn();
bool blinking();
// Stepped blinking, for tests: no timer runs while it is on, and each step() is one blink tick.
void setStepped(bool stepped);
void step();
}  // namespace caret

}  // namespace zrv::user
