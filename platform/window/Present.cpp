// Pictures of programs that draw their own frames. A back end that shows them itself (SDL2: one
// texture update and one scaled copy) gets them; otherwise they go straight into the window's
// frame buffer: the picture scaled by nearest sampling into a rectangle of the client area, the
// rest of the client area black, then the host window is told, as after a paint pass.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/draw/Surface.h"
#include "platform/window/Backend.h"
#include "platform/window/User.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {

BOOL presentPixels(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch, const RECT* target) {
  auto w = core::window(hwnd);
  if (!w || !pixels || width < 1 || height < 1 || pitch < 0 || pitch / 4 < width) return gdi::FALSE;
  HWND top = core::topLevelOf(hwnd);
  auto t = core::window(top);
  if (!t) return gdi::FALSE;
  RECT ws = core::screenRect(*w);
  RECT ts = core::screenRect(*t);
  // The client area in the top-level window's buffer.
  const int clientLeft = ws.left - ts.left + w->client.left;
  const int clientTop = ws.top - ts.top + w->client.top;
  const int clientWidth = w->client.right - w->client.left;
  const int clientHeight = w->client.bottom - w->client.top;
  RECT to = target ? *target : RECT{0, 0, clientWidth, clientHeight};
  if (t->style & WS_VISIBLE) {
    const RECT client{clientLeft, clientTop, clientLeft + clientWidth, clientTop + clientHeight};
    if (backend().present(top, pixels, width, height, pitch, client, to)) return gdi::TRUE;
  }
  auto surface = core::windowSurface(top);
  if (!surface) return gdi::FALSE;
  const int64_t toWidth = int64_t{to.right} - to.left;
  const int64_t toHeight = int64_t{to.bottom} - to.top;

  // Columns of the buffer inside both the client area and the surface, and their picture columns.
  const int x0 = std::max(clientLeft, 0);
  const int x1 = std::min(clientLeft + clientWidth, surface->width());
  const int y0 = std::max(clientTop, 0);
  const int y1 = std::min(clientTop + clientHeight, surface->height());
  if (x0 >= x1 || y0 >= y1) return gdi::TRUE;
  // Each output pixel takes the source pixel under its centre, stepped in 16.16 fixed point as
  // SDL's scaled copy does, so that every back end shows the same picture.
  const auto source = [](int64_t at, int64_t size, int64_t toSize) {
    const int64_t step = (size << 16) / toSize;
    return static_cast<int>(std::min((step / 2 + at * step) >> 16, size - 1));
  };
  std::vector<int> column(static_cast<size_t>(x1 - x0), -1);
  for (int x = x0; x < x1; ++x) {
    int64_t cx = int64_t{x} - clientLeft - to.left;
    if (toWidth > 0 && cx >= 0 && cx < toWidth) column[static_cast<size_t>(x - x0)] = source(cx, width, toWidth);
  }
  const auto* base = reinterpret_cast<const uint8_t*>(pixels);
  for (int y = y0; y < y1; ++y) {
    draw::Pixel* out = surface->row(y) + x0;
    int64_t cy = int64_t{y} - clientTop - to.top;
    if (toHeight <= 0 || cy < 0 || cy >= toHeight) {
      std::fill(out, out + (x1 - x0), draw::Pixel{0});
      continue;
    }
    const auto* in = reinterpret_cast<const uint32_t*>(base + static_cast<ptrdiff_t>(source(cy, height, toHeight)) * pitch);
    for (size_t i = 0; i < column.size(); ++i) out[i] = column[i] < 0 ? 0 : (in[column[i]] & 0xFFFFFFu);
  }
  if (t->style & WS_VISIBLE) core::screenChanged(ts);
  backend().windowPainted(top);
  return gdi::TRUE;
}

}  // namespace zrv::user
