// Declaring a class's late-bound surface next to the class.
//
// A class lists its members once, in slot order, with one short line each; the argument
// conversions, by-reference write-backs, optional defaults and the member table used by
// late-bound callers all follow from the C++ signatures:
//
//   // header
//   class cls_Sample : public zrv::Object {
//     ZRV_OBJECT(cls_Sample)
//    public:
//     int32_t COUNT() const;
//     std::string JOIN(const std::string& pSeparator, bool pTrim);
//     bool UNPACK(const std::string& pText, zrv::ParamArray rData);
//     zrv::Event<const std::string&, bool&> Changed;
//   };
//
//   // source
//   ZRV_CLASS(cls_Sample, "ZRV_Stavik", zrv::ClassKind::Creatable, "{...clsid...}") {
//     c.get("COUNT", &cls_Sample::COUNT);
//     c.method("JOIN", &cls_Sample::JOIN, {"pSeparator", zrv::opt("pTrim", true)});
//     c.method("UNPACK", &cls_Sample::UNPACK, {"pText", "rData"});
//     c.event("Changed", &cls_Sample::Changed, {"pName", "pcCancel"});
//   }
//
// Parameter types: int16_t, int32_t, uint8_t, float, double, bool, Currency, Date, Decimal,
// std::string, Variant, ObjectRef and Ref<T> by value or const reference; the same as non-const
// references for by-reference parameters; ParamArray for a parameter array (last). Return types:
// the same, or void.
#pragma once

#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/ClassInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Error.h"
#include "platform/Object.h"

