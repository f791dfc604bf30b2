/*
 * Keeps an ordered list of child tags in one vector and answers for it in two roles: as a data
 * object that can be stored, copied and packed, and as a collection reached through DATABASE. FIND
 * does the lookups behind ITEM and EXISTS, while REMOVE leaves the resolving of its argument to
 * the collection companion. Both routes of add and CREATE end with the tag at the back of the
 * vector. Reading, storing, copying and releasing whole lists is delegated to XmlTree.
 */
#include "classlib/data/cls_XMLTags.h"

#include <utility>

#include "classlib/Library.h"
#include "classlib/data/XmlTree.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_XMLTags, kLibrary, ClassKind::Creatable, "") {
  c.propSet("DATA", &cls_XMLTags::DATA, ownedBy<cls_XMLTags>(&cls_XMLTags::setDATA));
  c.propSet("DATABASE", &cls_XMLTags::DATABASE, ownedBy<cls_XMLTags>(&cls_XMLTags::setDATABASE));
  c.method("CLEAR", &cls_XMLTags::CLEAR);
  c.get("count", &cls_XMLTags::count);
  // The defaults given with opt repeat those in the class declaration. The two must agree, or
  // late-bound and C++ callers get different results from the same short call.
  c.method("REMOVE", &cls_XMLTags::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &cls_XMLTags::add, {"pEntry", opt("pID")});
  c.method("CREATE", &cls_XMLTags::CREATE, {"pParent", opt("pName", ""), opt("pSort", int32_t{0})});
  c.method("LOAD", &cls_XMLTags::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_XMLTags::SAVE, {"pFile", opt("pPW", "")});
  c.get("ITEM", &cls_XMLTags::ITEM, {"pIndexOrName", opt("pWhereProperty", ""), opt("pWhereValue")});
  c.method("EXISTS", &cls_XMLTags::EXISTS, {"pIndexOrName", opt("pWhereProperty", ""), opt("pWhereValue")});
  c.method("FIND", &cls_XMLTags::FIND, {"pIndexOrName", opt("pWhereProperty", ""), opt("pWhereValue")});
  c.method("TREE", &cls_XMLTags::TREE, {"pTreeViewObject", opt("pParentNode")});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {
// Strips blanks only, not tabs or line ends, and gives an empty text for one made of blanks. For "
// ab " b is 1 and e is 2, so two characters are kept and the result is "AB".
std::string trimUpper(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(' ');
  return upper(s.substr(b, e - b + 1));
}
}  // namespace

cls_XMLTags::~cls_XMLTags() { XmlTree::releaseList(items_); }

Variant cls_XMLTags::id() const { return data_ ? data_->ID() : Variant(); }

// The range check comes before the cast to size_t, which would turn 0 or a negative position into
// a huge index. The collection handlers rely on the null given for a position outside the list.
Ref<cls_XMLTag> cls_XMLTags::at(int32_t position) const {
  if (position < 1 || position > count()) return nullptr;
  return items_[static_cast<size_t>(position - 1)];
}

// Removal costs the same at each position but changes the order: taking position 2 out of A B C D
// leaves A D C. Positions found earlier must not be used after it.
void cls_XMLTags::removeAt(int32_t position) {
  if (position < 1 || position > count()) return;
  std::vector<Ref<cls_XMLTag>> removed{std::move(items_[static_cast<size_t>(position - 1)])};
  if (static_cast<size_t>(position) != items_.size()) items_[static_cast<size_t>(position - 1)] = std::move(items_.back());
  items_.pop_back();
  // Released last, when the vector is already whole again, so whatever runs while the tag goes
  // away meets a consistent list.
  XmlTree::release(removed);
}

void cls_XMLTags::clearItems() { XmlTree::releaseList(items_); }

// ---- companions ----------------------------------------------------------------------------

void cls_XMLTags::databaseSearch(int32_t& rRet, const Variant& pID) {
  // A linear scan in which the first match wins, so of two tags with equal identifiers the earlier
  // one is found. The answer is 1-based because 0 stands for "not found".
  for (size_t i = 0; i < items_.size(); ++i) {
    if (identifierMatches(pID, items_[i]->id())) {
      rRet = static_cast<int32_t>(i + 1);
      return;
    }
  }
  rRet = 0;
}

