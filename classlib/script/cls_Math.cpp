#include "classlib/script/cls_Math.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/tools/MathNumbers.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_Math, kLibrary, ClassKind::NotCreatable, "{61904EF0-CAD7-4139-A9F4-CB44DE88AFE4}",
              "{B9E3E2EB-6F1A-4111-92ED-7B16F3C1F2DD}") {
  c.propSet("CONVERT", &cls_Math::CONVERT, &cls_Math::setCONVERT);
  c.method("VALUE", &cls_Math::VALUE, {"pExpression"});
  c.method("CALC", &cls_Math::CALC, {"pTerm"});
  c.get("pI", &cls_Math::pI);
  c.method("SOLVE", &cls_Math::SOLVE, {"pTerm", "pVars"});
  c.method("MIN", &cls_Math::MIN, {"pX"});
  c.method("MAX", &cls_Math::MAX, {"pX"});
  c.method("LOGX", &cls_Math::LOGX, {"pD", "pBase"});
  c.method("LOG2", &cls_Math::LOG2, {"pD"});
  c.method("LOG10", &cls_Math::LOG10, {"pD"});
  c.method("ENTROPY", &cls_Math::ENTROPY, {"pP", "pm"});
  c.prop("LASTERROR", &cls_Math::LASTERROR, &cls_Math::letLASTERROR);
}

ZRV_SERVICE("EMATH", cls_Math);

Ref<cls_Math> mdl_Global::hMath() {
  // The thread's service set owns the object for the life of the thread; the cache saves the
  // look-up on the conversion paths that call this for every value they read.
  thread_local ThreadObject<Ref<cls_Math>> cached;
  if (!*cached) *cached = Services::get<cls_Math>("EMATH");
  return *cached;
}

Ref<cls_MathConvert> cls_Math::CONVERT() {
  if (!convert_) convert_ = make<cls_MathConvert>();
  return convert_;
}

void cls_Math::setCONVERT(Ref<cls_MathConvert> pValue) { convert_ = std::move(pValue); }

double cls_Math::VALUE(std::string& pExpression) {
  for (char& c : pExpression) c = static_cast<char>(upperChar(static_cast<unsigned char>(c)));
  return cls_MathConvert::read(pExpression);
}

double cls_Math::pI() const { return std::bit_cast<double>(uint64_t{0x400921FB54442D28}); }

// ---------------------------------------------------------------------------------------------
// CALC

namespace {

constexpr uint32_t kUnmatched = 0xFFFFFFFFu;

bool isOperandChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ',';
}

bool isOperatorChar(unsigned char c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '%': case '^': case '\\': case ':': case '<': case '>':
    case '?': case '~': case '#': case '!': case 0xB0 /* degree sign */: case '|': case ';': case '$': case '&':
      return true;
    default:
      return false;
  }
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Precedence levels that reduce: 3 "^", 2 "*" "/" "%" "\", 1 "+" "-"; the other operator
// characters split operands but no level applies them.
int levelOf(char op) {
  switch (op) {
    case '^': return 3;
    case '*': case '/': case '%': case '\\': return 2;
    case '+': case '-': return 1;
    default: return 0;
  }
}

