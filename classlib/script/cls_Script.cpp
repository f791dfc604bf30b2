#include "classlib/script/cls_Script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/script/ScriptDepth.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptLib.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "platform/Release.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Script, kLibrary, ClassKind::Creatable, "") {
  c.propSet("PARENT", &cls_Script::PARENT, &cls_Script::setPARENT);
  c.prop("DEPTH", &cls_Script::DEPTH, &cls_Script::letDEPTH);
  c.propSet("LOCALS", &cls_Script::LOCALS, &cls_Script::setLOCALS);
  c.propSet("PARAMETERS", &cls_Script::PARAMETERS, &cls_Script::setPARAMETERS);
  c.propSet("CODE", &cls_Script::CODE, &cls_Script::setCODE);
  c.propSet("CONTROL", &cls_Script::CONTROL, &cls_Script::setCONTROL);
  c.propSet("GLOBALS", &cls_Script::GLOBALS, &cls_Script::setGLOBALS);
  c.propSet("LIBRARY", &cls_Script::LIBRARY, &cls_Script::setLIBRARY);
  c.propSet("DATA", &cls_Script::DATA, ownedBy<cls_Script>(&cls_Script::setDATA));
  c.method("EXECUTE", &cls_Script::EXECUTE, {opt("pOwnProcedure", true), opt("rResult")});
  c.method("LOAD", &cls_Script::LOAD, {"pFile", opt("pExecute", false), opt("rResult")});
  c.method("PARSE", &cls_Script::PARSE, {"pSource"});
  c.method("SOLVE", &cls_Script::SOLVE, {"pTerm", "rResult"});
  c.method("EXISTS", &cls_Script::EXISTS, {"pID"});
  c.method("DEFINE", &cls_Script::DEFINE, {"pType", "pName", opt("pContent")});
  c.method("ASSIGN", &cls_Script::ASSIGN, {"pName", opt("pContent")});
  c.method("VAR", &cls_Script::VAR, {"pID"});
  c.method("REORDER", &cls_Script::REORDER, {"pParent"});
  c.method("SAVE", &cls_Script::SAVE, {"pFile"});
  c.method("ASSIGNSUBSCRIPT", &cls_Script::ASSIGNSUBSCRIPT, {"pName", opt("pContent")});
  c.implements("tmp_Data");
}

// The thread's current script. It is a reference like any other field of the thread's shared
// objects: it keeps the script alive until another script takes its place (nothing resets it), so
// a script that its callers released still solves element indexes and takes error reports. The
// holder lives in the thread's service set, so it goes with the other shared objects, before the
// tables they use.
class cls_ScriptCurrent : public Object {
  ZRV_OBJECT(cls_ScriptCurrent)
 public:
  cls_ScriptCurrent();
  ~cls_ScriptCurrent() override;
  Ref<cls_Script> script;
};

ZRV_CLASS(cls_ScriptCurrent, kLibrary, ClassKind::NotCreatable, "") {}
ZRV_SERVICE("SCRIPT.CURRENT", cls_ScriptCurrent);

namespace {

cls_ScriptCurrent& currentHolder() {
  if (!scriptcurrent::tState.holder) Services::get<cls_ScriptCurrent>("SCRIPT.CURRENT");  // registers itself
  return *scriptcurrent::tState.holder;
}

void setCurrent(Ref<cls_Script> script) {
  cls_ScriptCurrent& h = currentHolder();
  Ref<cls_Script> previous = std::move(h.script);
  scriptcurrent::tState.address = script.get();
  h.script = std::move(script);
  // Only the last holder's release can run destructors; the holder is seldom the last.
  if (previous.use_count() == 1) releaseLater(std::move(previous));
}

}  // namespace

namespace scriptcurrent {
ZRV_SCRIPT_THREAD_STATE thread_local State tState{};
}  // namespace scriptcurrent

cls_ScriptCurrent::cls_ScriptCurrent() { scriptcurrent::tState.holder = this; }

