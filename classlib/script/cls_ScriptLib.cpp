/*
 * Supplies the commands of the script language and finds the library that answers one. The manager
 * asks its libraries in list order through their companion objects until one reports the command
 * as done. A companion passes the request to its owning library and then to the subscribers of its
 * event. The default library turns the name into a number and computes a value, runs a block or
 * sets flags in the script's CONTROL; the file library starts programs and runs other script
 * files. Values come back in the result argument, and failures inside the default library become
 * errors recorded on the script.
 */
#include "classlib/script/cls_ScriptLib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <unordered_map>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_VAR.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Process.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/forms/MessageBox.h"

namespace zrv::stavik {

ZRV_CLASS(int_ScriptLib, kLibrary, ClassKind::Creatable, "") {
  c.field("NAME", &int_ScriptLib::NAME);
  c.field("AUTHOR", &int_ScriptLib::AUTHOR);
  c.field("COPYRIGHT", &int_ScriptLib::COPYRIGHT);
  c.field("PRIORITY", &int_ScriptLib::PRIORITY);
  c.field("SECURITY", &int_ScriptLib::SECURITY);
  // The method and the event share one name: calling the method raises the event, whose handlers
  // answer by setting the extra rDone argument, which the method then returns.
  c.method("EXECUTE", &int_ScriptLib::EXECUTE, {"pScript", "pType", "pCmd", "pPara", "pContent", "rResult"});
  c.event("EXECUTE", &int_ScriptLib::ExecuteEvent,
          {"pScript", "pType", "pCmd", "pPara", "pContent", "rResult", "rDone"});
}

ZRV_CLASS(cls_ScriptLibManager, kLibrary, ClassKind::Creatable, "") {
  c.method("CLEAR", &cls_ScriptLibManager::CLEAR);
  c.get("count", &cls_ScriptLibManager::count);
  c.method("INCLUDE", &cls_ScriptLibManager::INCLUDE, {"pLibObject"});
  c.get("ITEM", &cls_ScriptLibManager::ITEM, {"pID", opt("pForceIndex", false)});
  c.method("SORT", &cls_ScriptLibManager::SORT, {opt("pLibSortMode", int32_t{ID_LibSort_Priority})});
  c.method("EXECUTE", &cls_ScriptLibManager::EXECUTE, {"pScript", "pType", "pCmd", "pPara", "pContent", "rResult"});
}

ZRV_CLASS(cls_ScriptLibDefault, kLibrary, ClassKind::Creatable, "") {
  c.propSet("LIB", &cls_ScriptLibDefault::LIB, &cls_ScriptLibDefault::setLIB);
  c.implements("tmp_ScriptLib");
}

ZRV_CLASS(cls_ScriptLibFile, kLibrary, ClassKind::Creatable, "") {
  c.propSet("LIB", &cls_ScriptLibFile::LIB, &cls_ScriptLibFile::setLIB);
  c.implements("tmp_ScriptLib");
}

ZRV_SERVICE("SCRIPT.LIBRARIES", cls_ScriptLibManager);

namespace mdl_Global {
Ref<cls_ScriptLibManager> vLibManager() { return Services::get<cls_ScriptLibManager>("SCRIPT.LIBRARIES"); }
}  // namespace mdl_Global

// One set of texts for the process. The library constructors copy them into their companions, so a
// change made here reaches only libraries created afterwards.
ScriptLibSettings& scriptLibSettings() {
  static ScriptLibSettings settings;
  return settings;
}

// The owner answers first, but the event is raised even when the owner has done the command.
// Subscribers therefore see the owner's result and done flag and can change both; the flag as the
// last of them left it is returned.
bool int_ScriptLib::EXECUTE(const Ref<cls_Script>& pScript, int32_t pType, const std::string& pCmd, Variant& pPara,
                            Variant& pContent, Variant& rResult) {
  bool done = false;
  if (owner_) owner_->handle(pScript, pCmd, pPara, pContent, rResult, done);
  ExecuteEvent.raise(pScript, pType, pCmd, pPara, pContent, rResult, done);
  return done;
}

// ---- manager ----

cls_ScriptLibManager::cls_ScriptLibManager() {
  // A new manager starts with the default library at the front, so the built-in commands work
  // before anything is included.
  libs_.push_back(make<cls_ScriptLibDefault>());
  listChanged();
}

// Must follow every change to the list or its order: first_ is a bare address into the front
// entry, and a stale one would send commands to a library that has moved or is gone.
void cls_ScriptLibManager::listChanged() {
  first_ = nullptr;
  if (libs_.empty() || !libs_.front()) return;
  tmp_ScriptLib* front = libs_.front().get();
  // Only the library itself: a class built on it may answer otherwise.
  if (typeid(*front) == typeid(cls_ScriptLibDefault)) first_ = static_cast<cls_ScriptLibDefault*>(front);
}

// Null unless the plain default library stands at the front and says at this moment that it
// answers alone. That second condition is asked anew on each call because it is not part of what
// listChanged stores.
cls_ScriptLibDefault* cls_ScriptLibManager::directDefault() const {
  return first_ && first_->answersAlone() ? first_ : nullptr;
}

cls_ScriptLibManager::~cls_ScriptLibManager() {
  for (auto& l : libs_) {
    try {
      l.reset();
    } catch (...) {
      // a failing release is skipped
    }
  }
}

// The new library goes to the end, so for a command that several libraries know, those already
// listed win until SORT changes the order.
void cls_ScriptLibManager::INCLUDE(const Ref<tmp_ScriptLib>& pLibObject) {
  libs_.push_back(pLibObject);
  listChanged();
}

// Text is looked up as a library name and any other value as a position counted from 1;
// pForceIndex makes text such as "2" a position too. Whatever matches nothing gives null instead
// of an error.
ObjectRef cls_ScriptLibManager::ITEM(const Variant& pID, bool pForceIndex) {
  const Variant& id = pID.deref();
  if (!id.isString() || pForceIndex) {
    double p = 0;
    try {
      p = id.toDouble();
    } catch (const Error&) {
      return nullptr;
    }
    // The range is tested before rounding, so 0.6 is refused although it would round to 1. Halves
    // go to the even neighbour in the usual rounding mode: with three libraries, both 1.5 and 2.5
    // give the second.
    if (p < 1 || p > count()) return nullptr;
    const double r = std::nearbyint(p);
    if (r < 1 || r > count()) return nullptr;
    return objectOf(libs_[static_cast<size_t>(r) - 1]);
  }
  // The name must match exactly, including case. Of several libraries with the same name, the
  // first in the list is found.
  for (const auto& l : libs_)
    if (l && l->LIB() && l->LIB()->NAME == id.stringRef()) return objectOf(l);
  return nullptr;
}

// Puts the highest priority or the alphabetically first name at the front, which decides who is
// asked first. Priorities 1, 5, 3 become 5, 1, 3 after the first pass and 5, 3, 1 after the
// second. Libraries of equal rank may change places: 2a, 2b, 3 ends as 3, 2b, 2a. Any other mode
// leaves the list alone.
void cls_ScriptLibManager::SORT(int32_t pLibSortMode) {
  if (pLibSortMode != ID_LibSort_Priority && pLibSortMode != ID_LibSort_Alphabetical) return;
  const size_t n = libs_.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // Read again for every pair, because a swap in the step before has put another library at
      // position i.
      const Ref<int_ScriptLib> a = libs_[i]->LIB(), b = libs_[j]->LIB();
      const bool swap = pLibSortMode == ID_LibSort_Priority ? b->PRIORITY > a->PRIORITY : b->NAME < a->NAME;
      if (swap) std::swap(libs_[i], libs_[j]);
    }
  }
  listChanged();
}

