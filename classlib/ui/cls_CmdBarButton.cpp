/*
 * Writes and reads command bar buttons in two forms, as a sequence of file values and as one
 * package text, and builds new buttons for the list. Both forms put the version first and then use
 * the same twelve positions, so a change of order in a writer must be made in its reader as well.
 * The identifier is not a plain member: it lives in the record's DATA() and is written twice.
 * Readers choose the layout by the version, so older data without the alternative icon and tool
 * tip still loads. CREATE fills a button completely before handing it to the list's store.
 */
#include "classlib/ui/cls_CmdBarButton.h"

#include "classlib/Library.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CmdBarButton, kLibrary, ClassKind::Creatable, "") {
  using C = cls_CmdBarButton;
  c.prop("ID", &C::ID, &C::letID);
  c.field("TEXT", &C::TEXT);
  c.field("ICON", &C::ICON);
  c.field("ICONALT", &C::ICONALT);
  c.field("TOOLTIP", &C::TOOLTIP);
  c.field("SCRIPT", &C::SCRIPT);
  c.field("VISIBLE", &C::VISIBLE);
  c.field("ENABLED", &C::ENABLED);
  c.field("DEFAULT", &C::DEFAULT);
  c.field("Cancel", &C::Cancel);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_CmdBarButtons, kLibrary, ClassKind::Creatable, "") {
  using C = cls_CmdBarButtons;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CREATE", &C::CREATE, {"pID", opt("pText", ""), opt("pIcon", ""), opt("pToolTip", ""), opt("pScript", "")});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

// The order here is the file format: dataRead takes the values back by position alone. The two
// values new in "1.1" stand at the end, so the ten before them sit where a "1.0" reader looks for
// them.
void cls_CmdBarButton::dataStore(const Ref<tmp_FileIO>& pFile) {
  const Variant id = DATA()->ID();
  Variant items[] = {Variant("1.1"), id,           Variant(TEXT),   Variant(ICON),    Variant(VISIBLE),
                     Variant(ENABLED), id,         Variant(SCRIPT), Variant(DEFAULT), Variant(Cancel),
                     Variant(ICONALT), Variant(TOOLTIP)};
  pFile->STORE(items);
}

// Versions are compared as texts: "1.0" and "1.1" pass, while an empty text, "0.9" and "1.10" are
// refused. A refusal marks the read stop and returns before any member is changed, with just the
// version taken from the file.
void cls_CmdBarButton::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = upper(pFile->READFNC().toString());
  if (version < "1.0" || version > "1.1") {
    readstop::mark();
    return;
  }
  // This first copy is replaced below, yet it has to be read: skipping it would put the identifier
  // into TEXT and shift every later value by one.
  DATA()->letID(pFile->READFNC());
  Variant head[] = {Variant::ref(TEXT), Variant::ref(ICON), Variant::ref(VISIBLE), Variant::ref(ENABLED)};
  pFile->READ(head);
  DATA()->letID(pFile->READFNC());  // the second copy is the one kept
  Variant tail[] = {Variant::ref(SCRIPT), Variant::ref(DEFAULT), Variant::ref(Cancel)};
  pFile->READ(tail);
  // A "1.0" record ends with Cancel. Reading two more values would take them from whatever follows
  // in the file. ICONALT and TOOLTIP then keep the values they had.
  if (version >= "1.1") {
    Variant added[] = {Variant::ref(ICONALT), Variant::ref(TOOLTIP)};
    pFile->READ(added);
  }
}

// The second identifier is written as text, "" when unset, while the first keeps the type it has
// in DATA().
void cls_CmdBarButton::dataPack(std::string& pcPackage) {
  const Variant id = DATA()->ID();
  Variant items[] = {Variant("1.1"), id,
                     Variant(TEXT),  Variant(ICON),
                     Variant(VISIBLE), Variant(ENABLED),
                     Variant(id.isEmpty() ? std::string() : id.toString()), Variant(SCRIPT),
                     Variant(DEFAULT), Variant(Cancel),
                     Variant(ICONALT), Variant(TOOLTIP)};
  pcPackage = mdl_package::pack(items);
}

// Unpacks twice: once for the version alone, then again from the start with the layout that
// version calls for. That is why version heads both lists below.
void cls_CmdBarButton::dataUnpack(std::string& prPackage) {
  std::string version;
  Variant first[] = {Variant::ref(version)};
  mdl_package::unpack(prPackage, first);
  // The identifier positions the package reaches show as no longer missing.
  Variant id1 = Variant::missing();
  Variant id2 = Variant::missing();
  // Only the exact text "1.1" selects the twelve values. Anything else, an empty version included,
  // is taken as the nine-value layout, which has no identifier in second place.
  if (version == "1.1") {
    Variant refs[] = {Variant::ref(version), Variant::ref(id1),    Variant::ref(TEXT),    Variant::ref(ICON),
                      Variant::ref(VISIBLE), Variant::ref(ENABLED), Variant::ref(id2),    Variant::ref(SCRIPT),
                      Variant::ref(DEFAULT), Variant::ref(Cancel),  Variant::ref(ICONALT), Variant::ref(TOOLTIP)};
    mdl_package::unpack(prPackage, refs);
  } else {
    Variant refs[] = {Variant::ref(version), Variant::ref(TEXT),   Variant::ref(ICON),
                      Variant::ref(VISIBLE), Variant::ref(ENABLED), Variant::ref(id2),
                      Variant::ref(SCRIPT),  Variant::ref(DEFAULT), Variant::ref(Cancel)};
    mdl_package::unpack(prPackage, refs);
  }
  // The second copy wins whenever the package reaches it, even if it is empty. A "1.1" package
  // that stops after ENABLED leaves id2 missing, so id1 is used; if neither was reached the
  // identifier becomes "".
  const Variant& id = !id2.isMissing() ? id2 : id1;
  DATA()->letID(Variant(id.isMissing() ? std::string() : id.toString()));
}

// Cancel is not set here and keeps its False default. Changes meant for the list belong on the
// returned button, since the local one is only the source for store.
Ref<cls_CmdBarButton> cls_CmdBarButtons::CREATE(const std::string& pID, const std::string& pText,
                                                const std::string& pIcon, const std::string& pToolTip,
                                                const std::string& pScript) {
  auto button = make<cls_CmdBarButton>();
  button->ICON = pIcon;
  button->TEXT = pText;
  button->TOOLTIP = pToolTip;
  button->letID(pID);
  // An identifier "Print" without a script gives "Print();". The identifier is not checked, so an
  // empty one gives "();".
  button->SCRIPT = pScript.empty() ? pID + "();" : pScript;
  button->DEFAULT = false;
  button->ENABLED = true;
  button->VISIBLE = true;
  button->ICONALT = button->ICON;
  return store(button, pID);
}

}  // namespace zrv::stavik
