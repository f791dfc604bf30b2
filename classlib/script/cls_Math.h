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
  // One entry of the token list: an operand as its span in the term, a written-back number, an
  // operator character, or a sign already taken.
  struct Token {
    enum Kind : uint8_t { Empty, Operand, Number, Operator };
    Kind kind = Empty;
    char op = 0;
    bool exponentForm = false;  // Number: its text holds an "E"
    bool gaps = false;          // Operand: ignored characters stand between its characters
    uint32_t begin = 0, end = 0;  // Operand: its span in the term
    double number = 0;           // Number: its value
  };

  struct Failure {};
  double evaluate(std::string_view term, size_t begin, size_t end, int depth);
  double tokenValue(const Token& t) const;
  std::string_view operandText(const Token& t, std::string& scratch) const;
  double minMax(Variant& pX, bool wantMax);
  Token numberToken(double v) const;

  Ref<cls_MathConvert> convert_;
  std::string lastError_;
  // Working storage of one CALC, kept between calls so that evaluation allocates nothing.
  std::string_view term_;
  std::vector<Token> tokens_;
  std::vector<uint32_t> match_;
  std::vector<uint32_t> open_;
};

namespace mdl_Global {
// The calling thread's shared calculator.
Ref<cls_Math> hMath();
}  // namespace mdl_Global

}  // namespace zrv::stavik
