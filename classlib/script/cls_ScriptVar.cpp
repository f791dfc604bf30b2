/*
 * Holds one script variable: its sort, name, content, parameters and, for a structured value, a
 * sub-script whose locals are the elements. EXISTS and FETCH split an identifier into a Lookup and
 * let resolve match the first part with the variable's own name, then pass the remainder to the
 * sub-script. ASSIGN and ASSIGNSUBSCRIPT switch between a plain content and a sub-script. The data
 * handlers at the end store, read, copy, pack and unpack the same five parts, and the order used
 * for writing has to match the one used for reading.
 */
#include "classlib/script/cls_ScriptVar.h"

#include <cmath>

#include "classlib/Library.h"
#include "classlib/data/cls_VAR.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"
#include "classlib/script/cls_Math.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "platform/Release.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ScriptVar, kLibrary, ClassKind::Creatable, "") {
  c.prop("SORT", &cls_ScriptVar::SORT, &cls_ScriptVar::letSORT);
  c.prop("NAME", &cls_ScriptVar::NAME, &cls_ScriptVar::letNAME);
  c.prop("CONTENT", &cls_ScriptVar::CONTENT, &cls_ScriptVar::letCONTENT);
  c.propSet("DATA", &cls_ScriptVar::DATA, ownedBy<cls_ScriptVar>(&cls_ScriptVar::setDATA));
  c.method("FETCH", &cls_ScriptVar::FETCH, {"pIdentifier"});
  c.method("EXISTS", &cls_ScriptVar::EXISTS, {"pIdentifier"});
  c.method("GETSORT", &cls_ScriptVar::GETSORT, {"pTypeDef"});
  c.method("COPY", &cls_ScriptVar::COPY, {"pOther"});
  c.prop("PARAMETER", &cls_ScriptVar::PARAMETER, &cls_ScriptVar::letPARAMETER, {"pIndex"});
  c.method("PARAMETERS", &cls_ScriptVar::PARAMETERS);
  c.method("ASSIGN", &cls_ScriptVar::ASSIGN, {"pContent"});
  c.propSet("SUBSCRIPT", &cls_ScriptVar::SUBSCRIPT, &cls_ScriptVar::setSUBSCRIPT);
  c.method("ASSIGNSUBSCRIPT", &cls_ScriptVar::ASSIGNSUBSCRIPT, {"pSubScript"});
  c.method("ISVALUE", &cls_ScriptVar::ISVALUE);
  c.method("ISOBJECT", &cls_ScriptVar::ISOBJECT);
  c.implements("tmp_Data");
}

double scriptNumber(std::string_view text) { return cls_Math::value(text); }

// Entry 0 exists from the start; reading and unpacking also go back to one entry before they fill
// the list.
cls_ScriptVar::cls_ScriptVar() : params_(1) {}

cls_ScriptVar::~cls_ScriptVar() {
  // Sub-scripts and object values may own long chains of further scripts.
  if (sub_) releaseLater(std::move(sub_));
  // Objects and arrays are handed on because they may lead to further scripts; plain values simply
  // end with the variable.
  Variant& c = content();
  if (c.isObject() || c.isArray()) releaseLater(std::move(c));
  for (Variant& p : params_)
    if (p.isObject() || p.isArray()) releaseLater(std::move(p));
}

// "x" is plain. "a.b.c" gives base "a" and rest "b.c", split at the first point. "list.[2]" gives
// base "list" and rest "[2]", which marks an element access by position.
cls_ScriptVar::Lookup::Lookup(std::string_view identifier) : ident(identifier) {
  plain = identifier.find_first_of(".[]") == std::string_view::npos;
  const size_t dot = identifier.find('.');
  base = identifier.substr(0, dot);
  if (dot != std::string_view::npos) rest = identifier.substr(dot + 1);
  element = rest.size() >= 2 && rest.front() == '[' && rest.back() == ']';
}

// The caller may write through the reference unseen, so handing it out already counts as a change.
// The first call moves the plain value into a tracked one, which later calls reuse.
Variant& cls_ScriptVar::addressable() {
  ++revision_;
  if (!tracked_) tracked_ = std::make_unique<TrackedVariant>(std::move(plain_));
  return **tracked_;
}

int32_t cls_ScriptVar::elementCount() const { return sub_ ? sub_->LOCALS()->count() : 0; }

