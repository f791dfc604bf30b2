// The calculator service: the library's common way of turning a text into a number (VALUE), an
// arithmetic term evaluator (CALC, SOLVE) and a few numeric helpers.
//
// One instance per thread, shared by every user on that thread (mdl_Global::hMath(), and
// sys_Global.EMATH for clients); clients cannot create it. CALC works like the framework always
// did: operands and intermediate results pass through their text form, so every intermediate
// result carries 15 significant digits, and a term is reduced by precedence levels from left to
// right. The evaluator reaches those results in linear time (one pass per level over a compact
// token list) and caps the nesting of groups and exponent forms, so that no text can exhaust the
// stack or take quadratic time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classlib/tools/cls_MathConvert.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Math : public Object {
  ZRV_OBJECT(cls_Math)
 public:
  // The conversion object, created when first needed; a client may replace it (Nothing makes the
  // next use create a new one).
  Ref<cls_MathConvert> CONVERT();
  void setCONVERT(Ref<cls_MathConvert> pValue);
  // The number a text denotes (0 when it starts with none); upper-cases the caller's text.
  double VALUE(std::string& pExpression);
  // The value of an arithmetic term; a term that cannot be evaluated raises 4000 "MATH_CALC".
  double CALC(const std::string& pTerm);
  // 3.1415926535898, the framework's stored constant (not the double nearest to pi).
  double pI() const;
  // CALC of pTerm after the names given in pVars (name, value, name, value ... from index 0) are
  // replaced by their values; a leading "!" makes failures give 0.
  double SOLVE(const std::string& pTerm, Variant& pVars);
  // The smallest / largest element of an array, each converted to a double (13 when one does not
  // convert, 9 for an empty array); ties keep the earlier element.
  double MIN(Variant& pX);
  double MAX(Variant& pX);
  // ln pD / ln pBase (resp. ln 2, ln 10); 5 (invalid call) for an argument or base <= 0.
  double LOGX(double pD, double pBase);
  double LOG2(double pD);
  double LOG10(double pD);
  // Two-outcome entropy in bits of the counts pP and pm.
  double ENTROPY(int32_t pP, int32_t pm);
  // The last diagnostic of CALC ("Invalid function: ...", "Unresolved character: ..."), empty
  // when the last term resolved cleanly.
  std::string LASTERROR() const { return lastError_; }
  void letLASTERROR(const std::string& pValue) { lastError_ = pValue; }

  // Direct forms: VALUE without the write-back, and CALC that answers False where CALC raises
  // (LASTERROR is set as by CALC).
  static double value(std::string_view text) { return cls_MathConvert::read(text); }
  bool tryCalc(std::string_view term, double& result);

  static constexpr const char* kErrorSource = "MATH_CALC";
  static constexpr const char* kErrorText = "Term coul not be parsed! Check syntax.";
  // Deepest nesting of parenthesised groups CALC evaluates; deeper terms fail.
  static constexpr int kMaxGroupDepth = 128;

 private:
  // One entry of the token list: an operand with the value read from its text, a written-back
  // number, an operator character, or a sign already taken.
  struct Token {
    enum Kind : uint8_t { Empty, Operand, Number, Operator };
    Kind kind = Empty;
    char op = 0;
    bool exponentForm = false;  // Number: its text holds an "E"
    char letter = 0;            // Operand: the last letter of its text (0: none)
    double number = 0;          // Operand and Number: the value
  };

  // A term compiled: groups of items in the order the text has them, each group a range of items.
  struct Item {
    enum Kind : uint8_t { Operand, Operator, Group };
    static constexpr int8_t kNoFunction = -1, kInvalidFunction = -2;
    Kind kind = Operand;
    char op = 0;                     // Operator
    char letter = 0;                 // Operand: the last letter of its text
    int8_t function = kNoFunction;   // Group: the function applied to its value
    uint32_t group = 0;              // Group: its index
    uint32_t group2 = 0;             // Group with an invalid function name: its message
    double value = 0;                // Operand: the value of its text
  };
  // The same term as a list of steps over value slots, for the terms whose reduction order the
  // text alone decides and that can leave no message: no letters, no invalid or random function,
  // only the operators that reduce. A step whose result would be refused or written in exponent
  // form stops it, and the term is evaluated again the general way, which gives what it gives.
  // Such steps hold only constants, so they are folded to their value once, as a compiler folds
  // constant expressions; nothing else is observable of them.
  struct Step {
    enum Code : uint8_t { Pass, Apply, Negate, Keep, Power, Times, Divide, Plus, Minus };
    Code code = Pass;
    uint8_t function = 0;  // Apply
    uint32_t a = 0, b = 0, out = 0;
  };
  struct Program {
    std::vector<Item> items;
    std::vector<std::pair<uint32_t, uint32_t>> groups;  // first item, item count; group 0 is the term
    std::vector<std::string> messages;
    bool stepsTried = false;      // steps are worked out when a term comes again
    bool stepwise = false;        // steps below hold the term
    bool folded = false;          // and they always give `value` (nothing random in them)
    double value = 0;
    std::vector<double> slots;    // initial slot values: 0, then the operands
    std::vector<Step> steps;
    uint32_t result = 0;
    void clear() {
      items.clear();
      groups.clear();
      messages.clear();
      stepsTried = false;
      stepwise = false;
      folded = false;
      value = 0;
      slots.clear();
      steps.clear();
      result = 0;
    }
  };
  // Recently evaluated terms, compiled: a repeated text costs a look-up and a run. Nothing but
  // the text changes what a term means (the number reader has no settings), so the text is the key.
  struct CachedTerm {
    bool valid = false;  // false while being compiled (and after a compile that failed)
    std::string text;
    size_t hash = 0;
    uint64_t used = 0;
    Program program;
  };
  static constexpr size_t kCachedTerms = 32;
  static constexpr size_t kCachedTextLimit = 1024;  // longer terms are compiled for one use

  struct Failure {};
  void compile(std::string_view term, Program& program);
  void compileSteps(Program& program);
  uint32_t compileGroup(Program& program, std::string_view term, size_t begin, size_t end, int depth);
  double run(const Program& program, uint32_t group, int depth);
  static bool compileSteps(Program& program, uint32_t group, int depth, uint32_t& slot);
  bool runSteps(const Program& program, double& result);
  double reduce(size_t base);
  static double tokenValue(const Token& t);
  double minMax(Variant& pX, bool wantMax);
  Token numberToken(double v) const;

  Ref<cls_MathConvert> convert_;
  std::string lastError_;
  // Working storage of one CALC, kept between calls so that evaluation allocates nothing.
  std::vector<Token> tokens_;
  std::vector<double> slots_;
  std::vector<uint32_t> match_;
  std::vector<uint32_t> open_;
  std::vector<CachedTerm> cache_;
  uint64_t useCount_ = 0;
};

namespace mdl_Global {
// The calling thread's shared calculator.
Ref<cls_Math> hMath();
}  // namespace mdl_Global

}  // namespace zrv::stavik