double sgn(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

enum Fn {
  SIN, COS, TAN, ARCSIN, ARCCOS, FIX, INT, ABS, LOG, LN, ATN, EXP, RND, SGN, SQR, SEC, COSEC, COTAN,
  ARCSEC, ARCCOSEC, ARCCOTAN, HYPSIN, HYPCOS, HYPTAN, HYPSEC, HYPCOSEC, HYPCOTAN, HYPARCSIN,
  HYPARCCOS, HYPARCTAN, HYPARCSEC, HYPARCCOSEC, HYPARCCOTAN
};

struct FnName {
  const char* name;
  Fn fn;
};
constexpr FnName kFunctions[] = {
    {"SIN", SIN},           {"COS", COS},           {"TAN", TAN},           {"ARCSIN", ARCSIN},
    {"ARCCOS", ARCCOS},     {"FIX", FIX},           {"INT", INT},           {"ABS", ABS},
    {"LOG", LOG},           {"LN", LN},             {"ATN", ATN},           {"EXP", EXP},
    {"RND", RND},           {"SGN", SGN},           {"SQR", SQR},           {"SEC", SEC},
    {"COSEC", COSEC},       {"COTAN", COTAN},       {"ARCSEC", ARCSEC},     {"ARCCOSEC", ARCCOSEC},
    {"ARCCOTAN", ARCCOTAN}, {"HYPSIN", HYPSIN},     {"HYPCOS", HYPCOS},     {"HYPTAN", HYPTAN},
    {"HYPSEC", HYPSEC},     {"HYPCOSEC", HYPCOSEC}, {"HYPCOTAN", HYPCOTAN}, {"HYPARCSIN", HYPARCSIN},
    {"HYPARCCOS", HYPARCCOS}, {"HYPARCTAN", HYPARCTAN}, {"HYPARCSEC", HYPARCSEC},
    {"HYPARCCOSEC", HYPARCCOSEC}, {"HYPARCCOTAN", HYPARCCOTAN},
};

bool findFunction(std::string_view name, Fn& fn) {
  if (name.size() > 11) return false;
  char upperName[12];
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    upperName[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  const std::string_view u(upperName, name.size());
  for (const FnName& f : kFunctions)
    if (u == f.name) {
      fn = f.fn;
      return true;
    }
  return false;
}

// The table's formulas in plain double arithmetic; domain errors give values that are not
// finite, which the write-back refuses.
double applyFunction(Fn fn, double x) {
  static const double halfPi = 2 * std::atan(1.0);
  switch (fn) {
    case SIN: return std::sin(x);
    case COS: return std::cos(x);
    case TAN: return std::tan(x);
    case ARCSIN: return std::atan(x / std::sqrt(-x * x + 1));
    case ARCCOS: return std::atan(-x / std::sqrt(-x * x + 1)) + halfPi;
    case FIX: return std::trunc(x);
    case INT: return std::floor(x);
    case ABS: return std::fabs(x);
    case LOG: return std::log(x) / std::log(10.0);
    case LN: return std::log(x);
    case ATN: return std::atan(x);
    case EXP: return std::exp(x);
    case RND: return x * static_cast<double>(random::next());
    case SGN: return sgn(x);
    case SQR: return std::sqrt(x);
    case SEC: return 1 / std::cos(x);
    case COSEC: return 1 / std::sin(x);
    case COTAN: return 1 / std::tan(x);
    case ARCSEC: return std::atan(x / std::sqrt(x * x - 1)) + sgn(x - 1) * halfPi;
    case ARCCOSEC: return std::atan(x / std::sqrt(x * x - 1)) + (sgn(x) - 1) * halfPi;
    case ARCCOTAN: return std::atan(x) + halfPi;
    case HYPSIN: return (std::exp(x) - std::exp(-x)) / 2;
    case HYPCOS: return (std::exp(x) + std::exp(-x)) / 2;
    case HYPTAN: return (std::exp(x) - std::exp(-x)) / (std::exp(-x) + std::exp(x));
    case HYPSEC: return 2 / (std::exp(-x) + std::exp(x));
    case HYPCOSEC: return 2 / (std::exp(x) - std::exp(-x));
    case HYPCOTAN: return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x));
    case HYPARCSIN: return std::log(std::sqrt(x * x + 1) + x);
    case HYPARCCOS: return std::log(std::sqrt(x * x - 1) + x);
    case HYPARCTAN: return std::log((x + 1) / (1 - x)) / 2;
    case HYPARCSEC: return std::log((std::sqrt(-x * x + 1) + 1) / x);
    case HYPARCCOSEC: return std::log((sgn(x) * std::sqrt(x * x + 1) + 1) / x);
    case HYPARCCOTAN: return std::log((x + 1) / (x - 1)) / 2;
  }
  return x;
}

}  // namespace

cls_Math::Token cls_Math::numberToken(double v) const {
  // A value that is not a finite number has no text the reader could take back: the term fails.
  if (!std::isfinite(v)) throw Failure{};
  const math::Passage p = math::passage(v);
  Token t;
  t.kind = Token::Number;
  t.number = p.value;
  t.exponentForm = p.exponentForm;
  return t;
}

double cls_Math::tokenValue(const Token& t) {
  // An operand's value was read when the term was compiled; operator characters and the empty
  // sentinel read as 0.
  return t.kind == Token::Number || t.kind == Token::Operand ? t.number : 0;
}

namespace {

// The whole-number operands of "%" and "\": rounded half to even, and refused outside 32 bits.
int64_t wholeOperand(double v) {
  const double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw std::range_error("overflow");
  return static_cast<int64_t>(r);
}

}  // namespace

