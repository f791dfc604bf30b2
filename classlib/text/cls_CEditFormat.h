// The code editor's text formats: cls_CEditFormat is one named appearance (font, colours,
// emphasis, size) that it gives to or takes from a drawing surface by member name;
// cls_CEditFormats the keyed list of them, which starts with its "DEFAULT" format. Both are the
// record template of classlib/data/DataRecord.h; stored forms in docs/FORMATS.md.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CEditFormat : public DataRecord<cls_CEditFormat> {
  ZRV_OBJECT(cls_CEditFormat)
 public:
  std::string FONT;     // empty: the surface keeps its font
  int32_t COLOR = -1;   // -1: the surface keeps its text colour
  int32_t BACKCOLOR = -1;
  bool BOLD = false;
  bool UNDERLINE = false;
  bool ITALIC = false;
  double SIZE = 0;  // 0 or less: the surface keeps its size

  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  // Takes the surface's FONTNAME, ForeColor, FillColor, FONTBOLD, FONTUNDERLINE, FONTITALIC and
  // FONTSIZE, in this order; a surface without one of them fails there (438).
  void READ(const ObjectRef& pDevice);
  // Sets the same properties; the unset values leave the surface's own, the emphasis is always
  // set, so a second format applied over a first wins only where it says something.
  void APPLY(const ObjectRef& pDevice);

  static constexpr auto kFields =
      std::make_tuple(&cls_CEditFormat::FONT, &cls_CEditFormat::COLOR, &cls_CEditFormat::BACKCOLOR,
                      &cls_CEditFormat::BOLD, &cls_CEditFormat::UNDERLINE, &cls_CEditFormat::ITALIC,
                      &cls_CEditFormat::SIZE);
};

class cls_CEditFormats : public RecordCollection<cls_CEditFormats, cls_CEditFormat> {
  ZRV_OBJECT(cls_CEditFormats)
 public:
  cls_CEditFormats();

  // An identifier first, a position second (unless pForceIndex).
  Ref<cls_CEditFormat> ITEM(const Variant& pID, bool pForceIndex = false) {
    return RecordCollection::ITEM(pID, pForceIndex);
  }
  // A new format under pID, or under the first free "ID<n>" when pID is empty.
  Ref<cls_CEditFormat> CREATE(const std::string& pID = "");

 private:
  std::string newID();
};

}  // namespace zrv::stavik