cls_ScriptCurrent::~cls_ScriptCurrent() {
  if (scriptcurrent::tState.holder == this) scriptcurrent::tState = scriptcurrent::State{};
  releaseLater(std::move(script));
}

namespace mdl_Global {
Ref<cls_Script> vCurrentScript() {
  const scriptcurrent::State& t = scriptcurrent::tState;
  return t.holder ? t.holder->script : nullptr;
}
void setCurrentScript(const Ref<cls_Script>& script) { setCurrent(script); }
}  // namespace mdl_Global

void scriptReport(int32_t level, int32_t id, const std::string& message) {
  if (Ref<cls_Script> s = mdl_Global::vCurrentScript()) s->CONTROL()->ERRORRAISE(level, id, message);
}

std::string scriptValueText(const Variant& value) {
  const Variant& v = value.deref();
  switch (v.type()) {
    case VarType::Empty:
      return std::string();
    case VarType::String:
      if (!v.isArray()) return v.stringRef();
      break;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal: {
      if (v.isArray()) break;
      const double d = v.toDouble();
      if (!std::isfinite(d)) raise(err::Overflow);
      char buf[48];
      if (d == std::trunc(d) && std::fabs(d) < 1e15) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d));
        return std::string(buf, r.ptr);
      }
      // 15 significant digits, then written out in positional form.
      const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 14);
      const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
      const size_t epos = s.find('e');
      int exp = 0;
      std::from_chars(s.data() + epos + (s[epos + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
      std::string digits;
      bool negative = false;
      for (size_t i = 0; i < epos; ++i) {
        if (s[i] == '-') negative = true;
        if (s[i] >= '0' && s[i] <= '9') digits += s[i];
      }
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      std::string out;
      if (exp < 0) {
        out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
      } else if (static_cast<size_t>(exp) + 1 >= digits.size()) {
        out = digits + std::string(static_cast<size_t>(exp) + 1 - digits.size(), '0');
      } else {
        out = digits.substr(0, static_cast<size_t>(exp) + 1) + "." + digits.substr(static_cast<size_t>(exp) + 1);
      }
      return negative ? "-" + out : out;
    }
    default:
      break;
  }
  if (v.type() == VarType::Boolean && !v.isArray()) return v.toBool() ? "1" : "0";
  raise(err::TypeMismatch);
}

cls_Script::cls_Script() = default;

namespace {

// A space that others hold as well goes nowhere now: only the last holder hands it over.
void scriptLetGo(Ref<cls_ScriptVarspace>& space) {
  if (!space) return;
  if (space.use_count() == 1)
    releaseLater(std::move(space));
  else
    space.reset();
}

}  // namespace

cls_Script::~cls_Script() {
  // The compiled form holds the statements as well: it goes first, so that the spaces' last
  // holder is the script.
  proc_.reset();
  scriptLetGo(code_);
  scriptLetGo(locals_);
  scriptLetGo(parameters_);
  scriptLetGo(globals_);
}

Ref<cls_ScriptVarspace> cls_Script::LOCALS() {
  if (!locals_) locals_ = make<cls_ScriptVarspace>();
  return locals_;
}
Ref<cls_ScriptVarspace> cls_Script::PARAMETERS() {
  if (!parameters_) parameters_ = make<cls_ScriptVarspace>();
  return parameters_;
}
Ref<cls_ScriptVarspace> cls_Script::makeCODE() {
  if (!code_) code_ = make<cls_ScriptVarspace>();
  return code_;
}
// A sub-script uses its parent's space and keeps no link of its own to it: the space holds the
// variables whose procedures and objects are sub-scripts, and a strong link back would make a cycle.
Ref<cls_ScriptVarspace> cls_Script::GLOBALS() {
  cls_Script* s = this;
  while (!s->globals_) {
    cls_Script* p = s->parent_.peek();
    if (!p) {
      s->globals_ = make<cls_ScriptVarspace>();
      break;
    }
    s = p;
  }
  return s->globals_;
}
Ref<cls_ScriptControl> cls_Script::makeCONTROL() {
  if (!control_) control_ = make<cls_ScriptControl>();
  return control_;
}
Ref<cls_ScriptLibManager> cls_Script::makeLIBRARY() {
  if (!library_) library_ = mdl_Global::vLibManager();
  return library_;
}

