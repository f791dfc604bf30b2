#include "platform/Dispatch.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <ios>
#include <new>

#include "platform/ClassTableEpoch.h"
#include "platform/Declare.h"
#include "platform/Error.h"

namespace zrv {

namespace detail {
Param<Variant&>::Holder Param<Variant&>::acquire(Variant* slot) {
  Holder h;
  if (slot == nullptr) {
    h.temp = Variant::missing();
  } else if (slot->isByRef() && slot->refTargetType() == VarType::Variant) {
    h.target = const_cast<Variant*>(&slot->deref());
  } else if (slot->isByRef()) {
    // A typed variable: work on a copy and convert back when the call returns.
    h.temp = slot->value();
    h.writeBack = true;
  } else {
    h.target = slot;
  }
  return h;
}
}  // namespace detail

namespace dispatch {
namespace {

// The member a name finds in a class table, kept per call site: callers name members with the
// same text again and again (mostly the same literal), and the table's lookup folds the case of
// every character. An entry answers only the very class table and the very text it was made for,
// and only while no class table has changed since.
const MemberInfo* memberByName(const ClassInfo& ci, std::string_view name) {
  struct Site {
    const ClassInfo* table = nullptr;
    uint64_t epoch = 0;
    const MemberInfo* member = nullptr;
    std::string name;
  };
  constexpr size_t kSites = 128;
  thread_local std::array<Site, kSites> sites;
  const auto slot = (reinterpret_cast<uintptr_t>(&ci) >> 4) ^ (reinterpret_cast<uintptr_t>(name.data()) >> 1) ^
                    (name.size() * 0x9E37U);
  Site& s = sites[slot % kSites];
  const uint64_t epoch = detail::classTableEpoch();
  if (s.table == &ci && s.epoch == epoch && s.name == name) return s.member;
  const MemberInfo* m = ci.member(name);
  if (m != nullptr) {
    s.table = &ci;
    s.epoch = epoch;
    s.member = m;
    s.name.assign(name);
  }
  return m;
}

const Accessor* pick(const MemberInfo& m, CallKind kind) {
  switch (kind) {
    case CallKind::Method: return m.method ? &m.method : (m.get ? &m.get : nullptr);
    case CallKind::Get: return m.get ? &m.get : (m.method ? &m.method : nullptr);
    case CallKind::Let: return m.let ? &m.let : (m.set ? &m.set : nullptr);
    case CallKind::Set: return m.set ? &m.set : (m.let ? &m.let : nullptr);
  }
  return nullptr;
}

// valueLast: a property assignment, whose last argument is the new value and belongs to the last
// parameter even when optional indexes before it are left out.
Variant callAccessor(Object& o, const Accessor& a, std::span<Variant> args, std::span<NamedArg> named,
                     bool valueLast = false) {
  const size_t n = a.params.size();
  const bool hasArray = n > 0 && a.params.back().paramArray;
  const size_t fixed = hasArray ? n - 1 : n;
  if (args.size() > fixed && !hasArray) raise(err::WrongArguments);
  Variant* value = nullptr;
  if (valueLast && !hasArray && !args.empty() && args.size() < n) {
    value = &args.back();
    args = args.first(args.size() - 1);
  }

  constexpr size_t kInline = 12;
  Variant* inlineSlots[kInline] = {};
  std::vector<Variant*> heapSlots;
  Variant** slots = inlineSlots;
  if (n > kInline) {
    heapSlots.assign(n, nullptr);
    slots = heapSlots.data();
  }
  const size_t positional = args.size() < fixed ? args.size() : fixed;
  for (size_t i = 0; i < positional; ++i) slots[i] = args[i].isMissing() ? nullptr : &args[i];
  for (NamedArg& na : named) {
    size_t idx = fixed;
    for (size_t i = 0; i < fixed; ++i)
      if (equalsNoCase(a.params[i].name, na.name)) idx = i;
    if (idx == fixed) raise(err::NamedArgumentNotFound, na.name);
    slots[idx] = na.value.isMissing() ? nullptr : &na.value;
  }
  if (value != nullptr) slots[n - 1] = value;
  std::vector<Variant> defaults;
  for (size_t i = 0; i < fixed; ++i) {
    if (slots[i] != nullptr) continue;
    const ParamInfo& p = a.params[i];
    if (p.defaultValue) {
      if (defaults.capacity() == 0) defaults.reserve(fixed);  // keeps the pointers below stable
      defaults.push_back(*p.defaultValue);
      slots[i] = &defaults.back();
    } else if (!p.optional) {
      raise(err::ArgumentNotOptional);
    }
  }
  CallFrame frame{std::span<Variant*>(slots, n),
                  hasArray && args.size() > fixed ? args.subspan(fixed) : std::span<Variant>()};
  return a.call(o, frame);
}

Variant callMember(const ObjectRef& object, const MemberInfo& m, CallKind kind, std::span<Variant> args,
                   std::span<NamedArg> named) {
  const Accessor* a = pick(m, kind);
  if (a == nullptr) {
    if ((kind == CallKind::Let || kind == CallKind::Set) && (m.get || m.method)) raise(err::WrongArguments);
    raise(err::NoMember);
  }
  // A property without parameters given arguments hands them on to the default member of what it
  // returns (obj.ITEMS(3) reads item 3 of the collection ITEMS returns). A method never does: its
  // surplus arguments are refused before it runs, as it would otherwise run for nothing.
  if (a == &m.get && a->params.empty() && (!args.empty() || !named.empty()) &&
      (kind == CallKind::Get || kind == CallKind::Method)) {
    Variant inner = callAccessor(*object, *a, {}, {});
    ObjectRef o = inner.toObject();
    if (!o) raise(err::ObjectNotSet);
    return call(o, std::string_view(), kind, args, named);
  }
  return callAccessor(*object, *a, args, named, kind == CallKind::Let || kind == CallKind::Set);
}

// A late-bound caller knows the platform's errors only, so no other C++ exception crosses a
// late-bound call: memory that runs out anywhere inside a member (its own work, argument
// conversions, the result) reaches it as error 7, a failed stream or file-system operation of the
// standard library as 75 (path or file access), anything else as 51 (internal error), each with
// the library's own text.
constexpr int32_t kInternalError = 51;

Variant guardedCall(const ObjectRef& object, const MemberInfo& m, CallKind kind, std::span<Variant> args,
                    std::span<NamedArg> named) {
  try {
    return callMember(object, m, kind, args, named);
  } catch (const Error&) {
    throw;
  } catch (const std::bad_alloc&) {
    raise(err::OutOfMemory);
  } catch (const std::ios_base::failure& e) {
    raise(err::PathFileAccess, e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    raise(err::PathFileAccess, e.what());
  } catch (const std::exception& e) {
    raise(kInternalError, e.what());
  }
}

}  // namespace

Variant call(const ObjectRef& object, std::string_view member, CallKind kind, std::span<Variant> args,
             std::span<NamedArg> named) {
  if (!object) raise(err::ObjectNotSet);
  const ClassInfo& ci = object->classInfo();
  const MemberInfo* m = member.empty() ? ci.defaultMember() : memberByName(ci, member);
  if (m == nullptr) raise(err::NoMember, member);
  return guardedCall(object, *m, kind, args, named);
}

Variant call(const ObjectRef& object, int32_t dispId, CallKind kind, std::span<Variant> args,
             std::span<NamedArg> named) {
  if (!object) raise(err::ObjectNotSet);
  const MemberInfo* m = dispId == 0 ? object->classInfo().defaultMember() : object->classInfo().member(dispId);
  if (m == nullptr) raise(err::NoMember);
  return guardedCall(object, *m, kind, args, named);
}

Variant get(const ObjectRef& object, std::string_view member, std::span<Variant> args) {
  return call(object, member, CallKind::Get, args);
}

void let(const ObjectRef& object, std::string_view member, const Variant& value) {
  Variant v[] = {value};
  call(object, member, CallKind::Let, v);
}

void set(const ObjectRef& object, std::string_view member, const ObjectRef& value) {
  Variant v[] = {Variant(value)};
  call(object, member, CallKind::Set, v);
}

Variant defaultValue(const ObjectRef& object) {
  if (!object) raise(err::ObjectNotSet);
  const MemberInfo* m = object->classInfo().defaultMember();
  if (m == nullptr) raise(err::NoMember);
  return guardedCall(object, *m, CallKind::Get, {}, {});
}

Connection connect(const ObjectRef& source, std::string_view event, EventHandler handler) {
  if (!source) raise(err::ObjectNotSet);
  const EventInfo* e = source->classInfo().event(event);
  if (e == nullptr) raise(err::NoMember, event);
  return e->connect(*source, std::move(handler));
}

}  // namespace dispatch
}  // namespace zrv
