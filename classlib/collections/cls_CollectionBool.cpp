/*
 * Registers the Boolean list's members under the names that callers use, tying them to methods and
 * accessors inherited from TypedCollection. No list logic sits here: values pass through
 * BoolTraits, which turns a bool into a 16-bit slot and back. Behaviour is changed in the template
 * or the traits, while names, argument names and defaults are changed here.
 */
#include "classlib/collections/cls_CollectionBool.h"

namespace zrv::stavik {

using collections::own;

ZRV_CLASS(cls_CollectionBool, kLibrary, ClassKind::Creatable, "") {
  c.prop("RULE", &cls_CollectionBool::RULE, own<cls_CollectionBool>(&cls_CollectionBool::letRULE));
  c.propSet("DATA", &cls_CollectionBool::DATA, own<cls_CollectionBool>(&cls_CollectionBool::setDATA));
  c.prop("MAX", &cls_CollectionBool::MAX, own<cls_CollectionBool>(&cls_CollectionBool::letMAX));
  // An index out of range reads as False, the same as a stored False, so callers must compare the
  // index with count to tell them apart.
  c.prop("ITEM", &cls_CollectionBool::ITEM, own<cls_CollectionBool>(&cls_CollectionBool::letITEM), {"pIndex"});
  c.method("EXISTS", &cls_CollectionBool::EXISTS, {"pBool"});
  c.method("CONTAINS", &cls_CollectionBool::CONTAINS, {"pBool"});
  c.method("FIND", &cls_CollectionBool::FIND, {"pBool"});
  c.get("count", &cls_CollectionBool::count);
  c.method("REMOVE", &cls_CollectionBool::REMOVE, {"pIndex"});
  c.method("add", &cls_CollectionBool::add, {"pBool"});
  c.method("INSERT", &cls_CollectionBool::INSERT, {"pBool", "pIndex"});
  c.method("LOAD", &cls_CollectionBool::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_CollectionBool::SAVE, {"pFile", opt("pPW", "")});
  c.method("IMPORT", &cls_CollectionBool::IMPORT, {"pData", opt("pSeperatorChar", "")});
  c.method("MERGE", &cls_CollectionBool::MERGE, {"pCollection"});
  c.method("IMPORTARRAY", &cls_CollectionBool::IMPORTARRAY, {"pArray"});
  c.method("INFO", &cls_CollectionBool::INFO);
  c.method("CLEAR", &cls_CollectionBool::CLEAR);
  c.method("LIST", &cls_CollectionBool::LIST, {opt("pPre", ""), opt("pSeperator", ""), opt("pPost", "")});
  // Takes a value, not an index as REMOVE does; the bool is first turned into its slot, so True is
  // looked up as -1.
  c.method("REMOVECNT", &cls_CollectionBool::REMOVECNT, {"pBool"});
  // Slots are compared as numbers: False, True, False is held as 0, -1, 0 and sorts ascending to
  // -1, 0, 0, which is True, False, False.
  c.method("SORT", &cls_CollectionBool::SORT, {opt("pAscending", true)});
  c.method("CUT", &cls_CollectionBool::CUT, {"pMax"});
  c.method("REMOVEKEEPORDER", &cls_CollectionBool::REMOVEKEEPORDER, {"pIndex"});
  c.method("SORTRANDOM", &cls_CollectionBool::SORTRANDOM);
  c.method("ITEMRANDOM", &cls_CollectionBool::ITEMRANDOM);
  c.prop("ITEMFIRST", &cls_CollectionBool::ITEMFIRST, own<cls_CollectionBool>(&cls_CollectionBool::letITEMFIRST));
  c.prop("ITEMLAST", &cls_CollectionBool::ITEMLAST, own<cls_CollectionBool>(&cls_CollectionBool::letITEMLAST));
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
}

}  // namespace zrv::stavik
