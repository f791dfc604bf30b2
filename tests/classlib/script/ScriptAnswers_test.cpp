// Scripts with known answers, run the way programs run them: loops, recursion, procedure calls one
// after the other (each with its own locals), texts built by appending, errors and where they
// stop the run, a pointer at a procedure's local, and commands that a client library answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/collections/cls_PointerLong.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptLib.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "tests/classlib/script/ScriptSupport.h"

namespace zrv::stavik {
namespace {

using scripttest::errorId;
using scripttest::global;
using scripttest::ran;

struct Answer {
  const char* what;
  std::string source;
  const char* global;
  Variant expected;
  int32_t error = 0;
};

TEST(ScriptAnswers, ScriptsGiveTheirKnownAnswers) {
  const std::string fib =
      "void fib;\r\n"
      "fib(long k) = (IF(k() < 2) = (RETURN(k());); RETURN(fib(k() - 1) + fib(k() - 2)););\r\n";
  const std::vector<Answer> table = {
      {"counting loop", "long n = 0; WHILE(n() < 1000) = (n = n() + 1;);", "n", Variant(1000.0)},
      {"sum of a loop", "long n = 0; long t = 0; WHILE(n() < 100) = (n = n() + 1; t = t() + n(););", "t",
       Variant(5050.0)},
      {"nested loops with BREAK", "long i = 0; long c = 0; WHILE(i() < 5) = (i = i() + 1; long j = 0; "
                                  "DO = (j = j() + 1; c = c() + 1; IF(j() = 3) = (BREAK(1);););); ",
       "c", Variant(15.0)},
      {"recursion", fib + "long r = fib(15);", "r", Variant(610.0)},
      {"recursion, the same procedure twice in a term", fib + "long r = fib(10) + fib(11);", "r", Variant(144.0)},
      // Each call defines its local anew: a local of one call is not there in the next.
      {"locals per call", "void f; f(long a) = (long t = a() * 2; RETURN(t());); long r = f(3) + f(4) + f(5);", "r",
       Variant(24.0)},
      {"arguments, then a default, then arguments again",
       "void f; f(long a, long b = 10) = (RETURN(a() + b());); long r = f(1; 2) + f(3) + f(4; 5) + f(6);", "r",
       Variant(41.0)},
      {"a text argument after number arguments",
       "void f; f(string a) = (RETURN(a());); string r = f(\"x\"); string q = f(\"y\");", "q", Variant("\"y\"")},
      {"procedure calling a procedure",
       "void sq; sq(long a) = (RETURN(a() * a());); void sum; sum(long a, long b = 1) = (RETURN(sq(a()) + sq(b()));); "
       "long r = sum(3) + sum(2; 2);",
       "r", Variant(18.0)},
      {"factorial", "void fact; fact(long k) = (IF(k() < 2) = (RETURN(1);); RETURN(k() * fact(k() - 1)););"
                    "long r = fact(10);",
       "r", Variant(3628800.0)},
      {"appending in a loop", "string s = \"a\"; long n = 0; WHILE(n() < 4) = (s = s() + \"xy\"; n = n() + 1;);",
       "s", Variant("\"axyxyxyxy\"")},
      {"appending to an empty text", "string s = \"\"; s = s() + \"b\"; s = s() + \"c\";", "s", Variant("\"bc\"")},
      {"appending a text with spaces", "string s = \"a\"; s = s() + \" b c\";", "s", Variant("\"a b c\"")},
      {"appending to a number is refused", "long s = 5; s = s() + \"x\";", "s", Variant(5.0), ID_ScriptError_WrongType},
      {"a procedure's text given to a number variable is refused",
       "void f; f(long k) = (RETURN(\"x\");); long r = 5; r = f(1);", "r", Variant(5.0), ID_ScriptError_WrongType},
      {"missing argument", "void f; f(long a) = (RETURN(a());); long r = f(); long after = 1;", "after", Variant(),
       ID_ScriptError_ParameterNotOptional},
      {"a block that ends the procedure from inside a loop",
       "void f; f(long k) = (long i = 0; WHILE(1) = (i = i() + 1; IF(i() = k()) = (RETURN(i() * 10););););"
       "long r = f(3) + f(5);",
       "r", Variant(80.0)},
      {"unknown command inside a procedure ends the run",
       "void f; f(long a) = (NOSUCH(a());); long before = 1; f(1); long after = 1;", "after", Variant(),
       ID_ScriptError_CommandOrVarUnknown},
  };
  for (const Answer& a : table) {
    SCOPED_TRACE(a.what);
    auto s = ran(a.source);
    EXPECT_EQ(errorId(s), a.error) << s->CONTROL()->ERRORMESSAGE;
    const Variant got = global(s, a.global);
    if (a.expected.isString())
      EXPECT_EQ(got.toString(), a.expected.stringRef());
    else if (a.expected.isEmpty())
      EXPECT_TRUE(got.isEmpty());
    else
      EXPECT_EQ(got.toDouble(), a.expected.toDouble());
  }
}

// All calls of a procedure share its blocks (loop, IF and DO bodies): a block that runs in one
// call while a nested call of the same procedure runs it too still reads and writes the variables
// of its own call once the nested call is over.
TEST(ScriptAnswers, BlocksRunInTheirOwnCallsFrameThroughRecursion) {
  const std::vector<Answer> table = {
      // f(k) = k * (f(k - 1) + 1)
      {"a loop that calls its own procedure",
       "void f; f(long k) = (long t = 0; long i = 0; WHILE(i() < k()) = (i = i() + 1; t = t() + f(k() - 1) + 1;); "
       "RETURN(t());); long r = f(4);",
       "r", Variant(64.0)},
      {"the same, called twice in a term",
       "void f; f(long k) = (long t = 0; long i = 0; WHILE(i() < k()) = (i = i() + 1; t = t() + f(k() - 1) + 1;); "
       "RETURN(t());); long r = f(2) + f(3);",
       "r", Variant(19.0)},
      // g(k) = k + 2 g(k - 1)
      {"an IF block that calls its own procedure",
       "void g; g(long k) = (long t = k(); IF(k() > 0) = (t = t() + g(k() - 1) * 2;); RETURN(t());); long r = g(4);",
       "r", Variant(26.0)},
      // A DO inside an IF, left by BREAK from an IF inside it.
      {"a DO inside an IF that calls its own procedure",
       "void h; h(long k) = (long t = 0; long i = 0; IF(k() > 0) = (DO = (i = i() + 1; t = t() + h(k() - 1) + 1; "
       "IF(i() = k()) = (BREAK(1);););); RETURN(t());); long r = h(4);",
       "r", Variant(64.0)},
      // The block's own local is its call's: f(k) = k f(k - 1) + k (k + 1) / 2
      {"a local of the loop's block across the nested call",
       "void f; f(long k) = (long t = 0; long i = 0; WHILE(i() < k()) = (i = i() + 1; long u = i(); "
       "t = t() + f(k() - 1) + u();); RETURN(t());); long r = f(3);",
       "r", Variant(21.0)},
      {"recursion through another procedure",
       "void f; void g; f(long k) = (long t = 0; long i = 0; WHILE(i() < k()) = (i = i() + 1; t = t() + g(k() - 1) + 1;); "
       "RETURN(t());); g(long k) = (RETURN(f(k()));); long r = f(4);",
       "r", Variant(64.0)},
      // f(k) = k (g(k - 1) + 1), g(k) = 2 f(k): both loops hold a call's variables.
      {"mutual recursion, each procedure with its own loop",
       "void f; void g; f(long k) = (long t = 0; long i = 0; WHILE(i() < k()) = (i = i() + 1; t = t() + g(k() - 1) + 1;); "
       "RETURN(t());); g(long k) = (long s = 0; long j = 0; WHILE(j() < 2) = (j = j() + 1; s = s() + f(k());); "
       "RETURN(s());); long r = f(3);",
       "r", Variant(39.0)},
      // f(k) = 3 f(k - 1) + k, returned from an IF inside the loop.
      {"a block that returns from inside the loop after nested calls",
       "void f; f(long k) = (long i = 0; long t = 0; WHILE(1) = (i = i() + 1; IF(k() > 0) = (t = t() + f(k() - 1);); "
       "IF(i() = 3) = (RETURN(t() + k());););); long r = f(3);",
       "r", Variant(18.0)},
  };
  for (const Answer& a : table) {
    SCOPED_TRACE(a.what);
    auto s = ran(a.source);
    EXPECT_EQ(errorId(s), a.error) << s->CONTROL()->ERRORMESSAGE;
    EXPECT_EQ(global(s, a.global).toDouble(), a.expected.toDouble());
  }
}

// Appending a text to the same variable and making the text in a second variable first give the
// same text, whatever the variable held.
TEST(ScriptAnswers, AppendingInPlaceMatchesTheGeneralWay) {
  const std::vector<std::string> starts = {"\"\"", "\"a\"", "\"a b\"", "\"1\"", "\"-\""};
  const std::vector<std::string> added = {"\"x\"", "\"\"", "\" y \"", "\"12\""};
  for (const std::string& start : starts) {
    for (const std::string& add : added) {
      SCOPED_TRACE(start + " + " + add);
      auto inPlace = ran("string s = " + start + "; s = s() + " + add + "; s = s() + " + add + ";");
      auto general = ran("string s = " + start + "; string t = \"\"; t = s() + " + add + "; s = t(); t = s() + " +
                         add + "; s = t();");
      EXPECT_EQ(errorId(inPlace), errorId(general));
      EXPECT_EQ(global(inPlace, "s").toString(), global(general, "s").toString());
    }
  }
}

// A client library that answers TWICE(x) and points a pointer at a variable by name.
class ClientLibrary : public tmp_ScriptLib {
 public:
  ClientLibrary() {
    lib_->NAME = "Client";
    lib_->ExecuteEvent.connect([this](const Ref<cls_Script>& s, int32_t, const std::string& cmd, Variant& para,
                                      Variant&, Variant& result, bool& done) {
      if (cmd == "TWICE") {
        ++calls;
        result = Variant(para.array().get(1).toDouble() * 2);
        done = true;
      } else if (cmd == "POINT") {
        Ref<cls_ScriptVar> v =
            s->VAR(Variant(std::string(cls_ScriptTool::unquote(para.array().get(1).toString()))));
        pointer->REFER(v->addressable());
        done = true;
      }
    });
  }
  Ref<int_ScriptLib> LIB() override { return lib_; }
  Ref<cls_PointerLong> pointer = make<cls_PointerLong>();
  int calls = 0;

