/*
 * Implements the member record and the ordered list that owns such records, for files, copies and
 * packages. The list's methods handle its own head values and then call the same operation on each
 * member through DATA(), or pass the entries as one array for a package. Loading a list goes
 * through a fresh object, whose contents takeOverLoaded moves into this one. The list relies on
 * its entries being cls_Member objects, which newEntry and databaseImport see to.
 */
#include "tools/designer/cls_Members.h"

#include <vector>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"

namespace zrv::oskaby {

using stavik::ownedBy;
using stavik::tmp_Data;
using stavik::tmp_FileIO;

ZRV_CLASS(cls_Member, kProgram, ClassKind::Creatable, "") {
  using C = cls_Member;
  c.field("MNAME", &C::MNAME);
  c.field("MTYPE", &C::MTYPE);
  c.field("MPUBLIC", &C::MPUBLIC);
  c.field("MARRAY", &C::MARRAY);
  c.field("MDATAID", &C::MDATAID);
  c.field("MNOTBOUND", &C::MNOTBOUND);
  c.field("MCHILD", &C::MCHILD);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_Members, kProgram, ClassKind::Creatable, "") {
  using C = cls_Members;
  c.field("NAME", &C::NAME);
  c.field("AUTHOR", &C::AUTHOR);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // The file name is required here, unlike in the design's own SAVE and LOAD, because the list has
  // no file question to fall back on.
  c.method("SAVE", &C::SAVE, {"pFile", opt("pPW", "")});
  c.method("LOAD", &C::LOAD, {"pFile", opt("pPW", "")});
  c.method("COUNT", &C::COUNT);
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", false)});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

// Gives for example "ZRV_Oskaby.cls_Member".
std::string storedName(const char* className) { return std::string(kProgram) + "." + className; }

// The member record's versions, oldest first; each holds the fields of the one before and more.
constexpr const char* kMemberVersions[] = {"1.0", "1.1", "1.2"};

}  // namespace

// ---- cls_Member ----

cls_Member::cls_Member() : DataOwner(storedName("cls_Member")) {}

void cls_Member::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The version text has to match the last entry of kMemberVersions, and the items after it the
  // order in dataRead. New fields belong at the end, under a new version.
  Variant items[] = {Variant("1.2"), Variant(MNAME), Variant(MTYPE), Variant(MPUBLIC), Variant(MARRAY),
                     Variant(MDATAID), Variant(MNOTBOUND), Variant(MCHILD)};
  pFile->STORE(items);
}

void cls_Member::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = pFile->READFNC().toString();
  int known = -1;
  // The text must match exactly. The bound is the number of entries in kMemberVersions and has to
  // grow with it.
  for (int i = 0; i < 3; ++i)
    if (version == kMemberVersions[i]) known = i;
  if (known < 0) {
    // Nothing more is read: the items that follow belong to whatever comes next. A LOAD around
    // this read learns that it stopped short.
    stavik::readstop::mark();
    return;
  }
  // Version "1.0" yields these 4 fields, "1.1" 6 and "1.2" 7. A field the record lacks keeps its
  // present value, which for the new members made by the list's dataRead is the creation value.
  std::vector<Variant> refs{Variant::ref(MNAME), Variant::ref(MTYPE), Variant::ref(MPUBLIC), Variant::ref(MARRAY)};
  if (known >= 1) {
    refs.push_back(Variant::ref(MDATAID));
    refs.push_back(Variant::ref(MNOTBOUND));
  }
  if (known >= 2) refs.push_back(Variant::ref(MCHILD));
  pFile->READ(refs);
}

void cls_Member::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_Member*>(stavik::objectOf(pOther).get());
  // Raised before the first assignment, so a source of another class changes nothing.
  if (!other) raise(err::TypeMismatch);
  MNAME = other->MNAME;
  MTYPE = other->MTYPE;
  MPUBLIC = other->MPUBLIC;
  MARRAY = other->MARRAY;
  MDATAID = other->MDATAID;
  MNOTBOUND = other->MNOTBOUND;
  MCHILD = other->MCHILD;
  pcDone = true;
}

void cls_Member::dataPack(std::string& pcPackage) {
  // No version text goes along, so these seven values and their order must agree exactly with the
  // references in dataUnpack.
  const Variant values[] = {Variant(MNAME), Variant(MTYPE), Variant(MPUBLIC), Variant(MARRAY),
                            Variant(MDATAID), Variant(MNOTBOUND), Variant(MCHILD)};
  pcPackage = stavik::mdl_package::pack(values);
}

void cls_Member::dataUnpack(std::string& prPackage) {
  // Into locals first: a value that does not convert leaves the member as it was.
  std::string name = MNAME, type = MTYPE;
  bool isPublic = MPUBLIC, isArray = MARRAY, dataId = MDATAID, notBound = MNOTBOUND, child = MCHILD;
  Variant refs[] = {Variant::ref(name), Variant::ref(type), Variant::ref(isPublic), Variant::ref(isArray),
                    Variant::ref(dataId), Variant::ref(notBound), Variant::ref(child)};
  stavik::mdl_package::unpack(prPackage, refs);
  // From here on nothing is converted any more, so the fields change together or not at all.
  MNAME = std::move(name);
  MTYPE = std::move(type);
  MPUBLIC = isPublic;
  MARRAY = isArray;
  MDATAID = dataId;
  MNOTBOUND = notBound;
  MCHILD = child;
}

void cls_Member::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Member>(); }

// ---- cls_Members ----

cls_Members::cls_Members() : DataCollection(storedName("cls_Members")) {}

bool cls_Members::SAVE(const std::string& pFile, const std::string& pPW) {
  return stavik::data_record::save(selfAs<cls_Members>(), pFile, pPW);
}

