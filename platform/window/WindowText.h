// The window's own copy of its text, extended in place: a control whose text only grows (a log
// box) keeps that copy in step without handing the whole text over for every piece, which would
// make a long log quadratic. SetWindowText stays the way to replace the text.
#pragma once

#include <string_view>

#include "platform/window/User.h"

namespace zrv::user {

// Appends to the window's text copy (what windowText, FindWindowEx and the default WM_GETTEXT
// see); nothing for a window that does not exist. No message is sent.
void appendWindowText(HWND hwnd, std::string_view more);

}  // namespace zrv::user