// The first library that reports the command as done ends the search. A default library command
// that fails reports not done, so the libraries after it are still asked although the error is
// already recorded.
bool cls_ScriptLibManager::EXECUTE(const Ref<cls_Script>& pScript, int32_t pType, const std::string& pCmd,
                                   Variant& pPara, Variant& pContent, Variant& rResult) {
  if (libs_.size() == 1) {
    // With a single library the list is not copied; this reference keeps the library alive
    // instead, should its command change the list.
    const Ref<tmp_ScriptLib> only = libs_.front();
    Ref<int_ScriptLib> lib = only ? only->LIB() : nullptr;
    return lib && lib->EXECUTE(pScript, pType, pCmd, pPara, pContent, rResult);
  }
  // A copy of the list: a command may include or remove libraries while it runs.
  const std::vector<Ref<tmp_ScriptLib>> libs = libs_;
  for (const auto& l : libs) {
    if (!l) continue;
    Ref<int_ScriptLib> lib = l->LIB();
    // A library that declines may still have written rResult, as the default library does for an
    // unknown name, so the next one does not necessarily find it untouched.
    if (lib && lib->EXECUTE(pScript, pType, pCmd, pPara, pContent, rResult)) return true;
  }
  return false;
}

// ---- default library ----

namespace {

// The position in this list is the number commandCode hands out and call sites may keep. Numbers
// start at 0, which leaves -1 free for an unknown name.
enum class LibCmd {
  Return, Break, Goto, If, Do, While, End, Str, Val, Chr, Asc, Input, Message, Time, Date, Timer, Len, Mid,
  UCase, LCase, Sin, Cos, Tan, Atn, Exp, Sqr, Ln, Log, Abs, Fix, Int, Rnd, Sgn, Sec, Cosec, Cotan, ArcSin,
  ArcCos, ArcSec, ArcCosec, ArcCotan, HypSin, HypCos, HypTan, HypSec, HypCosec, HypCotan, HypArcSin,
  HypArcCos, HypArcTan, HypArcSec, HypArcCosec, HypArcCotan,
};

// Keys are upper case because commandCode raises the name before looking it up. A new command
// needs its entry here and its case in run; without the case, run would report it as done and
// answer the bare argument.
const std::unordered_map<std::string, LibCmd>& libCommands() {
  static const std::unordered_map<std::string, LibCmd> table = {
      {"RETURN", LibCmd::Return},       {"BREAK", LibCmd::Break},         {"GOTO", LibCmd::Goto},
      {"IF", LibCmd::If},               {"DO", LibCmd::Do},               {"WHILE", LibCmd::While},
      {"END", LibCmd::End},             {"STR", LibCmd::Str},             {"VAL", LibCmd::Val},
      {"CHR", LibCmd::Chr},             {"ASC", LibCmd::Asc},             {"INPUT", LibCmd::Input},
      {"MESSAGE", LibCmd::Message},     {"TIME", LibCmd::Time},           {"DATE", LibCmd::Date},
      {"TIMER", LibCmd::Timer},         {"LEN", LibCmd::Len},             {"MID", LibCmd::Mid},
      {"UCASE", LibCmd::UCase},         {"LCASE", LibCmd::LCase},         {"SIN", LibCmd::Sin},
      {"COS", LibCmd::Cos},             {"TAN", LibCmd::Tan},             {"ATN", LibCmd::Atn},
      {"EXP", LibCmd::Exp},             {"SQR", LibCmd::Sqr},             {"LN", LibCmd::Ln},
      {"LOG", LibCmd::Log},             {"ABS", LibCmd::Abs},             {"FIX", LibCmd::Fix},
      {"INT", LibCmd::Int},             {"RND", LibCmd::Rnd},             {"SGN", LibCmd::Sgn},
      {"SEC", LibCmd::Sec},             {"COSEC", LibCmd::Cosec},         {"COTAN", LibCmd::Cotan},
      {"ARCSIN", LibCmd::ArcSin},       {"ARCCOS", LibCmd::ArcCos},       {"ARCSEC", LibCmd::ArcSec},
      {"ARCCOSEC", LibCmd::ArcCosec},   {"ARCCOTAN", LibCmd::ArcCotan},   {"HYPSIN", LibCmd::HypSin},
      {"HYPCOS", LibCmd::HypCos},       {"HYPTAN", LibCmd::HypTan},       {"HYPSEC", LibCmd::HypSec},
      {"HYPCOSEC", LibCmd::HypCosec},   {"HYPCOTAN", LibCmd::HypCotan},   {"HYPARCSIN", LibCmd::HypArcSin},
      {"HYPARCCOS", LibCmd::HypArcCos}, {"HYPARCTAN", LibCmd::HypArcTan}, {"HYPARCSEC", LibCmd::HypArcSec},
      {"HYPARCCOSEC", LibCmd::HypArcCosec}, {"HYPARCCOTAN", LibCmd::HypArcCotan},
  };
  return table;
}

// The argument: a deep copy of the only entry, else Empty.
Variant libArgument(const Variant& pPara) {
  const Variant& p = pPara.deref();
  // Entry 0 carries no argument, so an upper bound of 1 means exactly one. A call with two
  // arguments has bound 2 and gives Empty, just as a call with none does.
  if (!p.isArray() || p.array().dimensions() != 1 || p.array().ubound() != 1) return Variant();
  return cls_VAR::copy(p.array().get(1));
}

// Text values carry their quotation marks with them inside a script. Commands that look at the
// characters take the marks off here, and those that answer text put them back with quote.
std::string libText(const Variant& v) { return std::string(cls_ScriptTool::unquote(v.toString())); }

// Turns infinity and not-a-number into an error, which run then records on the script. SQR of -1
// thus ends as a run-time error and not as a value that later terms would calculate with.
double libFinite(double d) {
  if (!std::isfinite(d)) raise(err::InvalidCall);
  return d;
}

int libSgn(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// ABS, FIX and INT keep the argument's kind.
Variant libKeepKind(const Variant& arg, double (*f)(double)) {
  // An Integer stays an Integer and a Long a Long; Empty counts as Integer 0. Everything else,
  // numeric text included, comes out as Double.
  switch (arg.type()) {
    case VarType::Integer:
      return Variant(static_cast<int16_t>(f(arg.toDouble())));
    case VarType::Long:
      return Variant(static_cast<int32_t>(f(arg.toDouble())));
    case VarType::Single:
      return Variant(static_cast<float>(f(arg.toDouble())));
    case VarType::Empty:
      return Variant(int16_t{0});
    default:
      return Variant(f(arg.toDouble()));
  }
}

// The block a command runs. The content holds it, and its run holds it once it starts.
// The block runs through a copy of the content's reference (cheaper than the block making one of
// its own), which also keeps it alive should the run replace the content.
Ref<cls_Script> libBlock(const Variant& content) {
  const Variant& c = content.deref();
  Ref<cls_Script> s;
  if (c.isObject() && c.objectRef()) {
    // A block is a script itself, seldom a class derived from it.
    const Object& o = *c.objectRef();
    s = typeid(o) == typeid(cls_Script) ? std::static_pointer_cast<cls_Script>(c.objectRef())
                                        : std::dynamic_pointer_cast<cls_Script>(c.objectRef());
  }
  // Reached when the content is no script. IF and WHILE ask for their block only after the
  // condition held, so a missing block goes unnoticed while the condition is false.
  if (!s) raise(err::ObjectRequired);
  return s;
}

// Values for which the solver has no written form raise an error in scriptValueText; they fall
// back to their ordinary text.
std::string libNumberText(const Variant& v) {
  try {
    return scriptValueText(v);
  } catch (const Error&) {
    return v.toString();
  }
}

}  // namespace

// The arguments of a request: entries 1 to n of the companion's array, or of the interpreter's list.
struct cls_ScriptLibDefault::Args {
  const Variant* para = nullptr;  // null: the list
  std::span<const Variant> list;

