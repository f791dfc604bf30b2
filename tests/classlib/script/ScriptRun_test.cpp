// Running scripts: the statement forms together (procedures with defaults, classes, elements,
// jumps, loops and breaks, END), the run loop's flags, errors and their levels, depth limits, and
// the console's way of running one line after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "tests/classlib/script/ScriptSupport.h"

namespace zrv::stavik {
namespace {

using scripttest::errorId;
using scripttest::errorLevel;
using scripttest::global;
using scripttest::ran;

TEST(ScriptRun, WorkedExampleGivesSix) {
  auto s = ran(
      "long n = 0;\r\n"
      "WHILE(n() < 3) = (n = n() + 1;);\r\n"
      "void twice;\r\n"
      "twice(long k) = (RETURN(k() + k()););\r\n"
      "long y = twice(n());\r\n");
  EXPECT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(s, "n").toDouble(), 3);
  EXPECT_EQ(global(s, "y").toDouble(), 6);
  EXPECT_EQ(s->CONTROL()->BREAKS, 0);
}

TEST(ScriptRun, DefaultsClassElementsJumpBreakAndEnd) {
  auto s = ran(
      "void add;\r\n"
      "add(long a, long b = 10) = (RETURN(a() + b()););\r\n"
      "long withDefault = add(1);\r\n"
      "long withBoth = add(1; 2);\r\n"
      "class point = (double x = 1.5; double y = 2; long * 3;);\r\n"
      "double px = point.x();\r\n"
      "class arr = (long * 3;);\r\n"
      "arr.child2 = 7;\r\n"
      "long second = arr.[2]();\r\n"
      "long i = 0;\r\n"
      "long count = 0;\r\n"
      "mark again;\r\n"
      "i = i() + 1;\r\n"
      "IF(i() < 3) = (GOTO(\"again\"););\r\n"
      "long outer = 0;\r\n"
      "long inner = 0;\r\n"
      "WHILE(1) = (outer = outer() + 1; DO = (inner = inner() + 1; IF(inner() = 4) = (BREAK(2);););); \r\n"
      "END;\r\n"
      "long never = 1;\r\n");
  EXPECT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(s, "withDefault").toDouble(), 11);
  EXPECT_EQ(global(s, "withBoth").toDouble(), 3);
  EXPECT_EQ(global(s, "px").toDouble(), 1.5);
  EXPECT_EQ(global(s, "second").toDouble(), 7);
  EXPECT_EQ(global(s, "i").toDouble(), 3);
  EXPECT_EQ(global(s, "outer").toDouble(), 1);
  EXPECT_EQ(global(s, "inner").toDouble(), 4);
  EXPECT_EQ(s->GLOBALS()->find("never"), nullptr);
  EXPECT_TRUE(s->CONTROL()->QUIT);
  EXPECT_EQ(s->CONTROL()->BREAKS, 10000);  // QUIT ends the run before BREAKS is looked at
}

TEST(ScriptRun, MissingArgumentWithoutDefaultFailsTheCall) {
  auto s = ran("void f; f(long a) = (RETURN(a());); long r = f(); long after = 1;");
  EXPECT_EQ(errorId(s), ID_ScriptError_ParameterNotOptional);
  EXPECT_EQ(errorLevel(s), ID_ScriptErrorLevel_Interpreter);
  EXPECT_EQ(s->CONTROL()->ERRORMESSAGE, "Parameter 'a' is not optional!");
  EXPECT_NE(s->GLOBALS()->find("r"), nullptr);  // the statement completes,
  EXPECT_EQ(s->GLOBALS()->find("after"), nullptr);  // then level 60 ends the run
}

TEST(ScriptRun, UnknownCommandNamesTheScript) {
  auto s = ran("NOSUCH(1); long after = 1;");
  EXPECT_EQ(errorId(s), ID_ScriptError_CommandOrVarUnknown);
  EXPECT_EQ(errorLevel(s), ID_ScriptErrorLevel_Interpreter);
  EXPECT_EQ(s->CONTROL()->ERRORMESSAGE, "Ung\xFCltiger Befehl: NOSUCH");
  EXPECT_EQ(s->CONTROL()->ERRORSCRIPT(), s);
  EXPECT_EQ(s->GLOBALS()->find("after"), nullptr);
}

