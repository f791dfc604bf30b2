// The statement runner, the call step and the term solver of cls_Script.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <memory>
#include <new>
#include <unordered_map>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "classlib/collections/CollectionSupport.h"
#include "classlib/data/cls_VAR.h"
#include "classlib/script/ScriptDepth.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptLib.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "platform/Release.h"

namespace zrv::stavik {

namespace {

constexpr std::string_view kSolveOps = "+-*/%^:<>?~#!\xB0|;$&=";

bool solveIsOp(const std::string& t) { return !t.empty() && kSolveOps.find(t) != std::string_view::npos; }
bool solveWithin(std::string_view set, const std::string& t) { return !t.empty() && set.find(t) != std::string_view::npos; }

bool solveIsOperatorChar(char ch) { return kSolveOps.find(ch) != std::string_view::npos || ch == ',' || ch == '\\'; }

// A text of a number's class that does not read as one number: the runner solves it as a term.
bool solveNeedsTerm(const Variant& v) {
  if (!v.isString()) return false;
  const enm_VarSort k = cls_ScriptTool::classify(v.stringRef());
  return k == ID_VarSort_Term || k == ID_VarSort_Long || k == ID_VarSort_Double;
}

bool solveIsScript(const Variant& v) {
  if (!v.isObject() || !v.objectRef()) return false;
  const Object& o = *v.objectRef();
  return typeid(o) == typeid(cls_Script) || dynamic_cast<const cls_Script*>(&o) != nullptr;
}

bool solveIsEmptyText(const Variant& v) { return v.isEmpty() || (v.isString() && v.stringRef().empty()); }

// An optional minus, digits and at most one ".".
bool solvePlainNumber(std::string_view t) {
  size_t i = t.empty() || t[0] != '-' ? 0 : 1;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9')
      digits = true;
    else if (t[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

// What a command library raised: it passes the runner and the solver unchanged.
struct SolveLibraryFailure {
  Error error;
};

// Thrown inside one SOLVE when its brackets nest too deeply; caught where SOLVE was entered.
struct SolveTooDeep {};
// Thrown inside one SOLVE when a term cannot be solved; caught where SOLVE was entered.
struct SolveFailed {};

}  // namespace

void cls_Script::SOLVE(const std::string& pTerm, Variant& rResult) {
  Ref<cls_Script> keep = me();
  try {
    solveAt(pTerm, rResult, 0);
  } catch (const SolveTooDeep&) {
    makeCurrent();
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
  } catch (const SolveFailed&) {
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, pTerm);
  } catch (const SolveLibraryFailure& f) {
    throw f.error;
  } catch (const Error& e) {
    if (e.number() == 28)
      CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
    else
      CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, pTerm);
  }
}

void cls_Script::solveTerm(const std::string& term, const ScriptSolvePlan& plan, Variant& rResult) {
  // The runner holds this script for the statement.
  try {
    // The runner made this script current just before.
    if (!scriptdepth::stackLow() && solveReads(plan, rResult, true)) return;
    solveAt(term, rResult, 0, &plan);
  } catch (const SolveTooDeep&) {
    makeCurrent();
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
  } catch (const SolveFailed&) {
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, term);
  } catch (const SolveLibraryFailure& f) {
    throw f.error;
  } catch (const Error& e) {
    if (e.number() == 28)
      CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
    else
      CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, term);
  }
}

namespace {

// One token of a term. A number token stands for the text the solver writes for a number
// (scriptValueText) and holds the value that text reads back as, so numbers pass from step to step
// without being written out and read in again; every test below answers for it what it would
// answer for that text.
struct SolveTok {
  bool num = false;
  double value = 0;
  std::string text;

  bool empty() const { return !num && text.empty(); }
  bool is(std::string_view t) const { return !num && text == t; }
  bool isOp() const { return !num && solveIsOp(text); }
  bool within(std::string_view set) const { return !num && solveWithin(set, text); }
  void clear() {
    num = false;
    text.clear();
  }
  double number() const { return num ? value : scriptNumber(text); }
  std::string asText() const { return num ? scriptValueText(Variant(value)) : text; }
};

// What a finite number becomes when written as the solver writes it and read back: whole numbers
// below 10^15 stay (a negative zero reads back as 0), others keep 15 significant digits.
double solveRounded(double d) {
  if (d == std::trunc(d) && std::fabs(d) < 1e15) return d + 0.0;
  return scriptNumber(scriptValueText(Variant(d)));
}

// solveNumberTok's value; whole numbers, the usual case, take no call.
inline double solveNumberValue(double d) {
  // Below 10^15 the conversion to a whole number is exact and cuts toward zero, as trunc does.
  if (std::fabs(d) < 1e15 && d == static_cast<double>(static_cast<int64_t>(d))) return d + 0.0;
  if (!std::isfinite(d)) throw SolveFailed{};
  return solveRounded(d);
}

// v = Variant(d) without the general move: a value that holds no container is replaced in place.
inline void solveSetNumber(Variant& v, double d) {
  if (v.isByRef() || v.isArray() || v.isObject()) {
    v = Variant(d);
    return;
  }
  v.~Variant();
  new (&v) Variant(d);
}

// solveNumberTok's value without the token.
inline double solveNumberOf(double d) {
  if (!std::isfinite(d)) throw SolveFailed{};
  return solveRounded(d);
}

SolveTok solveNumberTok(double d) {
  if (!std::isfinite(d)) throw SolveFailed{};
  SolveTok t;
  t.num = true;
  t.value = solveRounded(d);
  return t;
}

// The token a bracket's value becomes: the value as scriptValueText writes it.
SolveTok solveTokOf(const Variant& value) {
  const Variant& v = value.deref();
  switch (v.type()) {
    case VarType::Empty:
      return SolveTok{};
    case VarType::String:
      if (!v.isArray()) return SolveTok{false, 0, v.stringRef()};
      break;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
      if (!v.isArray()) return solveNumberTok(v.toDouble());
      break;
    default:
      break;
  }
  if (v.type() == VarType::Boolean && !v.isArray()) return solveNumberTok(v.toBool() ? 1 : 0);
  throw SolveFailed{};
}

// A piece of a scanned term: a text token, or a bracket whose value takes the place of the token
// before it (a call when that token begins like a name, else a group).
struct SolvePiece {
  SolveTok tok;
  bool bracket = false;
  bool call = false;
  bool any = false;  // the bracket held at least one character
  std::string name;
  std::vector<std::string> args;  // as collected, spaces kept
  std::vector<std::string> trimmed;  // the same without spaces at both ends
  // Made on first use: the scan of each trimmed argument, and the default library's number for
  // the name (-2 while not looked up).
  mutable std::vector<std::shared_ptr<const ScriptSolvePlan>> argPlans;
  mutable ScriptCallSite site;
};

// One step of a term's numeric program (below).
struct SolveStep {
  enum Kind : uint8_t { Const, Slot, Sign, Binary } kind = Const;
  char op = 0;  // '+', '-', '*', '/', '%', '\\', '^', '<', '>', '=', 'n' (<>), '&', '|'
  double value = 0;  // Const: the value; Sign: the sign
  int a = 0, b = 0;  // Slot: the bracket; Sign: the operand step; Binary: the operand steps
};

}  // namespace

// A term scanned once: the scan depends on the text alone; the brackets' values are taken anew
// in every run.
struct ScriptSolvePlan {
  std::vector<SolvePiece> pieces;
  size_t brackets = 0;
  // How the term reduces when every bracket gives a number: made on first need by running the
  // reduction on stand-ins. The reduction then depends on nothing else, so it runs as a fixed list
  // of steps; a term whose reduction looks at more (names, texts, operators that compute nothing,
  // a failure) has none and takes the general way. 0: not made yet, 1: made, 2: none.
  mutable int programState = 0;
  mutable std::vector<SolveStep> program;
  mutable bool programEmpty = false;  // no token is left: the result stays unchanged
  // With a program: the names of the brackets when every bracket is a call without arguments
  // ("n()"), else empty. Such a term reads variables and computes; a bracket that names no
  // variable holding a number sends the term the general way.
  mutable std::vector<const std::string*> plainReads;
};

