/*
 * Keeps one process-wide clipboard behind a mutex, reached either directly through the clipboard
 * namespace or through handle functions that demand that the calling thread has opened it. A
 * change is made under the lock, copied, and announced to the back end once the lock is released.
 * Reads ask the back end for host data first and fall back to the store. The mutex is not
 * recursive, so the handle functions check ownership in a short scope before calling clipboard
 * functions that lock for themselves.
 */
#include "platform/window/Clipboard.h"

#include <mutex>
#include <thread>

#include "platform/Text.h"
#include "platform/window/Backend.h"
#include "platform/window/User.h"

namespace zrv::user {
namespace {

struct ClipboardStore {
  std::mutex lock;
  clipboard::Data data;
  // OpenClipboard: the thread holding the clipboard open, and the picture whose handle
  // GetClipboardData handed out (valid until the clipboard is closed).
  bool open = false;
  std::thread::id openThread;
  std::optional<draw::Picture> handedOut;
};

ClipboardStore& clipboardStore() {
  static ClipboardStore s;
  return s;
}

// Tells the back end what the clipboard holds after a change; outside the lock, so a back end
// may take its time or read the store.
void published(const clipboard::Data& now) { backend().clipboardChanged(now); }

// The caller must already hold s.lock, since both fields are read here without locking.
bool heldByCaller(ClipboardStore& s) { return s.open && s.openThread == std::this_thread::get_id(); }

}  // namespace

namespace clipboard {

std::string hostText(const std::string& frameworkText) {
  std::string lf;
  lf.reserve(frameworkText.size());
  for (size_t i = 0; i < frameworkText.size(); ++i) {
    // Only a CR directly before LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (frameworkText[i] == '\r' && i + 1 < frameworkText.size() && frameworkText[i + 1] == '\n') continue;
    lf.push_back(frameworkText[i]);
  }
  return toUtf8(lf);
}

std::string frameworkText(const std::string& hostText) {
  const std::string ansi = fromUtf8(hostText);
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 16);
  for (size_t i = 0; i < ansi.size(); ++i) {
    // Looking back one character keeps existing pairs whole: "a\nb\r\nc" becomes "a\r\nb\r\nc",
    // with no CR doubled.
    if (ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r')) out.push_back('\r');
    out.push_back(ansi[i]);
  }
  return out;
}

void clear() {
  ClipboardStore& s = clipboardStore();
  {
    std::lock_guard<std::mutex> g(s.lock);
    s.data = Data{};
  }
  published(Data{});
}

void setText(const std::string& text, int32_t format) {
  ClipboardStore& s = clipboardStore();
  Data now;
  {
    std::lock_guard<std::mutex> g(s.lock);
    s.data.texts[format] = hostText(text);
    // The snapshot is taken under the same lock as the change, so the back end is told of a
    // consistent state even if another thread writes next.
    now = s.data;
  }
  published(now);
}

// A picture of another type is turned into a bitmap from its image, so the store holds only
// bitmaps.
void setPicture(const draw::Picture& picture) {
  ClipboardStore& s = clipboardStore();
  Data now;
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (picture.empty())
      s.data.picture.reset();
    else if (picture.type() == draw::PictureType::Bitmap)
      s.data.picture = picture;
    else
      s.data.picture = draw::Picture::fromBitmap(picture.image());
    now = s.data;
  }
  published(now);
}

Data contents(bool withPicture) {
  // The back end is asked before the lock is taken. Any answer wins, even one with no data in it;
  // only nullopt leads to the store.
  if (std::optional<Data> host = backend().hostClipboard(withPicture)) return std::move(*host);
  ClipboardStore& s = clipboardStore();
  std::lock_guard<std::mutex> g(s.lock);
  return s.data;
}

std::optional<std::string> text(int32_t format) {
  // No picture is requested, which spares fetching one from the host just to read text.
  const Data d = contents(false);
  auto it = d.texts.find(format);
  if (it == d.texts.end()) return std::nullopt;
  return frameworkText(it->second);
}

std::optional<draw::Picture> picture() { return contents().picture; }

bool openElsewhere() {
  ClipboardStore& s = clipboardStore();
  std::lock_guard<std::mutex> g(s.lock);
  return s.open && s.openThread != std::this_thread::get_id();
}

}  // namespace clipboard

// ---- the platform's handle functions ---------------------------------------------------------

namespace {

// The text format a clipboard format number names (the registered formats as 16-bit numbers).
std::optional<int32_t> textFormatOf(UINT format) {
  switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT:
    case CF_UNICODETEXT: return clipboard::kText;
    // As a signed 16-bit number 0xBF01 is 48897 - 65536 = -16639, which is kRichText; 0xBF00 gives
    // -16640 in the same way.
    case 0xBF01u: return clipboard::kRichText;
    case 0xBF00u: return clipboard::kLink;
    default: return std::nullopt;
  }
}

}  // namespace

BOOL OpenClipboard(HWND) {
  ClipboardStore& s = clipboardStore();
  std::lock_guard<std::mutex> g(s.lock);
  // The thread that has it open may open it again, but opens are not counted: one CloseClipboard
  // ends them all.
  if (s.open && s.openThread != std::this_thread::get_id()) return gdi::FALSE;
  s.open = true;
  s.openThread = std::this_thread::get_id();
  return gdi::TRUE;
}

BOOL CloseClipboard() {
  ClipboardStore& s = clipboardStore();
  std::lock_guard<std::mutex> g(s.lock);
  if (!heldByCaller(s)) return gdi::FALSE;
  s.open = false;
  s.handedOut.reset();
  return gdi::TRUE;
}

BOOL EmptyClipboard() {
  {
    ClipboardStore& s = clipboardStore();
    std::lock_guard<std::mutex> g(s.lock);
    if (!heldByCaller(s)) return gdi::FALSE;
  }
  clipboard::clear();
  return gdi::TRUE;
}

// On a 0 return the bitmap has not been deleted and stays with the caller; only success consumes
// the handle.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  {
    ClipboardStore& s = clipboardStore();
    std::lock_guard<std::mutex> g(s.lock);
    if (!heldByCaller(s)) return 0;
  }
  if (format != CF_BITMAP || data == 0) return 0;
  const draw::Picture picture = draw::Picture::fromBitmapHandle(data);
  if (picture.empty()) return 0;
  clipboard::setPicture(picture);
  // The clipboard owns the bitmap now; it keeps a copy of the pixels instead.
  gdi::DeleteObject(data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardStore& s = clipboardStore();
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (!heldByCaller(s)) return 0;
  }
  if (format != CF_BITMAP) return 0;
  std::optional<draw::Picture> picture = clipboard::picture();
  if (!picture) return 0;
  std::lock_guard<std::mutex> g(s.lock);
  // The picture is stored before its handle is taken, so the handle belongs to an object that
  // outlives this call. A later call replaces it.
  s.handedOut = std::move(picture);
  return s.handedOut->handle();
}

BOOL IsClipboardFormatAvailable(UINT format) {
  const clipboard::Data d = clipboard::contents(format == CF_BITMAP || format == CF_DIB);
  if (format == CF_BITMAP || format == CF_DIB) return d.picture ? gdi::TRUE : gdi::FALSE;
  if (std::optional<int32_t> text = textFormatOf(format)) return d.texts.count(*text) ? gdi::TRUE : gdi::FALSE;
  return gdi::FALSE;
}

}  // namespace zrv::user