// A level-1000 error stays readable but no longer disables loops, RETURN and END.
TEST(ScriptRun, RuntimeErrorLeavesFlowWorking) {
  auto s = ran(
      "long n = 0;\r\n"
      "n = \"text\";\r\n"  // 1068 at level 1000
      "WHILE(n() < 3) = (n = n() + 1;);\r\n"
      "END;\r\n"
      "long never = 1;\r\n");
  EXPECT_EQ(errorId(s), ID_ScriptError_WrongType);
  EXPECT_EQ(errorLevel(s), ID_ScriptErrorLevel_Runtime);
  EXPECT_EQ(global(s, "n").toDouble(), 3);
  EXPECT_EQ(s->GLOBALS()->find("never"), nullptr);
}

TEST(ScriptRun, RerunQuitAndJumpToUnknownName) {
  // A jump to a name the space lacks ends the run with an empty result, JUMPTO left set.
  auto s = ran("long a = 1; GOTO(\"nowhere\"); long b = 2;");
  EXPECT_EQ(s->CONTROL()->JUMPTO, "nowhere");
  EXPECT_EQ(s->GLOBALS()->find("b"), nullptr);
  // QUIT stays set: a later run ends after its first statement.
  auto q = ran("long c = 0; c = c() + 1; END;");
  q->execute(true);
  EXPECT_EQ(global(q, "c").toDouble(), 0);  // the second run redefined c and stopped
}

TEST(ScriptRun, StatementNumberOutsideCodeAndEmptyScript) {
  auto s = make<cls_Script>();
  EXPECT_TRUE(s->execute(true).isEmpty());
  s->CONTROL()->RESULT = Variant(int32_t{5});
  EXPECT_EQ(s->execute(true).toLong(), 5);
}

TEST(ScriptRun, DivisionByZeroAndInfinityGive3000) {
  for (const char* term : {"1/0", "10^400", "5%0", "5\\0"}) {
    auto s = make<cls_Script>();
    Variant r(int32_t{42});
    s->SOLVE(term, r);
    EXPECT_EQ(errorId(s), ID_ScriptError_CouldNotSolve) << term;
    EXPECT_EQ(errorLevel(s), ID_ScriptErrorLevel_Solver) << term;
    EXPECT_EQ(r.toLong(), 42) << term;
  }
}

// A text of a number's class that is no single number is solved when its statement runs.
TEST(ScriptRun, NumberLikeTextsAreSolvedAsTerms) {
  auto s = ran("long a = 10-3; double b = 1.5-0.5; long c = 1; c = 2-5; long big = 99999999999;");
  EXPECT_EQ(errorId(s), 0);
  EXPECT_EQ(global(s, "a").toDouble(), 7);
  EXPECT_EQ(global(s, "b").toDouble(), 1);
  EXPECT_EQ(global(s, "c").toDouble(), -3);
  EXPECT_EQ(global(s, "big").toDouble(), 99999999999.0);
}

TEST(ScriptRun, ClassBodyWithParametersGives1065) {
  auto s = ran("class c(long a) = (long x = 1;);");
  EXPECT_EQ(errorId(s), ID_ScriptError_ParametersNotAllowedInClass);
  EXPECT_EQ(errorLevel(s), ID_ScriptErrorLevel_Parser);
}

TEST(ScriptRun, RecursionDepthIsLimited) {
  auto s = ran("void f; f(long n) = (RETURN(f(n() + 1));); long r = f(1); long after = 1;");
  EXPECT_EQ(errorId(s), ID_ScriptError_Unknown);
  EXPECT_EQ(errorLevel(s), ID_ScriptErrorLevel_Internal);
}