namespace {

std::shared_ptr<const ScriptSolvePlan> solveScan(std::string_view term) {
  auto plan = std::make_shared<ScriptSolvePlan>();
  std::vector<SolvePiece>& ps = plan->pieces;
  ps.emplace_back();
  bool inText = false;
  const size_t n = term.size();
  for (size_t i = 0; i < n; ++i) {
    const char ch = term[i];
    if (ch != '"' && inText) {
      ps.back().tok.text += ch;
      continue;
    }
    if (ch == '"') {
      if (!inText) {
        ps.emplace_back().tok.text = "\"";
        inText = true;
      } else {
        ps.back().tok.text += '"';
        inText = false;
        ps.emplace_back();
      }
    } else if (ch == '(') {
      SolvePiece& last = ps.back();
      last.args.assign(1, std::string());
      bool innerText = false;
      int count = 1;
      size_t j = i + 1;
      for (; j < n; ++j) {
        const char c = term[j];
        if (c == '"') {
          innerText = !innerText;
          last.args.back() += c;
        } else if (innerText) {
          last.args.back() += c;
        } else if (c == '(') {
          ++count;
          last.args.back() += c;
        } else if (c == ')') {
          if (--count == 0) break;
          last.args.back() += c;
        } else if ((c == ';' || c == ',') && count == 1) {
          last.args.emplace_back();
        } else {
          last.args.back() += c;
        }
        last.any = true;
      }
      i = j;  // at the closing bracket, or past the end
      const std::string& prefix = last.tok.text;
      last.call = !prefix.empty() && std::string_view("1234567890,.").find(prefix[0]) == std::string_view::npos;
      if (last.call) last.name = std::string(cls_ScriptTool::trim(prefix));
      last.bracket = true;
      for (const std::string& a : last.args) last.trimmed.emplace_back(cls_ScriptTool::trim(a));
      last.argPlans.resize(last.args.size());
      last.tok.clear();
      ++plan->brackets;
      ps.emplace_back();
    } else if ((ch >= '0' && ch <= '9') || ch == '.') {
      ps.back().tok.text += ch;
    } else if (solveIsOperatorChar(ch)) {
      ps.emplace_back().tok.text.assign(1, ch);
      ps.emplace_back();
    } else if (ch == ' ') {
      // dropped: "1 2" reads as 12
    } else {
      ps.back().tok.text += ch;
    }
  }
  // A number written as the solver writes numbers becomes a number token at once.
  for (SolvePiece& p : ps) {
    if (p.bracket || p.tok.text.empty() || p.tok.text[0] == '-' || !solvePlainNumber(p.tok.text)) continue;
    const double v = scriptNumber(p.tok.text);
    if (std::isfinite(v) && scriptValueText(Variant(v)) == p.tok.text) {
      p.tok.num = true;
      p.tok.value = v;
      p.tok.text.clear();
    }
  }
  return plan;
}

// A token of the stand-in reduction: a number made by a step, an operator, or nothing.
struct SolveStandIn {
  bool num = false;
  int step = 0;
  std::string text;
  bool empty() const { return !num && text.empty(); }
  bool is(std::string_view t) const { return !num && text == t; }
  bool isOp() const { return !num && solveIsOp(text); }
  bool within(std::string_view set) const { return !num && solveWithin(set, text); }
  void clear() {
    num = false;
    text.clear();
  }
};

// Runs the general reduction below on stand-ins for the bracket values and records its steps;
// False when the reduction would depend on more than the numbers.
bool solveMakeProgram(const ScriptSolvePlan& plan) {
  std::vector<SolveStep>& prog = plan.program;
  prog.clear();
  auto add = [&](SolveStep st) {
    prog.push_back(st);
    return static_cast<int>(prog.size() - 1);
  };
  std::vector<SolveStandIn> t;
  int slot = 0;
  for (const SolvePiece& p : plan.pieces) {
    if (p.bracket) {
      SolveStandIn x;
      x.num = true;
      x.step = add({SolveStep::Slot, 0, 0, slot++, 0});
      t.push_back(std::move(x));
      continue;
    }
    if (p.tok.empty()) continue;
    if (p.tok.num) {
      SolveStandIn x;
      x.num = true;
      x.step = add({SolveStep::Const, 0, p.tok.value, 0, 0});
      t.push_back(std::move(x));
    } else if (p.tok.isOp()) {
      if (!t.empty() && t.back().isOp()) {
        t.back().text += p.tok.text;
      } else {
        SolveStandIn x;
        x.text = p.tok.text;
        t.push_back(std::move(x));
      }
    } else if (solvePlainNumber(p.tok.text) && p.tok.text[0] != '-') {
      // Every step reads such a text as its value.
      SolveStandIn x;
      x.num = true;
      x.step = add({SolveStep::Const, 0, scriptNumber(p.tok.text), 0, 0});
      t.push_back(std::move(x));
    } else {
      return false;
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (!t[i].is("+") && !t[i].is("-")) continue;
      if (i > 0 && !t[i - 1].empty() && (t[i - 1].num || std::string_view("*/+-").find(t[i - 1].text) == std::string_view::npos))
        continue;
      if (!t[i + 1].num) return false;
      const double sign = t[i].is("-") ? -1.0 : 1.0;
      t[i + 1].step = add({SolveStep::Sign, 0, sign, t[i + 1].step, 0});
      t[i].clear();
      changed = true;
    }
  }
  auto compact = [&] {
    std::erase_if(t, [](const SolveStandIn& x) { return x.empty(); });
  };
  compact();
  while (t.size() > 1) {
    static constexpr std::string_view kClasses[] = {"^", "*/%\\", "+-", "<>=", "&|"};
    size_t k = t.size();
    int cls = -1;
    for (int c = 0; c < 5 && cls < 0; ++c)
      for (size_t i = 0; i < t.size(); ++i)
        if (t[i].within(kClasses[c])) {
          k = i;
          cls = c;
          break;
        }
    if (cls < 0 || k == 0 || k + 1 >= t.size()) return false;
    if (!t[k - 1].num || !t[k + 1].num) return false;
    const std::string& op = t[k].text;
    char code = 0;
    if (cls == 0) code = '^';
    else if (cls == 1 && (op == "*" || op == "/" || op == "%" || op == "\\")) code = op[0];
    else if (cls == 2) code = op == "+" ? '+' : '-';
    else if (cls == 3 && (op == "<" || op == ">" || op == "=")) code = op[0];
    else if (cls == 3 && op == "<>") code = 'n';
    else if (cls == 4 && (op == "&" || op == "|")) code = op[0];
    if (code == 0) return false;  // an operator that computes nothing stays
    SolveStandIn r;
    r.num = true;
    r.step = add({SolveStep::Binary, code, 0, t[k - 1].step, t[k + 1].step});
    t[k] = std::move(r);
    t[k - 1].clear();
    t[k + 1].clear();
    compact();
  }
  plan.programEmpty = t.empty();
  return t.empty() || t[0].num;
}

// A binary step's value, as the program computes it.
inline double solveBinary(char op, double a, double b) {
  double r = 0;
  switch (op) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    case '/': r = a / b; break;
    case '^': r = std::pow(a, b); break;
    case '%':
    case '\\': {
      const int32_t x = Variant(a).toLong(), y = Variant(b).toLong();
      if (y == 0) throw SolveFailed{};
      r = static_cast<double>(op == '%' ? int64_t{x} % y : int64_t{x} / y);
      break;
    }
    case '&':
    case '|': {
      const int32_t x = Variant(a).toLong(), y = Variant(b).toLong();
      r = static_cast<double>(std::llabs(op == '&' ? (x & y) : (x | y)));
      break;
    }
    default: {
      // Two numbers compare as compareValues compares them.
      const int c = a < b ? -1 : (b < a ? 1 : 0);
      const bool yes = op == '<' ? c < 0 : op == '>' ? c > 0 : op == '=' ? c == 0 : c != 0;
      r = yes ? 1 : 0;
      break;
    }
  }
  return solveNumberValue(r);
}

// The steps of a program on the brackets' numbers; the last step's value is the term's.
double solveRunProgram(const std::vector<SolveStep>& prog, const double* slots) {
  // The usual term, one operator between a bracket or a number and another: no list of values.
  if (prog.size() == 3 && prog[2].kind == SolveStep::Binary && prog[2].a == 0 && prog[2].b == 1 &&
      prog[0].kind != SolveStep::Sign && prog[1].kind != SolveStep::Sign) {
    const double a = prog[0].kind == SolveStep::Slot ? slots[prog[0].a] : prog[0].value;
    const double b = prog[1].kind == SolveStep::Slot ? slots[prog[1].a] : prog[1].value;
    try {
      return solveBinary(prog[2].op, a, b);
    } catch (const Error&) {
      throw SolveFailed{};
    }
  }
  double stackValues[32];
  std::vector<double> heapValues;
  double* v = stackValues;
  const size_t n = prog.size();
  const SolveStep* steps = prog.data();
  if (n > 32) {
    heapValues.resize(n);
    v = heapValues.data();
  }
  try {
    for (size_t i = 0; i < n; ++i) {
      const SolveStep& st = steps[i];
      switch (st.kind) {
        case SolveStep::Const:
          v[i] = st.value;
          break;
        case SolveStep::Slot:
          v[i] = slots[st.a];
          break;
        case SolveStep::Sign:
          v[i] = solveNumberValue(v[st.a] * st.value);
          break;
        case SolveStep::Binary:
          v[i] = solveBinary(st.op, v[st.a], v[st.b]);
          break;
      }
    }
  } catch (const Error&) {
    throw SolveFailed{};
  }
  return v[n - 1];
}

struct SolveTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The scanned terms of this thread. Terms made while a script runs (texts that calls answer and
// that are solved again) also land here, so the cache starts afresh when it grows large; a long
// term is scanned each time, as statements are short and a cached copy of it would stay.
std::shared_ptr<const ScriptSolvePlan> solvePlanFor(std::string_view term) {
  constexpr size_t kSolveCacheLimit = 4096;
  constexpr size_t kSolveCachedTermSize = 1024;
  if (term.size() > kSolveCachedTermSize) return solveScan(term);
  thread_local std::unordered_map<std::string, std::shared_ptr<const ScriptSolvePlan>, SolveTextHash, std::equal_to<>> cache;
  if (auto it = cache.find(term); it != cache.end()) return it->second;
  if (cache.size() >= kSolveCacheLimit) cache.clear();
  std::shared_ptr<const ScriptSolvePlan> plan = solveScan(term);
  cache.emplace(std::string(term), plan);
  return plan;
}

// A few values kept in place, more on the heap. Only the values asked for are made (and
// destroyed): most terms and statements need one or two of the places.
template <class T, size_t N>
class SolveBuffer {
 public:
  explicit SolveBuffer(size_t k) : n_(k) {
    if (k > N)
      heap_.resize(k);
    else
      for (size_t i = 0; i < k; ++i) new (local() + i) T();
  }
  ~SolveBuffer() {
    if (n_ <= N)
      for (size_t i = 0; i < n_; ++i) local()[i].~T();
  }
  SolveBuffer(const SolveBuffer&) = delete;
  SolveBuffer& operator=(const SolveBuffer&) = delete;
  size_t size() const { return n_; }
  T* data() { return n_ > N ? heap_.data() : local(); }
  T& operator[](size_t i) { return data()[i]; }
  std::span<T> span() { return {data(), n_}; }

 private:
  T* local() { return std::launder(reinterpret_cast<T*>(raw_)); }
  alignas(T) unsigned char raw_[N * sizeof(T)];
  std::vector<T> heap_;
  size_t n_;
};

}  // namespace

// A bracket's value as the reduction sees it: a number, or the value itself.
struct ScriptBracketValue {
  bool num = false;
  double value = 0;
  Variant other;
};