  // Exactly one argument.
  bool one() const {
    // The list counts its unused entry 0 as well, so size 2 stands for one argument, matching the
    // upper bound of 1 in the array form.
    if (!para) return list.size() == 2;
    const Variant& p = para->deref();
    return p.isArray() && p.array().dimensions() == 1 && p.array().ubound() == 1;
  }
  // The argument: a deep copy of the only entry, else Empty.
  Variant argument() const {
    if (!one()) return Variant();
    if (!para) {
      // Only arrays and objects are copied deeply; any other value is its own copy.
      const Variant& v = list[1].deref();
      return v.isArray() || v.isObject() ? cls_VAR::copy(v) : v;
    }
    return cls_VAR::copy(para->deref().array().get(1));
  }
  // Entry k itself; a missing entry fails.
  Variant at(int32_t k) const {
    if (!para) {
      if (k < 0 || static_cast<size_t>(k) >= list.size()) raise(err::Subscript);
      // Unlike argument, this hands out the entry without a deep copy, and it works for any number
      // of arguments.
      return list[static_cast<size_t>(k)];
    }
    const Variant& p = para->deref();
    if (!p.isArray() || p.array().dimensions() != 1 || k > p.array().ubound() || k < p.array().lbound())
      raise(err::Subscript);
    return p.array().get(k);
  }
};

cls_ScriptLibDefault::cls_ScriptLibDefault() {
  auto lib = make<int_ScriptLib>();
  lib->NAME = "QTX Default Library";
  lib->PRIORITY = ID_LibPriority_Internal;
  lib->SECURITY = ID_LibSecurity_NoRsik;
  lib->AUTHOR = scriptLibSettings().author;
  lib->COPYRIGHT = scriptLibSettings().copyright;
  // Attached last, once the companion is completely filled in.
  setLIB(lib);
}

cls_ScriptLibDefault::~cls_ScriptLibDefault() {
  // The owner link is a bare address, and a companion held elsewhere can outlive this library. The
  // link is cut only if it still points here, since another library may have taken the companion
  // over.
  if (lib_ && lib_->owner_ == this) lib_->owner_ = nullptr;
}

void cls_ScriptLibDefault::setLIB(const Ref<int_ScriptLib>& pValue) {
  // Both ties to the old companion are cut before the new one is looked at. Setting the same
  // companion again therefore finds its owner link free and takes it once more, instead of adding
  // a connection beside it.
  connection_ = ScopedConnection();
  if (lib_ && lib_->owner_ == this) lib_->owner_ = nullptr;
  lib_ = pValue;
  if (!lib_) return;
  // A companion nobody answers yet is answered through its owner link, first as a first
  // connection would be; one that others answer already gets an ordinary connection after theirs.
  if (!lib_->owner_ && !lib_->ExecuteEvent.hasSubscribers()) {
    lib_->owner_ = this;
    return;
  }
  connection_ = lib_->ExecuteEvent.connect([this](const Ref<cls_Script>& s, int32_t, const std::string& cmd,
                                                  Variant& para, Variant& content, Variant& result, bool& done) {
    handle(s, cmd, para, content, result, done);
  });
}

// Upper and lower case are alike, so "return" and "RETURN" give the same number; -1 means that
// this library does not know the name.
int cls_ScriptLibDefault::commandCode(const std::string& name) {
  const auto& table = libCommands();
  const auto it = table.find(upper(name));
  return it == table.end() ? -1 : static_cast<int>(it->second);
}

// The way in for requests that come through the companion; the name is looked up on every call.
void cls_ScriptLibDefault::handle(const Ref<cls_Script>& pScript, const std::string& pCmd, Variant& pPara,
                                  Variant& pContent, Variant& rResult, bool& rDone) {
  Args args;
  args.para = &pPara;
  run(pScript, commandCode(pCmd), args, pContent, rResult, rDone);
}

// The same commands for a caller that already knows the number and has its arguments in a plain
// list, with entry 0 unused. The companion is bypassed, so no EXECUTE event is raised.
bool cls_ScriptLibDefault::runDirect(const Ref<cls_Script>& pScript, int code, std::span<const Variant> args,
                                     Variant& pContent, Variant& rResult) {
  Args a;
  a.list = args;
  bool done = false;
  run(pScript, code, a, pContent, rResult, done);
  return done;
}

// A short way for RETURN, IF, DO and WHILE in their common forms. False means that nothing has
// been changed and the caller must take the general way; true means the command was dealt with,
// and rDone tells whether it succeeded. Results and flags must stay the same as those of run.
bool cls_ScriptLibDefault::runFlow(cls_Script& pScript, int code, std::span<const Variant> args, Variant& pContent,
                                   Variant& rResult, bool& rDone) {
  const auto cmd = static_cast<LibCmd>(code);
  if (cmd != LibCmd::Return && cmd != LibCmd::If && cmd != LibCmd::Do && cmd != LibCmd::While) return false;
  // The argument as run() takes it: the only entry, a plain value being its own copy.
  const Variant* one = args.size() == 2 ? &args[1].deref() : nullptr;
  // Arrays and objects need the deep copy that run makes, so they are left to it.
  if (one && (one->isArray() || one->isObject())) return false;
  if (cmd != LibCmd::Return) {
    // A truth that cannot fail, and a block that is a script itself.
    if (cmd != LibCmd::Do && one) {
      // Other kinds, such as text, may fail when read as a truth, and Null needs the special
      // treatment in run. All of them are turned away here, before anything has been changed.
      const VarType t = one->type();
      if (t != VarType::Double && t != VarType::Long && t != VarType::Integer && t != VarType::Boolean &&
          t != VarType::Empty)
        return false;
    }
    const Variant& c = pContent.deref();
    if (!c.isObject() || !c.objectRef()) return false;
    const Object& o = *c.objectRef();
    // A class derived from the script needs the checked cast in libBlock.
    if (typeid(o) != typeid(cls_Script)) return false;
  }
  const Ref<cls_ScriptControl> control = pScript.CONTROL();
  rDone = true;
  if (cmd == LibCmd::Return) {
    control->BREAKS = 1;
    const Variant none;
    scriptSetValue(control->RESULT, one ? *one : none);
    scriptSetValue(rResult, one ? *one : none);
    return true;
  }
  // A condition that does not hold answers its own value, Empty when there was not exactly one
  // argument. RERUN is not set, and that is how a WHILE comes to its end.
  if (cmd != LibCmd::Do && !(one && one->toBool())) {
    const Variant none;
    scriptSetValue(rResult, one ? *one : none);
    return true;
  }
  try {
    // The content holds the block; the run holds it through this copy, as libBlock's would.
    const Ref<cls_Script> block = std::static_pointer_cast<cls_Script>(pContent.deref().objectRef());
    const Variant r = block->execute(block, false);
    // IF is no loop and leaves BREAKS as it is, so a BREAK inside its body still counts for the
    // loop around it.
    if (cmd != LibCmd::If) {
      if (control->BREAKS > 0)
        --control->BREAKS;
      else
        control->RERUN = true;
    }
    scriptSetValue(rResult, r);
  } catch (const Error& e) {
    // The function still returns true after a failure. Otherwise the caller would go on to run,
    // and a block that had already run in part would start a second time.
    rDone = false;
    pScript.CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Runtime, ID_ScriptError_ParameterNotOptional,
                                  "Error in Default Scripting Library: " + e.description());
  }
  return true;
}

