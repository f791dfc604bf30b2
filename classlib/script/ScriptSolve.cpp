// The statement runner, the call step and the term solver of cls_Script.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>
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
  return v.isObject() && std::dynamic_pointer_cast<cls_Script>(v.objectRef()) != nullptr;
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
};

// A term scanned once: the scan depends on the text alone; the brackets' values are taken anew
// in every run.
struct SolvePlan {
  std::vector<SolvePiece> pieces;
};

std::shared_ptr<const SolvePlan> solveScan(std::string_view term) {
  auto plan = std::make_shared<SolvePlan>();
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
      last.tok.clear();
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

struct SolveTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The scanned terms of this thread. Terms made while a script runs (texts that calls answer and
// that are solved again) also land here, so the cache starts afresh when it grows large; a long
// term is scanned each time, as statements are short and a cached copy of it would stay.
std::shared_ptr<const SolvePlan> solvePlanFor(std::string_view term) {
  constexpr size_t kSolveCacheLimit = 4096;
  constexpr size_t kSolveCachedTermSize = 1024;
  if (term.size() > kSolveCachedTermSize) return solveScan(term);
  thread_local std::unordered_map<std::string, std::shared_ptr<const SolvePlan>, SolveTextHash, std::equal_to<>> cache;
  if (auto it = cache.find(term); it != cache.end()) return it->second;
  if (cache.size() >= kSolveCacheLimit) cache.clear();
  std::shared_ptr<const SolvePlan> plan = solveScan(term);
  cache.emplace(std::string(term), plan);
  return plan;
}

}  // namespace

void cls_Script::solveAt(std::string_view term, Variant& rResult, int nesting) {
  if (nesting > scriptdepth::kMaxNesting || scriptdepth::stackLow()) throw SolveTooDeep{};
  const std::shared_ptr<const SolvePlan> plan = solvePlanFor(term);

  // The scan's tokens, each bracket replaced by its value (left to right, as the scan met them).
  std::vector<SolveTok> t;
  t.reserve(plan->pieces.size());
  for (const SolvePiece& p : plan->pieces) {
    if (!p.bracket) {
      if (!p.tok.empty()) {
        // Join neighbouring operators ("<" ">" into "<>", "*" "-" into "*-").
        if (!t.empty() && p.tok.isOp() && t.back().isOp())
          t.back().text += p.tok.text;
        else
          t.push_back(p.tok);
      }
      continue;
    }
    std::vector<Variant> values(1);
    if (p.any) {
      values.reserve(p.args.size() + 1);
      for (const std::string& a : p.args) {
        Variant v;
        try {
          solveAt(cls_ScriptTool::trim(a), v, nesting + 1);
        } catch (const SolveFailed&) {
          // An argument that cannot be solved is recorded and passes as Empty.
          CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Solver, ID_ScriptError_CouldNotSolve, a);
          v = Variant();
        }
        values.push_back(std::move(v));
      }
    }
    Variant value;
    if (p.call) {
      Variant content("");
      value = callCommand(ID_VarSort_None, p.name, values, content);
    } else if (values.size() > 1) {
      value = values[1];
    }
    SolveTok tok = solveTokOf(value);
    if (tok.empty()) continue;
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
  Ref<cls_ScriptVarspace> code = CODE();
  if (i < 1 || i > code->count()) {
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Internal, ID_ScriptError_CommandIndexInvalid,
                          "Was " + std::to_string(i) + ". Command count is " + std::to_string(code->count()));
    return;
  }
  Ref<cls_ScriptVar> e = code->entry(i);
  const std::vector<Variant>& params = e->params();
  std::vector<Variant> args(params.size());
  for (size_t j = 1; j < params.size(); ++j) {
    makeCurrent();
    if (solveNeedsTerm(params[j])) {
      SOLVE(params[j].stringRef(), args[j]);
    } else {
      args[j] = params[j];
    }
  }
  Variant content;
  const Variant& stored = e->content();
  if (!stored.isObject()) {
    makeCurrent();
    if (solveNeedsTerm(stored))
      SOLVE(stored.stringRef(), content);
    else
      content = stored;
  }
  const int32_t sort = e->SORT();
  if (Ref<cls_Script> body = e->SUBSCRIPT()) {
    if (sort != ID_VarSort_None) {
      if (sort == ID_VarSort_Class) {
        if (body->PARAMETERS()->count() > 0) {
          CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Parser, ID_ScriptError_ParametersNotAllowedInClass);
          return;
        }
        body->execute(true);
      }
      DEFINE(sort, e->name(), Variant(ObjectRef(body)));
      rResult = content;
      return;
    }
    body->letDEPTH(depth_ + 1);
    body->setLIBRARY(LIBRARY());
    body->setPARENT(me());
    // A fresh empty space; the one the last run left is as good when it is empty and nobody else
    // holds it.
    if (!(body->locals_ && body->locals_.use_count() == 1 && body->locals_->count() == 0))
      body->setLOCALS(make<cls_ScriptVarspace>());
    content = Variant(ObjectRef(body));
  } else if (!(params.size() == 2 && params[1].isString() && params[1].stringRef() == " ")) {
    if (sort != ID_VarSort_None) {
      DEFINE(sort, e->name(), content);
      rResult = content;
      return;
    }
    if (!(stored.isString() && stored.stringRef().empty())) {
      ASSIGN(e->name(), content);
      return;
    }
  }
  callCommand(sort, e->name(), args, content);
}

Variant cls_Script::callCommand(int32_t sort, const std::string& name, std::vector<Variant>& args, Variant& content) {
  makeCurrent();
  if (Ref<cls_ScriptVar> v = find(name)) {
    if (content.isObject() || !solveIsEmptyText(content)) {
      cls_ScriptVarspace::assignTo(v, content);
      return Variant();
    }
    const Variant& value = v->content();
    if (solveIsScript(value)) return callProcedure(std::static_pointer_cast<cls_Script>(value.objectRef()), args);
    return cls_VAR::copy(value);
  }
  Variant result;
  Array list(VarType::Variant, 0, static_cast<int32_t>(args.size() > 0 ? args.size() - 1 : 0));
  for (size_t j = 1; j < args.size(); ++j) list.set(static_cast<int32_t>(j), args[j]);
  Variant para(std::move(list));
  bool taken = false;
  try {
    taken = LIBRARY()->EXECUTE(me(), sort, name, para, content, result);
  } catch (const Error& e) {
    throw SolveLibraryFailure{e};
  }
  if (!taken) {
    CONTROL()->ERRORRAISE(ID_ScriptErrorLevel_Interpreter, ID_ScriptError_CommandOrVarUnknown,
                          "Ung\xFCltiger Befehl: " + name, "", 0, "", me());
  }
  return result;
}

Variant cls_Script::callProcedure(const Ref<cls_Script>& body, std::vector<Variant>& args) {
  auto s = make<cls_Script>();
  s->depth_ = body->DEPTH();
  s->locals_ = make<cls_ScriptVarspace>();
  s->code_ = body->CODE();
  s->globals_ = body->globals_;
  s->library_ = body->LIBRARY();
  s->parent_ = body->parent_;
  s->parameters_ = body->PARAMETERS();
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
  return s->execute(true);
}

}  // namespace zrv::stavik