namespace zrv {

// The arguments of a parameter array; elements may be references into the caller's variables,
// so write them with let().
using ParamArray = std::span<Variant>;

// A parameter declaration: a name, optionally marked optional with a default value.
struct ParamDecl {
  ParamDecl(const char* n) : name(n) {}  // NOLINT: a plain name is a required parameter
  ParamDecl(std::string n, bool isOptional, std::optional<Variant> d)
      : name(std::move(n)), optional(isOptional), defaultValue(std::move(d)) {}
  std::string name;
  bool optional = false;
  std::optional<Variant> defaultValue;
};

// Optional parameter without default: a Variant parameter receives Missing, others their type's
// zero value.
inline ParamDecl opt(std::string name) { return ParamDecl(std::move(name), true, std::nullopt); }
inline ParamDecl opt(std::string name, Variant defaultValue) {
  return ParamDecl(std::move(name), true, std::move(defaultValue));
}

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<std::shared_ptr<T>> : std::true_type {
  using element = T;
};

// How one C++ value type reads from a variant.
template <class T>
struct ValueOf;
#define ZRV_VALUE_OF(CppType, Code, Name, Expr, Zero)                   \
  template <>                                                          \
  struct ValueOf<CppType> {                                            \
    static constexpr VarType type = Code;                              \
    static const char* name() { return Name; }                         \
    static CppType from(const Variant& v) { return Expr; }             \
    static CppType zero() { return Zero; }                             \
  };
ZRV_VALUE_OF(int16_t, VarType::Integer, "Integer", v.toInteger(), 0)
ZRV_VALUE_OF(int32_t, VarType::Long, "Long", v.toLong(), 0)
ZRV_VALUE_OF(uint8_t, VarType::Byte, "Byte", v.toByte(), 0)
ZRV_VALUE_OF(float, VarType::Single, "Single", v.toSingle(), 0)
ZRV_VALUE_OF(double, VarType::Double, "Double", v.toDouble(), 0)
ZRV_VALUE_OF(bool, VarType::Boolean, "Boolean", v.toBool(), false)
ZRV_VALUE_OF(Currency, VarType::Currency, "Currency", v.toCurrency(), Currency{})
ZRV_VALUE_OF(Date, VarType::Date, "Date", v.toDate(), Date{})
ZRV_VALUE_OF(Decimal, VarType::Decimal, "Decimal", v.toDecimal(), Decimal{})
ZRV_VALUE_OF(std::string, VarType::String, "String", v.toString(), std::string())
ZRV_VALUE_OF(Variant, VarType::Variant, "Variant", v.value(), Variant::missing())
ZRV_VALUE_OF(ObjectRef, VarType::Object, "Object", v.toObject(), ObjectRef())
#undef ZRV_VALUE_OF

template <class T>
  requires IsRef<T>::value
struct ValueOf<T> {
  using E = typename IsRef<T>::element;
  static constexpr VarType type = VarType::Object;
  static const char* name() { return "Object"; }
  static T from(const Variant& v) {
    ObjectRef o = v.toObject();
    if (!o) return nullptr;
    T t = std::dynamic_pointer_cast<E>(o);
    if (!t) raise(err::TypeMismatch);
    return t;
  }
  static T zero() { return nullptr; }
};

// How one C++ parameter receives its argument and writes a by-reference result back.
template <class P>
struct Param {
  using T = std::remove_cvref_t<P>;
  using Holder = T;
  static constexpr bool byRef = false;
  static Holder acquire(Variant* slot) { return slot ? ValueOf<T>::from(*slot) : ValueOf<T>::zero(); }
  static const T& pass(Holder& h) { return h; }
  static void release(Variant*, Holder&) {}
};

template <class T>
struct Param<T&> {
  static_assert(!std::is_const_v<T>);
  using Holder = T;
  static constexpr bool byRef = true;
  static Holder acquire(Variant* slot) { return slot ? ValueOf<T>::from(*slot) : ValueOf<T>::zero(); }
  static T& pass(Holder& h) { return h; }
  static void release(Variant* slot, Holder& h) {
    if (slot) slot->let(Variant(std::move(h)));
  }
};

template <class T>
struct Param<const T&> : Param<T> {};

// A by-reference Variant works on the caller's variant itself when it is one.
template <>
struct Param<Variant&> {
  struct Holder {
    Variant temp;
    Variant* target = nullptr;  // the caller's variant, or nullptr to work on temp
    bool writeBack = false;
  };
  static constexpr bool byRef = true;
  static Holder acquire(Variant* slot);
  static Variant& pass(Holder& h) { return h.target ? *h.target : h.temp; }
  static void release(Variant* slot, Holder& h) {
    if (h.writeBack && slot) slot->let(h.temp);
  }
};

template <>
struct Param<ParamArray> {
  using Holder = ParamArray;
  static constexpr bool byRef = false;
  static Holder acquire(Variant*) { return {}; }
  static ParamArray pass(Holder& h) { return h; }
  static void release(Variant*, Holder&) {}
};

template <class T>
Variant toVariant(T&& v) {
  using D = std::remove_cvref_t<T>;
  if constexpr (IsRef<D>::value) {
    using E = typename IsRef<D>::element;
    if constexpr (std::is_base_of_v<Object, E>)
      return Variant(ObjectRef(std::forward<T>(v)));
    else  // an interface: the object that implements it
      return Variant(std::dynamic_pointer_cast<Object>(v));
  } else {
    return Variant(std::forward<T>(v));
  }
}

template <class P>
ParamInfo paramInfo(const ParamDecl& d) {
  ParamInfo p;
  p.name = d.name;
  p.optional = d.optional;
  p.defaultValue = d.defaultValue;
  if constexpr (std::is_same_v<std::remove_cvref_t<P>, ParamArray>) {
    p.paramArray = true;
    p.optional = true;
    p.byRef = true;
    p.type = VarType::Variant;
    p.typeName = "Variant()";
  } else {
    using T = std::remove_cvref_t<P>;
    p.byRef = Param<P>::byRef;
    p.type = ValueOf<T>::type;
    if constexpr (IsRef<T>::value && !std::is_same_v<T, ObjectRef>)
      p.typeName = "Object";
    else
      p.typeName = ValueOf<T>::name();
  }
  return p;
}

template <class R>
void setReturn(Accessor& a) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_void_v<T>) {
    a.returnType = VarType::Empty;
  } else {
    a.returnType = ValueOf<T>::type;
    a.returnTypeName = ValueOf<T>::name();
  }
}

template <class C>
C& self(Object& o) {
  if constexpr (requires { static_cast<C&>(o); })
    return static_cast<C&>(o);
  else
    return dynamic_cast<C&>(o);
}

template <class C, class R, class... A, class F, size_t... I>
Variant invokeWith(F fn, Object& o, CallFrame& f, std::index_sequence<I...>) {
  std::tuple<typename Param<A>::Holder...> holders{Param<A>::acquire(f.slots[I])...};
  // The parameter array takes the remaining arguments as they are.
  (
      [&] {
        if constexpr (std::is_same_v<std::remove_cvref_t<A>, ParamArray>) std::get<I>(holders) = f.rest;
      }(),
      ...);
  if constexpr (std::is_void_v<R>) {
    (self<C>(o).*fn)(Param<A>::pass(std::get<I>(holders))...);
    (Param<A>::release(f.slots[I], std::get<I>(holders)), ...);
    return Variant();
  } else {
    Variant result = toVariant((self<C>(o).*fn)(Param<A>::pass(std::get<I>(holders))...));
    (Param<A>::release(f.slots[I], std::get<I>(holders)), ...);
    return result;
  }
}