 private:
  Ref<int_ScriptLib> lib_ = make<int_ScriptLib>();
};

TEST(ScriptAnswers, ClientCommandsAreLateBoundAndFollowTheLibraryList) {
  auto lib = std::make_shared<ClientLibrary>();
  auto m = make<cls_ScriptLibManager>();
  m->INCLUDE(lib);
  const std::string source =
      "void f; f(long a) = (RETURN(TWICE(a()) + 1););\r\n"
      "long n = 0; long t = 0; WHILE(n() < 5) = (n = n() + 1; t = t() + f(n()););\r\n";
  auto s = make<cls_Script>();
  s->setLIBRARY(m);
  s->PARSE(source);
  s->execute(true);
  EXPECT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(s, "t").toDouble(), 35);
  EXPECT_EQ(lib->calls, 5);
  // Without the client library the same statements no longer find the command.
  m->CLEAR();
  m->INCLUDE(make<cls_ScriptLibDefault>());
  s->execute(true);
  EXPECT_EQ(errorId(s), ID_ScriptError_CommandOrVarUnknown);
  EXPECT_EQ(s->CONTROL()->ERRORMESSAGE, "Ung\xFCltiger Befehl: TWICE");
  EXPECT_EQ(lib->calls, 5);
}

// A library that answers nothing: placed after the default library, it sends every command the
// way a list of several libraries takes.
class SilentLibrary : public tmp_ScriptLib {
 public:
  Ref<int_ScriptLib> LIB() override { return lib_; }

