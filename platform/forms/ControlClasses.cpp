/*
 * Keeps one table of control factories, found by name without regard to case, and makes controls
 * from it. Each access takes the table's mutex. A dotted name the table lacks goes on to the class
 * registry. The table is never deleted, so static objects can use it during start-up and shutdown
 * alike.
 */
#include "platform/forms/ControlClasses.h"

#include <map>
#include <mutex>

#include "platform/ClassRegistry.h"
#include "platform/Text.h"

namespace zrv::forms {

namespace {

struct ControlClassTable {
  std::mutex mutex;
  std::map<std::string, ControlFactory, NoCaseLess> byName;
};

ControlClassTable& controlClassTable() {
  static ControlClassTable* table = new ControlClassTable;  // used by static registrations
  return *table;
}

// "VB.TextBox" and "TextBox" name the same intrinsic class.
std::string_view intrinsicName(std::string_view progId) {
  // "VB." alone stays as it is, so the lookup never gets an empty name from it.
  if (progId.size() > 3 && equalsNoCase(progId.substr(0, 3), "VB.")) return progId.substr(3);
  return progId;
}

}  // namespace

bool registerControlClass(std::string_view className, ControlFactory factory) {
  ControlClassTable& t = controlClassTable();
  std::lock_guard lock(t.mutex);
  t.byName[std::string(className)] = std::move(factory);
  return true;
}

bool isControlClass(std::string_view className) {
  ControlClassTable& t = controlClassTable();
  std::lock_guard lock(t.mutex);
  return t.byName.find(intrinsicName(className)) != t.byName.end();
}

std::vector<std::string> controlClassNames() {
  ControlClassTable& t = controlClassTable();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> out;
  for (const auto& [name, f] : t.byName) out.push_back(name);
  return out;
}

Ref<Control> createControl(std::string_view progIdOrClass) {
  // The factory is copied out under the lock and called after it is released. A factory that
  // itself creates or registers a control would otherwise lock the same mutex twice.
  ControlFactory factory;
  {
    ControlClassTable& t = controlClassTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(intrinsicName(progIdOrClass));
    if (it != t.byName.end()) factory = it->second;
  }
  if (factory) return factory();
  if (progIdOrClass.find('.') == std::string_view::npos) raise(err::CannotCreate, progIdOrClass);
  std::shared_ptr<Object> o = ClassRegistry::instance().create(progIdOrClass);
  auto c = std::dynamic_pointer_cast<Control>(o);
  if (!c) raise(err::TypeMismatch, progIdOrClass);
  return c;
}

}  // namespace zrv::forms