// The compiled form of one group: its operands (read once), operator characters and nested groups
// with the function, if any, named right before them. The reading of the text is all here; run()
// and reduce() then do what evaluating the text does, in the same order, with the same values.
uint32_t cls_Math::compileGroup(Program& program, std::string_view term, size_t begin, size_t end, int depth) {
  const auto index = static_cast<uint32_t>(program.groups.size());
  program.groups.emplace_back(0, 0);
  if (depth > kMaxGroupDepth) return index;  // refused when run reaches it

  // Scan: operands are runs of letters, digits, "." and ","; characters that are neither those
  // nor an operator are skipped without ending the run.
  std::vector<Item> items;
  bool open = false;  // an operand is being collected
  size_t from = 0, to = 0;
  size_t count = 0;
  std::string scratch;
  auto operandText = [&]() -> std::string_view {
    const std::string_view span = term.substr(from, to - from);
    if (count == span.size()) return span;
    scratch.clear();
    for (char c : span)
      if (isOperandChar(static_cast<unsigned char>(c))) scratch.push_back(c);
    return scratch;
  };
  auto flush = [&] {
    if (!open) return;
    Item it;
    it.kind = Item::Operand;
    it.value = cls_MathConvert::read(operandText());
    for (size_t j = to; j-- > from;)
      if (isLetter(term[j])) {
        it.letter = term[j];
        break;
      }
    items.push_back(it);
    open = false;
  };
  for (size_t i = begin; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(term[i]);
    if (isOperandChar(c)) {
      if (!open) {
        open = true;
        from = i;
        count = 0;
      }
      to = i + 1;
      ++count;
    } else if (isOperatorChar(c)) {
      flush();
      Item op;
      op.kind = Item::Operator;
      op.op = static_cast<char>(c);
      items.push_back(op);
    } else if (c == '(') {
      size_t close = match_[i];
      if (close == kUnmatched || close > end) close = end;  // never closed: the group runs to the end
      Item group;
      group.kind = Item::Group;
      group.group = compileGroup(program, term, i + 1, close, depth + 1);
      if (open) {
        // The operand right before the group: a function name unless it starts like a number.
        const char first = term[from];
        if (!((first >= '0' && first <= '9') || first == '.' || first == ',')) {
          const std::string_view name = operandText();
          Fn fn;
          if (findFunction(name, fn)) {
            group.function = static_cast<int8_t>(fn);
          } else {
            group.function = Item::kInvalidFunction;
            group.group2 = static_cast<uint32_t>(program.messages.size());
            program.messages.push_back("Invalid function: " + std::string(name));
          }
        }
        open = false;  // the group's value takes the operand's place
      }
      items.push_back(group);
      i = close;
    }
  }
  flush();
  program.groups[index] = {static_cast<uint32_t>(program.items.size()), static_cast<uint32_t>(items.size())};
  program.items.insert(program.items.end(), items.begin(), items.end());
  return index;
}

double cls_Math::run(const Program& program, uint32_t group, int depth) {
  if (depth > kMaxGroupDepth) throw Failure{};
  if (depth > 0) lastError_.clear();  // every nested group starts a CALC of its own
  const size_t base = tokens_.size();
  const auto [first, count] = program.groups[group];
  for (uint32_t k = first; k < first + count; ++k) {
    const Item& it = program.items[k];
    Token t;
    switch (it.kind) {
      case Item::Operand:
        t.kind = Token::Operand;
        t.number = it.value;
        t.letter = it.letter;
        break;
      case Item::Operator:
        t.kind = Token::Operator;
        t.op = it.op;
        break;
      case Item::Group: {
        double x = run(program, it.group, depth + 1);
        if (it.function >= 0)
          x = applyFunction(static_cast<Fn>(it.function), x);
        else if (it.function == Item::kInvalidFunction)
          lastError_ = program.messages[it.group2];
        t = numberToken(x);
        break;
      }
    }
    tokens_.push_back(t);
  }
  return reduce(base);
}