// Fills an accessor from a member function pointer.
template <class C, class R, class... A, class F>
Accessor makeAccessor(F fn, std::initializer_list<ParamDecl> decls, const char* what) {
  if (decls.size() != sizeof...(A)) throw std::logic_error(std::string("parameter names do not match ") + what);
  Accessor a;
  const ParamDecl* d = decls.begin();
  size_t i = 0;
  ((a.params.push_back(paramInfo<A>(d[i])), ++i), ...);
  for (size_t k = 0; k + 1 < a.params.size(); ++k)
    if (a.params[k].paramArray) throw std::logic_error(std::string("parameter array not last in ") + what);
  setReturn<R>(a);
  a.call = [fn](Object& o, CallFrame& f) {
    return invokeWith<C, R, A...>(fn, o, f, std::index_sequence_for<A...>{});
  };
  return a;
}

template <class C, class R, class... A>
Accessor accessor(R (C::*fn)(A...), std::initializer_list<ParamDecl> d, const char* what) {
  return makeAccessor<C, R, A...>(fn, d, what);
}
template <class C, class R, class... A>
Accessor accessor(R (C::*fn)(A...) const, std::initializer_list<ParamDecl> d, const char* what) {
  return makeAccessor<C, R, A...>(fn, d, what);
}

// Event parameters as variants for a late-bound handler.
template <class A>
Variant eventArg(A& a) {
  using T = std::remove_cvref_t<A>;
  if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> &&
                requires(T& t) { Variant::ref(t); })
    return Variant::ref(a);
  else
    return toVariant(static_cast<const T&>(a));
}

template <class A>
void eventWriteBack(A& a, const Variant& v) {
  using T = std::remove_cvref_t<A>;
  if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> &&
                !requires(T& t) { Variant::ref(t); })
    a = ValueOf<T>::from(v);  // by-reference parameters of a type a reference cannot point to
  else
    (void)a, (void)v;
}

}  // namespace detail

// Builds a class's member table; handed to the body of ZRV_CLASS as `c`.
template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class F>
  ClassBuilder& method(const char* name, F fn, std::initializer_list<ParamDecl> params = {}) {
    info_.addMember(name).method = detail::accessor(fn, params, name);
    return *this;
  }
  // A read-only property; parameters are its indexes.
  template <class G>
  ClassBuilder& get(const char* name, G getter, std::initializer_list<ParamDecl> params = {}) {
    info_.addMember(name).get = detail::accessor(getter, params, name);
    return *this;
  }
  // A property with get and let; the letter takes the indexes and then the new value.
  template <class G, class L>
  ClassBuilder& prop(const char* name, G getter, L letter, std::initializer_list<ParamDecl> params = {}) {
    MemberInfo& m = info_.addMember(name);
    m.get = detail::accessor(getter, params, name);
    std::vector<ParamDecl> withValue(params);
    withValue.emplace_back("pValue");
    m.let = letAccessor(letter, withValue, name);
    return *this;
  }
  // A property with get and set (object references).
  template <class G, class S>
  ClassBuilder& propSet(const char* name, G getter, S setter, std::initializer_list<ParamDecl> params = {}) {
    MemberInfo& m = info_.addMember(name);
    m.get = detail::accessor(getter, params, name);
    std::vector<ParamDecl> withValue(params);
    withValue.emplace_back("pValue");
    m.set = letAccessor(setter, withValue, name);
    return *this;
  }
  // A public field: get and let, or get and set for object fields.
  template <class T>
  ClassBuilder& field(const char* name, T C::*member) {
    MemberInfo& m = info_.addMember(name);
    Accessor g;
    detail::setReturn<T>(g);
    g.call = [member](Object& o, CallFrame&) { return detail::toVariant(detail::self<C>(o).*member); };
    Accessor l;
    l.params.push_back(detail::paramInfo<T>(ParamDecl("pValue")));
    l.call = [member](Object& o, CallFrame& f) {
      detail::self<C>(o).*member = detail::Param<T>::acquire(f.slots[0]);
      return Variant();
    };
    m.get = std::move(g);
    if (detail::ValueOf<T>::type == VarType::Object)
      m.set = std::move(l);
    else
      m.let = std::move(l);
    return *this;
  }
  template <class... A>
  ClassBuilder& event(const char* name, Event<A...> C::*member, std::initializer_list<ParamDecl> params = {}) {
    if (params.size() != sizeof...(A)) throw std::logic_error(std::string("parameter names do not match ") + name);
    EventInfo e;
    e.name = name;
    const ParamDecl* d = params.begin();
    size_t i = 0;
    ((e.params.push_back(detail::paramInfo<A>(d[i])), ++i), ...);
    e.connect = [member](Object& o, EventHandler h) {
      return (detail::self<C>(o).*member).connect([h](A... args) {
        Variant vs[] = {detail::eventArg<A>(args)..., Variant()};
        h(std::span<Variant>(vs, sizeof...(A)));
        size_t k = 0;
        (detail::eventWriteBack<A>(args, vs[k++]), ...);
      });
    };
    info_.addEvent(std::move(e));
    return *this;
  }
  ClassBuilder& defaultMember(const char* name) {
    info_.setDefaultMember(name);
    return *this;
  }
  // The identifier the interface fixes for a declared member; dispatch::call finds it by this
  // number as well as by its slot.
  ClassBuilder& id(const char* name, int32_t fixedId) {
    info_.setFixedId(name, fixedId);
    return *this;
  }
  ClassBuilder& implements(const char* interfaceName) {
    info_.addInterface(interfaceName);
    return *this;
  }

 private:
  template <class F>
  static Accessor letAccessor(F fn, const std::vector<ParamDecl>& decls, const char* name) {
    return letFrom(fn, decls, name);
  }
  // K is C or a class C derives from (members shared by several classes' tables).
  template <class K, class R, class... A>
  static Accessor letFrom(R (K::*fn)(A...), const std::vector<ParamDecl>& decls, const char* name) {
    return build<K, R, A...>(fn, decls, name);
  }
  template <class K, class R, class... A, class F>
  static Accessor build(F fn, const std::vector<ParamDecl>& decls, const char* name) {
    if (decls.size() != sizeof...(A)) throw std::logic_error(std::string("parameter names do not match ") + name);
    Accessor a;
    size_t i = 0;
    ((a.params.push_back(detail::paramInfo<A>(decls[i])), ++i), ...);
    detail::setReturn<R>(a);
    a.call = [fn](Object& o, CallFrame& f) {
      return detail::invokeWith<K, R, A...>(fn, o, f, std::index_sequence_for<A...>{});
    };
    return a;
  }

  ClassInfo& info_;
};

