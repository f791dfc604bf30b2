/*
 * Fills and searches the tables that describe one class. Members sit in a vector in declaration
 * order, and the name index and the fixed identifiers both map into it by position, so members are
 * only ever appended. setDefaultMember and setFixedId look a name up in that index and throw if
 * addMember has not entered it yet.
 */
#include "platform/ClassInfo.h"

#include <stdexcept>

#include "platform/ClassTableEpoch.h"

namespace zrv {

ClassInfo::ClassInfo(std::string name, std::string library, ClassKind kind, Guid clsid, Guid iid)
    : name_(std::move(name)),
      library_(std::move(library)),
      progId_(library_ + "." + name_),
      kind_(kind),
      clsid_(clsid),
      iid_(iid) {
  detail::classTablesChanged();
}

// Returns the existing entry for a known name. The reference points into a vector, so it holds
// only until the next new member is added.
MemberInfo& ClassInfo::addMember(std::string_view name) {
  auto it = index_.find(name);
  if (it != index_.end()) return members_[it->second];  // get and let of one property meet here
  detail::classTablesChanged();
  members_.push_back(MemberInfo{});
  MemberInfo& m = members_.back();
  m.name = std::string(name);
  // Taken after the push, so the first member gets 1 while its index is 0.
  m.dispId = static_cast<int32_t>(members_.size());
  index_.emplace(m.name, members_.size() - 1);
  return m;
}

void ClassInfo::addEvent(EventInfo e) {
  for (const EventInfo& x : events_)
    if (equalsNoCase(x.name, e.name)) throw std::logic_error("event declared twice: " + e.name);
  events_.push_back(std::move(e));
}

void ClassInfo::setDefaultMember(std::string_view name) {
  auto it = index_.find(name);
  if (it == index_.end()) throw std::logic_error("default member is not declared: " + std::string(name));
  defaultMember_ = static_cast<int32_t>(it->second);
}

const MemberInfo* ClassInfo::member(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &members_[it->second];
}

void ClassInfo::setFixedId(std::string_view name, int32_t id) {
  auto it = index_.find(name);
  if (it == index_.end()) throw std::logic_error("identifier for a member not declared: " + std::string(name));
  if (id == 0 || fixedIds_.contains(id)) throw std::logic_error("identifier 0 or given twice: " + std::string(name));
  members_[it->second].fixedId = id;
  fixedIds_.emplace(id, it->second);
}

// Fixed identifiers win over slots: if the second of three members has fixed identifier 3, asking
// for 3 gives the second, not the third.
const MemberInfo* ClassInfo::member(int32_t dispId) const {
  if (!fixedIds_.empty()) {
    auto it = fixedIds_.find(dispId);
    if (it != fixedIds_.end()) return &members_[it->second];
  }
  if (dispId < 1 || dispId > static_cast<int32_t>(members_.size())) return nullptr;
  return &members_[static_cast<size_t>(dispId - 1)];
}

const MemberInfo* ClassInfo::defaultMember() const {
  return defaultMember_ < 0 ? nullptr : &members_[static_cast<size_t>(defaultMember_)];
}

const EventInfo* ClassInfo::event(std::string_view name) const {
  for (const EventInfo& e : events_)
    if (equalsNoCase(e.name, name)) return &e;
  return nullptr;
}

}  // namespace zrv