 private:
  Ref<int_ScriptLib> lib_ = make<int_ScriptLib>();
};

// The flow commands (RETURN, IF, DO, WHILE) run directly when the default library stands alone
// and as a request when another library follows it: both give the same values, errors and
// results, whatever the arguments and blocks are.
TEST(ScriptAnswers, FlowCommandsAnswerAloneAsInALibraryList) {
  const std::vector<std::string> sources = {
      "long n = 0; WHILE(n() < 7) = (n = n() + 1;); long r = n();",
      "long n = 0; WHILE(0) = (n = 1;); WHILE() = (n = 2;); WHILE(-0.5) = (n = n() + 3; BREAK;); long r = n();",
      "long n = 0; DO = (n = n() + 1; IF(n() > 4) = (BREAK;);); long r = n();",
      "long n = 0; long c = 0; WHILE(n() < 3) = (n = n() + 1; long j = 0; DO = (j = j() + 1; c = c() + 1; "
      "IF(j() = 2) = (BREAK(2);););); long r = c() * 10 + n();",
      "void f; f(long k) = (IF(k() < 2) = (RETURN(k());); RETURN(f(k() - 1) + f(k() - 2));); long r = f(9);",
      "void f; f(long k) = (RETURN;); long r = 5; r = f(1);",
      "void f; f(long k) = (RETURN(\"x\" + \"y\");); string r = f(1);",
      "void f; f(long k) = (RETURN(k(); 2);); long r = f(3);",
      "long r = 1; IF(\"1\") = (r = 2;); IF(\"\") = (r = r() + 10;);",
      "long r = 1; IF(1; 1) = (r = 2;); IF(TRUE) = (r = r() + 4;);",
      "long r = 1; IF(1); r = 3;",
      "long r = 1; WHILE(1); r = 3;",
      "long r = 0; IF(1) = (r = 1; NOSUCH(1); r = 2;); r = r() + 10;",
      "long r = 0; IF(1) = (r = CHR(300);); r = r() + 1;",
      "long r = 0; IF(1) = (END;); r = 5;",
      "long r = 0; WHILE(r() < 3) = (r = r() + 1; GOTO(\"later\");); long later = 9;",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    auto alone = make<cls_Script>();
    auto listed = make<cls_Script>();
    auto m = make<cls_ScriptLibManager>();
    m->INCLUDE(std::make_shared<SilentLibrary>());
    alone->setLIBRARY(make<cls_ScriptLibManager>());
    listed->setLIBRARY(m);
    Variant aloneValue, listedValue;
    for (const auto& s : {alone, listed}) s->PARSE(source);
    const Variant aloneResult = alone->EXECUTE(true, aloneValue);
    const Variant listedResult = listed->EXECUTE(true, listedValue);
    EXPECT_EQ(errorId(alone), errorId(listed));
    EXPECT_EQ(alone->CONTROL()->ERRORLEVEL, listed->CONTROL()->ERRORLEVEL);
    EXPECT_EQ(alone->CONTROL()->ERRORMESSAGE, listed->CONTROL()->ERRORMESSAGE);
    EXPECT_TRUE(aloneResult.sameAs(listedResult)) << aloneResult.toString() << " / " << listedResult.toString();
    EXPECT_TRUE(global(alone, "r").sameAs(global(listed, "r")))
        << global(alone, "r").toString() << " / " << global(listed, "r").toString();
  }
}

// Procedure bodies run compiled unless something needs the call's own script: the same scripts
// run with compiling off give the same values, results and errors, with the default library alone
// and with another library after it (which sends every flow command the general way).
TEST(ScriptAnswers, CompiledCallsAnswerAsTheGeneralRunner) {
  const std::string fib = "void f; f(long k) = (IF(k() < 2) = (RETURN(k());); RETURN(f(k() - 1) + f(k() - 2)););";
  const std::vector<std::string> sources = {
      fib + " long r = f(12);",
      fib + " long r = f(7) * 10 + f(0) + f(1);",
      "void f; f(long k) = (IF(k() < 2) = (RETURN(1);); RETURN(k() * f(k() - 1));); long r = f(9);",
      // Texts and truth values read from parameters, a text condition, two values to RETURN.
      "void f; f(string a, long k) = (IF(k() > 0) = (RETURN(f(a(); k() - 1));); RETURN(a());); string r = f(\"x\"; 3);",
      "void f; f(long k) = (IF(\"1\") = (RETURN(k() + 1);); RETURN(0);); long r = f(4);",
      "void f; f(long k) = (RETURN(k(); 2);); long r = 5; r = f(3);",
      "void f; f(long k) = (IF(k() = k()) = (RETURN(TRUE);); RETURN(0);); long r = f(3);",
      // Groups, nested calls and arguments that are calls.
      "void f; f(long k) = (IF(k() < 1) = (RETURN(1);); RETURN((f(k() - 1) + 1) * 2);); long r = f(f(f(1)));",
      "void g; g(long a, long b) = (RETURN(a() - b());); void f; f(long k) = (RETURN(g(k(); 1) + g(1; k()));); "
      "long r = f(5);",
      // A procedure that calls one the general way runs (it defines a local), and the other way round.
      "void g; g(long a) = (long t = a() + 1; RETURN(f(t()));); void f; f(long k) = (IF(k() > 9) = (RETURN(k());); "
      "RETURN(g(k()));); long r = f(1);",
      // A procedure statement, a variable read as a statement, a block of another command.
      "long c = 0; void bump; bump(long k) = (c = c() + k();); void f; f(long k) = (bump(k()); c(); RETURN(c());); "
      "long r = f(2) + f(3);",
      "void f; f(long k) = (WHILE(k() > 100) = (RETURN(0);); IF(k() < 2) = (RETURN(k());); "
      "RETURN(f(k() - 1) + f(k() - 2));); long r = f(10);",
      "void f; f(long k) = (DO = (IF(k() < 2) = (RETURN(k());); RETURN(f(k() - 1) + f(k() - 2));););"
      "long r = f(8);",
      // A parameter that hides a global, a default not needed and needed.
      "long k = 100; void f; f(long k) = (IF(k() < 1) = (RETURN(k(););); RETURN(f(k() - 1) + 1);); long r = f(3) + k();",
      "void f; f(long a, long b = 10) = (IF(a() < 1) = (RETURN(b());); RETURN(f(a() - 1; b() + 1));); "
      "long r = f(3; 1) + f(2);",
      // Errors deep in a recursion: the term that failed, an unknown command, an argument that
      // cannot be solved, a jump to nowhere, a library command's failure in a block, END.
      "void f; f(long k) = (IF(k() < 1) = (RETURN(1 / 0);); RETURN(f(k() - 1) + 1);); long r = 7; r = f(5);",
      "void f; f(long k) = (IF(k() < 1) = (NOSUCH(k());); RETURN(f(k() - 1) + 1);); long r = 7; r = f(5);",
      "void f; f(long k) = (IF(k() < 1) = (RETURN(0);); RETURN(f(1 / 0) + 1);); long r = 7; r = f(2);",
      "void f; f(long k) = (IF(k() < 1) = (GOTO(\"nowhere\");); RETURN(f(k() - 1) + 1);); long r = 7; r = f(3);",
      "void f; f(long k) = (IF(k() < 1) = (RETURN(CHR(300)););  RETURN(f(k() - 1) + 1);); long r = 7; r = f(3);",
      "void f; f(long k) = (IF(k() < 1) = (END;); RETURN(f(k() - 1) + 1);); long r = 7; r = f(3); r = 8;",
      "void f; f(long k) = (RETURN(f(k() + 1));); long r = 7; r = f(1);",
      "void f; f(long k) = (IF(1) = (RETURN(f(k() + 1));););  long r = 7; r = f(1);",
      "void f; f(long k) = (IF(k() < 1) = (RETURN(k() + UNKNOWN(1)););  RETURN(f(k() - 1));); long r = 7; r = f(2);",
      // A text given to a number variable: reported to the script that assigns.
      "void f; f(long k) = (RETURN(\"x\");); long r = 5; r = f(1);",
  };
  struct Outcome {
    int32_t id, level;
    std::string message;
    Variant result, r;
    bool errorScript;
  };
  auto run = [](const std::string& source, bool compiled, bool listed) {
    scriptproc::setEnabled(compiled);
    auto s = make<cls_Script>();
    auto m = make<cls_ScriptLibManager>();
    if (listed) m->INCLUDE(std::make_shared<SilentLibrary>());
    s->setLIBRARY(m);
    s->PARSE(source);
    Variant value;
    const Variant result = s->EXECUTE(true, value);
    scriptproc::setEnabled(true);
    const Ref<cls_ScriptControl> c = s->CONTROL();
    return Outcome{c->ERRORID, c->ERRORLEVEL, c->ERRORMESSAGE, result, global(s, "r"), c->ERRORSCRIPT() != nullptr};
  };
  for (const std::string& source : sources) {
    for (const bool listed : {false, true}) {
      SCOPED_TRACE(source + (listed ? " (listed)" : ""));
      const Outcome general = run(source, false, listed);
      const Outcome compiled = run(source, true, listed);
      EXPECT_EQ(compiled.id, general.id);
      EXPECT_EQ(compiled.level, general.level);
      EXPECT_EQ(compiled.message, general.message);
      EXPECT_EQ(compiled.errorScript, general.errorScript);
      EXPECT_TRUE(compiled.result.sameAs(general.result)) << compiled.result.toString() << " / " << general.result.toString();
      EXPECT_TRUE(compiled.r.sameAs(general.r)) << compiled.r.toString() << " / " << general.r.toString();
    }
  }
  // The answers themselves, for the first scripts.
  EXPECT_EQ(run(sources[0], true, false).r.toDouble(), 144);
  EXPECT_EQ(run(sources[2], true, false).r.toDouble(), 362880);
}

// A body compiled at its first call hears a library included after it: the commands it hands to
// libraries are looked up at each call. Each step gives what the general runner gives.
TEST(ScriptAnswers, ACompiledBodyFollowsTheLibraryList) {
  struct Step {
    int32_t id;
    Variant value;
    int calls;
  };
  auto steps = [](bool compiled) {
    scriptproc::setEnabled(compiled);
    std::vector<Step> out;
    auto s = make<cls_Script>();
    auto m = make<cls_ScriptLibManager>();
    s->setLIBRARY(m);
    s->PARSE("void f; f(long a) = (IF(a() > 1) = (RETURN(f(a() - 1) + TWICE(a()));); RETURN(a()););");
    s->execute(true);
    auto lib = std::make_shared<ClientLibrary>();
    auto solve = [&](const char* term) {
      s->CONTROL()->ERRORCLEAR();
      Variant v;
      s->SOLVE(term, v);
      out.push_back({errorId(s), v, lib->calls});
    };
    solve("f(3)");
    m->INCLUDE(lib);
    solve("f(3)");
    solve("f(4)");
    // Alone again, the default library answers the flow commands in place once more.
    m->CLEAR();
    m->INCLUDE(make<cls_ScriptLibDefault>());
    solve("f(1)");
    solve("f(2)");
    scriptproc::setEnabled(true);
    return out;
  };
  const std::vector<Step> general = steps(false);
  const std::vector<Step> compiled = steps(true);
  ASSERT_EQ(compiled.size(), general.size());
  for (size_t k = 0; k < general.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(compiled[k].id, general[k].id);
    EXPECT_TRUE(compiled[k].value.sameAs(general[k].value))
        << compiled[k].value.toString() << " / " << general[k].value.toString();
    EXPECT_EQ(compiled[k].calls, general[k].calls);
  }
  EXPECT_EQ(compiled[0].id, ID_ScriptError_CommandOrVarUnknown);
  EXPECT_EQ(compiled[1].id, 0);
  EXPECT_GT(compiled[2].calls, compiled[1].calls);
  EXPECT_EQ(compiled[3].id, 0);
  EXPECT_EQ(compiled[3].value.toDouble(), 1);
  EXPECT_EQ(compiled[4].id, ID_ScriptError_CommandOrVarUnknown);
}

// A pointer at a parameter taken inside a recursion reaches that call's variable, and reads 0
// once that call is over; the calls around it run compiled.
TEST(ScriptAnswers, PointerAtAParameterInsideARecursion) {
  auto lib = std::make_shared<ClientLibrary>();
  auto m = make<cls_ScriptLibManager>();
  m->INCLUDE(lib);
  auto s = make<cls_Script>();
  s->setLIBRARY(m);
  s->PARSE(
      "void f; f(long k) = (IF(k() = 2) = (POINT(\"k\");); IF(k() < 1) = (RETURN(0);); RETURN(k() + f(k() - 1)););"
      "long r = f(4);");
  s->execute(true);
  ASSERT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(s, "r").toDouble(), 10);
  mdl_Global::setCurrentScript(nullptr);
  EXPECT_EQ(lib->pointer->CONTENT(), 0);
}