namespace detail {
template <class C>
std::function<std::shared_ptr<Object>()> factoryFor(ClassKind kind) {
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
    if (kind != ClassKind::NotCreatable) return [] { return std::static_pointer_cast<Object>(std::make_shared<C>()); };
  }
  (void)kind;
  return {};
}
// Builds and registers a class's table once; the table lives as long as the process.
template <class C>
const ClassInfo& defineClass(const char* name, const char* library, ClassKind kind, const char* clsid,
                             const char* iid, void (*describe)(ClassBuilder<C>&)) {
  auto parsed = [](const char* text, const std::string& seed) {
    if (text != nullptr && *text != '\0') {
      auto g = Guid::parse(text);
      if (!g) throw std::logic_error(std::string("bad class identifier ") + text);
      return *g;
    }
    return Guid::fromName(seed);
  };
  auto* info = new ClassInfo(name, library, kind, parsed(clsid, std::string(library) + "." + name),
                             parsed(iid, std::string(library) + "._" + name));
  ClassBuilder<C> builder(*info);
  describe(builder);
  info->setFactory(factoryFor<C>(kind));
  ClassRegistry::instance().add(*info);
  return *info;
}
}  // namespace detail

}  // namespace zrv

// Inside the class body: declares the class's member table.
#define ZRV_OBJECT(Cls)                                                                     \
 public:                                                                                    \
  static const ::zrv::ClassInfo& staticClassInfo();                                        \
  const ::zrv::ClassInfo& classInfo() const override { return Cls::staticClassInfo(); }    \
                                                                                            \
 private:

// In the source file: defines the table; the block that follows lists the members with `c`.
// The class is registered when its library is loaded.
#define ZRV_CLASS_IID(Cls, Library, Kind, Clsid, Iid)                                                   \
  static void zrv_describe_##Cls(::zrv::ClassBuilder<Cls>& c);                                         \
  const ::zrv::ClassInfo& Cls::staticClassInfo() {                                                     \
    static const ::zrv::ClassInfo& info =                                                              \
        ::zrv::detail::defineClass<Cls>(#Cls, Library, Kind, Clsid, Iid, &zrv_describe_##Cls);          \
    return info;                                                                                       \
  }                                                                                                    \
  [[maybe_unused]] static const ::zrv::ClassInfo& zrv_registered_##Cls = Cls::staticClassInfo();       \
  static void zrv_describe_##Cls([[maybe_unused]] ::zrv::ClassBuilder<Cls>& c)

#define ZRV_CLASS(Cls, Library, Kind, Clsid) ZRV_CLASS_IID(Cls, Library, Kind, Clsid, "")
