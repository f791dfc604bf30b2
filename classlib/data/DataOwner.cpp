#include "classlib/data/DataOwner.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "platform/Release.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {
// Trimmed of blanks at both ends: identifiers compare trimmed and without regard to case.
std::string_view trimmedView(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return std::string_view(s).substr(b, s.find_last_not_of(' ') - b + 1);
}

bool sameClass(const Object& a, const Object& b) { return typeid(a) == typeid(b); }
}  // namespace

DataOwner::DataOwner(std::string activeX) : activeX_(std::make_unique<const std::string>(std::move(activeX))) {}

DataOwner::~DataOwner() {
  if (data_ && data_->owner_ == this) data_->owner_ = nullptr;
}

// A companion made here answers to this class directly (int_Data::owner_), without connections;
// one set from outside may have subscribers already, so this class connects to its events after
// them, as any subscriber does.
void DataOwner::bindData(Ref<int_Data> data, bool fresh) {
  dataConnections_.clear();
  if (data_ && data_->owner_ == this) data_->owner_ = nullptr;
  data_ = std::move(data);
  if (!fresh) identifiersChanged();  // another companion brings another identifier
  if (!data_) return;
  int_Data& d = *data_;
  if (fresh) {
    d.letACTIVEX(activeX_ ? *activeX_ : dynamic_cast<const Object&>(*this).classInfo().progId());
    d.owner_ = this;
    return;
  }
  dataConnections_.reserve(9);
  dataConnections_.emplace_back(d.DataRenamed.connect([this] { dataRenamed(); }));
  dataConnections_.emplace_back(d.DataRead.connect([this](const Ref<tmp_FileIO>& f) { dataRead(f); }));
  dataConnections_.emplace_back(d.DataStore.connect([this](const Ref<tmp_FileIO>& f) { dataStore(f); }));
  dataConnections_.emplace_back(
      d.DataCopy.connect([this](const Ref<tmp_Data>& o, bool& done) { dataCopy(o, done); }));
  dataConnections_.emplace_back(d.DataPack.connect([this](std::string& p) { dataPack(p); }));
  dataConnections_.emplace_back(d.DataUnpack.connect([this](std::string& p) { dataUnpack(p); }));
  dataConnections_.emplace_back(d.DataSpawn.connect([this](Ref<tmp_Data>& n) { dataSpawn(n); }));
  dataConnections_.emplace_back(
      d.DataCompare.connect([this](const Ref<tmp_Data>& o, int32_t& c) { dataCompare(o, c); }));
  dataConnections_.emplace_back(
      d.DataEqualsEvent.connect([this](const Ref<tmp_Data>& o, bool& r, bool& done) { dataEquals(o, r, done); }));
}

void DatabaseOwner::bindDatabase(Ref<int_Database> database) {
  databaseConnections_.clear();
  database_ = std::move(database);
  if (!database_) return;
  int_Database& db = *database_;
  databaseConnections_.reserve(7);
  databaseConnections_.emplace_back(db.DatabaseCount.connect([this](int32_t& n) { databaseCount(n); }));
  databaseConnections_.emplace_back(
      db.DatabaseSearch.connect([this](int32_t& pos, const Variant& id) { databaseSearch(pos, id); }));
  databaseConnections_.emplace_back(
      db.DatabaseImport.connect([this](const Ref<tmp_Data>& e, const Variant& id) { databaseImport(e, id); }));
  databaseConnections_.emplace_back(
      db.DatabaseItem.connect([this](Ref<tmp_Data>& item, int32_t pos) { databaseItem(item, pos); }));
  databaseConnections_.emplace_back(
      db.DatabaseItemObj.connect([this](ObjectRef& item, int32_t pos) { databaseItemObj(item, pos); }));
  databaseConnections_.emplace_back(db.DatabaseRemove.connect([this](int32_t pos) { databaseRemove(pos); }));
  databaseConnections_.emplace_back(db.DatabaseClear.connect([this] { databaseClear(); }));
}

bool identifierMatches(const Variant& searched, const Variant& id) {
  if (searched.isString() && id.isString())
    return equalsNoCase(trimmedView(searched.stringRef()), trimmedView(id.stringRef()));
  if (searched.isArray() || id.isArray() || searched.isObject() || id.isObject()) return false;
  try {
    return searched.equals(id);
  } catch (const Error&) {
    return false;
  }
}