namespace {

// The numeric program of a term and, with it, whether its brackets are plain reads: made once per
// scan, from the text alone.
void solveEnsureProgram(const ScriptSolvePlan& plan) {
  if (plan.programState != 0) return;
  plan.programState = solveMakeProgram(plan) ? 1 : 2;
  if (plan.programState != 1) return;
  for (const SolvePiece& p : plan.pieces) {
    if (!p.bracket) continue;
    if (!p.call || p.any || p.name.empty() || p.name.find_first_of(".[]") != std::string::npos) {
      plan.plainReads.clear();
      break;
    }
    plan.plainReads.push_back(&p.name);
  }
}

}  // namespace

// A term that only reads variables holding numbers and computes with them: its value into
// rResult, True; False when a bracket names no variable that holds a number (nothing is changed
// then: reading a variable has no effect).
bool cls_Script::solveReads(const ScriptSolvePlan& plan, Variant& rResult, bool current) {
  if (plan.programState != 1 || plan.plainReads.empty() || plan.brackets > 4) return false;
  double slots[4];
  // Reading a variable makes nothing else current.
  if (!current) makeCurrent();
  for (size_t k = 0; k < plan.brackets; ++k) {
    const cls_ScriptVar* v = findPlainVariable(*plan.plainReads[k]);
    if (!v) return false;
    const Variant& d = v->value().deref();
    if (d.isArray()) return false;
    const VarType type = d.type();
    if (type != VarType::Double && type != VarType::Long && type != VarType::Integer) return false;
    slots[k] = solveNumberValue(d.toDouble());
  }
  solveSetNumber(rResult, solveRunProgram(plan.program, slots));
  return true;
}

namespace {

// A value that the reduction takes as a number: its value as a bracket gives it; False for any
// other value.
inline bool solveBracketNumber(const Variant& value, double& out) {
  const Variant& d = value.deref();
  switch (d.isArray() ? VarType::Empty : d.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
      out = solveNumberOf(d.toDouble());
      return true;
    case VarType::Boolean:
      out = solveNumberOf(d.toBool() ? 1 : 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

void cls_Script::solveAt(std::string_view term, Variant& rResult, int nesting, const ScriptSolvePlan* given) {
  if (nesting > scriptdepth::kMaxNesting || scriptdepth::stackLow()) throw SolveTooDeep{};
  std::shared_ptr<const ScriptSolvePlan> held;
  if (!given) {
    held = solvePlanFor(term);
    given = held.get();
  }
  const ScriptSolvePlan& plan = *given;
  if (solveReads(plan, rResult)) return;

  // The brackets' values, left to right as the scan met them; each is turned into its token at
  // once (a value that has none fails the term before the next bracket is asked).
  SolveBuffer<ScriptBracketValue, 4> bracketValues(plan.brackets);
  ScriptBracketValue* bv = bracketValues.data();
  bool allNumbers = true;
  size_t slot = 0;
  for (const SolvePiece& p : plan.pieces) {
    if (!p.bracket) continue;
    SolveBuffer<Variant, 4> values(p.any ? p.args.size() + 1 : 1);
    if (p.any) {
      for (size_t a = 0; a < p.args.size(); ++a) {
        Variant& v = values[a + 1];
        try {
          // Made once and never replaced: the term's own scan, held by the caller, keeps it.
          if (!p.argPlans[a]) p.argPlans[a] = solvePlanFor(p.trimmed[a]);
          if (nesting + 1 > scriptdepth::kMaxNesting || scriptdepth::stackLow() || !solveReads(*p.argPlans[a], v))
            solveAt(p.trimmed[a], v, nesting + 1, p.argPlans[a].get());
        } catch (const SolveFailed&) {
          // An argument that cannot be solved is recorded and passes as Empty.
          CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, p.args[a]);
          v = Variant();
        }
      }
    }
    Variant value;
    if (p.call) {
      Variant content{std::string()};
      value = callCommand(ID_VarSort_None, p.name, values.span(), content, p.site);
    } else if (values.size() > 1) {
      value = std::move(values[1]);
    }
    ScriptBracketValue& out = bv[slot++];
    if (solveBracketNumber(value, out.value)) {
      out.num = true;
    } else {
      (void)solveTokOf(value);  // fails for a value that has no token
      out.other = std::move(value);
      allNumbers = false;
    }
  }

  solveReduce(plan, bv, allNumbers, rResult, nesting);
}

void cls_Script::solveReduce(const ScriptSolvePlan& plan, ScriptBracketValue* bv, bool allNumbers, Variant& rResult,
                             int nesting) {
  if (allNumbers) {
    solveEnsureProgram(plan);
    if (plan.programState == 1) {
      if (plan.programEmpty) return;
      double slots[4];
      std::vector<double> heapSlots;
      double* sv = slots;
      if (plan.brackets > 4) {
        heapSlots.resize(plan.brackets);
        sv = heapSlots.data();
      }
      for (size_t i = 0; i < plan.brackets; ++i) sv[i] = bv[i].value;
      solveSetNumber(rResult, solveRunProgram(plan.program, sv));
      return;
    }
  }

  // The scan's tokens, each bracket replaced by its value.
  std::vector<SolveTok> t;
  t.reserve(plan.pieces.size());
  size_t slot = 0;
  for (const SolvePiece& p : plan.pieces) {
    SolveTok tok;
    if (!p.bracket) {
      if (p.tok.empty()) continue;
      tok = p.tok;
    } else {
      ScriptBracketValue& b = bv[slot++];
      if (b.num) {
        tok.num = true;
        tok.value = b.value;
      } else {
        tok = solveTokOf(b.other);
        if (tok.empty()) continue;
      }
    }
    // Join neighbouring operators ("<" ">" into "<>", "*" "-" into "*-").
    if (!t.empty() && tok.isOp() && t.back().isOp())
      t.back().text += tok.text;
    else
      t.push_back(std::move(tok));
  }

  // Signs fold into the number after them.
  try {
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].is("+") && !t[i].is("-")) continue;
        if (i > 0 && !t[i - 1].empty() && (t[i - 1].num || std::string_view("*/+-").find(t[i - 1].text) == std::string_view::npos))
          continue;
        const double sign = t[i].is("-") ? -1.0 : 1.0;
        t[i + 1] = solveNumberTok(t[i + 1].number() * sign);
        t[i].clear();
        changed = true;
      }
    }
  } catch (const Error&) {
    throw SolveFailed{};
  }

  auto operand = [&](const SolveTok& tok) {
    if (tok.num) return Variant(tok.value);
    // A plain number solves to its value: the scan would give the same one token.
    if (solvePlainNumber(tok.text)) return Variant(scriptNumber(tok.text));
    Variant v;
    solveAt(tok.text, v, nesting + 1);
    return v;
  };
  auto compact = [&] {
    size_t k = 0;
    for (size_t i = 0; i < t.size(); ++i)
      if (!t[i].empty()) {
        if (k != i) t[k] = std::move(t[i]);
        ++k;
      }
    t.resize(k);
  };
  compact();
  while (t.size() > 1) {
    static constexpr std::string_view kClasses[] = {"^", "*/%\\", "+-", "<>=", "&|"};
    size_t k = t.size();
    int cls = -1;
    for (int c = 0; c < 5 && cls < 0; ++c)
      for (size_t i = 0; i < t.size(); ++i)
        if (t[i].within(kClasses[c])) {
          k = i;
          cls = c;
          break;
        }
    if (cls < 0 || k == 0 || k + 1 >= t.size()) throw SolveFailed{};
    const std::string& op = t[k].text;
    SolveTok result = t[k];
    try {
      if (cls == 2 && op == "+" &&
          ((!t[k - 1].num && cls_ScriptTool::classify(t[k - 1].text) == ID_VarSort_String) ||
           (!t[k + 1].num && cls_ScriptTool::classify(t[k + 1].text) == ID_VarSort_String))) {
        result.text = cls_ScriptTool::quote(std::string(cls_ScriptTool::unquote(t[k - 1].asText())) +
                                            std::string(cls_ScriptTool::unquote(t[k + 1].asText())));
      } else if (cls == 2 && op == "+") {
        result = solveNumberTok(t[k - 1].number() + t[k + 1].number());
      } else if (cls <= 2 || op == "<" || op == ">" || op == "=" || op == "<>" || op == "&" || op == "|") {
        const Variant a = operand(t[k - 1]);
        const Variant b = operand(t[k + 1]);
        Variant r;
        if (cls == 3) {
          const int c = collections::compareValues(a, b);
          const bool yes = op == "<" ? c < 0 : op == ">" ? c > 0 : op == "=" ? c == 0 : c != 0;
          r = Variant(int32_t{yes ? 1 : 0});
        } else if (cls == 4) {
          const int32_t x = a.toLong(), y = b.toLong();
          const int64_t v = op == "&" ? (x & y) : (x | y);
          r = Variant(static_cast<double>(std::llabs(v)));
        } else if (cls == 0) {
          r = Variant(std::pow(a.toDouble(), b.toDouble()));
        } else if (op == "*") {
          r = Variant(a.toDouble() * b.toDouble());
        } else if (op == "/") {
          r = Variant(a.toDouble() / b.toDouble());
        } else if (op == "%" || op == "\\") {
          const int32_t x = a.toLong(), y = b.toLong();
          if (y == 0) throw SolveFailed{};
          const int64_t v = op == "%" ? int64_t{x} % y : int64_t{x} / y;
          r = Variant(static_cast<double>(v));
        } else if (cls == 2) {
          r = Variant(a.toDouble() - b.toDouble());
        }
        // An operator of the class that computes nothing stays.
        if (!r.isEmpty()) result = solveNumberTok(r.toDouble());
      }
    } catch (const Error&) {
      throw SolveFailed{};
    }
    t[k] = std::move(result);
    t[k - 1].clear();
    t[k + 1].clear();
    compact();
  }
  if (t.empty()) return;
  const SolveTok& last = t[0];
  if (last.num) {
    rResult = Variant(last.value);
  } else if (cls_ScriptTool::isValue(last.text)) {
    rResult = Variant(scriptNumber(last.text));
  } else if (cls_ScriptTool::isQuoted(cls_ScriptTool::trim(last.text))) {
    rResult = Variant(last.text);
  } else {
    makeCurrent();
    const std::string name(cls_ScriptTool::trim(last.text));
    if (Ref<cls_ScriptVar> v = VAR(Variant(name))) rResult = Variant(ObjectRef(v->SUBSCRIPT()));
  }
}