// Stores the very object it is given; int_Database::add has already made the copy when one is
// wanted. An entry of another class is refused before the list is touched, and a missing pID
// leaves the tag's own identifier alone.
void cls_XMLTags::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  auto tag = std::dynamic_pointer_cast<cls_XMLTag>(objectOf(pEntry));
  if (!tag) raise(err::TypeMismatch);
  items_.push_back(tag);
  if (!pID.isMissing()) tag->DATA()->letID(pID);
}

// ---- members -------------------------------------------------------------------------------
// While nobody has asked for DATABASE, nobody can listen to it, so the members act directly;
// once it exists they go through it, as its subscribers expect.

void cls_XMLTags::CLEAR() {
  if (database_)
    database_->CLEAR();
  else
    clearItems();
}

// Needs the companion even if nobody has asked for it yet, because int_Database::position holds
// the rules that turn pID into a position. A first REMOVE therefore also switches CLEAR, add and
// CREATE to the route through DATABASE.
bool cls_XMLTags::REMOVE(const Variant& pID, bool pForceIndex) { return DATABASE()->REMOVE(pID, pForceIndex); }

Ref<cls_XMLTag> cls_XMLTags::add(const Ref<cls_XMLTag>& pEntry, const Variant& pID) {
  if (!pEntry) raise(err::ObjectRequired);
  if (database_) {
    database_->add(pEntry, pID);
  } else {
    // The same steps as int_Database::add with databaseImport: copy, append, then set the
    // identifier on the copy, so pEntry itself is not renamed.
    auto copy = make<cls_XMLTag>();
    XmlTree::copyTag(*copy, *pEntry);
    items_.push_back(copy);
    if (!pID.isMissing()) copy->DATA()->letID(pID);
  }
  // The companion's add returns nothing, so the stored copy is picked up from the end of the list,
  // where both routes append.
  return items_.empty() ? nullptr : items_.back();
}

Ref<cls_XMLTag> cls_XMLTags::CREATE(const Ref<cls_XMLTag>& /*pParent*/, const std::string& pName, int32_t pSort) {
  // A fresh tag is stored as it is: a copy of it would be the same empty tag.
  auto tag = make<cls_XMLTag>();
  tag->letNAME(pName);
  tag->letSORT(pSort);
  // IMPORT passes on the tag itself, while the companion's add would spawn and copy it first.
  if (database_)
    database_->IMPORT(tag);
  else
    items_.push_back(tag);
  return items_.empty() ? nullptr : items_.back();
}