// Works on a local value and hands it over at the end, so a known command that fails leaves
// rResult as it was. Only an unknown number writes it early: it answers the argument but reports
// not done, which lets another library try.
void cls_ScriptLibDefault::run(const Ref<cls_Script>& pScript, int code, const Args& pArgs, Variant& pContent,
                               Variant& rResult, bool& rDone) {
  try {
    Variant arg = pArgs.argument();
    rDone = true;
    if (code < 0) {
      rResult = arg;
      rDone = false;
      return;
    }
    // Without a script the flags go into a throwaway block and have no effect, while commands that
    // only calculate work as usual.
    Ref<cls_ScriptControl> control = pScript ? pScript->CONTROL() : make<cls_ScriptControl>();
    // A right angle in radians: 2 * atan(1) is about 1.5708.
    auto right = [] { return 2 * std::atan(1.0); };
    // Converted only where a command asks for it, so an argument that is no number does not
    // disturb commands that never use it as one.
    auto x = [&] { return arg.toDouble(); };
    // One call makes one pass of the block; RERUN asks for the next. A positive BREAKS is used up
    // by one instead. After BREAK 2 in the inner of two loops, the inner takes the count from 2 to
    // 1 and asks for no further pass, leaving 1 for the loop outside.
    auto runLoop = [&]() -> Variant {
      const Ref<cls_Script> block = libBlock(pContent);
      Variant r = block->execute(block, false);
      if (control->BREAKS > 0)
        --control->BREAKS;
      else
        control->RERUN = true;
      return r;
    };
    // Empty and Null count as false before any conversion is tried.
    auto truth = [&] { return !arg.isEmpty() && !arg.isNull() && arg.toBool(); };
    // Commands that only set flags or show something never touch this value, so they answer their
    // own argument.
    Variant work = arg;
    switch (static_cast<LibCmd>(code)) {
      case LibCmd::Return:
        control->BREAKS = 1;
        control->RESULT = arg;
        break;
      case LibCmd::Break: {
        // The argument is the number of loops to leave. Without one, or with several, it is 1.
        control->BREAKS = pArgs.one() ? arg.toLong() : 1;
        break;
      }
      case LibCmd::Goto:
        // The mark's name is written quoted; the jump takes the name itself.
        control->JUMPTO = libText(arg);
        break;
      case LibCmd::If:
        if (truth()) {
          const Ref<cls_Script> block = libBlock(pContent);
          work = block->execute(block, false);
        }
        break;
      case LibCmd::Do:
        work = runLoop();
        break;
      case LibCmd::While:
        if (truth()) work = runLoop();
        break;
      case LibCmd::End:
        control->QUIT = true;
        // Each loop on the way out takes one off the count. The large number keeps it above zero
        // through deep nesting, so no enclosing loop asks for another pass.
        control->BREAKS = 10000;
        break;
      case LibCmd::Str:
        work = Variant(cls_ScriptTool::quote(libNumberText(arg)));
        break;
      case LibCmd::Val:
        work = Variant(scriptNumber(libText(arg)));
        break;
      case LibCmd::Chr: {
        const int32_t charCode = arg.toLong();
        if (charCode < 0 || charCode > 255) raise(err::InvalidCall);
        work = Variant(cls_ScriptTool::quote(std::string(1, static_cast<char>(charCode))));
        break;
      }
      case LibCmd::Asc: {
        const std::string t = libText(arg);
        if (t.empty()) raise(err::InvalidCall);
        // Read as an unsigned byte, so a character of code 200 gives 200 and not -56.
        work = Variant(static_cast<int16_t>(static_cast<unsigned char>(t[0])));
        break;
      }
      case LibCmd::Input:
        work = Variant(cls_ScriptTool::quote(forms::InputBox(libText(arg))));
        break;
      case LibCmd::Message:
        // Takes entry 1 directly: a call without arguments is an error, and further arguments are
        // ignored.
        forms::MsgBox(libText(pArgs.at(1)));
        break;
      case LibCmd::Time: {
        const datetime::Parts p = datetime::toParts(clock::now());
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
        work = Variant(cls_ScriptTool::quote(buf));
        break;
      }
      case LibCmd::Date:
        work = Variant(cls_ScriptTool::quote(datetime::format(clock::today())));
        break;
      case LibCmd::Timer:
        work = Variant(static_cast<float>(clock::timer()));
        break;
      case LibCmd::Len:
        // Counts bytes, so a character stored in several bytes counts several times.
        work = Variant(static_cast<int32_t>(libText(arg).size()));
        break;
      case LibCmd::Mid: {
        const std::string t = libText(pArgs.at(1));
        const int32_t start = pArgs.at(2).toLong();
        const int32_t len = pArgs.at(3).toLong();
        // Positions start at 1: MID of "abcdef" with 3 and 2 starts at offset 2 and gives "cd". A
        // start behind the end gives an empty text, and a length that reaches too far is cut at
        // the end.
        if (start < 1 || len < 0) raise(err::InvalidCall);
        const size_t from = static_cast<size_t>(start - 1);
        work = Variant(cls_ScriptTool::quote(from >= t.size() ? std::string() : t.substr(from, static_cast<size_t>(len))));
        break;
      }
      case LibCmd::UCase:
        // The quotation marks are neither removed nor added here; the value passes through with
        // whatever marks it has.
        work = Variant(upper(pArgs.at(1).toString()));
        break;
      case LibCmd::LCase:
        work = Variant(lower(pArgs.at(1).toString()));
        break;
      case LibCmd::Sin: work = Variant(libFinite(std::sin(x()))); break;
      case LibCmd::Cos: work = Variant(libFinite(std::cos(x()))); break;
      case LibCmd::Tan: work = Variant(libFinite(std::tan(x()))); break;
      case LibCmd::Atn: work = Variant(libFinite(std::atan(x()))); break;
      case LibCmd::Exp: work = Variant(libFinite(std::exp(x()))); break;
      case LibCmd::Sqr: work = Variant(libFinite(std::sqrt(x()))); break;
      // Zero and negative numbers become not-a-number on purpose, so that libFinite raises the
      // error for them.
      case LibCmd::Ln: work = Variant(libFinite(x() > 0 ? std::log(x()) : NAN)); break;
      case LibCmd::Log: work = Variant(libFinite(x() > 0 ? std::log(x()) / std::log(10.0) : NAN)); break;
      case LibCmd::Abs: work = libKeepKind(arg, [](double d) { return std::fabs(d); }); break;
      // FIX cuts towards zero and INT goes down: -2.5 gives -2 with FIX and -3 with INT.
      case LibCmd::Fix: work = libKeepKind(arg, [](double d) { return std::trunc(d); }); break;
      case LibCmd::Int: work = libKeepKind(arg, [](double d) { return std::floor(d); }); break;
      case LibCmd::Rnd: work = Variant(std::trunc(x() * static_cast<double>(random::next()))); break;
      case LibCmd::Sgn: work = Variant(static_cast<int16_t>(libSgn(x()))); break;
      case LibCmd::Sec: work = Variant(libFinite(1 / std::cos(x()))); break;
      case LibCmd::Cosec: work = Variant(libFinite(1 / std::sin(x()))); break;
      case LibCmd::Cotan: work = Variant(libFinite(1 / std::tan(x()))); break;
      // For 0.5 the quotient is 0.5 / 0.8660 = 0.5774, whose arc tangent is 0.5236. At 1 the
      // divisor is 0 and the quotient infinite, which still gives a right angle; beyond 1 the root
      // has no value and the inner check raises.
      case LibCmd::ArcSin: work = Variant(libFinite(std::atan(x() / libFinite(std::sqrt(1 - x() * x()))))); break;
      case LibCmd::ArcCos:
        work = Variant(libFinite(std::atan(-x() / libFinite(std::sqrt(1 - x() * x()))) + right()));
        break;
      case LibCmd::ArcSec:
        work = Variant(libFinite(std::atan(x() / libFinite(std::sqrt(x() * x() - 1))) + libSgn(x() - 1) * right()));
        break;
      case LibCmd::ArcCosec:
        work = Variant(libFinite(std::atan(x() / libFinite(std::sqrt(x() * x() - 1))) + (libSgn(x()) - 1) * right()));
        break;
      case LibCmd::ArcCotan: work = Variant(libFinite(std::atan(x()) + right())); break;
      case LibCmd::HypSin: work = Variant(libFinite((std::exp(x()) - std::exp(-x())) / 2)); break;
      case LibCmd::HypCos: work = Variant(libFinite((std::exp(x()) + std::exp(-x())) / 2)); break;
      case LibCmd::HypTan:
        work = Variant(libFinite((std::exp(x()) - std::exp(-x())) / (std::exp(x()) + std::exp(-x()))));
        break;
      case LibCmd::HypSec: work = Variant(libFinite(2 / (std::exp(x()) + std::exp(-x())))); break;
      case LibCmd::HypCosec: work = Variant(libFinite(2 / (std::exp(x()) - std::exp(-x())))); break;
      case LibCmd::HypCotan:
        work = Variant(libFinite((std::exp(x()) + std::exp(-x())) / (std::exp(x()) - std::exp(-x()))));
        break;
      case LibCmd::HypArcSin: work = Variant(libFinite(std::log(x() + std::sqrt(x() * x() + 1)))); break;
      case LibCmd::HypArcCos: work = Variant(libFinite(std::log(x() + libFinite(std::sqrt(x() * x() - 1))))); break;
      // Defined between -1 and 1 only: 0.5 gives ln(3) / 2 = 0.5493, 1 divides by zero and 2 takes
      // the logarithm of -3, and both of these raise.
      case LibCmd::HypArcTan: work = Variant(libFinite(std::log((1 + x()) / (1 - x())) / 2)); break;
      case LibCmd::HypArcSec:
        work = Variant(libFinite(std::log((libFinite(std::sqrt(1 - x() * x())) + 1) / x())));
        break;
      case LibCmd::HypArcCosec:
        // The sign before the root keeps the logarithm's argument positive on both sides: 1 gives
        // ln(2.4142) = 0.8814, and -1 gives ln(0.4142) = -0.8814. Zero divides by zero's place and
        // raises.
        work = Variant(libFinite(std::log((libSgn(x()) * std::sqrt(x() * x() + 1) + 1) / x())));
        break;
      case LibCmd::HypArcCotan: work = Variant(libFinite(std::log((x() + 1) / (x() - 1)) / 2)); break;
    }
    rResult = std::move(work);
  } catch (const Error& e) {
    // All failures share one level and id, so only the description tells them apart. Without a
    // script the failure shows in rDone alone.
    rDone = false;
    if (pScript)
      pScript->CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Runtime, ID_ScriptError_ParameterNotOptional,
                                     "Error in Default Scripting Library: " + e.description());
  }
}