// What the runner makes of a statement entry once: which of its texts are terms (and their scans),
// whether it has the empty parameter list, and the default library's number for its name. It
// holds while the entry's sort, name, parameters and content are those it was made from.
struct ScriptStepCache {
  int32_t sort = 0;
  std::string name;
  std::vector<Variant> params;
  Variant content;
  std::vector<std::shared_ptr<const ScriptSolvePlan>> paramTerms;  // index j: null when no term
  std::shared_ptr<const ScriptSolvePlan> contentTerm;
  bool emptyParamList = false;
  bool contentEmptyText = false;
  ScriptCallSite site;
  // The statement appends a quoted text to the text variable it names ("s = s() + \"x\""): the
  // text without its quotes.
  bool appends = false;
  std::string appendText;
  // The entry's revision when the fields above were last found to be its own; while it has not
  // moved (and the entry's value was never handed out by reference) the fields need no comparing.
  // stable: the fields compare equal to themselves at all (no reference, array or other sort).
  uint64_t revision = 0;
  bool stable = false;
};

namespace {

// The same value, as far as the runner's view of a statement goes.
bool stepSame(const Variant& a, const Variant& b) {
  if (a.isByRef() || b.isByRef() || a.isArray() || b.isArray()) return false;
  // Texts first, without asking for the type code: statements are mostly texts.
  if (a.isString() || b.isString()) return a.isString() && b.isString() && a.stringRef() == b.stringRef();
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case VarType::Empty:
      return true;
    case VarType::String:
      return a.stringRef() == b.stringRef();
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Boolean:
      return a.toDouble() == b.toDouble();
    case VarType::Object:
      return a.objectRef().get() == b.objectRef().get();
    default:
      return false;
  }
}

bool stepHolds(const ScriptStepCache& c, const cls_ScriptVar& e) {
  if (c.sort != e.SORT() || c.name != e.name()) return false;
  const std::vector<Variant>& params = e.params();
  if (params.size() != c.params.size()) return false;
  for (size_t j = 0; j < params.size(); ++j)
    if (!stepSame(params[j], c.params[j])) return false;
  return stepSame(e.value(), c.content);
}

std::shared_ptr<ScriptStepCache> stepMake(const cls_ScriptVar& e) {
  auto c = std::make_shared<ScriptStepCache>();
  c->sort = e.SORT();
  c->name = e.name();
  c->params = e.params();
  c->content = e.value();
  c->paramTerms.resize(c->params.size());
  for (size_t j = 1; j < c->params.size(); ++j)
    if (solveNeedsTerm(c->params[j])) c->paramTerms[j] = solvePlanFor(c->params[j].stringRef());
  if (!c->content.isObject() && solveNeedsTerm(c->content)) c->contentTerm = solvePlanFor(c->content.stringRef());
  c->emptyParamList = c->params.size() == 2 && c->params[1].isString() && c->params[1].stringRef() == " ";
  c->contentEmptyText = c->content.isString() && c->content.stringRef().empty();
  c->revision = e.revision();
  c->stable = stepHolds(*c, e);
  if (c->contentTerm && c->sort == ID_VarSort_None && c->params.size() <= 1 && !e.SUBSCRIPT()) {
    // The term's pieces, empty ones left out, must be exactly: name() + "text".
    std::vector<const SolvePiece*> parts;
    for (const SolvePiece& p : c->contentTerm->pieces)
      if (p.bracket || !p.tok.empty()) parts.push_back(&p);
    if (parts.size() == 3 && parts[0]->bracket && parts[0]->call && !parts[0]->any && parts[0]->name == c->name &&
        parts[1]->tok.is("+") && !parts[2]->bracket && !parts[2]->tok.num &&
        cls_ScriptTool::isQuoted(parts[2]->tok.text)) {
      c->appends = true;
      c->appendText = std::string(cls_ScriptTool::unquote(parts[2]->tok.text));
    }
  }
  return c;
}

// Appends in place what "name = name() + \"text\"" would assign when the variable is a text
// variable holding a quoted text: the general way makes the same text anew from copies, so
// building a text that way would take time that grows with the square of its length. False when
// the general way must run.
bool solveAppendInPlace(cls_ScriptVar* v, const std::string& text) {
  if (!v || v->SORT() != ID_VarSort_String || v->SUBSCRIPT()) return false;
  Variant& c = v->content();
  if (c.isByRef() || !c.isString() || !cls_ScriptTool::isQuoted(c.stringRef())) return false;
  // The variant is the variable's own (not a constant): its text is written where it is.
  auto& own = const_cast<std::string&>(c.stringRef());
  own.pop_back();
  own.append(text);
  own.push_back('"');
  return true;
}

}  // namespace

void cls_Script::runStatement(int32_t i, Variant& rResult) {
  // No failure of the interpreter's own leaves a run; what a command library raised does.
  try {
    runStatementAt(i, rResult);
  } catch (const SolveLibraryFailure& f) {
    throw f.error;
  } catch (const Error& e) {
    if (e.number() == 28)
      CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
    else
      CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve,
                            code_ && code_->entry(i) ? code_->entry(i)->name() : std::string());
  }
}

void cls_Script::runStatementAt(int32_t i, Variant& rResult) {
  if (!code_) code_ = make<cls_ScriptVarspace>();
  cls_ScriptVarspace& code = *code_;
  if (i < 1 || i > code.count()) {
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_CommandIndexInvalid,
                          "Was " + std::to_string(i) + ". Command count is " + std::to_string(code.count()));
    return;
  }
  // Read in place (a statement space hands nothing over); held for the statement's run.
  Ref<cls_ScriptVar> e = std::static_pointer_cast<cls_ScriptVar>(code.vars()[static_cast<size_t>(i - 1)]);
  if (ScriptStepCache* c = e->step_.get(); !c || !c->stable || c->revision != e->revision() || e->handedOut()) {
    if (!c || !stepHolds(*c, *e))
      e->step_ = stepMake(*e);
    else
      c->revision = e->revision();
  }
  // Held for the run: a command may change the entry, and the next run looks again.
  const std::shared_ptr<ScriptStepCache> step = e->step_;
  if (step->appends) {
    makeCurrent();
    Ref<cls_ScriptVar> hold;
    if (solveAppendInPlace(findVariable(step->name, hold), step->appendText)) return;
  }
  const std::vector<Variant>& params = step->params;
  SolveBuffer<Variant, 4> args(params.size());
  for (size_t j = 1; j < params.size(); ++j) {
    makeCurrent();
    if (step->paramTerms[j])
      solveTerm(params[j].stringRef(), *step->paramTerms[j], args[j]);
    else
      args[j] = params[j];
  }
  Variant content;
  const Variant& stored = step->content;
  bool contentLeft = false;
  if (!stored.isObject()) {
    makeCurrent();
    if (step->contentTerm)
      solveTerm(stored.stringRef(), *step->contentTerm, content);
    else if (e->ISOBJECT() && e->SORT() == ID_VarSort_None)  // a body takes the content's place below
      contentLeft = true;
    else
      content = stored;
  }
  runStatementTail(*e, *step, args.span(), content, contentLeft, rResult);
}

// Inline in the statement runner, whose every statement runs it.
__attribute__((always_inline)) inline void cls_Script::runStatementTail(cls_ScriptVar& e, ScriptStepCache& step,
                                                                        std::span<Variant> args, Variant& content,
                                                                        bool contentLeft, Variant& rResult) {
  // Sort, name and body as the entry has them now: a term above may have run a command that
  // changed them.
  const int32_t sort = e.SORT();
  const std::string& name = e.name();
  ScriptCallSite otherSite;
  ScriptCallSite& site = name == step.name ? step.site : otherSite;
  Ref<cls_Script> body = e.SUBSCRIPT();
  if (contentLeft && (!body || sort != ID_VarSort_None)) content = step.content;
  if (body) {
    if (sort != ID_VarSort_None) {
      if (sort == ID_VarSort_Class) {
        if (body->PARAMETERS()->count() > 0) {
          CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Parser, ID_ScriptError_ParametersNotAllowedInClass);
          return;
        }
        body->execute(true);
      }
      DEFINE(sort, name, Variant(ObjectRef(body)));
      rResult = content;
      return;
    }
    // A block bound to this script already runs for it alone.
    cls_Script* const bound = body->parent_.peek();
    if (bound != this && body->running_) [[unlikely]] {
      runBlockOfOuterRun(std::move(body), sort, name, args, site);
      return;
    }
    body->letDEPTH(depth_ + 1);
    if (body->library_ != library_ || !library_) body->setLIBRARY(LIBRARY());
    if (bound != this) body->setPARENT(me());
    // A fresh empty space; the one the last run left is as good when it is empty and nobody else
    // holds it. (bindBlock, written out on the path every block takes.)
    if (!(body->locals_ && body->locals_.use_count() == 1 && body->locals_->count() == 0))
      body->setLOCALS(make<cls_ScriptVarspace>());
    // Mostly still Empty here (a body takes the content's place): then made in place.
    if (!content.isByRef() && content.isEmpty()) {
      content.~Variant();
      new (&content) Variant(ObjectRef(std::move(body)));
    } else {
      content = Variant(ObjectRef(std::move(body)));
    }
  } else if (!step.emptyParamList) {
    if (sort != ID_VarSort_None) {
      DEFINE(sort, name, content);
      rResult = content;
      return;
    }
    if (!step.contentEmptyText) {
      ASSIGN(name, content);
      return;
    }
  }
  callCommand(sort, name, args, content, site);
}

void cls_Script::bindBlock(cls_Script& block) {
  block.letDEPTH(depth_ + 1);
  if (block.library_ != library_ || !library_) block.setLIBRARY(LIBRARY());
  if (block.parent_.peek() != this) block.setPARENT(me());
  // A fresh empty space; the one the last run left is as good when it is empty and nobody else
  // holds it.
  if (!(block.locals_ && block.locals_.use_count() == 1 && block.locals_->count() == 0))
    block.setLOCALS(make<cls_ScriptVarspace>());
}