void cls_Script::makeOtherCurrent() { setCurrent(running_ ? *running_ : me()); }

Ref<cls_Script> cls_Script::me() {
  const scriptcurrent::State& t = scriptcurrent::tState;
  if (t.address == this && t.holder) return t.holder->script;
  if (running_) return *running_;
  return std::static_pointer_cast<cls_Script>(shared_from_this());
}

// A frame that an earlier call of this body left is as good as a new one: it is empty and nobody
// holds it.
Ref<cls_Script> cls_Script::takeFrame() {
  if (frames_.empty()) return make<cls_Script>();
  Ref<cls_Script> s = std::move(frames_.back());
  frames_.pop_back();
  return s;
}

// Kept only while nothing but the call (and the current-script holder, which lets go of it at the
// next statement) refers to the frame, so nobody ever sees a frame serve two calls. Its local
// variables go now, as they would have gone with the frame.
void cls_Script::giveBackFrame(Ref<cls_Script>&& frame) {
  constexpr size_t kKeptFrames = 64;
  const scriptcurrent::State& t = scriptcurrent::tState;
  const long holders = 1 + (t.address == frame.get() && t.holder ? 1 : 0);
  if (frame.use_count() != holders || frame->data_ || frames_.size() >= kKeptFrames) return;
  // An error report that names the frame reads Nothing once the frame is gone; kept, it would not.
  if (frame->control_ && frame->control_->ERRORSCRIPT().get() == frame.get()) return;
  // The space of locals stays for the next call when nobody else holds it: emptied, or with the
  // parameters' variables alone, their values gone, when nobody can reach those either.
  if (frame->locals_ && frame->locals_.use_count() == 1 && !frame->locals_->companionShared()) {
    if (!frame->keepParameterVariables()) frame->locals_->CLEAR();
  } else {
    scriptLetGo(frame->locals_);
  }
  // The statements, parameters and library stay for the next call of the same body (runFrame
  // checks them); what belongs to the call goes.
  frame->globals_.reset();
  frame->control_.reset();
  frame->parent_.reset();
  frames_.push_back(std::move(frame));
}

// Whether the locals are exactly the declared parameters' variables, held by the space alone,
// never handed out by reference (no pointer reaches them) and named by no error report: then they
// stay for the next call and only their values go now.
bool cls_Script::keepParameterVariables() {
  if (!parameters_ || !locals_) return false;
  // Read in place: a copied reference would count as one more holder.
  const std::vector<ObjectRef>& vars = locals_->vars();
  const std::vector<ObjectRef>& declared = parameters_->vars();
  const size_t n = declared.size();
  if (n == 0 || vars.size() != n) return false;
  const Ref<cls_ScriptVar> named = control_ ? control_->ERRORVAR() : nullptr;
  for (size_t j = 0; j < n; ++j) {
    const auto* v = static_cast<const cls_ScriptVar*>(vars[j].get());
    const auto* p = static_cast<const cls_ScriptVar*>(declared[j].get());
    if (!v || !p || vars[j].use_count() != 1 || v->tracked_ || v->sub_ || v->data_ || v == named.get() ||
        v->sort_ != p->SORT() || v->name_ != p->name())
      return false;
  }
  for (const ObjectRef& o : vars) {
    auto* v = static_cast<cls_ScriptVar*>(o.get());
    ++v->revision_;
    // Numbers and texts own nothing that could own further scripts: they go at once.
    if (!v->plain_.isObject() && !v->plain_.isArray()) {
      scriptSetValue(v->plain_, Variant());
      continue;
    }
    Variant gone = std::move(v->plain_);
    v->plain_ = Variant();
    releaseLater(std::move(gone));
  }
  return true;
}