// ---- DataCollection ----------------------------------------------------------------------------

// The first position of every text identifier (trimmed; looked up without regard to case, so a
// search makes no key of its own) and the positions of the entries whose identifier is no text, as
// they were when the collection and every identifier last stood as they do now.
struct DataCollection::IdIndex {
  uint64_t version = 0;
  uint64_t epoch = 0;
  std::unordered_map<std::string, int32_t, NoCaseHash, NoCaseEqual> firstText;
  std::vector<int32_t> others;
};

// Entries may be collections themselves, nested as deep as code builds them.
DataCollection::~DataCollection() { releaseAllLater(items_); }

// Handing an entry out changes nothing anyone can see (at most an equal entry takes the place of a
// shared one), so the reads stay const.
ObjectRef DataCollection::at(int32_t position) const {
  if (position < 1 || position > size()) return nullptr;
  const_cast<DataCollection*>(this)->entryHandedOut(position);
  return items_[static_cast<size_t>(position - 1)];
}

const std::vector<ObjectRef>& DataCollection::entries() const {
  if (!items_.empty()) const_cast<DataCollection*>(this)->entryHandedOut(0);
  return items_;
}

void DataCollection::replaceAll(std::vector<ObjectRef> entries) {
  ++version_;
  entries.swap(items_);
  releaseAllLater(entries);
}

void DataCollection::append(const ObjectRef& entry, const Variant& id) {
  auto d = as<tmp_Data>(entry);
  if (!d) raise(err::TypeMismatch);
  ++version_;
  items_.push_back(entry);
  if (!id.isMissing()) d->DATA()->letID(id);
}

void DataCollection::clearEntries() {
  ++version_;
  std::vector<ObjectRef> gone;
  gone.swap(items_);
  releaseAllLater(gone);
}

DataCollection::DataCollection() = default;
DataCollection::DataCollection(std::string activeX) : DatabaseOwner(std::move(activeX)) {}

int32_t DataCollection::linearSearch(const Variant& pID) const {
  // Text against text compares the trimmed texts in place; everything else as identifierMatches.
  const std::string_view key = pID.isString() ? trimmedView(pID.stringRef()) : std::string_view();
  for (size_t i = 0; i < items_.size(); ++i) {
    auto* d = items_[i] ? dataOf(*items_[i]) : nullptr;
    if (!d) continue;
    const Ref<int_Data> data = d->DATA();
    const Variant& id = data->identifier();
    if (pID.isString() && id.isString()) {
      if (equalsNoCase(trimmedView(id.stringRef()), key)) return static_cast<int32_t>(i + 1);
    } else if (identifierMatches(pID, data->ID())) {
      return static_cast<int32_t>(i + 1);
    }
  }
  return 0;
}

void DataCollection::databaseSearch(int32_t& rRet, const Variant& pID) {
  // Small collections, keys that are no text, and text searches after a change walk the entries
  // until the walks since that change have cost about what building the index costs (twice the
  // entries); the next text search builds the index, and every further one until the next change
  // is one look-up (plus the rare entries whose identifier is no text). A collection searched
  // once or twice between changes never pays for an index it would not use.
  constexpr size_t kIndexFrom = 16;
  const uint64_t epoch = identifierEpoch();
  const bool current = index_ && index_->version == version_ && index_->epoch == epoch;
  if (pID.isString() && !current && !(searchedAt_ == std::pair{version_, epoch})) {
    searchedAt_ = {version_, epoch};
    walked_ = 0;
  }
  if (!pID.isString() || items_.size() < kIndexFrom || (!current && walked_ < 2 * items_.size())) {
    rRet = linearSearch(pID);
    if (pID.isString()) walked_ += rRet ? static_cast<size_t>(rRet) : items_.size();
    return;
  }
  if (!current) {
    auto index = std::make_unique<IdIndex>();
    index->firstText.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
      auto* d = items_[i] ? dataOf(*items_[i]) : nullptr;
      if (!d) continue;
      const Ref<int_Data> data = d->DATA();
      const Variant& id = data->identifier();
      if (id.isString())
        index->firstText.try_emplace(std::string(trimmedView(id.stringRef())), static_cast<int32_t>(i + 1));
      else
        index->others.push_back(static_cast<int32_t>(i + 1));
    }
    index->version = version_;
    index->epoch = identifierEpoch();
    index_ = std::move(index);
  }
  const auto hit = index_->firstText.find(trimmedView(pID.stringRef()));
  int32_t found = hit == index_->firstText.end() ? 0 : hit->second;
  for (int32_t pos : index_->others) {
    if (found && pos > found) break;
    auto* d = dataOf(*items_[static_cast<size_t>(pos - 1)]);
    if (identifierMatches(pID, d->DATA()->ID())) {
      found = pos;
      break;
    }
  }
  rRet = found;
}

