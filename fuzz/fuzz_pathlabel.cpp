// The folder chooser's folder line on arbitrary folder texts (folder names on disk are outside
// input), label widths, font names and sizes: the cut from the left always ends, and the line
// shows either the whole text after its blank or "..." and a tail of it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/common/frm_DialogPath.h"
#include "platform/forms/StdControls.h"

using namespace zrv;

namespace {

// The form outlives the process's static objects (the window layer's tables among them): it is
// made once and never released.
gorvan::frm_DialogPath& pathForm() {
  static Ref<gorvan::frm_DialogPath>* form = [] {
    auto f = make<gorvan::frm_DialogPath>();
    f->loadForm();
    return new Ref<gorvan::frm_DialogPath>(f);
  }();
  return **form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kFonts[] = {"Tahoma", "Arial", "Marlett", "MS Sans Serif", "Courier New", "Keine Schrift"};
  gorvan::frm_DialogPath& f = pathForm();
  // Byte 0: the font, byte 1: its size, bytes 2-3: the label's width in pixels; the rest is the
  // folder text, at most 2 KiB.
  uint8_t head[4] = {};
  for (size_t i = 0; i < 4 && i < size; ++i) head[i] = data[i];
  const std::string folder =
      size > 4 ? std::string(reinterpret_cast<const char*>(data) + 4, std::min<size_t>(size - 4, 2048)) : std::string();
  try {
    f.setFontName(kFonts[head[0] % (sizeof kFonts / sizeof kFonts[0])]);
    f.setFontSize(static_cast<float>(head[1] % 97) / 2.0f + 1.0f);
  } catch (const std::exception&) {
  }
  try {
    f.lab_Current().setWidth(static_cast<float>(static_cast<int16_t>(head[2] | (head[3] << 8)) % 2000));
  } catch (const std::exception&) {
  }
  f.showFolder(folder);
  const std::string shown = f.lab_Current().Caption();
  const std::string whole = " " + folder;
  if (shown == whole) return 0;
  if (shown.size() < 3 || shown.compare(0, 3, "...") != 0) __builtin_trap();
  if (shown.size() > whole.size() || whole.compare(whole.size() - (shown.size() - 3), shown.size() - 3, shown, 3) != 0)
    __builtin_trap();
  return 0;
}