bool cls_Members::LOAD(const std::string& pFile, const std::string& pPW) {
  // No preparing step is passed, unlike in the design's LOAD: the list's head has the same four
  // values in every record, so no old value has to be carried over.
  return stavik::data_record::load(selfAs<cls_Members>(), pFile, pPW,
                                   [this](const Ref<tmp_Data>& fresh) { return takeOverLoaded(fresh); });
}

// The list that LOAD read is a new object nobody else holds: its members move over as they are,
// and its identifier comes along, which a copy would leave behind.
bool cls_Members::takeOverLoaded(const Ref<tmp_Data>& pFresh) {
  auto* fresh = dynamic_cast<cls_Members*>(stavik::objectOf(pFresh).get());
  if (!fresh || fresh == this) return false;
  NAME = fresh->NAME;
  AUTHOR = fresh->AUTHOR;
  DESCRIPTION = fresh->DESCRIPTION;
  // Hands over the member objects themselves, so no member is copied.
  replaceAll(fresh->stored());
  DATA()->letID(fresh->DATA()->ID());
  return true;
}

int32_t cls_Members::COUNT() { return DATABASE()->count(); }

Ref<cls_Member> cls_Members::ITEM(const Variant& pID, bool pForceIndex) {
  // Yields null when the lookup finds nothing, so callers must test the result.
  return std::dynamic_pointer_cast<cls_Member>(DATABASE()->DEFAULT(pID, pForceIndex));
}

ObjectRef cls_Members::newEntry() { return make<cls_Member>(); }

// The cast is unchecked and holds only while every entry is a cls_Member; a new way of adding
// entries must keep to that.
stavik::tmp_Data* cls_Members::dataOf(Object& entry) const { return &static_cast<cls_Member&>(entry); }

void cls_Members::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  // Every entry is a member: the searches and the generator take them as such.
  if (!pEntry) {
    // A null entry is a request for a new member with creation values, not an error.
    append(make<cls_Member>(), pID);
    return;
  }
  // Checked before the append, so a refused entry leaves the list unchanged.
  if (!dynamic_cast<cls_Member*>(stavik::objectOf(pEntry).get())) raise(err::TypeMismatch);
  append(stavik::objectOf(pEntry), pID);
}

void cls_Members::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The list's own identifier is stored, while those of its members are not. With two members the
  // stream gets 4 head values, the count and 2 times 8 member items, 21 in all.
  Variant head[] = {DATA()->ID(), Variant(NAME), Variant(AUTHOR), Variant(DESCRIPTION)};
  pFile->STORE(head);
  Variant n(size());
  pFile->STORE(ParamArray(&n, 1));
  for (const ObjectRef& member : stored()) static_cast<cls_Member&>(*member).DATA()->STORE(pFile);
}

void cls_Members::dataRead(const Ref<tmp_FileIO>& pFile) {
  Variant id;
  Variant head[] = {Variant::ref(id), Variant::ref(NAME), Variant::ref(AUTHOR), Variant::ref(DESCRIPTION)};
  pFile->READ(head);
  const int32_t n = pFile->READFNC().toLong();
  // Tested before the entries are cleared, so a negative count leaves the present members in
  // place.
  if (n < 0) raise(err::Subscript);
  // Members are made one at a time as the stream yields them, never n in advance: a damaged count
  // ends with the stream's own error where the stream ends.
  clearEntries();
  for (int32_t i = 1; i <= n; ++i) {
    auto member = make<cls_Member>();
    // The member joins the list before it is read. If the stream fails midway, the list keeps the
    // members made so far, which is why LOAD reads into a separate object.
    append(member);
    member->DATA()->READ(pFile);
  }
  // The identifier waited in a local, so it changes only after the last member was read.
  DATA()->letID(id);
}

void cls_Members::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_Members*>(stavik::objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  // Copying a list onto itself counts as done and leaves its members as they are.
  if (other == this) return;
  NAME = other->NAME;
  AUTHOR = other->AUTHOR;
  DESCRIPTION = other->DESCRIPTION;
  // Copies are collected aside, so an error while copying a member leaves the present entries in
  // place.
  std::vector<ObjectRef> copies;
  const int32_t n = other->DATABASE()->count();
  copies.reserve(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    // Walks by position, 1 to n, with the index forced, so the number is not looked up as an
    // identifier.
    const Ref<tmp_Data> source = other->DATABASE()->ITEM(Variant(i), true);
    // Each copy is a new object, so later changes to a member in one list do not show in the
    // other.
    const Ref<tmp_Data> copy = source->DATA()->SPAWN();
    copy->DATA()->COPY(source);
    copies.push_back(stavik::objectOf(copy));
  }
  replaceAll(std::move(copies));
}

void cls_Members::dataPack(std::string& pcPackage) {
  const Variant values[] = {DATA()->ID(), Variant(NAME), Variant(AUTHOR), Variant(DESCRIPTION), entryArray()};
  pcPackage = stavik::mdl_package::pack(values);
}

void cls_Members::dataUnpack(std::string& prPackage) {
  Variant id;
  std::string name = NAME, author = AUTHOR, description = DESCRIPTION;
  Variant list;
  Variant refs[] = {Variant::ref(id), Variant::ref(name), Variant::ref(author), Variant::ref(description),
                    Variant::ref(list)};
  stavik::mdl_package::unpack(prPackage, refs);
  // Runs before the texts and the identifier are assigned: if the array is refused with an error,
  // they keep their old values.
  takeEntryArray(list);
  NAME = std::move(name);
  AUTHOR = std::move(author);
  DESCRIPTION = std::move(description);
  DATA()->letID(id);
}

void cls_Members::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Members>(); }

}  // namespace zrv::oskaby
