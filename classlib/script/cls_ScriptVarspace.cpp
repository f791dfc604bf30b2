/*
 * Keeps an ordered list of script variables and carries out lookups, definitions and assignments
 * on it. A name is parsed once into a Lookup, which is offered to the entries from position 1 up
 * until one reports it found; definition and assignment build on the same walk. Defining appends a
 * variable only when nothing resolves the name, and passes a dotted name on to the sub-script of
 * its class. Assigning needs an existing variable whose sort fits the value. A refused definition
 * or assignment goes to scriptReport and returns without storing anything.
 */
#include "classlib/script/cls_ScriptVarspace.h"

#include <cmath>

#include "classlib/Library.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "platform/Text.h"

namespace zrv::stavik {

// The parameter lists repeat the C++ signatures: opt marks what a caller may leave out, as the
// default arguments in the header do, so both need to change together.
ZRV_CLASS(cls_ScriptVarspace, kLibrary, ClassKind::Creatable, "") {
  c.propSet("DATA", &cls_ScriptVarspace::DATA, ownedBy<cls_ScriptVarspace>(&cls_ScriptVarspace::setDATA));
  c.propSet("DATABASE", &cls_ScriptVarspace::DATABASE,
            ownedBy<cls_ScriptVarspace>(&cls_ScriptVarspace::setDATABASE));
  using C = cls_ScriptVarspace;
  c.get("count", &C::count);
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CREATE", &cls_ScriptVarspace::CREATE);
  c.method("DEFINE", &cls_ScriptVarspace::DEFINE, {"pType", "pName", opt("pContent")});
  c.method("ASSIGN", &cls_ScriptVarspace::ASSIGN, {"pName", opt("pContent")});
  c.method("CLEAR", &cls_ScriptVarspace::CLEAR);
  c.method("IMPORT", &cls_ScriptVarspace::IMPORT, {"pOriginal"});
  c.method("EXISTS", &cls_ScriptVarspace::EXISTS, {"pID"});
  c.method("VAR", &cls_ScriptVarspace::VAR, {"pID"});
  c.method("REORDER", &cls_ScriptVarspace::REORDER, {"pParent"});
  c.method("ASSIGNSUBSCRIPT", &cls_ScriptVarspace::ASSIGNSUBSCRIPT, {"pName", opt("pSubScript")});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

cls_ScriptVarspace::cls_ScriptVarspace() = default;

Ref<cls_ScriptVar> cls_ScriptVarspace::entry(int32_t position) const { return itemAt(position); }

Ref<cls_ScriptVar> cls_ScriptVarspace::at(double position) const {
  // Written as a negated test so that NaN is refused too. The upper bound is checked before
  // rounding: with 3 entries, 3.2 gives null although it would round to 3.
  if (!(position > 0) || position > size()) return nullptr;
  const double r = std::nearbyint(position);  // half to even in the default rounding mode
  // Positions up to 0.5 round to 0, which is no entry; 2.5 gives entry 2.
  if (r < 1) return nullptr;
  return entry(static_cast<int32_t>(r));
}

namespace {

// Anything but a string counts as a position, so the number 7 means the seventh entry while "7" is
// looked up as a name.
bool varspaceIsPosition(const Variant& v) { return !v.isString(); }

}  // namespace

bool cls_ScriptVarspace::has(const std::string& name) {
  // One Lookup serves all entries, so an element index in the name is not evaluated again for each
  // of them.
  cls_ScriptVar::Lookup l(name);
  for (int32_t i = 1; i <= size(); ++i) {
    bool found = false;
    entry(i)->resolve(l, false, found);
    if (found) return true;
  }
  return false;
}

Ref<cls_ScriptVar> cls_ScriptVarspace::find(const std::string& name) {
  cls_ScriptVar::Lookup l(name);
  return find(l);
}

Ref<cls_ScriptVar> cls_ScriptVarspace::findPlain(std::string_view name) const {
  // Compares whole names exactly and never calls resolve, so a member or element path finds
  // nothing here unless a variable bears that very text as its name.
  for (const ObjectRef& o : entries()) {
    auto* v = static_cast<cls_ScriptVar*>(o.get());
    if (v && v->name() == name) return std::static_pointer_cast<cls_ScriptVar>(o);
  }
  return nullptr;
}

Ref<cls_ScriptVar> cls_ScriptVarspace::find(cls_ScriptVar::Lookup& l) {
  for (int32_t i = 1; i <= size(); ++i) {
    bool found = false;
    Ref<cls_ScriptVar> v = entry(i)->resolve(l, true, found);
    // The found flag decides, not the pointer: an entry that claims the name ends the search even
    // if it yields null, and later entries are not asked.
    if (found) return v;
  }
  return nullptr;
}

bool cls_ScriptVarspace::EXISTS(const Variant& pID) {
  if (varspaceIsPosition(pID)) {
    double p = 0;
    try {
      p = pID.toDouble();
    } catch (const Error&) {
      return false;
    }
    return p > 0 && p <= size();
  }
  return has(pID.toString());
}

// Only a failed name lookup is reported; a position out of range, or a value that does not convert
// to a number, quietly gives null.
Ref<cls_ScriptVar> cls_ScriptVarspace::VAR(const Variant& pID) {
  if (varspaceIsPosition(pID)) {
    try {
      return at(pID.toDouble());
    } catch (const Error&) {
      return nullptr;
    }
  }
  Ref<cls_ScriptVar> v = find(pID.toString());
  if (!v) scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_CommandOrVarUnknown);
  return v;
}

// DEFINE and IMPORT fill the variable in after this call, so the list must hold the very object
// that is returned.
Ref<cls_ScriptVar> cls_ScriptVarspace::CREATE() {
  auto v = make<cls_ScriptVar>();
  append(v);
  return v;
}

namespace {

// Guards the static casts to cls_Script in DEFINE and assignTo. An object value can hold no
// object, hence the test before the type name is read.
bool varspaceIsScript(const Variant& v) {
  return v.isObject() && v.objectRef() && upper(v.objectRef()->typeName()) == "CLS_SCRIPT";
}

}  // namespace

void cls_ScriptVarspace::DEFINE(int32_t pType, const std::string& pName, const Variant& pContent) {
  Ref<cls_ScriptVar> target;
  {
    cls_ScriptVar::Lookup l(pName);
    bool found = false;
    for (int32_t i = 1; i <= size() && !found; ++i) target = entry(i)->resolve(l, true, found);
    if (found) {
      // Redefinition is allowed only with the same sort; the variable then keeps its place in the
      // list and is filled again below.
      if (!target || target->SORT() != pType) {
        scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_RedefinitionWithWrongType);
        return;
      }
    } else {
      // Clears whatever the last entry left in target, since null is what leads to the creation
      // branch.
      target.reset();
    }
  }
  if (!target) {
    // Matches any one of the three characters. "A.B.C" splits at the first dot into owner "A" and
    // member "B.C", which A's sub-script defines in turn. "x[2]" has no dot, so the base is the
    // whole name that has just failed to resolve, and the call ends in the report below.
    if (pName.find_first_of("[.]") != std::string::npos) {
      const std::string base = pName.substr(0, pName.find('.'));
      const std::string member = pName.find('.') == std::string::npos ? std::string() : pName.substr(pName.find('.') + 1);
      Ref<cls_ScriptVar> owner = find(base);
      if (!owner) {
        scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_ClassNotYetDeclared, base);
        return;
      }
      if (owner->SORT() != ID_VarSort_Class || !owner->SUBSCRIPT()) {
        scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_NotAClass, base);
        return;
      }
      owner->SUBSCRIPT()->DEFINE(pType, member, pContent);
      return;
    }
    target = CREATE();
    target->letNAME(pName);
  }
  target->letSORT(pType);
  const Variant& c = pContent.deref();
  if (varspaceIsScript(c)) {
    // The script is copied into a new one, so the variable does not share the caller's script.
    auto copy = make<cls_Script>();
    copy->DATA()->COPY(std::static_pointer_cast<cls_Script>(c.objectRef()));
    target->setSUBSCRIPT(copy);
  } else {
    target->content() = c;
  }
}