void DataCollection::databaseRemove(int32_t pIndex) {
  if (pIndex < 1 || pIndex > size()) return;
  ++version_;
  ObjectRef gone = std::move(items_[static_cast<size_t>(pIndex - 1)]);
  items_[static_cast<size_t>(pIndex - 1)] = std::move(items_.back());
  items_.pop_back();
  releaseLater(std::move(gone));
}

void DataCollection::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  const ObjectRef otherObject = objectOf(pOther);
  auto* other = dynamic_cast<DataCollection*>(otherObject.get());
  if (!other || !sameClass(*otherObject, *dynamic_cast<const Object*>(this))) raise(err::TypeMismatch);
  pcDone = true;
  if (other == this) return;
  std::vector<ObjectRef> copies;
  copies.reserve(other->items_.size());
  for (const ObjectRef& o : other->items_) {
    // An entry without a companion has nothing to copy: the position becomes what unpacking
    // makes of a position without a data object (a new entry, or none in a list of any class).
    auto source = as<tmp_Data>(o);
    const Ref<int_Data> sourceData = source ? source->DATA() : nullptr;
    ObjectRef made = newEntry();
    if (!sourceData) {
      if (made) copies.push_back(std::move(made));
      continue;
    }
    Ref<tmp_Data> copy = made ? as<tmp_Data>(made) : sourceData->SPAWN();
    copy->DATA()->COPY(source);
    copies.push_back(objectOf(copy));
  }
  DATA()->letID(other->DATA()->ID());
  clearEntries();
  for (auto& c : copies) append(c);
}

Variant DataCollection::entryArray() const {
  Array list(VarType::Object, 0, size());
  // Packing only reads the entries.
  for (int32_t i = 1; i <= size(); ++i) list.set(i, Variant(items_[static_cast<size_t>(i - 1)]));
  return Variant(std::move(list));
}

void DataCollection::takeEntryArray(const Variant& list) {
  if (list.isEmpty()) return;  // the package held no entry list: the entries stay
  if (!list.isArray()) raise(err::TypeMismatch);  // another class's package: nothing changes
  clearEntries();
  if (list.array().dimensions() != 1) return;
  const Array& a = list.array();
  const ObjectRef kind = newEntry();
  // Position 0 is the unused spare.
  for (int32_t i = std::max(a.lbound(), 1); i <= a.ubound(); ++i) {
    const Variant e = a.get(i);
    const ObjectRef o = e.isObject() ? e.objectRef() : nullptr;
    const bool fits = o && (kind ? sameClass(*o, *kind) : as<tmp_Data>(o) != nullptr);
    if (fits)
      append(o);
    else if (kind)
      append(newEntry());
  }
}

void DataCollection::eraseEntry(int32_t position) {
  if (position < 1 || position > size()) return;
  ++version_;
  ObjectRef gone = std::move(items_[static_cast<size_t>(position - 1)]);
  items_.erase(items_.begin() + (position - 1));
  releaseLater(std::move(gone));
}

void DataCollection::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(), entryArray()};
  pcPackage = mdl_package::pack(items);
}

void DataCollection::dataUnpack(std::string& prPackage) {
  std::string id;
  Variant list;
  Variant refs[] = {Variant::ref(id), Variant::ref(list)};
  mdl_package::unpack(prPackage, refs);
  takeEntryArray(list);
  DATA()->letID(Variant(std::move(id)));
}

}  // namespace zrv::stavik
