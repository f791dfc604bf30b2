// Texts of menus and captions. Until the raster layer draws text, widths are estimated at six
// pixels a character and nothing is drawn.
#include "platform/window/MenuLayout.h"

namespace zrv::user::core {

int menuTextWidth(std::string_view text, bool) {
  int chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    ++chars;
  }
  return chars * 6;
}

void drawMenuText(HDC, std::string_view, RECT, uint32_t, bool, bool) {}

}  // namespace zrv::user::core