void cls_ScriptVarspace::ASSIGN(const std::string& pName, const Variant& pContent) {
  Ref<cls_ScriptVar> target = find(pName);
  if (!target) {
    scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_CommandOrVarUnknown, pName);
    return;
  }
  // The local reference keeps the variable alive during the store, as assignTo requires of its
  // caller.
  assignTo(*target, pContent);
}

void cls_ScriptVarspace::assignTo(cls_ScriptVar& target, const Variant& pContent) {
  const Variant& c = pContent.deref();
  const int32_t sort = target.SORT();
  // Numbers fit only Long and Double sorts, and strings only String: the text "5" for a Long
  // variable is reported, not converted. Arrays and the remaining value types pass this check
  // whatever the sort.
  bool fits = true;
  switch (c.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
      fits = !c.isArray() ? (sort == ID_VarSort_Long || sort == ID_VarSort_Double) : true;
      break;
    case VarType::String:
      fits = !c.isArray() ? sort == ID_VarSort_String : true;
      break;
    default:
      break;
  }
  if (!fits) {
    scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_WrongType);
    return;
  }
  // A variable that already has a sub-script accepts nothing but another script; without one, any
  // fitting value is stored through ASSIGN.
  if (!target.SUBSCRIPT()) {
    target.ASSIGN(c);
  } else if (varspaceIsScript(c)) {
    target.ASSIGNSUBSCRIPT(std::static_pointer_cast<cls_Script>(c.objectRef()));
  } else {
    scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_WrongType);
  }
}

