// Calling members by name at run time (late binding).
//
// The object factory, the script language, the dialog bridge and forms, command strings and
// automation reach members by name. A call names the member without regard to case and passes
// positional arguments, named arguments ("Replace:=2") and references to the caller's variables
// (Variant::ref) for by-reference parameters; each argument is converted to the declared type
// (error 13 when it cannot be), left-out optional parameters take their defaults, and an unknown
// member gives error 438. Only a property without parameters hands surplus arguments on to the
// default member of its result; a method given more arguments than it has parameters gives 450
// before it runs. A member that runs out of memory (std::bad_alloc) gives error 7, the only form
// a late-bound caller knows. Direct C++ calls do not come through here.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Variant.h"

namespace zrv {

struct NamedArg {
  std::string name;
  Variant value;
};

namespace dispatch {

// CallByName. An empty member name calls the default member. Positional arguments may be
// modified in place when they are passed to by-reference parameters.
Variant call(const ObjectRef& object, std::string_view member, CallKind kind, std::span<Variant> args = {},
             std::span<NamedArg> named = {});
// The same by number: a fixed identifier the class gave the member (ClassBuilder::id), else its
// slot (ClassInfo::member(name)->dispId), for callers that look up once.
Variant call(const ObjectRef& object, int32_t dispId, CallKind kind, std::span<Variant> args = {},
             std::span<NamedArg> named = {});

// Convenience forms.
Variant get(const ObjectRef& object, std::string_view member, std::span<Variant> args = {});
void let(const ObjectRef& object, std::string_view member, const Variant& value);
void set(const ObjectRef& object, std::string_view member, const ObjectRef& value);
template <class... A>
Variant invoke(const ObjectRef& object, std::string_view member, A&&... args) {
  Variant list[] = {Variant(std::forward<A>(args))..., Variant()};
  return call(object, member, CallKind::Method, std::span<Variant>(list, sizeof...(A)));
}

// The value an object stands for: its default member read without arguments (438 without one).
Variant defaultValue(const ObjectRef& object);

// Connects a late-bound handler to an event by name (438 for an unknown event).
Connection connect(const ObjectRef& source, std::string_view event, EventHandler handler);

}  // namespace dispatch
}  // namespace zrv
