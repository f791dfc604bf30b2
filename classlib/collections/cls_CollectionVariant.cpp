/*
 * Makes the list of values reachable from scripts by tying member names to C++ functions; the
 * table adds no behaviour of its own. The class declares only a constructor, so the functions
 * bound here are inherited from TypedCollection with the variant traits. Texts in braces name the
 * arguments, and opt gives the value used when a caller leaves one out.
 */
#include "classlib/collections/cls_CollectionVariant.h"

namespace zrv::stavik {

using collections::own;

ZRV_CLASS(cls_CollectionVariant, kLibrary, ClassKind::Creatable, "") {
  // The address of an inherited member has the type of the base class that declares it, so own is
  // told this class by name.
  c.prop("RULE", &cls_CollectionVariant::RULE, own<cls_CollectionVariant>(&cls_CollectionVariant::letRULE));
  c.propSet("DATA", &cls_CollectionVariant::DATA, own<cls_CollectionVariant>(&cls_CollectionVariant::setDATA));
  c.prop("MAX", &cls_CollectionVariant::MAX, own<cls_CollectionVariant>(&cls_CollectionVariant::letMAX));
  c.prop("ITEM", &cls_CollectionVariant::ITEM, own<cls_CollectionVariant>(&cls_CollectionVariant::letITEM), {"pIndex"});
  c.method("EXISTS", &cls_CollectionVariant::EXISTS, {"pText"});
  c.method("CONTAINS", &cls_CollectionVariant::CONTAINS, {"pText"});
  c.method("FIND", &cls_CollectionVariant::FIND, {"pText"});
  // Bound with get alone, so a script can read the count but not assign it.
  c.get("count", &cls_CollectionVariant::count);
  c.method("REMOVE", &cls_CollectionVariant::REMOVE, {"pIndex"});
  c.method("REMOVEKEEPORDER", &cls_CollectionVariant::REMOVEKEEPORDER, {"pIndex"});
  c.method("add", &cls_CollectionVariant::add, {"pText"});
  c.method("INSERT", &cls_CollectionVariant::INSERT, {"pText", "pIndex"});
  c.method("LOAD", &cls_CollectionVariant::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_CollectionVariant::SAVE, {"pFile", opt("pPW", "")});
  c.method("IMPORT", &cls_CollectionVariant::IMPORT, {"pData", opt("pSeperatorChar", "")});
  c.method("MERGE", &cls_CollectionVariant::MERGE, {"pCollection"});
  c.method("IMPORTARRAY", &cls_CollectionVariant::IMPORTARRAY, {"pArray"});
  c.method("INFO", &cls_CollectionVariant::INFO);
  c.method("CLEAR", &cls_CollectionVariant::CLEAR);
  c.method("LIST", &cls_CollectionVariant::LIST, {opt("pPre", ""), opt("pSeperator", ""), opt("pPost", "")});
  c.method("REMOVECNT", &cls_CollectionVariant::REMOVECNT, {"pText"});
  c.method("SORT", &cls_CollectionVariant::SORT, {opt("pAscending", true)});
  c.method("CUT", &cls_CollectionVariant::CUT, {"pMax"});
  c.method("SORTRANDOM", &cls_CollectionVariant::SORTRANDOM);
  c.method("ITEMRANDOM", &cls_CollectionVariant::ITEMRANDOM);
  // ITEM takes pIndex, so indexing the object itself reaches an entry: list(2) means list.ITEM(2).
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
}

}  // namespace zrv::stavik
