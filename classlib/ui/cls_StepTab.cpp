/*
 * Publishes the step record and its list under the names by which they are called at run time, and
 * builds a list entry in one call. Much of what is bound here is inherited from the record
 * template; the classes add their fields, the key under the name ID, and CREATE. CREATE fills a
 * fresh record and hands it to the inherited store, whose stored entry goes back to the caller.
 */
#include "classlib/ui/cls_StepTab.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(cls_StepTab, kLibrary, ClassKind::Creatable, "") {
  using C = cls_StepTab;
  c.field("TEXT", &C::TEXT);
  c.field("TOOLTIP", &C::TOOLTIP);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("FULLTEXT", &C::FULLTEXT);
  c.field("ICONSELECTED", &C::ICONSELECTED);
  c.field("ICON", &C::ICON);
  c.field("VISIBLE", &C::VISIBLE);
  c.field("ENABLED", &C::ENABLED);
  c.field("CATPAGE", &C::CATPAGE);
  c.field("PARENT", &C::PARENT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // ID is a property and not a field because the record keeps no member for it: both directions go
  // through the record's key.
  c.prop("ID", &C::ID, &C::letID);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_StepTabs, kLibrary, ClassKind::Creatable, "") {
  using C = cls_StepTabs;
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // ownedBy<C> goes around inherited methods, since &C::ITEM has the type of the base class that
  // declares it; CREATE is declared in the class itself and is passed bare.
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  // These defaults repeat those of the C++ declaration, so a change to one belongs in both.
  c.method("CREATE", &C::CREATE,
           {"pID", "pCatPage", "pText", "pDescription", "pIcon", opt("pIconSelected", ""), opt("pFullText", ""),
            opt("pToolTip", ""), opt("pParent", ""), opt("pVisible", true), opt("pEnabled", true)});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.implements("tmp_Database");
  c.implements("tmp_Data");
}

Ref<cls_StepTab> cls_StepTabs::CREATE(const std::string& pID, const std::string& pCatPage, const std::string& pText,
                                      const std::string& pDescription, const std::string& pIcon,
                                      const std::string& pIconSelected, const std::string& pFullText,
                                      const std::string& pToolTip, const std::string& pParent, bool pVisible,
                                      bool pEnabled) {
  auto step = make<cls_StepTab>();
  step->letID(pID);
  step->TEXT = pText;
  step->CATPAGE = pCatPage;
  step->DESCRIPTION = pDescription;
  step->ICON = pIcon;
  step->ICONSELECTED = pIconSelected;
  step->FULLTEXT = pFullText;
  step->TOOLTIP = pToolTip;
  step->PARENT = pParent;
  step->VISIBLE = pVisible;
  step->ENABLED = pEnabled;
  return store(step, pID);
}

}  // namespace zrv::stavik
