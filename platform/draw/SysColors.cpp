// System colours: the classic scheme, the same on every machine, so drawings and pixel tests do
// not depend on a desktop theme. The setting (the platform's own place for it, the user key
// "Control Panel\Colors" with values such as ButtonFace = "192 192 192") changes it when a program
// asks for it with loadSysColorSetting.
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/Registry.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"

namespace zrv::draw {

using namespace gdi;

namespace {

// One row of the scheme: the value name looked up under the user key, and the colour that holds
// until something changes it.
struct SysColorEntry {
  const char* settingName;
  COLORREF classic;
};

// A row's position is its COLOR_ index, so rows must stay in the order of those constants. A
// missing row would still compile and leave a null name and colour 0 at the end.
constexpr std::array<SysColorEntry, COLOR_COUNT> kSysColorScheme{{
    {"Scrollbar", RGB(192, 192, 192)},
    {"Background", RGB(0, 128, 128)},
    {"ActiveTitle", RGB(0, 0, 128)},
    {"InactiveTitle", RGB(128, 128, 128)},
    {"Menu", RGB(192, 192, 192)},
    {"Window", RGB(255, 255, 255)},
    {"WindowFrame", RGB(0, 0, 0)},
    {"MenuText", RGB(0, 0, 0)},
    {"WindowText", RGB(0, 0, 0)},
    {"TitleText", RGB(255, 255, 255)},
    {"ActiveBorder", RGB(192, 192, 192)},
    {"InactiveBorder", RGB(192, 192, 192)},
    {"AppWorkspace", RGB(128, 128, 128)},
    {"Hilight", RGB(0, 0, 128)},
    {"HilightText", RGB(255, 255, 255)},
    {"ButtonFace", RGB(192, 192, 192)},
    {"ButtonShadow", RGB(128, 128, 128)},
    {"GrayText", RGB(128, 128, 128)},
    {"ButtonText", RGB(0, 0, 0)},
    {"InactiveTitleText", RGB(192, 192, 192)},
    {"ButtonHilight", RGB(255, 255, 255)},
    {"ButtonDkShadow", RGB(0, 0, 0)},
    {"ButtonLight", RGB(223, 223, 223)},
    {"InfoText", RGB(0, 0, 0)},
    {"InfoWindow", RGB(255, 255, 225)},
    {"ButtonAlternateFace", RGB(180, 180, 180)},
    {"HotTrackingColor", RGB(0, 0, 255)},
    {"GradientActiveTitle", RGB(16, 132, 208)},
    {"GradientInactiveTitle", RGB(181, 181, 181)},
    {"MenuHilight", RGB(0, 0, 128)},
    {"MenuBar", RGB(192, 192, 192)},
}};

// Colours are atomics, so GetSysColor can read one without a lock while another thread sets it. A
// change of several colours is not atomic as a whole. The brush handles are fixed once the
// constructor ends.
struct SysColorTable {
  std::array<std::atomic<COLORREF>, COLOR_COUNT> colors;
  std::array<HBRUSH, COLOR_COUNT> brushes{};
  SysColorTable() {
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = kSysColorScheme[i].classic;
    for (size_t i = 0; i < brushes.size(); ++i) {
      auto b = std::make_shared<BrushObject>();
      b->style = BS_SOLID;
      // The brush carries its index as well as the classic colour, because later changes write
      // only the colors array and leave b->color as it is.
      b->sysColorIndex = static_cast<int>(i);
      b->color = kSysColorScheme[i].classic;
      b->stock = true;
      brushes[i] = registerObject(b);
    }
  }
};

// Built on first use; the language runs the initialiser once even when two threads call together.
SysColorTable& sysColors() {
  static SysColorTable* t = new SysColorTable();  // stock brushes stay valid at exit
  return *t;
}

}  // namespace

void resetSysColors() {
  SysColorTable& t = sysColors();
  for (size_t i = 0; i < t.colors.size(); ++i) t.colors[i] = kSysColorScheme[i].classic;
}

// Returns how many entries were accepted, 0 when the key is missing. An entry that is absent or
// malformed keeps its present colour, which need not be the classic one.
int loadSysColorSetting() {
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, "Control Panel\\Colors", key) != reg::Success) return 0;
  int changed = 0;
  SysColorTable& t = sysColors();
  for (size_t i = 0; i < kSysColorScheme.size(); ++i) {
    reg::Value v;
    if (reg::queryValue(key, kSysColorScheme[i].settingName, v) != reg::Success || v.type != reg::TypeSz) continue;
    int r = -1, g = -1, b = -1;
    char extra = 0;
    // The trailing %c catches leftovers: "192 192 192" converts 3 items and passes, "192 192"
    // gives 2 and "192 192 192 7" gives 4, so both are skipped.
    if (std::sscanf(v.data.c_str(), "%d %d %d %c", &r, &g, &b, &extra) != 3) continue;
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) continue;
    t.colors[i] = RGB(r, g, b);
    ++changed;
  }
  reg::closeKey(key);
  return changed;
}

}  // namespace zrv::draw

namespace zrv::gdi {

COLORREF GetSysColor(int index) {
  // An index out of range gives 0, which a caller cannot tell from black.
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return draw::sysColors().colors[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return draw::sysColors().brushes[static_cast<size_t>(index)];
}

// Null arrays are accepted only with a count of 0. Unknown indices are passed over and the result
// is still TRUE.
BOOL SetSysColors(int count, const int* indices, const COLORREF* colors) {
  if (count < 0 || (count > 0 && (!indices || !colors))) return FALSE;
  for (int i = 0; i < count; ++i)
    if (indices[i] >= 0 && indices[i] < COLOR_COUNT)
      draw::sysColors().colors[static_cast<size_t>(indices[i])] = colors[i] & 0xFFFFFF;
  return TRUE;
}

// The top byte selects the kind: 0x00 and 0x02 carry the colour itself, 0x80 a system colour
// index. With the classic scheme 0x8000000F is index 15, ButtonFace, and gives 0xC0C0C0.
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* out) {
  (void)palette;
  COLORREF result;
  switch (color >> 24) {
    case 0x00:
    case 0x02: result = color & 0xFFFFFF; break;
    case 0x80:
      // The middle bytes must be zero, so 0x80000100 is refused instead of being read as index 0.
      if ((color & 0xFFFF00) != 0 || (color & 0xFF) >= static_cast<OLE_COLOR>(COLOR_COUNT)) return E_INVALIDARG;
      result = GetSysColor(static_cast<int>(color & 0xFF));
      break;
    default: return E_INVALIDARG;
  }
  // A null out is allowed and makes the call a mere check; on failure out is left untouched.
  if (out) *out = result;
  return S_OK;
}

}  // namespace zrv::gdi