void cls_Script::runBlockOfOuterRun(Ref<cls_Script> block, int32_t sort, const std::string& name,
                                    std::span<Variant> args, ScriptCallSite& site) {
  struct Rebound {
    cls_Script& block;
    ParentLink parent;
    Ref<cls_ScriptVarspace> locals;
    int32_t depth;
    explicit Rebound(cls_Script& b) : block(b), parent(b.parent_), locals(std::move(b.locals_)), depth(b.depth_) {}
    Rebound(const Rebound&) = delete;
    Rebound& operator=(const Rebound&) = delete;
    ~Rebound() {
      block.parent_ = parent;
      block.depth_ = depth;
      std::swap(block.locals_, locals);
      // This statement's space of the block goes now; its variables may own scripts of their own.
      if (locals && locals.use_count() == 1) releaseLater(std::move(locals));
    }
  };
  // The reference kept here holds the block until its binding is back, whatever the command does
  // with the content.
  const Ref<cls_Script> hold = block;
  const Rebound rebound(*hold);
  bindBlock(*hold);
  Variant content(ObjectRef(std::move(block)));
  callCommand(sort, name, args, content, site);
}

Variant cls_Script::callCommand(int32_t sort, const std::string& name, std::span<Variant> args, Variant& content,
                                ScriptCallSite& site) {
  makeCurrent();
  Ref<cls_ScriptVar> held;
  if (cls_ScriptVar* v = findVariable(name, held, site.plain)) {
    if (content.isObject() || !solveIsEmptyText(content)) {
      assignVariable(*v, content);
      return Variant();
    }
    const Variant& value = v->content();
    if (solveIsScript(value)) {
      Variant result = callProcedure(std::static_pointer_cast<cls_Script>(value.objectRef()), args);
      // The call's scripts made themselves current; the caller is again, so that what is reported
      // next (a value of the wrong kind for the variable it is assigned to) reaches its control,
      // not that of the call's finished frame.
      makeCurrent();
      return result;
    }
    // Only arrays and objects are copied deeply; any other value is its own copy.
    if (!value.isArray() && !value.isObject()) return value.deref();
    return cls_VAR::copy(value);
  }
  Variant result;
  const Ref<cls_ScriptLibManager> manager = LIBRARY();
  bool taken = false;
  size_t firstOffered = 0;
  std::vector<Ref<tmp_ScriptLib>> offered;
  int& libCode = site.libCode;
  if (libCode == -2) libCode = cls_ScriptLibDefault::commandCode(name);
  if (cls_ScriptLibDefault* direct = libCode >= 0 ? manager->directDefault() : nullptr) {
    // The default library stands first and nobody else hears its requests: it gets this one
    // directly, and the libraries after it (as the manager saw them before) get it when it fails.
    if (manager->count() > 1) offered = manager->libraries();
    const Ref<tmp_ScriptLib> hold = manager->libraries().front();
    try {
      // The flow commands of a library that stands alone run without the request's copies.
      if (!(offered.empty() && direct->runFlow(*this, libCode, args, content, result, taken)))
        taken = direct->runDirect(me(), libCode, args, content, result);
    } catch (const Error& e) {
      throw SolveLibraryFailure{e};
    }
    firstOffered = 1;
  }
  if (!taken && (firstOffered == 0 || offered.size() > 1)) {
    Array list(VarType::Variant, 0, static_cast<int32_t>(args.size() > 0 ? args.size() - 1 : 0));
    for (size_t j = 1; j < args.size(); ++j) list.set(static_cast<int32_t>(j), args[j]);
    Variant para(std::move(list));
    try {
      if (firstOffered == 0) {
        taken = manager->EXECUTE(me(), sort, name, para, content, result);
      } else {
        for (size_t k = 1; k < offered.size() && !taken; ++k) {
          if (!offered[k]) continue;
          Ref<int_ScriptLib> lib = offered[k]->LIB();
          taken = lib && lib->EXECUTE(me(), sort, name, para, content, result);
        }
      }
    } catch (const Error& e) {
      throw SolveLibraryFailure{e};
    }
  }
  if (!taken) {
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Interpreter, ID_ScriptError_CommandOrVarUnknown,
                          "Ung\xFCltiger Befehl: " + name, "", 0, "", me());
  }
  return result;
}

Variant cls_Script::runFrame(const Ref<cls_Script>& s, const Ref<cls_Script>& body, std::span<Variant> args) {
  s->depth_ = body->DEPTH();
  if (!s->locals_) s->locals_ = make<cls_ScriptVarspace>();  // a kept frame's space is empty
  // A kept frame of this body still holds its statements, parameters and library (the body holds
  // them as well, so the frame keeps nothing alive that the body would not).
  if (!body->code_) body->code_ = make<cls_ScriptVarspace>();
  if (s->code_ != body->code_) s->code_ = body->code_;
  s->globals_ = body->globals_;
  if (!body->library_) body->library_ = mdl_Global::vLibManager();
  if (s->library_ != body->library_) s->library_ = body->library_;
  s->parent_ = body->parent_;
  if (!body->parameters_) body->parameters_ = make<cls_ScriptVarspace>();
  if (s->parameters_ != body->parameters_) s->parameters_ = body->parameters_;
  if (s->locals_->count() != 0 && s->refillParameterVariables(args)) return s->execute(s, true);
  Ref<cls_ScriptVarspace> declared = s->parameters_;
  for (int32_t j = 1; j <= declared->count(); ++j) {
    Ref<cls_ScriptVar> p = declared->entry(j);
    if (static_cast<size_t>(j) < args.size()) {
      s->locals_->DEFINE(p->SORT(), p->name(), args[static_cast<size_t>(j)]);
    } else if (solveIsEmptyText(p->content())) {
      CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Interpreter, ID_ScriptError_ParameterNotOptional,
                            "Parameter '" + p->name() + "' is not optional!");
      return Variant();
    } else {
      s->DEFINE(p->SORT(), p->name(), p->content());
    }
  }
  return s->execute(s, true);
}


// ---- compiled procedure bodies ----
//
// A procedure body is compiled at its first call: each statement keeps its parsed entry and step,
// and each term its numeric program, with its brackets sorted into groups, reads of a parameter
// (a place among the call's arguments) and other names (looked up when the bracket runs, through
// the body's parents and globals, as the frame would look them up). A call then runs on the C++
// stack: the parameters are the call's own arguments, procedures are called directly, and IF and
// RETURN of a default library that answers alone run in place, with the same flags and results.
//
// The frame's script, its spaces and variables, and its blocks' binding are made only when
// something needs them: a command that a library answers (it is handed the script), a name that a
// variable answers at statement level, a jump, a bracket whose value is not a number, a statement
// changed since the body was compiled, a nesting limit reached. They are then made as the general
// runner would have made them by that point (the frame set up as runFrame and executeHeld set it,
// its blocks bound as the runner binds them), and the call goes on the general way from there.
struct ScriptProcTerm;

struct ScriptProcBracket {
  enum Kind : uint8_t { Group, Param, Name } kind = Group;
  size_t slot = 0;  // Param: the parameter's place, from 0
  const SolvePiece* piece = nullptr;
  std::vector<std::unique_ptr<ScriptProcTerm>> args;  // one per argument when the bracket holds any
};

struct ScriptProcTerm {
  std::shared_ptr<const ScriptSolvePlan> plan;
  std::vector<ScriptProcBracket> brackets;
  // The usual programs, run without the program's list: one bracket's number (Read), or one
  // operator that cannot fail but on a number that is not finite between two operands, each a
  // bracket's number or a constant (Binary).
  enum Quick : uint8_t { None, Read, Binary } quick = None;
  // A quick program whose brackets are all parameters read without arguments.
  bool reads = false;
  char op = 0;
  bool aSlot = false, bSlot = false;
  int a = 0, b = 0;
  double aValue = 0, bValue = 0;
};

struct ScriptProcBlock;

struct ScriptProcStatement {
  enum Flow : uint8_t { Call, If, Return, Other };
  Ref<cls_ScriptVar> entry;
  uint64_t revision = 0;
  const cls_Script* sub = nullptr;
  std::shared_ptr<ScriptStepCache> step;
  std::vector<std::unique_ptr<ScriptProcTerm>> params;  // index j: null for a constant
  Flow flow = Call;
  std::unique_ptr<ScriptProcBlock> block;
};

struct ScriptProcBlock {
  Ref<cls_Script> script;  // the block; null for the body itself
  Ref<cls_ScriptVarspace> code;
  std::vector<ScriptProcStatement> statements;
};

struct ScriptProcPlan {
  ScriptProcBlock body;
  Ref<cls_ScriptVarspace> parameters;
  std::vector<Ref<cls_ScriptVar>> params;
  std::vector<uint64_t> paramRevisions;
  std::vector<std::string> paramNames;
};

class ScriptProcRunner {
 public:
  // A value as terms read it: a number, or whatever else (number False).
  struct Slot {
    double value = 0;
    bool number = false;
  };
  // Runs a call of the body compiled; ran False (and nothing done) when the general runner must.
  // given: the arguments as numbers where the caller knows them (by argument, index 0 unused);
  // answer: set to the call's value when it is a number that a term gave.
  static Variant call(cls_Script& body, std::span<Variant> args, bool& ran, const Slot* given = nullptr,
                      Slot* answer = nullptr);

