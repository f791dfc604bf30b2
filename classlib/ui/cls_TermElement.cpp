/*
 * Publishes the display record of a formula word and its keyed list, and builds entries with the
 * usual look of a function name. The word itself is the record's key, reached as CODE, so the list
 * can find an element by the word. CREATE fills a fresh record and returns what the inherited
 * store gives back, which is the object to change afterwards.
 */
#include "classlib/ui/cls_TermElement.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(cls_TermElement, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TermElement;
  c.field("DISPLAY", &C::DISPLAY);
  c.field("FONT", &C::FONT);
  c.field("COLOR", &C::COLOR);
  c.field("BOLD", &C::BOLD);
  c.field("ITALIC", &C::ITALIC);
  c.field("UNDERLINE", &C::UNDERLINE);
  c.field("POS", &C::POS);
  c.field("ISFUNCTION", &C::ISFUNCTION);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("CODE", &C::CODE, &C::letCODE);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_TermElements, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TermElements;
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  // A new element made here differs from a bare record: with pID alone it gets COLOR -1, BOLD and
  // ISFUNCTION true, where the record's own defaults are 0 and false.
  c.method("CREATE", &C::CREATE,
           {"pID", opt("pDisplay", ""), opt("pFunction", true), opt("pFont", ""), opt("pColor", -1), opt("pPos", 0),
            opt("pBold", true), opt("pItalic", false), opt("pUnderline", false)});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.implements("tmp_Database");
  c.implements("tmp_Data");
}

Ref<cls_TermElement> cls_TermElements::CREATE(const std::string& pID, const std::string& pDisplay, bool pFunction,
                                              const std::string& pFont, int32_t pColor, int32_t pPos, bool pBold,
                                              bool pItalic, bool pUnderline) {
  auto element = make<cls_TermElement>();
  element->BOLD = pBold;
  element->letCODE(pID);
  element->COLOR = pColor;
  // DISPLAY is filled at creation, so CREATE with "alpha" alone stores "alpha" as both key and
  // display text; a later letCODE does not change the text.
  element->DISPLAY = pDisplay.empty() ? pID : pDisplay;
  element->FONT = pFont;
  element->ISFUNCTION = pFunction;
  element->ITALIC = pItalic;
  element->POS = pPos;
  element->UNDERLINE = pUnderline;
  return store(element, pID);
}

}  // namespace zrv::stavik