// A pointer at a procedure's local or parameter reads 0 once the call is over, also when the
// procedure is called again.
TEST(ScriptAnswers, PointerAtALocalReadsZeroAfterTheCall) {
  auto lib = std::make_shared<ClientLibrary>();
  auto m = make<cls_ScriptLibManager>();
  m->INCLUDE(lib);
  auto s = make<cls_Script>();
  s->setLIBRARY(m);
  s->PARSE(
      "void f; f(long a) = (long t = a(); POINT(\"t\"); RETURN(t());); long r = f(7); long q = f(8); "
      "void g; g(long a) = (POINT(\"a\"); RETURN(a());); long p = g(5) + g(6) + g(7);");
  s->execute(true);
  ASSERT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(s, "r").toDouble(), 7);
  EXPECT_EQ(global(s, "q").toDouble(), 8);
  EXPECT_EQ(global(s, "p").toDouble(), 18);
  mdl_Global::setCurrentScript(nullptr);
  EXPECT_EQ(lib->pointer->CONTENT(), 0);
}

// One term text, solved again and again, reads whatever its names are in each script: a number
// variable, a parameter that hides a global, a procedure, nothing at all. Terms are scanned once per
// thread, so each script below meets the scan the ones before it left.
TEST(ScriptAnswers, RepeatedTermsReadWhatTheirNamesAreNow) {
  const std::string loop = "long i = 0; long r = 0; WHILE(i() < 3) = (i = i() + 1; r = r() + a() * 2;);";
  const std::vector<Answer> table = {
      {"a long", "long a = 5; " + loop, "r", Variant(30.0)},
      {"a double", "double a = 1.5; " + loop, "r", Variant(9.0)},
      {"a procedure", "void a; a(long z = 1) = (RETURN(4);); " + loop, "r", Variant(24.0)},
      {"a parameter hiding a global",
       "long a = 100; void f; f(long a) = (" + loop + " RETURN(r());); long q = f(5) + a();", "q",
       Variant(130.0)},
      // The unknown command is reported, then the term that needed its value.
      {"no such name", loop, "r", Variant(0.0), ID_ScriptError_CouldNotSolve},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Answer& a : table) {
      SCOPED_TRACE(a.what);
      auto s = ran(a.source);
      EXPECT_EQ(errorId(s), a.error) << s->CONTROL()->ERRORMESSAGE;
      EXPECT_EQ(global(s, a.global).toDouble(), a.expected.toDouble());
    }
  }
}