namespace {

double scriptVarIndex(std::string_view text) {
  // With a script running, the index is an expression solved by it: with i = 2, "[i+1]" gives 3.
  // Otherwise the text itself is read as a number.
  if (Ref<cls_Script> running = mdl_Global::vCurrentScript()) {
    Variant r;
    running->SOLVE(std::string(text), r);
    return scriptNumber(scriptValueText(r));
  }
  return scriptNumber(text);
}

}  // namespace

Ref<cls_ScriptVar> cls_ScriptVar::resolve(Lookup& l, bool wantVariable, bool& found) {
  found = false;
  if (l.plain) {
    found = l.ident == name_;
    return found ? std::static_pointer_cast<cls_ScriptVar>(shared_from_this()) : nullptr;
  }
  if (l.base != name_) return nullptr;
  if (l.element) {
    // Solving may run script code, so the result is kept in the Lookup and the index is not solved
    // again if the same Lookup is tried on another variable.
    if (!l.indexDone) {
      l.index = scriptVarIndex(l.rest.substr(1, l.rest.size() - 2));
      l.indexDone = true;
    }
    const int32_t n = elementCount();
    // Positions count from 1: with three locals, 3 is found, while 0 and 4 are not. Without a
    // sub-script the count is 0, so sub_ is set wherever it is used below.
    found = l.index >= 1 && l.index <= n;
    if (!found || !wantVariable) return nullptr;
    return sub_->LOCALS()->at(l.index);
  }
  if (!sub_) return nullptr;
  const std::string rest(l.rest);
  if (!wantVariable) {
    found = sub_->EXISTS(Variant(rest));
    return nullptr;
  }
  Ref<cls_ScriptVar> v = sub_->find(rest);
  found = v != nullptr;
  return v;
}

bool cls_ScriptVar::EXISTS(const std::string& pIdentifier) {
  Lookup l(pIdentifier);
  bool found = false;
  resolve(l, false, found);
  return found;
}

Ref<cls_ScriptVar> cls_ScriptVar::FETCH(const std::string& pIdentifier) {
  Lookup l(pIdentifier);
  bool found = false;
  return resolve(l, true, found);
}

int32_t cls_ScriptVar::GETSORT(const std::string& pTypeDef) {
  if (pTypeDef == "long") return ID_VarSort_Long;
  if (pTypeDef == "double") return ID_VarSort_Double;
  if (pTypeDef == "string") return ID_VarSort_String;
  if (pTypeDef == "void") return ID_VarSort_Void;
  if (pTypeDef == "mark") return ID_VarSort_Jumpmark;
  if (pTypeDef == "class") return ID_VarSort_Class;
  // An omitted type is valid and is not reported. The words above match in lower case only, so
  // "Long" ends in the report below.
  if (pTypeDef.empty()) return ID_VarSort_None;
  scriptReport(ID_ScriptErrorLevel_Parser, ID_ScriptError_InvalidVarType);
  return 0;
}

void cls_ScriptVar::COPY(const Ref<cls_ScriptVar>& pOther) { DATA()->COPY(pOther); }

Variant cls_ScriptVar::PARAMETER(int32_t pIndex) const {
  // Reading out of range raises nothing and answers the Integer -666, whereas letPARAMETER raises
  // on a negative index and extends the list for a high one.
  if (pIndex < 0 || pIndex > PARAMETERS()) return Variant(int16_t{-666});
  return params_[static_cast<size_t>(pIndex)];
}

void cls_ScriptVar::letPARAMETER(int32_t pIndex, const Variant& pValue) {
  if (pIndex < 0) raise(err::Subscript);
  // With entry 0 alone, setting index 3 makes four entries; 1 and 2 hold default values.
  if (pIndex > PARAMETERS()) params_.resize(static_cast<size_t>(pIndex) + 1);
  params_[static_cast<size_t>(pIndex)] = pValue.value();
  ++revision_;
}

void cls_ScriptVar::ASSIGN(const Variant& pContent) {
  const Variant& c = pContent.deref();
  if (c.isArray() || c.isObject()) {
    // The copy is complete before the content is touched, so a failure here leaves content and
    // sub-script as they were.
    Variant copy = cls_VAR::copy(c);
    content() = std::move(copy);
  } else {
    content() = c;  // any other value is its own copy
  }
  // Dropped last, because pContent may refer to a value inside this very sub-script.
  if (sub_) releaseLater(std::move(sub_));
}

void cls_ScriptVar::ASSIGNSUBSCRIPT(const Ref<cls_Script>& pSubScript) {
  content() = Variant(int16_t{0});
  sub_ = pSubScript;
}

