/*
 * Registers the members of the list of 32-bit integers under the names that callers use, tying
 * them to what the class inherits from TypedCollection. IntTraits supplies the conversions and
 * text, and its NumberTraitsBase the equality and order, so only names, argument names and
 * defaults are decided here. The order of the registrations differs from the other lists, but the
 * set of names matches that of the list of doubles.
 */
#include "classlib/collections/cls_CollectionInt.h"

namespace zrv::stavik {

using collections::own;

ZRV_CLASS(cls_CollectionInt, kLibrary, ClassKind::Creatable, "") {
  c.prop("RULE", &cls_CollectionInt::RULE, own<cls_CollectionInt>(&cls_CollectionInt::letRULE));
  c.propSet("DATA", &cls_CollectionInt::DATA, own<cls_CollectionInt>(&cls_CollectionInt::setDATA));
  // An index out of range reads as 0, which a stored 0 also gives; count settles which it was.
  c.prop("ITEM", &cls_CollectionInt::ITEM, own<cls_CollectionInt>(&cls_CollectionInt::letITEM), {"pIndex"});
  c.method("EXISTS", &cls_CollectionInt::EXISTS, {"pLong"});
  c.method("CONTAINS", &cls_CollectionInt::CONTAINS, {"pLong"});
  c.method("FIND", &cls_CollectionInt::FIND, {"pLong"});
  c.get("count", &cls_CollectionInt::count);
  c.method("REMOVE", &cls_CollectionInt::REMOVE, {"pIndex"});
  c.method("add", &cls_CollectionInt::add, {"pLong"});
  c.method("LOAD", &cls_CollectionInt::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_CollectionInt::SAVE, {"pFile", opt("pPW", "")});
  c.method("IMPORT", &cls_CollectionInt::IMPORT, {"pData", opt("pSeperatorChar", "")});
  c.method("IMPORTARRAY", &cls_CollectionInt::IMPORTARRAY, {"pArray"});
  c.method("INFO", &cls_CollectionInt::INFO);
  c.method("CLEAR", &cls_CollectionInt::CLEAR);
  c.method("LIST", &cls_CollectionInt::LIST, {opt("pPre", ""), opt("pSeperator", ""), opt("pPost", "")});
  c.method("REMOVECNT", &cls_CollectionInt::REMOVECNT, {"pLong"});
  // Values are compared with < and not by subtraction, so extremes cannot overflow: -2147483648
  // against 1 gives -1.
  c.method("SORT", &cls_CollectionInt::SORT, {opt("pAscending", true)});
  c.prop("MAX", &cls_CollectionInt::MAX, own<cls_CollectionInt>(&cls_CollectionInt::letMAX));
  c.method("INSERT", &cls_CollectionInt::INSERT, {"pLong", "pIndex"});
  c.method("MERGE", &cls_CollectionInt::MERGE, {"pCollection"});
  c.method("CUT", &cls_CollectionInt::CUT, {"pMax"});
  c.method("REMOVEKEEPORDER", &cls_CollectionInt::REMOVEKEEPORDER, {"pIndex"});
  c.method("SORTRANDOM", &cls_CollectionInt::SORTRANDOM);
  c.method("ITEMRANDOM", &cls_CollectionInt::ITEMRANDOM);
  c.prop("ITEMFIRST", &cls_CollectionInt::ITEMFIRST, own<cls_CollectionInt>(&cls_CollectionInt::letITEMFIRST));
  c.prop("ITEMLAST", &cls_CollectionInt::ITEMLAST, own<cls_CollectionInt>(&cls_CollectionInt::letITEMLAST));
  c.method("DIFFERENCE", &cls_CollectionInt::DIFFERENCE, {"pCol"});
  // Refers to the property by its registered name, so renaming ITEM above means changing this
  // string too.
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
}

}  // namespace zrv::stavik