// Gives the kept parameters' variables of a frame the call's arguments, as defining them anew
// would; False (and the space emptied) when the kept variables do not fit the call.
bool cls_Script::refillParameterVariables(std::span<Variant> args) {
  const std::vector<ObjectRef>& vars = locals_->vars();
  const std::vector<ObjectRef>& declared = parameters_->vars();
  const size_t n = declared.size();
  bool fits = vars.size() == n && args.size() > n;
  for (size_t j = 0; fits && j < n; ++j) {
    const auto* v = static_cast<const cls_ScriptVar*>(vars[j].get());
    const auto* p = static_cast<const cls_ScriptVar*>(declared[j].get());
    // An object (a procedure among them) takes the general way, which copies procedures.
    fits = v && p && v->sort_ == p->SORT() && v->name_ == p->name() && !args[j + 1].deref().isObject();
  }
  if (!fits) {
    locals_->CLEAR();
    return false;
  }
  for (size_t j = 0; j < n; ++j)
    scriptSetValue(static_cast<cls_ScriptVar*>(vars[j].get())->content(), args[j + 1].deref());
  return true;
}

namespace {

// Names in scripts are short: comparing them here costs less than the library's compare, whose
// call is most of the work for a one- or two-letter name.
inline bool scriptSameName(const std::string& a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n > 16) return std::memcmp(p, q, n) == 0;
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

cls_ScriptVar* scriptSpaceFind(const cls_ScriptVarspace& space, std::string_view name) {
  for (const ObjectRef& o : space.vars()) {
    auto* v = static_cast<cls_ScriptVar*>(o.get());
    if (v && scriptSameName(v->name(), name)) return v;
  }
  return nullptr;
}

}  // namespace

cls_ScriptVar* cls_Script::findPlainVariable(std::string_view name) {
  for (cls_Script* s = this;;) {
    if (s->locals_)
      if (cls_ScriptVar* v = scriptSpaceFind(*s->locals_, name)) return v;
    // The walk runs no code, so a living parent stays alive until it is done.
    cls_Script* p = s->parent_.peek();
    if (!p) return scriptSpaceFind(s->globals_ ? *s->globals_ : *s->GLOBALS(), name);
    if (p == this) return nullptr;
    s = p;
  }
}

cls_ScriptVar* cls_Script::findVariable(const std::string& name, Ref<cls_ScriptVar>& hold) {
  int plain = -1;
  return findVariable(name, hold, plain);
}

cls_ScriptVar* cls_Script::findVariable(const std::string& name, Ref<cls_ScriptVar>& hold, int& plain) {
  if (plain < 0) {
    plain = 1;
    for (const char c : name) plain = plain && c != '.' && c != '[' && c != ']' ? 1 : 0;
  }
  if (plain) return findPlainVariable(name);
  hold = find(name);
  return hold.get();
}

namespace {

// A variable about to take a value: held while it does when the value it gives up (an object, an
// array, a sub-script) could own the space it lives in.
Ref<cls_ScriptVar> scriptHoldForAssign(cls_ScriptVar& v) {
  const Variant& old = v.value();
  if (!v.SUBSCRIPT() && !old.isByRef() && !old.isObject() && !old.isArray()) return nullptr;
  return std::static_pointer_cast<cls_ScriptVar>(v.shared_from_this());
}

}  // namespace

void cls_Script::assignVariable(cls_ScriptVar& v, const Variant& content) {
  const Ref<cls_ScriptVar> hold = scriptHoldForAssign(v);
  cls_ScriptVarspace::assignTo(v, content);
}

Ref<cls_ScriptVar> cls_Script::find(const std::string& name) {
  // A loop of its own: find_first_of searches the set once per character of the name.
  bool plain = true;
  for (const char c : name) plain = plain && c != '.' && c != '[' && c != ']';
  if (plain) {
    // A plain name: only a variable of that very name resolves it, so the spaces are searched by
    // name alone.
    for (cls_Script* s = this;;) {
      if (s->locals_)
        if (Ref<cls_ScriptVar> v = s->locals_->findPlain(name)) return v;
      cls_Script* p = s->parent_.peek();
      if (!p) return (s->globals_ ? *s->globals_ : *s->GLOBALS()).findPlain(name);
      if (p == this) return nullptr;
      s = p;
    }
  }
  cls_ScriptVar::Lookup l(name);
  for (cls_Script* s = this;;) {
    if (s->locals_)
      if (Ref<cls_ScriptVar> v = s->locals_->find(l)) return v;
    Ref<cls_Script> p = s->parent_.get();
    if (!p) return s->GLOBALS()->find(l);
    if (p.get() == this) return nullptr;
    // The parent chain is walked without recursion; the parent stays alive through its owner.
    s = p.get();
  }
}