// The reduction of one group worked out on the kinds of its tokens alone, as reduce() does it on
// their values: each step's result takes a new slot.
bool cls_Math::compileSteps(Program& program, uint32_t group, int depth, uint32_t& slot) {
  if (depth > kMaxGroupDepth) return false;
  struct Sym {
    enum Kind : uint8_t { Value, Operator, Empty };
    Kind kind;
    char op;
    uint32_t slot;
  };
  auto newSlot = [&](double initial) {
    program.slots.push_back(initial);
    return static_cast<uint32_t>(program.slots.size() - 1);
  };
  auto step = [&](Step::Code code, uint32_t a, uint32_t b, uint8_t function = 0) {
    Step s;
    s.code = code;
    s.function = function;
    s.a = a;
    s.b = b;
    s.out = newSlot(0);
    program.steps.push_back(s);
    return s.out;
  };
  std::vector<Sym> tk;
  const auto [first, count] = program.groups[group];
  for (uint32_t k = first; k < first + count; ++k) {
    const Item it = program.items[k];
    switch (it.kind) {
      case Item::Operand:
        if (it.letter != 0) return false;
        tk.push_back({Sym::Value, 0, newSlot(it.value)});
        break;
      case Item::Operator:
        if (levelOf(it.op) == 0) return false;
        tk.push_back({Sym::Operator, it.op, 0});
        break;
      case Item::Group: {
        if (it.function == Item::kInvalidFunction || it.function == RND) return false;
        uint32_t inner = 0;
        if (!compileSteps(program, it.group, depth + 1, inner)) return false;
        const uint32_t out = it.function >= 0 ? step(Step::Apply, inner, 0, static_cast<uint8_t>(it.function))
                                              : step(Step::Pass, inner, 0);
        tk.push_back({Sym::Value, 0, out});
        break;
      }
    }
  }
  // Slot 0 holds 0, the value of an operator character or of the missing left operand.
  auto valueOf = [](const Sym& t) { return t.kind == Sym::Value ? t.slot : 0u; };
  size_t n = tk.size();
  for (size_t k = 0; k < n; ++k) {
    Sym& t = tk[k];
    if (t.kind != Sym::Operator || (t.op != '+' && t.op != '-')) continue;
    bool sign = k == 0 || tk[k - 1].kind == Sym::Empty;
    if (!sign && tk[k - 1].kind == Sym::Operator) {
      const char p = tk[k - 1].op;
      sign = p == '*' || p == '/' || p == '+' || p == '-' || p == '^';
    }
    if (!sign) continue;
    if (k + 1 >= n) return false;
    tk[k + 1] = {Sym::Value, 0, step(t.op == '-' ? Step::Negate : Step::Keep, valueOf(tk[k + 1]), 0)};
    t.kind = Sym::Empty;
  }
  size_t w = 0;
  for (size_t k = 0; k < n; ++k)
    if (tk[k].kind != Sym::Empty) tk[w++] = tk[k];
  n = w;
  if (n == 0) return false;
  if (n > 1) {
    for (int level = 3; level >= 1; --level) {
      w = 0;
      size_t k = 0;
      while (k < n) {
        if (tk[k].kind == Sym::Operator && levelOf(tk[k].op) == level) {
          const uint32_t left = w > 0 ? valueOf(tk[--w]) : 0u;
          if (k + 1 >= n) return false;
          const uint32_t right = valueOf(tk[k + 1]);
          Step::Code code = Step::Plus;
          switch (tk[k].op) {
            case '^': code = Step::Power; break;
            case '*': code = Step::Times; break;
            case '/': code = Step::Divide; break;
            case '-': code = Step::Minus; break;
            case '+': code = Step::Plus; break;
            default: return false;  // "%" and "\" take the general way
          }
          tk[w++] = {Sym::Value, 0, step(code, left, right)};
          k += 2;
        } else {
          tk[w++] = tk[k++];
        }
      }
      n = w;
    }
    if (n > 1) return false;
  }
  slot = valueOf(tk[0]);
  return true;
}

bool cls_Math::runSteps(const Program& program, double& result) {
  slots_.assign(program.slots.begin(), program.slots.end());
  double* v = slots_.data();
  for (const Step& s : program.steps) {
    const double a = v[s.a], b = v[s.b];
    double r;
    switch (s.code) {
      case Step::Pass: r = a; break;
      case Step::Apply: r = applyFunction(static_cast<Fn>(s.function), a); break;
      case Step::Negate: r = a * -1.0; break;
      case Step::Keep: r = a; break;
      case Step::Power: r = std::pow(a, b); break;
      case Step::Times: r = a * b; break;
      case Step::Divide: r = a / b; break;
      case Step::Plus: r = a + b; break;
      case Step::Minus: r = a - b; break;
    }
    if (!std::isfinite(r)) return false;
    const math::Passage p = math::passage(r);
    if (p.exponentForm) return false;  // a letter the general way reports
    v[s.out] = p.value;
  }
  result = v[program.result];
  return std::isfinite(result);
}

