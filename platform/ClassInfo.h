// What the runtime knows about a class: its names, identifiers, kind, members and events.
//
// One ClassInfo per class, built once from the class's declaration (Declare.h) and never freed.
// Members keep the order in which they were declared, which is their slot order in the type
// library; lookups by name ignore case. The class registry (ClassRegistry.h) indexes these for
// creation by name, and Dispatch.h calls through them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Events.h"
#include "platform/Guid.h"
#include "platform/Text.h"
#include "platform/Variant.h"

namespace zrv {

class Object;

// The platform's call kinds (CallByName's VbCallType values).
enum class CallKind : uint8_t { Method = 1, Get = 2, Let = 4, Set = 8 };

enum class ClassKind : uint8_t {
  Creatable,     // clients create it by name
  NotCreatable,  // handed out by other objects; creating it by name fails with 429
  Global,        // one instance per thread whose members are usable without naming it
};

struct ParamInfo {
  std::string name;
  VarType type = VarType::Variant;
  bool byRef = false;
  bool optional = false;
  bool paramArray = false;
  std::optional<Variant> defaultValue;
  std::string typeName;  // declared type as text ("Long", "String", "cls_File", "Variant")
};

// The arguments of one call after named and positional arguments have been matched to the
// parameters: slots[i] is the argument of parameter i, or nullptr when it was left out; rest holds
// the arguments of a parameter array.
struct CallFrame {
  std::span<Variant*> slots;
  std::span<Variant> rest;
};

struct Accessor {
  std::vector<ParamInfo> params;
  VarType returnType = VarType::Empty;
  std::string returnTypeName;
  std::function<Variant(Object&, CallFrame&)> call;
  explicit operator bool() const { return static_cast<bool>(call); }
};

struct MemberInfo {
  std::string name;
  int32_t dispId = 0;  // slot order, from 1
  // The identifier the class's interface fixes for the member (0: none, the slot stands for it).
  int32_t fixedId = 0;
  Accessor method;
  Accessor get;
  Accessor let;
  Accessor set;
};

// A late-bound event handler receives the parameters as variants; by-reference parameters arrive
// as references and are written with let().
using EventHandler = std::function<void(std::span<Variant>)>;

struct EventInfo {
  std::string name;
  std::vector<ParamInfo> params;
  std::function<Connection(Object&, EventHandler)> connect;
};

class ClassInfo {
 public:
  ClassInfo(std::string name, std::string library, ClassKind kind, Guid clsid, Guid iid);

  const std::string& name() const { return name_; }
  const std::string& library() const { return library_; }
  // "library.class", the programmatic identifier.
  const std::string& progId() const { return progId_; }
  const Guid& clsid() const { return clsid_; }
  const Guid& iid() const { return iid_; }
  ClassKind kind() const { return kind_; }

  const std::vector<MemberInfo>& members() const { return members_; }
  const MemberInfo* member(std::string_view name) const;
  // By the member's fixed identifier, else by its slot.
  const MemberInfo* member(int32_t dispId) const;
  const MemberInfo* defaultMember() const;
  const std::vector<EventInfo>& events() const { return events_; }
  const EventInfo* event(std::string_view name) const;
  // Names of the interfaces the class implements ("tmp_Data").
  const std::vector<std::string>& interfaces() const { return interfaces_; }

  // Creates an instance (Creatable and Global classes); empty for others.
  const std::function<std::shared_ptr<Object>()>& factory() const { return factory_; }

  // Building (Declare.h); not for use after the class is registered.
  MemberInfo& addMember(std::string_view name);
  void addEvent(EventInfo e);
  void setDefaultMember(std::string_view name);
  // Gives a declared member the identifier its interface fixes.
  void setFixedId(std::string_view name, int32_t id);
  void setFactory(std::function<std::shared_ptr<Object>()> f) { factory_ = std::move(f); }
  void addInterface(std::string name) { interfaces_.push_back(std::move(name)); }

 private:
  std::string name_;
  std::string library_;
  std::string progId_;
  ClassKind kind_;
  Guid clsid_;
  Guid iid_;
  std::vector<MemberInfo> members_;
  std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual> index_;
  std::vector<EventInfo> events_;
  int32_t defaultMember_ = -1;
  std::unordered_map<int32_t, size_t> fixedIds_;
  std::vector<std::string> interfaces_;
  std::function<std::shared_ptr<Object>()> factory_;
};

}  // namespace zrv