bool cls_Script::EXISTS(const Variant& pID) {
  makeCurrent();
  if (LOCALS()->EXISTS(pID)) return true;
  if (Ref<cls_Script> p = PARENT()) return p->EXISTS(pID);
  return GLOBALS()->EXISTS(pID);
}

Ref<cls_ScriptVar> cls_Script::VAR(const Variant& pID) {
  makeCurrent();
  if (pID.isString()) {
    // One walk up the chain with one lookup, so that an element index is evaluated once.
    Ref<cls_ScriptVar> v = find(pID.stringRef());
    if (!v) scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_CommandOrVarUnknown);
    return v;
  }
  if (LOCALS()->EXISTS(pID)) return LOCALS()->VAR(pID);
  if (Ref<cls_Script> p = PARENT()) return p->VAR(pID);
  if (GLOBALS()->EXISTS(pID)) return GLOBALS()->VAR(pID);
  GLOBALS()->VAR(pID);
  return nullptr;
}

void cls_Script::DEFINE(int32_t pType, const std::string& pName, const Variant& pContent) {
  makeCurrent();
  (depth_ != 0 ? LOCALS() : GLOBALS())->DEFINE(pType, pName, pContent);
}

void cls_Script::ASSIGN(const std::string& pName, const Variant& pContent) {
  // The chain of LOCALS, parents and GLOBALS in one walk with one lookup.
  Ref<cls_ScriptVar> hold;
  if (cls_ScriptVar* v = findVariable(pName, hold))
    assignVariable(*v, pContent);
  else
    scriptReport(ID_ScriptErrorLevel_Runtime, ID_ScriptError_CommandOrVarUnknown, pName);
}

void cls_Script::ASSIGNSUBSCRIPT(const std::string& pName, const Variant& pContent) {
  Ref<cls_Script> sub;
  if (pContent.deref().isObject()) sub = std::dynamic_pointer_cast<cls_Script>(pContent.deref().objectRef());
  if (LOCALS()->has(pName)) return LOCALS()->ASSIGNSUBSCRIPT(pName, sub);
  if (Ref<cls_Script> p = PARENT()) return p->ASSIGNSUBSCRIPT(pName, pContent);
  GLOBALS()->ASSIGNSUBSCRIPT(pName, sub);
}

void cls_Script::REORDER(const Ref<cls_Script>& pParent) {
  parent_ = pParent;
  if (!pParent) return;
  globals_.reset();
  control_ = pParent->CONTROL();
  library_ = pParent->LIBRARY();
  depth_ = pParent->DEPTH() + 1;
}

Variant cls_Script::execute(bool ownProcedure) {
  Variant ignored;
  return EXECUTE(ownProcedure, ignored);
}

Variant cls_Script::execute(const Ref<cls_Script>& self, bool ownProcedure) {
  if (self.get() != this) return execute(ownProcedure);
  Variant ignored;
  return executeHeld(self, ownProcedure, ignored);
}

Variant cls_Script::EXECUTE(bool pOwnProcedure, Variant& rResult) {
  const Ref<cls_Script> keep = me();
  return executeHeld(keep, pOwnProcedure, rResult);
}