double cls_Math::reduce(size_t base) {
  Token* tk = tokens_.data() + base;
  size_t n = tokens_.size() - base;

  // Every letter in a token is reported; the last one wins. The sign step below reports the
  // tokens it has passed, also when it fails.
  auto reportLetters = [&](size_t upto) {
    for (size_t k = upto; k-- > 0;) {
      const Token& t = tk[k];
      char letter = 0;
      if (t.kind == Token::Number && t.exponentForm) {
        letter = 'E';
      } else if (t.kind == Token::Operand) {
        letter = t.letter;
      }
      if (letter != 0) {
        lastError_ = "Unresolved character: ";
        lastError_.push_back(letter);
        return;
      }
    }
  };

  // Signs: "+" or "-" at the start or after "*", "/", "+", "-", "^" (or after a sign already
  // taken) belongs to the operand that follows. A sign only ever changes the token after it, so
  // one pass reaches what repeated passes would.
  for (size_t k = 0; k < n; ++k) {
    Token& t = tk[k];
    if (t.kind != Token::Operator || (t.op != '+' && t.op != '-')) continue;
    bool sign = k == 0 || tk[k - 1].kind == Token::Empty;
    if (!sign && tk[k - 1].kind == Token::Operator) {
      const char p = tk[k - 1].op;
      sign = p == '*' || p == '/' || p == '+' || p == '-' || p == '^';
    }
    if (!sign) continue;
    try {
      if (k + 1 >= n) throw Failure{};
      const double v = tokenValue(tk[k + 1]);
      tk[k + 1] = numberToken(t.op == '-' ? v * -1.0 : v);
    } catch (const Failure&) {
      reportLetters(k);
      throw;
    }
    t.kind = Token::Empty;
  }
  reportLetters(n);
  // Drop the taken signs.
  size_t w = 0;
  for (size_t k = 0; k < n; ++k)
    if (tk[k].kind != Token::Empty) tk[w++] = tk[k];
  n = w;
  if (n == 0) throw Failure{};

  // Reduce level by level, each from left to right; an operator at the start takes the empty
  // sentinel (0) as its left operand, and operator characters read as 0 where an operand stands.
  if (n > 1) {
    for (int level = 3; level >= 1; --level) {
      w = 0;
      size_t k = 0;
      while (k < n) {
        if (tk[k].kind == Token::Operator && levelOf(tk[k].op) == level) {
          const char op = tk[k].op;
          const double left = w > 0 ? tokenValue(tk[--w]) : 0.0;
          if (k + 1 >= n) throw Failure{};
          const double right = tokenValue(tk[k + 1]);
          double r;
          switch (op) {
            case '^': r = std::pow(left, right); break;
            case '*': r = left * right; break;
            case '/': r = left / right; break;
            case '+': r = left + right; break;
            case '-': r = left - right; break;
            default: {  // "%" and "\"
              const int64_t a = wholeOperand(left);
              const int64_t b = wholeOperand(right);
              if (b == 0) throw Failure{};
              if (op == '%') {
                r = static_cast<double>(a % b);
              } else {
                const int64_t q = a / b;
                if (q > 2147483647) throw Failure{};
                r = static_cast<double>(q);
              }
            }
          }
          tk[w++] = numberToken(r);
          k += 2;
        } else {
          tk[w++] = tk[k++];
        }
      }
      n = w;
    }
    if (n > 1) throw Failure{};
  }
  const double result = tokenValue(tk[0]);
  if (!std::isfinite(result)) throw Failure{};
  tokens_.resize(base);
  return result;
}

void cls_Math::compile(std::string_view term, Program& program) {
  program.clear();
  // Exponent signs become letters before the term is split at its operators: "E+" -> "EP",
  // "E-" -> "EM" (upper-case E only).
  std::string replaced;
  std::string_view t = term;
  for (size_t i = 0; i + 1 < term.size(); ++i) {
    if (term[i] == 'E' && (term[i + 1] == '+' || term[i + 1] == '-')) {
      if (replaced.empty()) replaced.assign(term);
      replaced[i + 1] = term[i + 1] == '+' ? 'P' : 'M';
    }
  }
  if (!replaced.empty()) t = replaced;

  // Matching parentheses once for the whole term, so nested groups cost nothing to find.
  if (std::memchr(t.data(), '(', t.size()) != nullptr) {
    match_.assign(t.size(), kUnmatched);
    open_.clear();
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '(') {
        open_.push_back(static_cast<uint32_t>(i));
      } else if (t[i] == ')' && !open_.empty()) {
        match_[open_.back()] = static_cast<uint32_t>(i);
        open_.pop_back();
      }
    }
  }
  compileGroup(program, t, 0, t.size(), 0);
}

