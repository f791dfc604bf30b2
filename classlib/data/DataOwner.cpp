#include "classlib/data/DataOwner.h"

#include "platform/Text.h"

namespace zrv::stavik {
namespace {
std::string trimmedUpper(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(' ');
  return upper(s.substr(b, e - b + 1));
}
}  // namespace

DataOwner::DataOwner(const std::string& activeX) : activeX_(activeX) {}

void DataOwner::attach() {
  data_ = make<int_Data>();
  data_->letACTIVEX(activeX_);
  connections_.emplace_back(data_->DataRenamed.connect([this] { dataRenamed(); }));
  connections_.emplace_back(data_->DataRead.connect([this](const Ref<tmp_FileIO>& f) { dataRead(f); }));
  connections_.emplace_back(data_->DataStore.connect([this](const Ref<tmp_FileIO>& f) { dataStore(f); }));
  connections_.emplace_back(
      data_->DataCopy.connect([this](const Ref<tmp_Data>& o, bool& done) { dataCopy(o, done); }));
  connections_.emplace_back(data_->DataPack.connect([this](std::string& p) { dataPack(p); }));
  connections_.emplace_back(data_->DataUnpack.connect([this](std::string& p) { dataUnpack(p); }));
  connections_.emplace_back(data_->DataSpawn.connect([this](Ref<tmp_Data>& n) { dataSpawn(n); }));
  connections_.emplace_back(
      data_->DataCompare.connect([this](const Ref<tmp_Data>& o, int32_t& c) { dataCompare(o, c); }));
  connections_.emplace_back(data_->DataEqualsEvent.connect(
      [this](const Ref<tmp_Data>& o, bool& r, bool& done) { dataEquals(o, r, done); }));
}

bool identifierMatches(const Variant& searched, const Variant& id) {
  if (searched.isString() && id.isString()) return trimmedUpper(searched.stringRef()) == trimmedUpper(id.stringRef());
  if (searched.isArray() || id.isArray() || searched.isObject() || id.isObject()) return false;
  try {
    return searched.equals(id);
  } catch (const Error&) {
    return false;
  }
}

DataCollection::DataCollection(const std::string& activeX) : DataOwner(activeX) {}

void DataCollection::attachDatabase() {
  database_ = make<int_Database>();
  auto& db = *database_;
  dbConnections_.emplace_back(db.DatabaseCount.connect([this](int32_t& n) { n = size(); }));
  dbConnections_.emplace_back(db.DatabaseSearch.connect([this](int32_t& pos, const Variant& id) {
    for (size_t i = 0; i < items_.size(); ++i) {
      auto d = as<tmp_Data>(items_[i]);
      if (d && identifierMatches(id, d->DATA()->ID())) {
        pos = static_cast<int32_t>(i + 1);
        return;
      }
    }
  }));
  dbConnections_.emplace_back(db.DatabaseImport.connect(
      [this](const Ref<tmp_Data>& entry, const Variant& id) { append(objectOf(entry), id); }));
  dbConnections_.emplace_back(
      db.DatabaseItem.connect([this](Ref<tmp_Data>& item, int32_t pos) { item = as<tmp_Data>(at(pos)); }));
  dbConnections_.emplace_back(
      db.DatabaseItemObj.connect([this](ObjectRef& item, int32_t pos) { item = at(pos); }));
  dbConnections_.emplace_back(db.DatabaseRemove.connect([this](int32_t pos) {
    if (pos < 1 || pos > size()) return;
    items_[static_cast<size_t>(pos - 1)] = items_.back();
    items_.pop_back();
  }));
  dbConnections_.emplace_back(db.DatabaseClear.connect([this] { items_.clear(); }));
}

ObjectRef DataCollection::at(int32_t position) const {
  if (position < 1 || position > size()) return nullptr;
  return items_[static_cast<size_t>(position - 1)];
}

void DataCollection::append(const ObjectRef& entry, const Variant& id) {
  auto d = as<tmp_Data>(entry);
  if (!d) raise(err::TypeMismatch);
  items_.push_back(entry);
  if (!id.isMissing()) d->DATA()->letID(id);
}

}  // namespace zrv::stavik