bool cls_XMLTags::LOAD(const std::string& pFile, const std::string& pPW) {
  try {
    auto file = make<cls_File>();
    file->OPENURL(pFile, ID_FileOpen_Input, pPW, true, true);
    // A missing file opens without error and reads as nothing: that is a failed load, not an
    // empty list.
    if (file->ENDOFFILE()) return false;
    // Goes through the companion rather than straight to dataRead, so subscribers to DataRead are
    // served as well.
    DATA()->READ(file);
    file->CLOSEURL();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool cls_XMLTags::SAVE(const std::string& pFile, const std::string& pPW) {
  try {
    auto file = make<cls_File>();
    file->OPENURL(pFile, ID_FileOpen_Output, pPW, true, true);
    try {
      DATA()->STORE(file);
    } catch (...) {
      file->discard();  // the old file stays as it was
      throw;
    }
    // Reached only when the whole list was written, and still inside the outer try, so an error
    // while closing also gives false.
    file->CLOSEURL();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int32_t cls_XMLTags::FIND(const Variant& pIndexOrName, const std::string& pWhereProperty, const Variant& pWhereValue) {
  const Variant& key = pIndexOrName.deref();
  // Only a text is searched for; any other value is taken as a position and the attribute
  // condition is ignored. FIND("3") thus looks for a tag named 3, whereas REMOVE("3") falls back
  // to position 3 when no identifier matches.
  if (!key.isString()) {
    int32_t position = 0;
    try {
      position = key.toLong();
    } catch (const Error&) {
      return -1;
    }
    return position >= 1 && position <= count() ? position : -1;
  }
  const std::string name = trimUpper(key.stringRef());
  // A property name switches the name test off: FIND("ROW", "id", 7) checks the id of each tag,
  // whatever the tag is called.
  const bool anyName = !pWhereProperty.empty() || name.empty();
  const Variant& wanted = pWhereValue.deref();
  const bool byText = wanted.isString();
  const std::string wantedText = byText ? trimUpper(wanted.stringRef()) : std::string();
  for (size_t i = 0; i < items_.size(); ++i) {
    const cls_XMLTag& tag = *items_[i];
    if (!anyName && trimUpper(tag.NAME()) != name) continue;
    // Without a condition the first accepted tag settles it, so an empty name gives 1 for a list
    // with tags and -1 for an empty one.
    if (pWhereProperty.empty()) return static_cast<int32_t>(i + 1);
    const Variant value = tag.attribute(pWhereProperty);
    bool match;
    if (byText) {
      // With a text as wanted value the attribute is compared as text, without outer blanks or
      // regard to case: " Yes" matches "YES".
      match = trimUpper(value.toString()) == wantedText;
    } else {
      // Raised on reaching a tag, so a condition without a value gives -1 on an empty list and an
      // error on any other.
      if (wanted.isMissing()) raise(err::TypeMismatch);
      match = value.equals(wanted);
    }
    if (match) return static_cast<int32_t>(i + 1);
  }
  return -1;
}

Ref<cls_XMLTag> cls_XMLTags::ITEM(const Variant& pIndexOrName, const std::string& pWhereProperty,
                                  const Variant& pWhereValue) {
  const int32_t position = FIND(pIndexOrName, pWhereProperty, pWhereValue);
  // A found tag is the stored one, and changes to it show in the list; changes to the substitute
  // are lost with it. The result does not tell the two apart, which EXISTS does.
  return position > 0 ? items_[static_cast<size_t>(position - 1)] : make<cls_XMLTag>();
}

bool cls_XMLTags::EXISTS(const Variant& pIndexOrName, const std::string& pWhereProperty, const Variant& pWhereValue) {
  return FIND(pIndexOrName, pWhereProperty, pWhereValue) > 0;
}

void cls_XMLTags::TREE(const ObjectRef& pTreeViewObject, const ObjectRef& pParentNode) {
  if (!pTreeViewObject) return;
  XmlTree::draw(pTreeViewObject, items_, pParentNode);
}

// ---- persistence ---------------------------------------------------------------------------

void cls_XMLTags::dataRead(const Ref<tmp_FileIO>& pFile) { XmlTree::readList(selfAs<cls_XMLTags>(), pFile); }
void cls_XMLTags::dataStore(const Ref<tmp_FileIO>& pFile) { XmlTree::storeList(selfAs<cls_XMLTags>(), pFile); }

void cls_XMLTags::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_XMLTags>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  XmlTree::copyList(*this, *other);
  // Tells int_Data::COPY that the work is done; otherwise it would pack the other list and unpack
  // it here over the finished copy.
  pcDone = true;
}

// PACK(DATA.ID, has-items, the tags as an object array 0 to count whose slot 0 is Nothing; an
// empty list writes the bounds 1 and 0).
void cls_XMLTags::dataPack(std::string& pcPackage) {
  const int32_t n = count();
  Array tags = n > 0 ? Array(VarType::Object, 0, n) : Array(VarType::Object, 1, 0);
  if (n > 0) tags.set(0, Variant::nothing());
  for (int32_t k = 1; k <= n; ++k) tags.set(k, Variant(ObjectRef(items_[static_cast<size_t>(k - 1)])));
  // The order of the three values must match the targets in dataUnpack.
  Variant values[] = {id(), Variant(n > 0), Variant(std::move(tags))};
  pcPackage = mdl_package::pack(values);
}

void cls_XMLTags::dataUnpack(std::string& prPackage) {
  std::string idText;
  bool hasItems = false;
  Variant tags;
  Variant targets[] = {Variant::ref(idText), Variant::ref(hasItems), Variant::ref(tags)};
  // Unpacked before the list is cleared, so a package that raises an error here leaves the present
  // tags in place.
  mdl_package::unpack(prPackage, targets);
  clearItems();
  if (hasItems && tags.isArray() && tags.array().dimensions() == 1) {
    const Array& a = tags.array();
    // Skips slot 0, which dataPack fills with Nothing: bounds 0 to 2 give k = 1 and 2, two tags.
    const int32_t first = a.lbound() > 1 ? a.lbound() : 1;
    for (int32_t k = first; k <= a.ubound(); ++k) {
      const Variant e = a.get(k);
      auto tag = e.isObject() ? std::dynamic_pointer_cast<cls_XMLTag>(e.objectRef()) : nullptr;
      items_.push_back(tag ? std::move(tag) : make<cls_XMLTag>());  // an empty slot reads as an empty tag
    }
  }
  // The identifier was read into a text, so it comes back as text whatever type was packed. It is
  // set last, so handlers of the renaming see the filled list.
  DATA()->letID(Variant(std::move(idText)));
}

}  // namespace zrv::stavik
