// The clipboard of the process: what components put there with the platform's calls (a copied
// bitmap, a text) and take back. It holds one handle per format; the clipboard owns what it holds,
// so a bitmap handed over with SetClipboardData is deleted when the clipboard is emptied or the
// format replaced, and the giver must not delete or select it afterwards.
//
// As on the platform, it must be opened (by one thread at a time) before it is emptied, filled or
// read, and closed afterwards. The host's desktop clipboard is not reached: its formats are not
// these handles.
#pragma once

#include <cstdint>

#include "platform/draw/Gdi.h"

namespace zrv::user {

using HANDLE = int32_t;

inline constexpr gdi::UINT CF_TEXT = 1;
inline constexpr gdi::UINT CF_BITMAP = 2;
inline constexpr gdi::UINT CF_DIB = 8;

// False when another thread has it open.
gdi::BOOL OpenClipboard(gdi::HWND owner);
// False when this thread has not opened it.
gdi::BOOL CloseClipboard();
// Deletes what it holds; False when this thread has not opened it.
gdi::BOOL EmptyClipboard();
// Takes data (deleted when the clipboard lets it go: bitmaps by DeleteObject); answers data, or 0
// when this thread has not opened the clipboard or the handle is 0.
HANDLE SetClipboardData(gdi::UINT format, HANDLE data);
// The handle held for the format; 0 when none or not opened by this thread.
HANDLE GetClipboardData(gdi::UINT format);
gdi::BOOL IsClipboardFormatAvailable(gdi::UINT format);

}  // namespace zrv::user