TEST(ScriptRun, DeepBracketsAndBodiesAreLimited) {
  auto t = make<cls_Script>();
  Variant r;
  t->SOLVE(std::string(5000, '(') + "1" + std::string(5000, ')'), r);
  EXPECT_EQ(errorId(t), ID_ScriptError_Unknown);
  EXPECT_EQ(errorLevel(t), ID_ScriptErrorLevel_Internal);

  std::string body = "long x = 1;";
  for (int i = 0; i < 400; ++i) body = "IF(1) = (" + body + ");";
  auto p = scripttest::parsed(body);
  EXPECT_EQ(errorId(p), ID_ScriptError_Unknown);
  EXPECT_EQ(errorLevel(p), ID_ScriptErrorLevel_Parser);

  std::string shallow = "long x = 1;";
  for (int i = 0; i < 100; ++i) shallow = "IF(1) = (" + shallow + ");";
  auto q = ran(shallow);
  EXPECT_EQ(errorId(q), 0);
  EXPECT_EQ(global(q, "x").toDouble(), 0) << "x lives in the innermost body's locals";
}

// A statement changed after a run means its new text on the next run.
TEST(ScriptRun, ChangedStatementsRunAsChanged) {
  auto s = ran("long x = 1; long y = x() + 1;");
  ASSERT_EQ(global(s, "y").toDouble(), 2);
  Ref<cls_ScriptVar> first = s->CODE()->entry(1);
  Ref<cls_ScriptVar> second = s->CODE()->entry(2);
  first->letCONTENT(Variant("2*5"));
  second->letCONTENT(Variant("x() - 1"));
  s->execute(true);
  EXPECT_EQ(global(s, "x").toDouble(), 10);
  EXPECT_EQ(global(s, "y").toDouble(), 9);
  // Another name, another sort, another parameter.
  second->letNAME("z");
  s->execute(true);
  EXPECT_EQ(global(s, "z").toDouble(), 9);
  first->letSORT(ID_VarSort_Double);
  s->execute(true);
  EXPECT_EQ(errorId(s), ID_ScriptError_RedefinitionWithWrongType);
  auto w = ran("long n = 0; WHILE(n() < 3) = (n = n() + 1;);");
  ASSERT_EQ(global(w, "n").toDouble(), 3);
  w->CODE()->entry(2)->letPARAMETER(1, Variant("n() < 7"));
  w->execute(true);
  EXPECT_EQ(global(w, "n").toDouble(), 7);
}

// The console's contract: one script, a new CODE per line, PARSE, EXECUTE(False), the flags
// reset before each line, CONTROL read after it.
TEST(ScriptRun, ConsoleSessionFollowsTheContract) {
  auto s = make<cls_Script>();
  std::vector<std::string> transcript;
  auto line = [&](const std::string& text) {
    Ref<cls_ScriptControl> c = s->CONTROL();
    c->ERRORCLEAR();
    c->QUIT = false;
    c->BREAKS = 0;
    c->JUMPTO.clear();
    c->RERUN = false;
    s->setCODE(make<cls_ScriptVarspace>());
    s->PARSE(text);
    Variant r;
    s->EXECUTE(false, r);
    if (!c->ERRORMESSAGE.empty())
      transcript.push_back(c->ERRORMESSAGE);
    else if (c->ERRORID != 0)
      transcript.push_back(std::to_string(c->ERRORID) + "/" + std::to_string(c->ERRORLEVEL));
    else
      transcript.push_back("ok");
  };
  line("long n = 2;");
  line("n = n() * 5;");
  line("END;");
  line("n = n() + 1;");
  line("n = \"x\";");
  line("WHILE(n() < 20) = (n = n() + 1;);");
  line("nosuch;");
  line("x == 1;");  // the parser's 2002 is cleared by the run that follows
  line("long m = n();");
  const std::vector<std::string> expected = {"ok", "ok", "ok", "ok", "1068/1000", "ok", "Ung\xFCltiger Befehl: nosuch",
                                             "ok", "ok"};
  EXPECT_EQ(transcript, expected);
  EXPECT_EQ(global(s, "m").toDouble(), 20);
}

}  // namespace
}  // namespace zrv::stavik