 private:
  enum class Made { Yes, NotYet, Never };
  // A block running for the call, innermost last; bound to the call's frame once one is made.
  struct Level {
    Level* outer = nullptr;
    const ScriptProcBlock* block = nullptr;
    Ref<cls_Script> ref;
    const Ref<cls_Script>* outerRunning = nullptr;
    bool bound = false;
    bool rebound = false;
    cls_Script::ParentLink parent;
    Ref<cls_ScriptVarspace> locals;
    int32_t depth = 0;
    Variant ignored;
    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() {
      if (!bound) return;
      cls_Script& b = *ref;
      b.running_ = outerRunning;
      if (!rebound) return;
      b.parent_ = parent;
      b.depth_ = depth;
      std::swap(b.locals_, locals);
      if (locals && locals.use_count() == 1) releaseLater(std::move(locals));
    }
  };
  struct Run {
    cls_Script& body;
    const ScriptProcPlan& plan;
    std::span<Variant> args;
    const Slot* slots = nullptr;
    cls_Script* parent = nullptr;
    // The parent's control and library as the call found them. Held here, or by the enclosing
    // compiled call of the same parent that found the same ones (it outlives this one).
    cls_ScriptControl* control = nullptr;
    cls_ScriptLibManager* library = nullptr;
    Ref<cls_ScriptControl> controlHold;
    Ref<cls_ScriptLibManager> libraryHold;
    int* calls = nullptr;
    int32_t depth = 0;
    Ref<cls_Script> frame;
    const Ref<cls_Script>* outerRunning = nullptr;
    Run* up = nullptr;
    // The last statement was a RETURN of this number, run in place.
    bool returned = false;
    double returnedValue = 0;
    Variant ignored;
    Run(cls_Script& b, const ScriptProcPlan& p, std::span<Variant> a) : body(b), plan(p), args(a), up(tRun) {
      tRun = this;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
      tRun = up;
      if (frame) frame->running_ = outerRunning;
    }
  };
  // The innermost compiled call running on this thread.
  static ZRV_SCRIPT_THREAD_STATE thread_local Run* tRun;
  // A level of the call counter, taken when it is below the limit and the stack is not low.
  struct CallLevel {
    int& calls;
    bool ok;
    explicit CallLevel(int& c) : calls(c) { ok = ++calls <= scriptdepth::kMaxCalls && !scriptdepth::stackLow(); }
    ~CallLevel() { --calls; }
    CallLevel(const CallLevel&) = delete;
    CallLevel& operator=(const CallLevel&) = delete;
  };
  struct Active {
    cls_Script& body;
    explicit Active(cls_Script& b) : body(b) { ++body.procActive_; }
    ~Active() { --body.procActive_; }
    Active(const Active&) = delete;
    Active& operator=(const Active&) = delete;
  };

  static Made compile(cls_Script& body);
  static bool compileBlock(cls_ScriptVarspace& code, const std::vector<std::string>& names, int depth,
                           ScriptProcBlock& out);
  static std::unique_ptr<ScriptProcTerm> compileTerm(const std::shared_ptr<const ScriptSolvePlan>& plan,
                                                     const std::vector<std::string>& names, int depth);
  static bool fits(cls_Script& body, std::span<Variant> args);
  static bool runStatements(Run& r, const ScriptProcBlock& b, Level* lv, bool own);
  static void runStatement(Run& r, const ScriptProcBlock& b, Level* lv, int32_t i);
  static bool dispatch(Run& r, Level* lv, const ScriptProcStatement& st, std::span<Variant> args, const Slot* numbers);
  static void runBlock(Run& r, Level* lv, const ScriptProcBlock& b);
  // solveParam, solve and bracket answer whether the value they gave is the number in number.
  static bool solveParam(Run& r, Level* lv, const ScriptProcTerm& t, const std::string& text, Variant& out,
                         double& number);
  static bool solve(Run& r, Level* lv, const ScriptProcTerm& t, Variant& out, int nesting, double& number);
  // solve for a term that only reads parameters holding numbers; False when it is not such a one.
  static bool reads(const Run& r, const ScriptProcTerm& t, Variant& out, double& number);
  static bool bracket(Run& r, Level* lv, const ScriptProcBracket& b, Variant& value, int nesting, double& number);
  // The script the general runner would run the level's statements in, made and bound now.
  static const Ref<cls_Script>& real(Run& r, Level* lv);
  static void makeFrame(Run& r);
  static void bind(const Ref<cls_Script>& owner, Level& lv);
  // A call of the procedure a variable holds.
  static Variant callHeld(Run& r, const Variant& held, std::span<Variant> args, const Slot* given, Slot* answer);
};

ZRV_SCRIPT_THREAD_STATE thread_local ScriptProcRunner::Run* ScriptProcRunner::tRun = nullptr;

namespace {

bool procNamed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

ScriptProcRunner::Made ScriptProcRunner::compile(cls_Script& body) {
  if (!body.code_ || !body.parameters_ || !body.library_) return Made::NotYet;
  auto plan = std::make_shared<ScriptProcPlan>();
  plan->parameters = body.parameters_;
  for (const ObjectRef& o : body.parameters_->vars()) {
    auto v = std::static_pointer_cast<cls_ScriptVar>(o);
    // A dotted name defines a member, and a name given twice one variable: the general way.
    if (!v || v->name().empty() || v->name().find_first_of(".[]") != std::string::npos ||
        procNamed(plan->paramNames, v->name()))
      return Made::Never;
    plan->paramNames.push_back(v->name());
    plan->paramRevisions.push_back(v->revision());
    plan->params.push_back(std::move(v));
  }
  plan->body.code = body.code_;
  if (!compileBlock(*body.code_, plan->paramNames, 0, plan->body)) return Made::Never;
  body.proc_ = std::move(plan);
  return Made::Yes;
}

bool ScriptProcRunner::compileBlock(cls_ScriptVarspace& code, const std::vector<std::string>& names, int depth,
                                    ScriptProcBlock& out) {
  static const int kIf = cls_ScriptLibDefault::commandCode("IF");
  static const int kReturn = cls_ScriptLibDefault::commandCode("RETURN");
  if (depth > 32) return false;
  for (const ObjectRef& o : code.vars()) {
    auto e = std::static_pointer_cast<cls_ScriptVar>(o);
    if (!e || e->handedOut()) return false;
    // The runner's own view of the entry, as it makes it at the entry's first run.
    if (ScriptStepCache* c = e->step_.get(); !c || !c->stable || c->revision != e->revision()) {
      if (!c || !stepHolds(*c, *e))
        e->step_ = stepMake(*e);
      else
        c->revision = e->revision();
    }
    std::shared_ptr<ScriptStepCache> step = e->step_;
    // Definitions, assignments and appends change the frame's variables: the general way.
    if (!step->stable || step->sort != ID_VarSort_None || step->emptyParamList || step->appends) return false;
    const std::string& name = step->name;
    if (name.empty() || name.find_first_of(".[]") != std::string::npos || procNamed(names, name)) return false;
    ScriptProcStatement st;
    st.entry = e;
    st.revision = e->revision();
    st.sub = e->sub_.get();
    st.step = step;
    st.params.resize(step->params.size());
    for (size_t j = 1; j < step->params.size(); ++j) {
      if (step->paramTerms[j]) {
        st.params[j] = compileTerm(step->paramTerms[j], names, 0);
        if (!st.params[j]) return false;
      } else if (step->params[j].isObject() || step->params[j].isArray() || step->params[j].isByRef()) {
        return false;
      }
    }
    const int cmd = cls_ScriptLibDefault::commandCode(name);
    if (e->sub_) {
      const cls_Script& b = *e->sub_;
      if (typeid(b) != typeid(cls_Script) || !b.code_ || step->content.isObject() || step->contentTerm) return false;
      st.block = std::make_unique<ScriptProcBlock>();
      st.block->script = e->sub_;
      st.block->code = b.code_;
      if (!compileBlock(*b.code_, names, depth + 1, *st.block)) return false;
      st.flow = cmd == kIf ? ScriptProcStatement::If : ScriptProcStatement::Other;
    } else {
      if (!step->contentEmptyText || step->contentTerm) return false;
      st.flow = cmd == kReturn ? ScriptProcStatement::Return : ScriptProcStatement::Call;
    }
    out.statements.push_back(std::move(st));
  }
  return true;
}

std::unique_ptr<ScriptProcTerm> ScriptProcRunner::compileTerm(const std::shared_ptr<const ScriptSolvePlan>& plan,
                                                              const std::vector<std::string>& names, int depth) {
  if (depth > 64) return nullptr;
  solveEnsureProgram(*plan);
  if (plan->programState != 1) return nullptr;
  auto t = std::make_unique<ScriptProcTerm>();
  t->plan = plan;
  const std::vector<SolveStep>& prog = plan->program;
  if (prog.size() == 1 && prog[0].kind == SolveStep::Slot) {
    t->quick = ScriptProcTerm::Read;
    t->a = prog[0].a;
  } else if (prog.size() == 3 && prog[2].kind == SolveStep::Binary && prog[2].a == 0 && prog[2].b == 1 &&
             (prog[0].kind == SolveStep::Slot || prog[0].kind == SolveStep::Const) &&
             (prog[1].kind == SolveStep::Slot || prog[1].kind == SolveStep::Const) &&
             std::string_view("+-*/^<>=n").find(prog[2].op) != std::string_view::npos) {
    t->quick = ScriptProcTerm::Binary;
    t->op = prog[2].op;
    t->aSlot = prog[0].kind == SolveStep::Slot;
    t->bSlot = prog[1].kind == SolveStep::Slot;
    t->a = prog[0].a;
    t->b = prog[1].a;
    t->aValue = prog[0].value;
    t->bValue = prog[1].value;
  }
  for (const SolvePiece& p : plan->pieces) {
    if (!p.bracket) continue;
    ScriptProcBracket b;
    b.piece = &p;
    if (p.call) {
      if (p.name.empty() || p.name.find_first_of(".[]") != std::string::npos) return nullptr;
      b.kind = ScriptProcBracket::Name;
      for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == p.name) {
          b.kind = ScriptProcBracket::Param;
          b.slot = k;
          break;
        }
    }
    if (p.any) {
      for (size_t a = 0; a < p.args.size(); ++a) {
        if (!p.argPlans[a]) p.argPlans[a] = solvePlanFor(p.trimmed[a]);
        std::unique_ptr<ScriptProcTerm> at = compileTerm(p.argPlans[a], names, depth + 1);
        if (!at) return nullptr;
        b.args.push_back(std::move(at));
      }
    }
    t->brackets.push_back(std::move(b));
  }
  t->reads = t->quick != ScriptProcTerm::None && t->brackets.size() <= 2;
  for (const ScriptProcBracket& b : t->brackets)
    if (b.kind != ScriptProcBracket::Param || b.piece->any) t->reads = false;
  return t;
}

