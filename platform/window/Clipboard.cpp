#include "platform/window/Clipboard.h"

#include <map>
#include <mutex>
#include <thread>

namespace zrv::user {
namespace {

struct ClipboardState {
  std::mutex mutex;
  std::thread::id opener;
  bool open = false;
  std::map<gdi::UINT, HANDLE> data;
};

ClipboardState& clipboard() {
  static ClipboardState* state = new ClipboardState();  // lives as long as the handles it holds
  return *state;
}

bool openedHere(const ClipboardState& s) { return s.open && s.opener == std::this_thread::get_id(); }

void release(gdi::UINT format, HANDLE h) {
  if (format == CF_BITMAP) gdi::DeleteObject(h);
}

}  // namespace

gdi::BOOL OpenClipboard(gdi::HWND /*owner*/) {
  ClipboardState& s = clipboard();
  std::lock_guard lock(s.mutex);
  if (s.open && s.opener != std::this_thread::get_id()) return gdi::FALSE;
  s.open = true;
  s.opener = std::this_thread::get_id();
  return gdi::TRUE;
}

gdi::BOOL CloseClipboard() {
  ClipboardState& s = clipboard();
  std::lock_guard lock(s.mutex);
  if (!openedHere(s)) return gdi::FALSE;
  s.open = false;
  return gdi::TRUE;
}

gdi::BOOL EmptyClipboard() {
  ClipboardState& s = clipboard();
  std::map<gdi::UINT, HANDLE> dropped;
  {
    std::lock_guard lock(s.mutex);
    if (!openedHere(s)) return gdi::FALSE;
    dropped.swap(s.data);
  }
  for (const auto& [format, h] : dropped) release(format, h);
  return gdi::TRUE;
}

HANDLE SetClipboardData(gdi::UINT format, HANDLE data) {
  ClipboardState& s = clipboard();
  HANDLE old = 0;
  {
    std::lock_guard lock(s.mutex);
    if (!openedHere(s) || data == 0) return 0;
    HANDLE& slot = s.data[format];
    old = slot == data ? 0 : slot;
    slot = data;
  }
  if (old) release(format, old);
  return data;
}

HANDLE GetClipboardData(gdi::UINT format) {
  ClipboardState& s = clipboard();
  std::lock_guard lock(s.mutex);
  if (!openedHere(s)) return 0;
  const auto it = s.data.find(format);
  return it == s.data.end() ? 0 : it->second;
}

gdi::BOOL IsClipboardFormatAvailable(gdi::UINT format) {
  ClipboardState& s = clipboard();
  std::lock_guard lock(s.mutex);
  return s.data.count(format) ? gdi::TRUE : gdi::FALSE;
}

}  // namespace zrv::user