// ---- file library ----

cls_ScriptLibFile::cls_ScriptLibFile() {
  auto lib = make<int_ScriptLib>();
  lib->NAME = "QTX File Library";
  lib->PRIORITY = ID_LibPriority_Normal;
  lib->SECURITY = ID_LibSecurity_HighRisk;
  lib->AUTHOR = scriptLibSettings().author;
  lib->COPYRIGHT = scriptLibSettings().copyright;
  setLIB(lib);
}

// This library always answers through an event connection and never claims the owner link. The old
// connection is dropped first, so it serves one companion at a time. The content is left out
// because none of its commands runs a block.
void cls_ScriptLibFile::setLIB(const Ref<int_ScriptLib>& pValue) {
  connection_ = ScopedConnection();
  lib_ = pValue;
  if (!lib_) return;
  connection_ = lib_->ExecuteEvent.connect([this](const Ref<cls_Script>& s, int32_t, const std::string& cmd,
                                                  Variant& para, Variant&, Variant& result, bool& done) {
    handle(s, cmd, para, result, done);
  });
}

void cls_ScriptLibFile::handle(const Ref<cls_Script>& pScript, const std::string& pCmd, Variant& pPara,
                               Variant& rResult, bool& rDone) {
  Variant arg = libArgument(pPara);
  // Assumed done until the last branch finds the name unknown. Errors are not caught here, unlike
  // in the default library's run.
  rDone = true;
  const std::string cmd = upper(pCmd);
  if (cmd == "SHELL") {
    // Split by the platform's rules and started directly: no shell ever reads the line.
    Process::startCommandLine(arg.toString());
  } else if (cmd == "INCLUDE") {
    // The file runs as a script of its own, with its own GLOBALS and CONTROL, so its flags and
    // errors do not reach the calling script. Only its globals are handed over afterwards, entry
    // by entry from 1. The answer of load is not looked at, so a missing file also counts as done.
    auto s = make<cls_Script>();
    s->load(libText(arg), true);
    if (pScript) {
      Ref<cls_ScriptVarspace> mine = pScript->GLOBALS();
      Ref<cls_ScriptVarspace> theirs = s->GLOBALS();
      for (int32_t i = 1; i <= theirs->count(); ++i) mine->IMPORT(theirs->entry(i));
    }
  } else if (cmd == "EXECUTE") {
    // Runs apart from the caller as INCLUDE does, but nothing is taken over: what the file defines
    // ends with this script.
    auto s = make<cls_Script>();
    s->load(libText(arg), true);
  } else {
    rDone = false;
  }
  // The answer is the argument itself, for an unknown command too.
  rResult = arg;
}

}  // namespace zrv::stavik
