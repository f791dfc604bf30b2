/*
 * Registers the members of the list of doubles under the names that callers use, tying them to
 * what the class inherits from TypedCollection. DoubleTraits supplies the parts that depend on the
 * element type, such as equality, order and text, so the registrations hold only names, argument
 * names and defaults. Unlike the Boolean list, this one also offers DIFFERENCE.
 */
#include "classlib/collections/cls_CollectionDouble.h"

namespace zrv::stavik {

using collections::own;

ZRV_CLASS(cls_CollectionDouble, kLibrary, ClassKind::Creatable, "") {
  c.prop("RULE", &cls_CollectionDouble::RULE, own<cls_CollectionDouble>(&cls_CollectionDouble::letRULE));
  c.propSet("DATA", &cls_CollectionDouble::DATA, own<cls_CollectionDouble>(&cls_CollectionDouble::setDATA));
  c.prop("MAX", &cls_CollectionDouble::MAX, own<cls_CollectionDouble>(&cls_CollectionDouble::letMAX));
  c.prop("ITEM", &cls_CollectionDouble::ITEM, own<cls_CollectionDouble>(&cls_CollectionDouble::letITEM), {"pIndex"});
  c.method("EXISTS", &cls_CollectionDouble::EXISTS, {"pDouble"});
  c.method("CONTAINS", &cls_CollectionDouble::CONTAINS, {"pDouble"});
  // Equality is a plain == on doubles, with no tolerance: a stored 0.1 + 0.2 is not matched by
  // 0.3, and a NaN matches nothing, not even itself.
  c.method("FIND", &cls_CollectionDouble::FIND, {"pDouble"});
  c.get("count", &cls_CollectionDouble::count);
  c.method("REMOVE", &cls_CollectionDouble::REMOVE, {"pIndex"});
  c.method("add", &cls_CollectionDouble::add, {"pDouble"});
  c.method("INSERT", &cls_CollectionDouble::INSERT, {"pDouble", "pIndex"});
  c.method("LOAD", &cls_CollectionDouble::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_CollectionDouble::SAVE, {"pFile", opt("pPW", "")});
  c.method("IMPORT", &cls_CollectionDouble::IMPORT, {"pData", opt("pSeperatorChar", "")});
  c.method("MERGE", &cls_CollectionDouble::MERGE, {"pCollection"});
  c.method("IMPORTARRAY", &cls_CollectionDouble::IMPORTARRAY, {"pArray"});
  c.method("INFO", &cls_CollectionDouble::INFO);
  c.method("CLEAR", &cls_CollectionDouble::CLEAR);
  c.method("LIST", &cls_CollectionDouble::LIST, {opt("pPre", ""), opt("pSeperator", ""), opt("pPost", "")});
  c.method("REMOVECNT", &cls_CollectionDouble::REMOVECNT, {"pDouble"});
  // NaN is neither less nor greater than any number, so compare gives 0 for it against everything;
  // the traits' ordered() reports false for NaN so that such values can be told apart from
  // sortable ones.
  c.method("SORT", &cls_CollectionDouble::SORT, {opt("pAscending", true)});
  c.method("CUT", &cls_CollectionDouble::CUT, {"pMax"});
  c.method("REMOVEKEEPORDER", &cls_CollectionDouble::REMOVEKEEPORDER, {"pIndex"});
  c.method("SORTRANDOM", &cls_CollectionDouble::SORTRANDOM);
  c.method("ITEMRANDOM", &cls_CollectionDouble::ITEMRANDOM);
  c.prop("ITEMFIRST", &cls_CollectionDouble::ITEMFIRST, own<cls_CollectionDouble>(&cls_CollectionDouble::letITEMFIRST));
  c.prop("ITEMLAST", &cls_CollectionDouble::ITEMLAST, own<cls_CollectionDouble>(&cls_CollectionDouble::letITEMLAST));
  // Goes with kDifference, which is true in DoubleTraits; BoolTraits has it false.
  c.method("DIFFERENCE", &cls_CollectionDouble::DIFFERENCE, {"pCol"});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
}

}  // namespace zrv::stavik