void cls_Math::compileSteps(Program& program) {
  program.stepsTried = true;
  program.slots.assign(1, 0.0);
  program.steps.clear();
  program.stepwise = compileSteps(program, 0, 0, program.result);
  if (program.stepwise) {
    double v = 0;
    program.folded = runSteps(program, v);
    program.value = v;
    // Steps that stop on the way stop every time: the general way takes such a term at once.
    program.stepwise = program.folded;
  }
  if (!program.stepwise) {
    program.slots.clear();
    program.steps.clear();
  }
}

namespace {

// The length and the first and last eight characters: enough to tell a few recent terms apart
// (an equal hash is followed by a full comparison) at a cost independent of the length.
size_t quickHash(std::string_view t) {
  uint64_t head = 0, tail = 0;
  const size_t n = std::min<size_t>(t.size(), 8);
  std::memcpy(&head, t.data(), n);
  std::memcpy(&tail, t.data() + (t.size() - n), n);
  uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ ((tail + t.size()) * 0x632BE59BD9B4E019ull);
  h ^= h >> 29;
  return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
}

}  // namespace

bool cls_Math::tryCalc(std::string_view term, double& result) {
  lastError_.clear();
  if (term.size() >= kUnmatched) return false;
  tokens_.clear();
  bool ok = true;
  try {
    const Program* program = nullptr;
    const size_t hash = quickHash(term);
    for (CachedTerm& c : cache_)
      if (c.valid && c.hash == hash && c.text == term) {
        c.used = ++useCount_;
        if (!c.program.stepsTried) compileSteps(c.program);
        program = &c.program;
        break;
      }
    Program once;
    if (!program && term.size() <= kCachedTextLimit) {
      // The least recently used entry makes room.
      CachedTerm* slot = nullptr;
      if (cache_.size() < kCachedTerms) {
        slot = &cache_.emplace_back();
      } else {
        slot = &cache_.front();
        for (CachedTerm& c : cache_)
          if (c.used < slot->used) slot = &c;
      }
      slot->valid = false;
      compile(term, slot->program);
      slot->text.assign(term);
      slot->hash = hash;
      slot->valid = true;
      slot->used = ++useCount_;
      program = &slot->program;
    } else if (!program) {
      compile(term, once);
      program = &once;
    }
    result = program->folded ? program->value : run(*program, 0, 0);
  } catch (const Failure&) {
    ok = false;
  } catch (const std::exception&) {
    ok = false;
  }
  tokens_.clear();
  // Very long terms do not keep their working storage.
  constexpr size_t kKeep = 1 << 14;
  if (tokens_.capacity() > kKeep) std::vector<Token>().swap(tokens_);
  if (match_.capacity() > kKeep) std::vector<uint32_t>().swap(match_);
  if (open_.capacity() > kKeep) std::vector<uint32_t>().swap(open_);
  return ok;
}

double cls_Math::CALC(const std::string& pTerm) {
  double r = 0;
  if (!tryCalc(pTerm, r)) raise(err::Framework, kErrorSource, kErrorText);
  return r;
}

// ---------------------------------------------------------------------------------------------
// SOLVE

namespace {

bool isNameChar(unsigned char c) {
  const unsigned char u = upperChar(c);
  return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
}

}  // namespace