Variant cls_Script::executeHeld(const Ref<cls_Script>& self, bool pOwnProcedure, Variant& rResult) {
  // The caller's reference keeps the script alive for the run; a nested run of the same script
  // (a block inside a recursion) puts back the outer run's reference when it ends.
  struct Running {
    cls_Script& s;
    const Ref<cls_Script>* outer;
    ~Running() { s.running_ = outer; }
  } running{*this, running_};
  running_ = &self;
  scriptSetValue(rResult, Variant());
  if (cls_Script* p = parent_.peek()) {
    // REORDER without setting the parent it already has; links already shared stay untouched.
    globals_.reset();
    if (!p->control_) p->control_ = make<cls_ScriptControl>();
    if (control_ != p->control_) control_ = p->control_;
    if (!p->library_) p->library_ = mdl_Global::vLibManager();
    if (library_ != p->library_) library_ = p->library_;
    depth_ = p->depth_ + 1;
  }
  Ref<cls_ScriptControl> control = CONTROL();
  if (control->ERRORLEVEL != 0 && control->ERRORLEVEL != ID_ScriptErrorLevel_Runtime) control->ERRORCLEAR();
  scriptdepth::Guard g(scriptdepth::calls(), scriptdepth::kMaxCalls);
  if (!g.ok()) {
    makeCurrent();
    control->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
    return Variant();
  }
  Ref<cls_ScriptVarspace> code = CODE();
  const int32_t n = code->count();
  int32_t i = 1;
  while (i <= n) {
    runStatement(i, rResult);
    if (control->ERRORLEVEL != 0 && control->ERRORLEVEL != ID_ScriptErrorLevel_Runtime) break;
    if (control->QUIT) break;
    if (control->BREAKS > 0) {
      if (pOwnProcedure) --control->BREAKS;
      break;
    }
    if (control->RERUN) {
      control->RERUN = false;
      continue;
    }
    if (control->JUMPTO.empty()) {
      ++i;
      continue;
    }
    if (!(depth_ != 0 ? LOCALS() : GLOBALS())->EXISTS(Variant(control->JUMPTO))) return Variant();
    int32_t target = 0;
    for (int32_t k = 1; k <= n && target == 0; ++k)
      if (code->entry(k)->name() == control->JUMPTO) target = k;
    if (target != 0) {
      control->JUMPTO.clear();
      i = target;
    } else {
      ++i;
    }
  }
  return control->RESULT;
}

// ---- files ----

namespace {

std::string& scriptPasswordSetting() {
  static std::string password = "WJD (P) um Gravelink";
  return password;
}

bool scriptIsInternetName(const std::string& name) {
  const std::string u = upper(name.substr(0, 7));
  return u.rfind("HTTP://", 0) == 0 || u.rfind("FTP://", 0) == 0;
}

}  // namespace

const std::string& cls_Script::compiledPassword() { return scriptPasswordSetting(); }
void cls_Script::setCompiledPassword(const std::string& password) { scriptPasswordSetting() = password; }

bool cls_Script::load(const std::string& file, bool run) {
  Variant ignored;
  return LOAD(file, run, ignored);
}

