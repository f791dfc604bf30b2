// What the two markup fuzz targets share: a headless picture box to draw on (made once), picture
// sources that open and fetch nothing, and the options read from the first bytes of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/resources/mdl_DrawMultiText.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

namespace zrv::fuzzing {

struct MarkupInput {
  stavik::mdl_DrawMultiText::tMultiTextOptions options;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string text;
};

// Bytes 0-9: angle (16 bits), flags, alignment (signed), outline width, alias mode, frame corners
// (four bytes, signed, around a 120 x 80 box); the rest is the text, at most 4 KiB.
inline MarkupInput readMarkupInput(const uint8_t* data, size_t size) {
  MarkupInput in;
  uint8_t head[10] = {};
  for (size_t i = 0; i < 10 && i < size; ++i) head[i] = data[i];
  in.options.angle = static_cast<int16_t>(head[0] | head[1] << 8);
  const uint8_t flags = head[2];
  in.options.outer = (flags & 1) != 0;
  in.options.wordWrap = (flags & 2) == 0;
  in.options.outline = (flags & 4) != 0;
  in.options.highlightLinks = (flags & 8) != 0;
  in.options.resetLinks = (flags & 16) == 0;
  in.options.alignment = static_cast<int8_t>(head[3]);
  in.options.outlineWidth = head[4] % 5;
  in.options.aliasMode = head[5] % 5;
  in.options.linkBackColor = 0xFFFF80;
  in.x1 = 10 + static_cast<int8_t>(head[6]) / 8.0;
  in.y1 = 10 + static_cast<int8_t>(head[7]) / 8.0;
  in.x2 = 130 + static_cast<int8_t>(head[8]);
  in.y2 = 90 + static_cast<int8_t>(head[9]);
  if (size > 10) in.text.assign(reinterpret_cast<const char*>(data) + 10, std::min<size_t>(size - 10, 4096));
  return in;
}

// The picture box every run draws on, with stubbed picture sources.
inline ObjectRef markupSurface() {
  static ObjectRef surface = [] {
    stavik::mdl_DrawMultiText::PictureSources none;
    none.resource = [](const std::string&) { return ObjectRef(); };
    none.file = [](const std::string&) { return ObjectRef(); };
    none.download = [](const std::string&) { return ObjectRef(); };
    stavik::mdl_DrawMultiText::setPictureSources(none);
    static Ref<forms::Form> form = make<forms::Form>(forms::readFormDescription(R"(ZRVFORM 1
Begin Form frmFuzzMarkup
  Caption = "Markup"
  Width = 3600
  Height = 3000
  ScaleMode = 3
  Begin PictureBox picFuzz
    BorderStyle = 0
    AutoRedraw = -1
    ScaleMode = 3
    Width = 160
    Height = 120
  End
End
)"));
    form->loadForm();
    return form->control<forms::PictureBox>("picFuzz").self();
  }();
  return surface;
}

// The surface's font and colours back to one state, so that runs do not depend on each other.
inline void resetMarkupSurface(const ObjectRef& s) {
  dispatch::let(s, "FontName", Variant("Tahoma"));
  dispatch::let(s, "FontSize", Variant(8.0));
  for (const char* flag : {"FontBold", "FontItalic", "FontUnderline", "FontStrikethru"}) dispatch::let(s, flag, Variant(false));
  dispatch::let(s, "ForeColor", Variant(int32_t{0}));
  dispatch::let(s, "FillStyle", Variant(int16_t{1}));
  dispatch::let(s, "DrawStyle", Variant(int16_t{0}));
}

}  // namespace zrv::fuzzing