void cls_ScriptVar::dataStore(const Ref<tmp_FileIO>& pFile) {
  Array list(VarType::Variant, 0, PARAMETERS());
  for (int32_t i = 0; i <= PARAMETERS(); ++i) list.set(i, params_[static_cast<size_t>(i)]);
  // dataRead takes these values in the same order. The closing flag says whether the sub-script's
  // own data follows.
  Variant rows[] = {Variant("1.1"),  Variant(sort_), Variant(name_), content(), Variant(std::move(list)),
                    Variant(static_cast<bool>(sub_))};
  pFile->STORE(rows);
  if (sub_) sub_->DATA()->STORE(pFile);
}

void cls_ScriptVar::dataRead(const Ref<tmp_FileIO>& pFile) {
  ++revision_;
  const std::string version = pFile->READFNC().toString();
  if (version != "1.0" && version != "1.1") {
    readstop::mark();
    return;
  }
  sort_ = pFile->READFNC().toLong();
  name_ = pFile->READFNC().toString();
  content() = pFile->READFNC();
  const Variant list = pFile->READFNC();
  params_.assign(1, Variant());
  // Anything but a one-dimensional array leaves the single default entry. Bounds 0 to 3 give four
  // entries; positions below 0 are skipped.
  if (list.isArray() && list.array().dimensions() == 1) {
    const Array& a = list.array();
    if (a.ubound() >= 0) params_.resize(static_cast<size_t>(a.ubound()) + 1);
    for (int32_t i = std::max(a.lbound(), 0); i <= a.ubound(); ++i) params_[static_cast<size_t>(i)] = a.get(i);
  }
  sub_.reset();
  // The version is tested first so that a "1.0" record, which has no flag, does not lose the value
  // that comes after it in the file.
  if (version == "1.1" && pFile->READFNC().toBool()) {
    auto s = make<cls_Script>();
    sub_ = s;
    s->DATA()->READ(pFile);
  }
}

void cls_ScriptVar::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  ++revision_;
  auto other = std::dynamic_pointer_cast<cls_ScriptVar>(pOther);
  if (!other) return;
  sort_ = other->sort_;
  name_ = other->name_;
  try {
    content() = cls_VAR::copy(other->value());
  } catch (const Error& e) {
    // Error 28 is passed on. After another Error the old content stays and copying continues; a
    // parameter that fails below keeps its default value.
    if (e.number() == 28) throw;
  }
  sub_.reset();
  if (other->sub_) {
    auto s = make<cls_Script>();
    s->DATA()->COPY(other->sub_);
    sub_ = s;
  }
  params_.assign(other->params_.size(), Variant());
  for (size_t i = 0; i < params_.size(); ++i) {
    try {
      params_[i] = cls_VAR::copy(other->params_[i]);
    } catch (const Error& e) {
      if (e.number() == 28) throw;
    }
  }
  // Set only at the end, so an object of another class, or an error passed on, leaves pcDone as
  // the caller had it.
  pcDone = true;
}

void cls_ScriptVar::dataPack(std::string& pcPackage) {
  Array list(VarType::Variant, 0, PARAMETERS());
  for (int32_t i = 0; i <= PARAMETERS(); ++i) list.set(i, params_[static_cast<size_t>(i)]);
  Variant items[] = {Variant(sort_), Variant(name_), content(), Variant(std::move(list)), Variant(ObjectRef(sub_))};
  pcPackage = mdl_package::pack(items);
}

void cls_ScriptVar::dataUnpack(std::string& prPackage) {
  ++revision_;
  int32_t sort = 0;
  std::string name;
  Variant value, list, sub;
  Variant refs[] = {Variant::ref(sort), Variant::ref(name), Variant::ref(value), Variant::ref(list),
                    Variant::ref(sub)};
  // The references stand in dataPack's order. Unpacking goes to locals first, so if it raises, the
  // five parts are still unchanged.
  mdl_package::unpack(prPackage, refs);
  sort_ = sort;
  name_ = name;
  content() = std::move(value);
  params_.assign(1, Variant());
  if (list.isArray() && list.array().dimensions() == 1) {
    const Array& a = list.array();
    if (a.ubound() >= 0) params_.resize(static_cast<size_t>(a.ubound()) + 1);
    for (int32_t i = std::max(a.lbound(), 0); i <= a.ubound(); ++i) params_[static_cast<size_t>(i)] = a.get(i);
  }
  // Nothing, or an object that is not a cls_Script, leaves the variable without a sub-script.
  sub_ = sub.isObject() ? std::dynamic_pointer_cast<cls_Script>(sub.objectRef()) : nullptr;
}

void cls_ScriptVar::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_ScriptVar>(); }

}  // namespace zrv::stavik