double cls_Math::SOLVE(const std::string& pTerm, Variant& pVars) {
  std::string_view term = pTerm;
  const bool silent = term.size() >= 2 && term[0] == '!';
  if (silent) term.remove_prefix(1);

  // "0+" and "+0" make every name end at an operator character; "--" becomes "+".
  std::string t;
  t.reserve(term.size() + 4);
  t += "0+";
  for (size_t i = 0; i < term.size(); ++i) {
    if (term[i] == '-' && i + 1 < term.size() && term[i + 1] == '-') {
      t.push_back('+');
      ++i;
    } else {
      t.push_back(term[i]);
    }
  }
  t += "+0";
  lastError_.clear();

  const Array* vars = nullptr;
  try {
    if (!pVars.isArray()) raise(err::TypeMismatch);
    const Array& a = pVars.array();
    if (a.dimensions() == 0) raise(err::Subscript);
    if (a.size() > 0) vars = &a;
  } catch (const Error&) {
    if (!silent) throw;
  }

  std::string solved;
  if (vars == nullptr) {
    solved = std::move(t);
  } else {
    const int32_t upperBound = vars->ubound();
    // The pairs are searched in order, the first match of a name winning, as one walk through the
    // list: names read so far go into an index (first index per name, without regard to case),
    // and a name not in it continues the walk where the last one stopped. A name that cannot be
    // read as text ends the walk: every later lookup that reaches it fails as it did the first time.
    std::unordered_map<std::string, int32_t, NoCaseHash, NoCaseEqual> index;
    int32_t walked = 0;  // the next name index to read
    std::optional<Error> unreadable;
    auto find = [&](std::string_view name) -> int32_t {
      if (auto it = index.find(name); it != index.end()) return it->second;
      for (; !unreadable && walked <= upperBound; walked += 2) {
        std::string n;
        try {
          n = vars->get(walked).toString();
        } catch (const Error& e) {
          unreadable = e;
          break;
        }
        const bool hit = equalsNoCase(n, name);
        index.try_emplace(std::move(n), walked);
        if (hit) {
          walked += 2;
          return walked - 2;
        }
      }
      if (unreadable) throw *unreadable;
      return -1;
    };
    auto substitute = [&](std::string_view name) {
      try {
        const int32_t i = find(name);
        if (i >= 0) {
          const double v = vars->get(i + 1).toDouble();
          solved += cls_MathConvert::text(v, -1);
          return;
        }
      } catch (const Error&) {
        if (!silent) throw;
      }
      solved += name;  // no pair, or (silently) a failed one: the name stays
    };
    solved.reserve(t.size());
    size_t nameStart = std::string::npos;
    for (size_t i = 0; i < t.size(); ++i) {
      if (isNameChar(static_cast<unsigned char>(t[i]))) {
        if (nameStart == std::string::npos) nameStart = i;
        continue;
      }
      if (nameStart != std::string::npos) {
        substitute(std::string_view(t).substr(nameStart, i - nameStart));
        nameStart = std::string::npos;
      }
      solved.push_back(t[i]);
    }
    if (nameStart != std::string::npos) solved.append(t, nameStart, std::string::npos);
  }

  double r = 0;
  if (tryCalc(solved, r)) return r;
  if (silent) return 0;
  raise(err::Framework, kErrorSource, kErrorText);
}

// ---------------------------------------------------------------------------------------------
// Small functions

double cls_Math::minMax(Variant& pX, bool wantMax) {
  if (!pX.isArray()) raise(err::TypeMismatch);
  const Array& a = pX.array();
  if (a.dimensions() != 1 || a.size() == 0) raise(err::Subscript);
  double current = a.at(0).toDouble();
  for (size_t i = 1; i < a.size(); ++i) {
    const double v = a.at(i).toDouble();
    if (wantMax ? v > current : v < current) current = v;  // ties keep the earlier element
  }
  return current;
}

double cls_Math::MIN(Variant& pX) { return minMax(pX, false); }
double cls_Math::MAX(Variant& pX) { return minMax(pX, true); }

double cls_Math::LOGX(double pD, double pBase) {
  if (pD <= 0 || pBase <= 0) raise(err::InvalidCall);
  return std::log(pD) / std::log(pBase);
}

double cls_Math::LOG2(double pD) {
  if (pD <= 0) raise(err::InvalidCall);
  return std::log(pD) / std::log(2.0);
}

double cls_Math::LOG10(double pD) {
  if (pD <= 0) raise(err::InvalidCall);
  return std::log(pD) / std::log(10.0);
}

double cls_Math::ENTROPY(int32_t pP, int32_t pm) {
  if (pP == 0 && pm == 0) return 1;
  if (pP == 0 || pm == 0) return 0;
  const int64_t sum = int64_t{pP} + pm;
  if (sum > 2147483647 || sum < -2147483648LL) raise(err::Overflow);
  const double n = static_cast<double>(sum);
  const double p = (1 / n) * pP;
  const double q = (1 / n) * pm;
  return (-p) * LOG2(p) - LOG2(q) * q;
}

}  // namespace zrv::stavik