// Whether the body is the one compiled and the call one that the compiled form runs: every
// argument given, none an array or an object (procedures among them, which the general way copies).
bool ScriptProcRunner::fits(cls_Script& body, std::span<Variant> args) {
  ScriptProcPlan& plan = *body.proc_;
  const size_t n = plan.params.size();
  const std::vector<ObjectRef>& declared = plan.parameters->vars();
  if (declared.size() != n) return false;
  for (size_t j = 0; j < n; ++j) {
    cls_ScriptVar* p = plan.params[j].get();
    if (declared[j].get() != p) return false;
    if (p->revision() != plan.paramRevisions[j]) {
      // Reading a default moves the revision; only the name counts here.
      if (p->name() != plan.paramNames[j]) return false;
      plan.paramRevisions[j] = p->revision();
    }
  }
  if (args.size() <= n) return false;
  for (size_t j = 1; j <= n; ++j) {
    const Variant& a = args[j].deref();
    if (a.isArray() || a.isObject()) return false;
  }
  return true;
}

Variant ScriptProcRunner::call(cls_Script& body, std::span<Variant> args, bool& ran, const Slot* given,
                               Slot* answer) {
  ran = false;
  if (body.procState_ == 0) {
    if (body.procActive_ != 0) return Variant();
    const Made m = compile(body);
    if (m == Made::NotYet) return Variant();
    body.procState_ = m == Made::Yes ? 1 : 2;
    if (m == Made::Never) return Variant();
  }
  const ScriptProcPlan& plan = *body.proc_;
  if (body.code_ != plan.body.code || body.parameters_ != plan.parameters || !body.library_ || !fits(body, args)) {
    // Changed since it was compiled: made anew at a call when none runs it.
    if (body.procActive_ == 0 && (body.code_ != plan.body.code || body.parameters_ != plan.parameters)) {
      body.proc_.reset();
      body.procState_ = 0;
    }
    return Variant();
  }
  cls_Script* p = body.parent_.peek();
  int& calls = scriptdepth::calls();
  // Without a parent the frame keeps spaces of its own; at the limits the general way reports.
  if (!p || calls >= scriptdepth::kMaxCalls || scriptdepth::stackLow()) return Variant();
  ran = true;
  // What runFrame and executeHeld set up that others see: the parent's control and library.
  if (!p->control_) p->control_ = make<cls_ScriptControl>();
  if (!p->library_) p->library_ = mdl_Global::vLibManager();
  const Active active(body);
  Run r(body, plan, args);
  r.parent = p;
  r.calls = &calls;
  r.control = p->control_.get();
  r.library = p->library_.get();
  if (!(r.up && r.up->parent == p && r.up->control == r.control && r.up->library == r.library)) {
    r.controlHold = p->control_;
    r.libraryHold = p->library_;
  }
  r.depth = p->depth_ + 1;
  const size_t n = plan.params.size();
  SolveBuffer<Slot, 4> slots(n);
  for (size_t j = 0; j < n; ++j) {
    if (given && given[j + 1].number) {
      slots[j] = given[j + 1];
      continue;
    }
    try {
      slots[j].number = solveBracketNumber(args[j + 1], slots[j].value);
    } catch (const SolveFailed&) {
      slots[j].number = false;  // read the general way, which fails where it is read
    }
  }
  r.slots = slots.data();
  cls_ScriptControl& c = *r.control;
  if (c.ERRORLEVEL != 0 && c.ERRORLEVEL != ID_ScriptErrorLevel_Runtime) c.ERRORCLEAR();
  Variant result;
  {
    const CallLevel level(calls);
    if (runStatements(r, plan.body, nullptr, true)) {
      scriptSetValue(result, c.RESULT);
      // Nothing runs between a RETURN and the end of its call.
      if (answer && r.returned && !r.frame) {
        answer->number = true;
        answer->value = r.returnedValue;
      }
    }
  }
  if (r.frame) {
    r.frame->running_ = r.outerRunning;
    body.giveBackFrame(std::move(r.frame));
  }
  return result;
}

Variant ScriptProcRunner::callHeld(Run& r, const Variant& held, std::span<Variant> args, const Slot* given,
                                   Slot* answer) {
  auto& callee = static_cast<cls_Script&>(*held.objectRef());
  // A body that a compiled call runs already lives until that call is over (whoever called it
  // holds it), so a call inside it needs no reference of its own.
  if (callee.procActive_ > 0 && callee.procState_ == 1) {
    bool ran = false;
    Variant v = call(callee, args, ran, given, answer);
    if (ran) return v;
  }
  const Ref<cls_Script> hold = std::static_pointer_cast<cls_Script>(held.objectRef());
  if (callee.procState_ != 2) {
    bool ran = false;
    Variant v = call(callee, args, ran, given, answer);
    if (ran) return v;
  }
  return r.body.callProcedure(hold, args);
}

bool ScriptProcRunner::runStatements(Run& r, const ScriptProcBlock& b, Level* lv, bool own) {
  cls_ScriptControl& c = *r.control;
  cls_ScriptVarspace& code = *b.code;
  const int32_t n = code.count();
  int32_t i = 1;
  while (i <= n) {
    runStatement(r, b, lv, i);
    if (c.ERRORLEVEL != 0 && c.ERRORLEVEL != ID_ScriptErrorLevel_Runtime) break;
    if (c.QUIT) break;
    if (c.BREAKS > 0) {
      if (own) --c.BREAKS;
      break;
    }
    if (c.RERUN) {
      c.RERUN = false;
      continue;
    }
    if (c.JUMPTO.empty()) {
      ++i;
      continue;
    }
    cls_Script& s = *real(r, lv);
    if (!(s.depth_ != 0 ? s.LOCALS() : s.GLOBALS())->EXISTS(Variant(c.JUMPTO))) return false;
    int32_t target = 0;
    for (int32_t k = 1; k <= n && target == 0; ++k)
      if (code.entry(k)->name() == c.JUMPTO) target = k;
    if (target != 0) {
      c.JUMPTO.clear();
      i = target;
    } else {
      ++i;
    }
  }
  return true;
}

void ScriptProcRunner::runStatement(Run& r, const ScriptProcBlock& b, Level* lv, int32_t i) {
  const size_t k = static_cast<size_t>(i - 1);
  const std::vector<ObjectRef>& vars = b.code->vars();
  const ScriptProcStatement* st = k < b.statements.size() && k < vars.size() ? &b.statements[k] : nullptr;
  Variant& ignored = lv ? lv->ignored : r.ignored;
  r.returned = false;
  if (r.frame || !st || vars[k].get() != st->entry.get() || st->entry->revision() != st->revision ||
      st->entry->handedOut() || st->entry->sub_.get() != st->sub) {
    real(r, lv)->runStatement(i, ignored);
    return;
  }
  cls_ScriptVar& e = *st->entry;
  ScriptStepCache& step = *st->step;
  // As runStatement: no failure of the interpreter's own leaves the statement.
  try {
    const std::vector<Variant>& params = step.params;
    SolveBuffer<Variant, 3> args(params.size());
    SolveBuffer<Slot, 4> numbers(params.size());
    for (size_t j = 1; j < params.size(); ++j) {
      if (const ScriptProcTerm* t = st->params[j].get())
        numbers[j].number = solveParam(r, lv, *t, params[j].stringRef(), args[j], numbers[j].value);
      else
        args[j] = params[j];
    }
    if (!r.frame && dispatch(r, lv, *st, args.span(), numbers.data())) return;
    Variant content;
    if (!st->block) content = step.content;
    real(r, lv)->runStatementTail(e, step, args.span(), content, st->block != nullptr, ignored);
  } catch (const SolveLibraryFailure& f) {
    throw f.error;
  } catch (const Error& err) {
    if (err.number() == 28) {
      r.control->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
    } else {
      const Ref<cls_ScriptVar> now = b.code->entry(i);
      r.control->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, now ? now->name() : std::string());
    }
  }
}

// The statement's command run in place: a procedure (or a variable read) named by a variable of
// the parents, or IF and RETURN of a default library that answers alone. False when the general
// way must run it (nothing has run then).
bool ScriptProcRunner::dispatch(Run& r, Level* lv, const ScriptProcStatement& st, std::span<Variant> args,
                               const Slot* numbers) {
  cls_Script* p = r.body.parent_.peek();
  if (!p) return false;
  const std::string& name = st.step->name;
  if (cls_ScriptVar* v = p->findPlainVariable(name)) {
    if (st.block) return false;
    // callCommand's read of a variable, whose value the statement drops.
    const Variant& value = v->content();
    if (solveIsScript(value)) {
      callHeld(r, value, args, numbers, nullptr);
    } else if (value.isArray() || value.isObject()) {
      (void)cls_VAR::copy(value);
    }
    return true;
  }
  if (st.flow != ScriptProcStatement::If && st.flow != ScriptProcStatement::Return) return false;
  cls_ScriptLibManager& m = *r.library;
  if (m.count() != 1 || !m.directDefault()) return false;
  // runFlow, for a script that needs none of its own.
  const Variant* one = args.size() == 2 ? &args[1].deref() : nullptr;
  if (one && (one->isArray() || one->isObject())) return false;
  cls_ScriptControl& c = *r.control;
  if (st.flow == ScriptProcStatement::Return) {
    c.BREAKS = 1;
    const Variant none;
    scriptSetValue(c.RESULT, one ? *one : none);
    r.returned = one && numbers[1].number;
    r.returnedValue = one ? numbers[1].value : 0;
    return true;
  }
  // A number that a term gave is a Double, true when it is not 0.
  const bool number = one && numbers[1].number;
  if (one && !number) {
    const VarType t = one->type();
    if (t != VarType::Double && t != VarType::Long && t != VarType::Integer && t != VarType::Boolean &&
        t != VarType::Empty)
      return false;
  }
  const ScriptProcBlock& b = *st.block;
  if (b.script->code_ != b.code) return false;
  if (!(number ? numbers[1].value != 0 : one && one->toBool())) return true;
  try {
    runBlock(r, lv, b);
  } catch (const Error& e) {
    // The library's failure, then the command counted as not taken.
    const Ref<cls_Script>& s = real(r, lv);
    c.ERRORRAISE(ID_ScriptErrorLevel_Runtime, ID_ScriptError_ParameterNotOptional,
                 "Error in Default Scripting Library: " + e.description());
    c.ERRORRAISE(ID_ScriptErrorLevel_Interpreter, ID_ScriptError_CommandOrVarUnknown, "Ung\xFCltiger Befehl: " + name,
                 "", 0, "", s);
  }
  return true;
}

