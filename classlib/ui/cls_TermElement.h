// How the formula editor shows one named token of a formula (cls_TermElement: the text drawn in
// its place, font, colour, style, vertical position) and the keyed list it looks the words of a
// formula up in (cls_TermElements). Both are the library's record template
// (classlib/data/DataRecord.h); the stored form is in docs/FORMATS.md ("UI model records").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_TermCharPos : int32_t {
  ID_TermCharPos_High = -1,
  ID_TermCharPos_Normal = 0,
  ID_TermCharPos_Low = 1,
};

class cls_TermElement : public DataRecord<cls_TermElement> {
  ZRV_OBJECT(cls_TermElement)
 public:
  std::string DISPLAY;
  std::string FONT;     // empty: the control's font
  int32_t COLOR = 0;    // -1: the control's colour for functions
  bool BOLD = false;
  bool ITALIC = false;
  bool UNDERLINE = false;
  int32_t POS = ID_TermCharPos_Normal;  // an enm_TermCharPos
  bool ISFUNCTION = false;  // drawn like a function name rather than as a symbol

  // The word of the formula the element stands for.
  std::string CODE() { return keyText(); }
  void letCODE(const std::string& pValue) { letKey(Variant(pValue)); }

  static constexpr auto kFields =
      std::make_tuple(&cls_TermElement::DISPLAY, &cls_TermElement::FONT, &cls_TermElement::COLOR,
                      &cls_TermElement::BOLD, &cls_TermElement::ITALIC, &cls_TermElement::UNDERLINE,
                      &cls_TermElement::POS, &cls_TermElement::ISFUNCTION);
};

class cls_TermElements : public RecordCollection<cls_TermElements, cls_TermElement> {
  ZRV_OBJECT(cls_TermElements)
 public:
  // An empty pDisplay shows the word itself; returns the stored copy.
  Ref<cls_TermElement> CREATE(const std::string& pID, const std::string& pDisplay = "", bool pFunction = true,
                              const std::string& pFont = "", int32_t pColor = -1, int32_t pPos = 0,
                              bool pBold = true, bool pItalic = false, bool pUnderline = false);
};

}  // namespace zrv::stavik