void cls_ScriptVarspace::ASSIGNSUBSCRIPT(const std::string& pName, const Ref<cls_Script>& pSubScript) {
  Ref<cls_ScriptVar> target = find(pName);
  if (!target) {
    scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_CommandOrVarUnknown);
    return;
  }
  // Gives a sub-script only to a variable that has none yet; replacing one goes through ASSIGN.
  // The caller's script is passed on without the copy DEFINE makes.
  if (target->SUBSCRIPT()) {
    scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_WrongType);
    return;
  }
  target->ASSIGNSUBSCRIPT(pSubScript);
}

void cls_ScriptVarspace::IMPORT(const Ref<cls_ScriptVar>& pOriginal) {
  auto v = CREATE();
  // With no original, the new entry stays in the list as an empty variable.
  if (pOriginal) v->DATA()->COPY(pOriginal);
}

void cls_ScriptVarspace::REORDER(const Ref<cls_Script>& pParent) {
  for (int32_t i = 1; i <= size(); ++i)
    if (Ref<cls_Script> s = entry(i)->SUBSCRIPT()) s->REORDER(pParent);
}



void cls_ScriptVarspace::databaseSearch(int32_t& rRet, const Variant& pID) {
  // 0 means not found, as positions start at 1; with several matches the first one wins.
  rRet = 0;
  const Variant& id = pID.deref();
  if (id.isString()) {
    // Both sides are trimmed and put in capitals, so " ab " finds the identifier "AB".
    const std::string wanted = upper(std::string(cls_ScriptTool::trim(id.stringRef())));
    for (int32_t i = 1; i <= size(); ++i) {
      std::string text;
      try {
        text = entry(i)->DATA()->ID().toString();
      } catch (const Error&) {
        // An identifier with no text form cannot match a text, so the entry is passed over instead
        // of ending the search.
        continue;
      }
      if (upper(std::string(cls_ScriptTool::trim(text))) == wanted) {
        rRet = i;
        return;
      }
    }
    return;
  }
  // A number is compared with the identifiers here and is not taken as a position, unlike in VAR
  // and EXISTS.
  for (int32_t i = 1; i <= size(); ++i) {
    if (entry(i)->DATA()->ID().equals(id)) {
      rRet = i;
      return;
    }
  }
}


}  // namespace zrv::stavik