// The block's run as executeHeld runs a block (not its own procedure).
void ScriptProcRunner::runBlock(Run& r, Level* lv, const ScriptProcBlock& b) {
  Level inner;
  inner.outer = lv;
  inner.block = &b;
  cls_ScriptControl& c = *r.control;
  if (c.ERRORLEVEL != 0 && c.ERRORLEVEL != ID_ScriptErrorLevel_Runtime) c.ERRORCLEAR();
  const CallLevel level(*r.calls);
  if (!level.ok) {
    real(r, &inner)->makeCurrent();
    c.ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
    return;
  }
  runStatements(r, b, &inner, false);
}

// solveTerm for a statement's parameter.
bool ScriptProcRunner::solveParam(Run& r, Level* lv, const ScriptProcTerm& t, const std::string& text, Variant& out,
                                  double& number) {
  cls_ScriptControl& c = *r.control;
  try {
    if (!scriptdepth::stackLow() && reads(r, t, out, number)) return true;
    return solve(r, lv, t, out, 0, number);
  } catch (const SolveTooDeep&) {
    real(r, lv)->makeCurrent();
    c.ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
  } catch (const SolveFailed&) {
    c.ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, text);
  } catch (const SolveLibraryFailure& f) {
    throw f.error;
  } catch (const Error& e) {
    if (e.number() == 28)
      c.ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_Unknown, "Scripts nest too deeply.");
    else
      c.ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, text);
  }
  return false;
}

bool ScriptProcRunner::reads(const Run& r, const ScriptProcTerm& t, Variant& out, double& number) {
  if (!t.reads || r.frame) return false;
  double x[2] = {0, 0};
  for (size_t k = 0; k < t.brackets.size(); ++k) {
    const Slot& s = r.slots[t.brackets[k].slot];
    if (!s.number) return false;
    x[k] = s.value;
  }
  if (t.quick == ScriptProcTerm::Read)
    number = x[t.a];
  else
    number = solveBinary(t.op, t.aSlot ? x[t.a] : t.aValue, t.bSlot ? x[t.b] : t.bValue);
  solveSetNumber(out, number);
  return true;
}

// solveAt for a compiled term.
bool ScriptProcRunner::solve(Run& r, Level* lv, const ScriptProcTerm& t, Variant& out, int nesting, double& number) {
  if (nesting > scriptdepth::kMaxNesting || scriptdepth::stackLow()) throw SolveTooDeep{};
  const ScriptSolvePlan& plan = *t.plan;
  const size_t n = t.brackets.size();
  SolveBuffer<double, 4> numbers(n);
  std::vector<ScriptBracketValue> bv;  // every bracket's value, once one is not a number
  for (size_t k = 0; k < n; ++k) {
    const ScriptProcBracket& b = t.brackets[k];
    if (b.kind == ScriptProcBracket::Param && !b.piece->any && !r.frame && bv.empty() && r.slots[b.slot].number) {
      numbers[k] = r.slots[b.slot].value;
      continue;
    }
    Variant value;
    double d = 0;
    const bool isNumber = bracket(r, lv, b, value, nesting, d) || solveBracketNumber(value, d);
    if (!isNumber) (void)solveTokOf(value);  // fails for a value that has no token
    if (bv.empty()) {
      if (isNumber) {
        numbers[k] = d;
        continue;
      }
      bv.resize(n);
      for (size_t j = 0; j < k; ++j) {
        bv[j].num = true;
        bv[j].value = numbers[j];
      }
    }
    bv[k].num = isNumber;
    bv[k].value = d;
    if (!isNumber) bv[k].other = std::move(value);
  }
  if (bv.empty()) {
    if (plan.programEmpty) return false;
    if (t.quick == ScriptProcTerm::Read) {
      number = numbers[static_cast<size_t>(t.a)];
    } else if (t.quick == ScriptProcTerm::Binary) {
      number = solveBinary(t.op, t.aSlot ? numbers[static_cast<size_t>(t.a)] : t.aValue,
                           t.bSlot ? numbers[static_cast<size_t>(t.b)] : t.bValue);
    } else {
      number = solveRunProgram(plan.program, numbers.data());
    }
    solveSetNumber(out, number);
    return true;
  }
  real(r, lv)->solveReduce(plan, bv.data(), false, out, nesting);
  return false;
}

bool ScriptProcRunner::bracket(Run& r, Level* lv, const ScriptProcBracket& b, Variant& value, int nesting,
                              double& number) {
  const SolvePiece& p = *b.piece;
  const size_t count = p.any ? p.args.size() + 1 : 1;
  SolveBuffer<Variant, 3> values(count);
  SolveBuffer<Slot, 4> numbers(count);
  if (p.any) {
    for (size_t a = 0; a < p.args.size(); ++a) {
      Variant& v = values[a + 1];
      try {
        const ScriptProcTerm& at = *b.args[a];
        if (nesting + 1 <= scriptdepth::kMaxNesting && !scriptdepth::stackLow() &&
            reads(r, at, v, numbers[a + 1].value))
          numbers[a + 1].number = true;
        else
          numbers[a + 1].number = solve(r, lv, at, v, nesting + 1, numbers[a + 1].value);
      } catch (const SolveFailed&) {
        // An argument that cannot be solved is recorded and passes as Empty.
        r.control->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, p.args[a]);
        v = Variant();
      }
    }
  }
  if (b.kind == ScriptProcBracket::Group) {
    if (values.size() <= 1) return false;
    value = std::move(values[1]);
    number = numbers[1].value;
    return numbers[1].number;
  }
  if (!r.frame) {
    if (b.kind == ScriptProcBracket::Param) {
      value = r.args[b.slot + 1].deref();
      return false;
    }
    if (cls_Script* parent = r.body.parent_.peek()) {
      if (cls_ScriptVar* v = parent->findPlainVariable(p.name)) {
        const Variant& got = v->content();
        if (solveIsScript(got)) {
          Slot answer;
          value = callHeld(r, got, values.span(), numbers.data(), &answer);
          number = answer.value;
          return answer.number;
        }
        value = !got.isArray() && !got.isObject() ? got.deref() : cls_VAR::copy(got);
        return false;
      }
    }
  }
  Variant content{std::string()};
  value = real(r, lv)->callCommand(ID_VarSort_None, p.name, values.span(), content, p.site);
  return false;
}

const Ref<cls_Script>& ScriptProcRunner::real(Run& r, Level* lv) {
  if (!r.frame) makeFrame(r);
  if (!lv) return r.frame;
  if (!lv->bound) bind(real(r, lv->outer), *lv);
  return lv->ref;
}

void ScriptProcRunner::makeFrame(Run& r) {
  cls_Script& body = r.body;
  r.frame = body.takeFrame();
  cls_Script& s = *r.frame;
  // runFrame's set-up, with what the call found when it began.
  s.depth_ = body.depth_;
  if (!s.locals_) s.locals_ = make<cls_ScriptVarspace>();
  if (s.code_ != r.plan.body.code) s.code_ = r.plan.body.code;
  s.globals_ = body.globals_;
  s.parent_ = body.parent_;
  if (s.parameters_ != r.plan.parameters) s.parameters_ = r.plan.parameters;
  if (!(s.locals_->count() != 0 && s.refillParameterVariables(r.args))) {
    const Ref<cls_ScriptVarspace> declared = s.parameters_;
    for (int32_t j = 1; j <= declared->count(); ++j) {
      const Ref<cls_ScriptVar> p = declared->entry(j);
      s.locals_->DEFINE(p->SORT(), p->name(), r.args[static_cast<size_t>(j)]);
    }
  }
  // executeHeld's.
  r.outerRunning = s.running_;
  s.running_ = &r.frame;
  s.globals_.reset();
  s.control_ = std::static_pointer_cast<cls_ScriptControl>(r.control->shared_from_this());
  s.library_ = std::static_pointer_cast<cls_ScriptLibManager>(r.library->shared_from_this());
  s.depth_ = r.depth;
}

// The level's block bound to its owner as the runner binds a block for a statement (taking it over
// from an outer run that holds it, as runBlockOfOuterRun does), then set up as executeHeld sets up
// a block.
void ScriptProcRunner::bind(const Ref<cls_Script>& ownerRef, Level& lv) {
  cls_Script& owner = *ownerRef;
  lv.ref = lv.block->script;
  cls_Script& b = *lv.ref;
  if (b.parent_.peek() != &owner && b.running_) {
    lv.rebound = true;
    lv.parent = b.parent_;
    lv.locals = std::move(b.locals_);
    lv.depth = b.depth_;
  }
  owner.bindBlock(b);
  lv.outerRunning = b.running_;
  b.running_ = &lv.ref;
  b.globals_.reset();
  if (!owner.control_) owner.control_ = make<cls_ScriptControl>();
  if (b.control_ != owner.control_) b.control_ = owner.control_;
  if (!owner.library_) owner.library_ = mdl_Global::vLibManager();
  if (b.library_ != owner.library_) b.library_ = owner.library_;
  b.depth_ = owner.depth_ + 1;
  lv.bound = true;
}

namespace {
ZRV_SCRIPT_THREAD_STATE thread_local bool tProcOff = false;
}  // namespace

bool scriptproc::enabled() { return !tProcOff; }
void scriptproc::setEnabled(bool on) { tProcOff = !on; }

Variant cls_Script::callProcedure(const Ref<cls_Script>& body, std::span<Variant> args) {
  if (body->procState_ != 2 && !tProcOff) {
    bool ran = false;
    Variant result = ScriptProcRunner::call(*body, args, ran);
    if (ran) return result;
  }
  Ref<cls_Script> s = body->takeFrame();
  Variant result = runFrame(s, body, args);
  body->giveBackFrame(std::move(s));
  return result;
}

}  // namespace zrv::stavik
