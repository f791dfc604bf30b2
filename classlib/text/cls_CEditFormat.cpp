/*
 * Registers the text formats and their list, and copies a format's values from and to a drawing
 * surface through late-bound property names. The renderer looks a format up by its ID and applies
 * the default style's format first and the wanted one after it. This layering works because unset
 * values are passed over. The list creates its "DEFAULT" entry on construction, so a new list is
 * not empty.
 */
#include "classlib/text/cls_CEditFormat.h"

#include "classlib/Library.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_CEditFormat, kLibrary, ClassKind::Creatable, "{93ADB0FF-62D4-45C9-9547-5F5EC1EDEAC9}",
              "{6DF6B033-EB24-4477-856A-573A3F88C610}") {
  using C = cls_CEditFormat;
  c.field("FONT", &C::FONT);
  c.field("COLOR", &C::COLOR);
  c.field("BACKCOLOR", &C::BACKCOLOR);
  c.field("BOLD", &C::BOLD);
  c.field("UNDERLINE", &C::UNDERLINE);
  c.field("ITALIC", &C::ITALIC);
  c.field("SIZE", &C::SIZE);
  // The members wrapped in ownedBy are inherited from the record templates, so their pointers
  // carry the base class's type and not C.
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("READ", &C::READ, {"pDevice"});
  c.method("APPLY", &C::APPLY, {"pDevice"});
  c.implements("tmp_Data");
}

// A failure part way leaves the fields read before it already changed, as nothing is rolled back.
void cls_CEditFormat::READ(const ObjectRef& pDevice) {
  FONT = dispatch::get(pDevice, "FONTNAME").toString();
  COLOR = dispatch::get(pDevice, "ForeColor").toLong();
  BACKCOLOR = dispatch::get(pDevice, "FillColor").toLong();
  BOLD = dispatch::get(pDevice, "FONTBOLD").toBool();
  UNDERLINE = dispatch::get(pDevice, "FONTUNDERLINE").toBool();
  ITALIC = dispatch::get(pDevice, "FONTITALIC").toBool();
  SIZE = dispatch::get(pDevice, "FONTSIZE").toDouble();
}

// Black is colour 0, which is why -1 stands for unset. Over a base of Fixedsys, white and size 8,
// a format with just COLOR 255 and BOLD gives Fixedsys, 255, size 8, bold. One with BOLD false
// takes bold off again.
void cls_CEditFormat::APPLY(const ObjectRef& pDevice) {
  if (!FONT.empty()) dispatch::let(pDevice, "FONTNAME", Variant(FONT));
  if (COLOR != -1) dispatch::let(pDevice, "ForeColor", Variant(COLOR));
  if (BACKCOLOR != -1) dispatch::let(pDevice, "FillColor", Variant(BACKCOLOR));
  dispatch::let(pDevice, "FONTBOLD", Variant(BOLD));
  dispatch::let(pDevice, "FONTUNDERLINE", Variant(UNDERLINE));
  dispatch::let(pDevice, "FONTITALIC", Variant(ITALIC));
  if (SIZE > 0) dispatch::let(pDevice, "FONTSIZE", Variant(SIZE));
}

ZRV_CLASS_IID(cls_CEditFormats, kLibrary, ClassKind::Creatable, "{95FD9229-143D-463C-955A-F3D169AEB457}",
              "{DB02E7C7-C1EE-44A6-8818-EEBE60F933A6}") {
  using C = cls_CEditFormats;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", false)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID", "")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

// BACKCOLOR is left at -1, so applying this format does not touch the surface's FillColor.
cls_CEditFormats::cls_CEditFormats() {
  auto made = CREATE("DEFAULT");
  made->FONT = "Fixedsys";
  made->COLOR = 0xFFFFFF;
  made->SIZE = 8;
}

// Counts from 1 on each call, so a gap is filled first: with ID1 and ID3 present the result is
// ID2. The search gets longer as the list fills up.
std::string cls_CEditFormats::newID() {
  for (int32_t n = 1;; ++n) {
    std::string candidate = "ID" + std::to_string(n);
    if (!EXISTS(Variant(candidate))) return candidate;
  }
}

Ref<cls_CEditFormat> cls_CEditFormats::CREATE(const std::string& pID) {
  return store(make<cls_CEditFormat>(), pID.empty() ? newID() : pID);
}

}  // namespace zrv::stavik