// A script below another finds the other's variables while it lives and only its own once it is
// gone; lookups walk the parents without holding them.
TEST(ScriptAnswers, NamesResolveThroughLivingParentsOnly) {
  Ref<cls_Script> parent = ran("long g = 7;");
  auto child = make<cls_Script>();
  child->REORDER(parent);
  child->PARSE("long h = g() + 1;");
  child->execute(true);
  EXPECT_EQ(errorId(child), 0) << child->CONTROL()->ERRORMESSAGE;
  ASSERT_TRUE(child->find("h"));
  EXPECT_EQ(child->find("h")->CONTENT().toDouble(), 8);
  ASSERT_TRUE(child->find("g"));
  std::weak_ptr<cls_Script> gone = parent;
  parent.reset();
  mdl_Global::setCurrentScript(child);
  ASSERT_TRUE(gone.expired());
  EXPECT_FALSE(child->PARENT());
  EXPECT_FALSE(child->find("g"));
  EXPECT_TRUE(child->find("h"));
  EXPECT_EQ(child->GLOBALS()->count(), 0);
}

// A statement whose value was handed out by reference runs with what the reference wrote there.
TEST(ScriptAnswers, StatementChangedThroughAPointerRunsAsChanged) {
  auto s = ran("long x = 1; long y = x() + 1;");
  ASSERT_EQ(global(s, "y").toDouble(), 2);
  auto pointer = make<cls_PointerLong>();
  pointer->REFER(s->CODE()->entry(1)->addressable());
  s->execute(true);
  EXPECT_EQ(global(s, "y").toDouble(), 2);
  pointer->letCONTENT(41);
  s->execute(true);
  EXPECT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(s, "x").toDouble(), 41);
  EXPECT_EQ(global(s, "y").toDouble(), 42);
}

}  // namespace
}  // namespace zrv::stavik