bool cls_Script::LOAD(const std::string& pFile, bool pExecute, Variant& rResult) {
  Ref<cls_Script> keep = me();
  try {
    if (pExecute && scriptIsInternetName(pFile)) return false;
    std::string first;
    {
      auto f = make<cls_File>();
      if (!f->OPENURL(pFile, 1, "", true, !pExecute)) return false;
      if (f->ENDOFFILE()) {
        f->CLOSEURL();
        return false;
      }
      f->READLINE(first);
      f->CLOSEURL();
    }
    if (cls_ScriptTool::trim(first) != "8") {
      auto f = make<cls_File>();
      if (!f->OPENURL(pFile, 1, "", true, !pExecute)) return false;
      const std::string text = f->READALL();
      f->CLOSEURL();
      PARSE(text);
    } else {
      auto f = make<cls_File>();
      if (!f->OPENURL(pFile, 1, scriptPasswordSetting(), true, !pExecute)) return false;
      readstop::Scope stop;
      DATA()->READ(f);
      f->CLOSEURL();
      if (stop.stopped()) return false;
    }
    if (pExecute) EXECUTE(true, rResult);
    return true;
  } catch (const Error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool cls_Script::SAVE(const std::string& pFile) {
  Ref<cls_Script> keep = me();
  try {
    auto f = make<cls_File>();
    if (!f->OPENURL(pFile, 2, scriptPasswordSetting(), true, true)) return false;
    try {
      DATA()->STORE(f);
    } catch (...) {
      f->discard();
      throw;
    }
    f->CLOSEURL();
    return true;
  } catch (const Error&) {
    return false;
  }
}

void cls_Script::dataStore(const Ref<tmp_FileIO>& pFile) {
  scriptdepth::Guard g(scriptdepth::nesting(), scriptdepth::kMaxStoredNesting);
  scriptdepth::require(g);
  Variant head[] = {Variant("1.0"), Variant(depth_)};
  pFile->STORE(head);
  if (depth_ == 0) GLOBALS()->DATA()->STORE(pFile);
  LOCALS()->DATA()->STORE(pFile);
  PARAMETERS()->DATA()->STORE(pFile);
  CODE()->DATA()->STORE(pFile);
}

void cls_Script::dataRead(const Ref<tmp_FileIO>& pFile) {
  scriptdepth::Guard g(scriptdepth::nesting(), scriptdepth::kMaxStoredNesting);
  scriptdepth::require(g);
  if (pFile->READFNC().toString() != "1.0") {
    readstop::mark();
    return;
  }
  locals_ = make<cls_ScriptVarspace>();
  parameters_ = make<cls_ScriptVarspace>();
  code_ = make<cls_ScriptVarspace>();
  depth_ = pFile->READFNC().toLong();
  if (depth_ == 0) {
    globals_ = make<cls_ScriptVarspace>();
    control_ = make<cls_ScriptControl>();
    globals_->DATA()->READ(pFile);
  }
  locals_->DATA()->READ(pFile);
  parameters_->DATA()->READ(pFile);
  code_->DATA()->READ(pFile);
  locals_->REORDER(me());
  parameters_->REORDER(me());
  code_->REORDER(me());
}

void cls_Script::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  scriptdepth::Guard g(scriptdepth::nesting(), scriptdepth::kMaxStoredNesting);
  scriptdepth::require(g);
  auto other = std::dynamic_pointer_cast<cls_Script>(pOther);
  if (!other) return;
  parent_ = other->parent_;
  depth_ = other->depth_;
  globals_ = other->parent_.isNothing() ? other->GLOBALS() : nullptr;
  control_ = other->CONTROL();
  library_ = other->LIBRARY();
  locals_ = make<cls_ScriptVarspace>();
  parameters_ = make<cls_ScriptVarspace>();
  code_ = make<cls_ScriptVarspace>();
  if (other->locals_) locals_->DATA()->COPY(other->locals_);
  if (other->parameters_) parameters_->DATA()->COPY(other->parameters_);
  if (other->code_) code_->DATA()->COPY(other->code_);
  locals_->REORDER(me());
  parameters_->REORDER(me());
  code_->REORDER(me());
  pcDone = true;
}

// The package is the stored record in a string package.
void cls_Script::dataPack(std::string& pcPackage) {
  scriptdepth::Guard g(scriptdepth::nesting(), scriptdepth::kMaxStoredNesting);
  scriptdepth::require(g);
  Ref<int_Data> d = DATA();
  const bool before = d->AUTOPACK();
  d->letAUTOPACK(true);
  try {
    pcPackage = d->PACKAGE();
  } catch (...) {
    d->letAUTOPACK(before);
    throw;
  }
  d->letAUTOPACK(before);
}

void cls_Script::dataUnpack(std::string& prPackage) {
  scriptdepth::Guard g(scriptdepth::nesting(), scriptdepth::kMaxStoredNesting);
  scriptdepth::require(g);
  Ref<int_Data> d = DATA();
  const bool before = d->AUTOPACK();
  d->letAUTOPACK(true);
  try {
    d->letPACKAGE(prPackage);
  } catch (...) {
    d->letAUTOPACK(before);
    throw;
  }
  d->letAUTOPACK(before);
}

void cls_Script::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Script>(); }

}  // namespace zrv::stavik
