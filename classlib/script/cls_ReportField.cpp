/*
 * Registers the report field and its list for late-bound callers and builds new fields from plain
 * arguments. CREATE forwards to CREATEALL, which makes a field, fills it and only then stores it
 * in the list under its name. This relies on the field's constructor having already made the
 * CHOICES collection.
 */
#include "classlib/script/cls_ReportField.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_ReportField, kLibrary, ClassKind::Creatable, "{4D209AD4-48A2-463C-A96E-7426D7F77D35}",
              "{BCFF80B3-CEC1-42DF-9629-35BD6332B910}") {
  using C = cls_ReportField;
  c.field("NAME", &C::NAME);
  c.field("SORT", &C::SORT);
  c.field("CANFILTER", &C::CANFILTER);
  c.field("CANSORT", &C::CANSORT);
  c.field("CANSHOW", &C::CANSHOW);
  c.field("CANREFER", &C::CANREFER);
  c.field("CHOICES", &C::CHOICES);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("HELP", &C::HELP);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

// The collection and its rule must exist before CREATEALL imports choices; under another rule,
// repeated texts might not be kept.
cls_ReportField::cls_ReportField() : CHOICES(make<cls_Collection>()) { CHOICES->RULE = ID_CollRule_All; }

ZRV_CLASS_IID(cls_ReportFields, kLibrary, ClassKind::Creatable, "{68C3BBBF-E157-4FB3-882F-AE439C017BF3}",
              "{AB413CEA-5D2C-41ED-A935-3BF614D2EA78}") {
  using C = cls_ReportFields;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  // ownedBy wraps the members that come from the collection template; CREATE, CREATEALL and FIELD
  // are declared by the list itself and are registered directly.
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  // Unlike ITEM and FIELD, pForceIndex defaults to False here, so a plain number is not forced to
  // be a position when removing.
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  // The defaults repeat those in the class declaration; change both together, or late-bound and
  // C++ callers get different fields.
  c.method("CREATE", &C::CREATE,
           {"pName", "pDescription", "pSort", opt("pCanFilter", true), opt("pCanSort", true), opt("pCanShow", true),
            opt("pChoices", "")});
  c.method("CREATEALL", &C::CREATEALL,
           {"pName", "pDescription", "pHelp", "pSort", opt("pCanFilter", true), opt("pCanSort", true),
            opt("pCanShow", true), opt("pCanRefer", false), opt("pChoices", "")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("FIELD", &C::FIELD, {"pID", opt("pForceIndex", true)});
  c.defaultMember("FIELD");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

Ref<cls_ReportField> cls_ReportFields::CREATE(const std::string& pName, const std::string& pDescription, int32_t pSort,
                                              bool pCanFilter, bool pCanSort, bool pCanShow,
                                              const std::string& pChoices) {
  // Help stays empty and CANREFER False. For example, CREATE("Total", "Sum", 102) gives a Double
  // field that can be filtered, sorted and shown.
  return CREATEALL(pName, pDescription, "", pSort, pCanFilter, pCanSort, pCanShow, false, pChoices);
}

Ref<cls_ReportField> cls_ReportFields::CREATEALL(const std::string& pName, const std::string& pDescription,
                                                 const std::string& pHelp, int32_t pSort, bool pCanFilter,
                                                 bool pCanSort, bool pCanShow, bool pCanRefer,
                                                 const std::string& pChoices) {
  auto field = make<cls_ReportField>();
  field->NAME = pName;
  field->DESCRIPTION = pDescription;
  field->SORT = pSort;
  // Fills the collection the constructor made instead of replacing it, which keeps its rule in
  // force.
  field->CHOICES->IMPORT(pChoices);
  field->CANFILTER = pCanFilter;
  field->CANSHOW = pCanShow;
  field->CANSORT = pCanSort;
  field->HELP = pHelp;
  field->CANREFER = pCanRefer;
  // Storing comes last, so an import that raises leaves the list unchanged.
  return store(field, pName);
}

}  // namespace zrv::stavik
