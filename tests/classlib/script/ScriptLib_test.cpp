// Command libraries: the manager's order, lookup and sorting, the default library's table and its
// failures, the file library (SHELL, INCLUDE, EXECUTE), a client library that points at a script
// variable, and how clients reach the interpreter.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <thread>

#include "classlib/collections/cls_PointerLong.h"
#include "classlib/core/sys_Global.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptLib.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "platform/ClassRegistry.h"
#include "tests/classlib/script/ScriptSupport.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

using scripttest::errorId;
using scripttest::global;

// One request to the default library: rResult and the control's error afterwards.
struct LibAnswer {
  bool done;
  Variant result;
  // Zero when nothing was recorded. A command that failed and one the library does not know both
  // give done = false; this field tells them apart.
  int32_t error;
};

// Calls the library directly, with no parser or solver in between, so texts must come with their
// quotes as a script would write them. A new script and library per call keep an error from one
// case out of the next.
LibAnswer askDefault(const std::string& cmd, std::vector<Variant> args) {
  auto s = make<cls_Script>();
  auto lib = make<cls_ScriptLibDefault>();
  // The bounds run from 0 to the argument count, and slot 0 stays empty because commands read
  // their first argument at index 1: two arguments give slots 0 to 2. Tests that call a library
  // themselves copy this with a leading Variant().
  Array list(VarType::Variant, 0, static_cast<int32_t>(args.size()));
  for (size_t i = 0; i < args.size(); ++i) list.set(static_cast<int32_t>(i + 1), args[i]);
  Variant para(std::move(list)), content(""), result;
  const bool done = lib->LIB()->EXECUTE(s, ID_VarSort_None, cmd, para, content, result);
  return {done, result, s->CONTROL()->ERRORID};
}

// Texts go in and come out quoted, so LEN of "abc" is 3 without its quotes, while a number is
// measured by its digits: 1234 gives 4. LOG is base 10. FIX cuts toward zero and INT rounds down,
// so -2.5 gives -2 and -3. CHR and ASC work on single bytes, 228 being E4. IF with a zero
// condition answers 0 without needing a block.
TEST(ScriptLib, DefaultLibraryTable) {
  struct Case {
    const char* cmd;
    std::vector<Variant> args;
    const char* text;  // the result as the solver writes it back
  } cases[] = {
      {"sin", {Variant(0.0)}, "0"},
      {"Sin", {Variant(0.0)}, "0"},
      {"LEN", {Variant("\"abc\"")}, "3"},
      {"LEN", {Variant(int32_t{1234})}, "4"},
      {"STR", {Variant(int32_t{5})}, "\"5\""},
      {"VAL", {Variant("\"5\"")}, "5"},
      {"MID", {Variant("\"abcdef\""), Variant(int32_t{2}), Variant(int32_t{3})}, "\"bcd\""},
      {"UCASE", {Variant("\"abc\"")}, "\"ABC\""},
      {"LCASE", {Variant("\"AbC\"")}, "\"abc\""},
      {"LOG", {Variant(100.0)}, "2"},
      {"HYPCOS", {Variant(0.0)}, "1"},
      {"ABS", {Variant(int32_t{-3})}, "3"},
      {"FIX", {Variant(-2.5)}, "-2"},
      {"INT", {Variant(-2.5)}, "-3"},
      {"SGN", {Variant(-7.0)}, "-1"},
      {"CHR", {Variant(int32_t{228})}, "\"\xE4\""},
      {"ASC", {Variant("\"\xE4\"")}, "228"},
      {"IF", {Variant(0.0)}, "0"},
  };
  for (const Case& c : cases) {
    const LibAnswer a = askDefault(c.cmd, c.args);
    EXPECT_TRUE(a.done) << c.cmd;
    EXPECT_EQ(a.error, 0) << c.cmd;
    EXPECT_EQ(scriptValueText(a.result), c.text) << c.cmd;
  }
  EXPECT_NEAR(askDefault("ARCCOTAN", {Variant(0.0)}).result.toDouble(), 1.5707963267949, 1e-12);
  // The text 3 would look the same for a Double, so the type is checked apart: ABS of a Long stays
  // a Long.
  EXPECT_EQ(askDefault("ABS", {Variant(int32_t{-3})}).result.type(), VarType::Long);
  // RND(10) is random, so fifty draws check its range rather than a value: whole numbers from 0 to
  // 9, with 10 left out.
  for (int i = 0; i < 50; ++i) {
    const double r = askDefault("RND", {Variant(int32_t{10})}).result.toDouble();
    EXPECT_TRUE(r >= 0 && r <= 9 && r == std::trunc(r)) << r;
  }
}

// The causes differ (too few arguments, a value outside the function's domain, a code above one
// byte, no block), yet they end in the same error id, so the id alone does not tell a caller what
// went wrong.
TEST(ScriptLib, DefaultLibraryFailuresAndUnknownNames) {
  struct Case {
    const char* cmd;
    std::vector<Variant> args;
  } failing[] = {
      {"MID", {Variant("\"abc\""), Variant(int32_t{2})}},  // a missing argument k
      {"SQR", {Variant(-1.0)}},
      {"LN", {Variant(0.0)}},
      {"CHR", {Variant(int32_t{300})}},
      {"IF", {Variant(1.0)}},  // a block that is no script
  };
  for (const Case& c : failing) {
    const LibAnswer a = askDefault(c.cmd, c.args);
    EXPECT_FALSE(a.done) << c.cmd;
    EXPECT_EQ(a.error, ID_ScriptError_ParameterNotOptional) << c.cmd;
  }
  auto s = make<cls_Script>();
  Variant para(Array::ofValues({Variant(), Variant(-1.0)})), content(""), result;
  make<cls_ScriptLibDefault>()->LIB()->EXECUTE(s, 6, "SQR", para, content, result);
  EXPECT_EQ(s->CONTROL()->ERRORLEVEL, ID_ScriptErrorLevel_Runtime);
  EXPECT_EQ(s->CONTROL()->ERRORMESSAGE.rfind("Error in Default Scripting Library: ", 0), 0u);
  // An unknown name is no error: the library declines, records nothing and leaves the first
  // argument, 4, in the result. A caller must therefore look at the return value, not at the
  // result.
  const LibAnswer unknown = askDefault("NOSUCH", {Variant(int32_t{4})});
  EXPECT_FALSE(unknown.done);
  EXPECT_EQ(unknown.result.toLong(), 4);
  EXPECT_EQ(unknown.error, 0);
}

// A new manager already holds the default library. Numbers start at 1, names must match in case,
// and a failed lookup gives an empty reference instead of throwing, so callers have to test it.
TEST(ScriptLib, ManagerOrderLookupAndSort) {
  auto m = make<cls_ScriptLibManager>();
  EXPECT_EQ(m->count(), 1);
  EXPECT_TRUE(m->ITEM(Variant(int32_t{1})));
  EXPECT_TRUE(m->ITEM(Variant("QTX Default Library")));
  EXPECT_FALSE(m->ITEM(Variant("qtx default library")));
  EXPECT_FALSE(m->ITEM(Variant(int32_t{0})));
  EXPECT_FALSE(m->ITEM(Variant(int32_t{2})));
  auto file = make<cls_ScriptLibFile>();
  m->INCLUDE(file);
  m->SORT();
  EXPECT_EQ(as<tmp_ScriptLib>(m->ITEM(Variant(int32_t{1})))->LIB()->NAME, "QTX Default Library");
  m->SORT(ID_LibSort_Alphabetical);
  EXPECT_EQ(as<tmp_ScriptLib>(m->ITEM(Variant(int32_t{2})))->LIB()->NAME, "QTX File Library");
  // CLEAR takes the default library out too, so not even RETURN finds a taker and EXECUTE gives
  // false.
  m->CLEAR();
  Variant para(Array::ofValues({Variant()})), content(""), result;
  EXPECT_FALSE(m->EXECUTE(make<cls_Script>(), 6, "RETURN", para, content, result));
}

// A client library whose command points a pointer at a script variable.
class PointingLibrary : public tmp_ScriptLib {
 public:
  // The handler captures the bare this, so the object must outlive every command sent through
  // lib_. The test holds the library outside the block in which the script runs.
  PointingLibrary() {
    lib_->NAME = "Pointing";
    lib_->ExecuteEvent.connect([this](const Ref<cls_Script>& s, int32_t, const std::string& cmd, Variant& para,
                                      Variant&, Variant&, bool& done) {
      if (cmd != "POINT") return;
      // The argument still has its quotes when it arrives: "x" has to become x before the lookup
      // by name.
      Ref<cls_ScriptVar> v = s->VAR(Variant(std::string(cls_ScriptTool::unquote(para.array().get(1).toString()))));
      pointer->REFER(v->addressable());
      done = true;
    });
  }
  Ref<int_ScriptLib> LIB() override { return lib_; }
  Ref<cls_PointerLong> pointer = make<cls_PointerLong>();

 private:
  Ref<int_ScriptLib> lib_ = make<int_ScriptLib>();
};

TEST(ScriptLib, PointerReachesTheScriptVariable) {
  auto lib = std::make_shared<PointingLibrary>();
  {
    auto s = make<cls_Script>();
    auto m = make<cls_ScriptLibManager>();
    m->INCLUDE(lib);
    s->setLIBRARY(m);
    s->PARSE("long x = 1; POINT(\"x\");");
    s->execute(true);
    ASSERT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
    EXPECT_EQ(lib->pointer->CONTENT(), 1);
    lib->pointer->letCONTENT(42);
    EXPECT_EQ(global(s, "x").toLong(), 42);
  }
  EXPECT_EQ(lib->pointer->CONTENT(), 42);  // the thread's current script keeps it alive ...
  // The block above released the test's own references, so clearing this slot is what ends the
  // script; without it the pointer would go on reading 42.
  mdl_Global::setCurrentScript(nullptr);
  EXPECT_EQ(lib->pointer->CONTENT(), 0);  // ... until another takes its place: then it is gone
}

// The built-in commands reach whoever listens to the default library, and a command the default
// library fails on goes on to the libraries after it.
TEST(ScriptLib, ListenersAndLaterLibrariesSeeBuiltInCommands) {
  auto m = make<cls_ScriptLibManager>();
  Ref<int_ScriptLib> defaults = as<tmp_ScriptLib>(m->ITEM(Variant(int32_t{1})))->LIB();
  std::vector<std::string> heard;
  ScopedConnection listen(defaults->ExecuteEvent.connect(
      [&](const Ref<cls_Script>&, int32_t, const std::string& cmd, Variant&, Variant&, Variant&, bool&) {
        // Leaves done alone, so listening does not take the command away from the default library.
        heard.push_back(cmd);
      }));
  auto backup = make<int_ScriptLib>();
  struct Backup : tmp_ScriptLib {
    Ref<int_ScriptLib> lib;
    Ref<int_ScriptLib> LIB() override { return lib; }
  };
  auto fallback = std::make_shared<Backup>();
  fallback->lib = backup;
  // Takes MID and leaves other commands alone. The script below calls MID(1) with too few
  // arguments, the default library fails, and the 99 from here becomes r.
  ScopedConnection takeMid(backup->ExecuteEvent.connect(
      [](const Ref<cls_Script>&, int32_t, const std::string& cmd, Variant&, Variant&, Variant& result, bool& done) {
        if (cmd != "MID") return;
        result = Variant(int32_t{99});
        done = true;
      }));
  m->INCLUDE(fallback);
  auto s = make<cls_Script>();
  s->setLIBRARY(m);
  s->PARSE("long n = 0; WHILE(n() < 2) = (n = n() + 1;); long r = MID(1);");
  s->execute(true);
  EXPECT_EQ(global(s, "n").toLong(), 2);
  EXPECT_EQ(global(s, "r").toLong(), 99);
  EXPECT_EQ(errorId(s), ID_ScriptError_ParameterNotOptional);  // the default library's failure stays recorded
  // WHILE is called anew for each test of its condition: n is 0, 1 and then 2, where the loop
  // ends, which makes three calls for two passes.
  const std::vector<std::string> expected = {"WHILE", "WHILE", "WHILE", "MID"};
  EXPECT_EQ(heard, expected);
  // Without the listener the same script gives the same answers.
  listen.disconnect();
  auto t = make<cls_Script>();
  t->setLIBRARY(m);
  t->PARSE("long n = 0; WHILE(n() < 2) = (n = n() + 1;); long r = MID(1);");
  t->execute(true);
  EXPECT_EQ(global(t, "n").toLong(), 2);
  EXPECT_EQ(global(t, "r").toLong(), 99);
  EXPECT_EQ(errorId(t), ID_ScriptError_ParameterNotOptional);
  EXPECT_EQ(heard.size(), 4u);
}

TEST(ScriptLib, FileLibraryIncludeAndExecute) {
  test::TempFolder dir;
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // script reads it.
  std::ofstream(dir.file("def.txt")) << "long n = 5;\r\n";
  std::ofstream(dir.file("run.txt")) << "long n = 9;\r\n";
  auto m = make<cls_ScriptLibManager>();
  m->INCLUDE(make<cls_ScriptLibFile>());
  auto s = make<cls_Script>();
  s->setLIBRARY(m);
  // INCLUDE adds the file's variables to the caller's space, and doing it twice adds them twice.
  // EXECUTE runs its file apart, so that n = 9 does not show up among the globals. n() takes the
  // first match, the caller's own 1.
  s->PARSE("long n = 1; INCLUDE(\"" + dir.file("def.txt") + "\"); INCLUDE(\"" + dir.file("def.txt") +
           "\"); EXECUTE(\"" + dir.file("run.txt") + "\"); long seen = n();");
  s->execute(true);
  ASSERT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(s->GLOBALS()->count(), 4);  // n, two included n, seen
  EXPECT_EQ(global(s, "seen").toDouble(), 1);
  EXPECT_EQ(s->GLOBALS()->entry(2)->CONTENT().toLong(), 5);
  // Without the caller's own n, the first included one answers.
  auto t = make<cls_Script>();
  t->setLIBRARY(m);
  t->PARSE("INCLUDE(\"" + dir.file("def.txt") + "\"); long seen = n();");
  t->execute(true);
  EXPECT_EQ(global(t, "seen").toDouble(), 5);
}

TEST(ScriptLib, ShellStartsTheProgramWithoutAShell) {
  test::TempFolder dir;
  // A shell would act on the semicolon, the blank and $(x). The file gets this exact name when the
  // quoted part reaches the program as one untouched argument.
  const std::string marker = dir.file("a;b $(x)");
  auto lib = make<cls_ScriptLibFile>();
  auto s = make<cls_Script>();
  Variant para(Array::ofValues({Variant(), Variant("touch \"" + marker + "\"")})), content(""), result;
  ASSERT_TRUE(lib->LIB()->EXECUTE(s, 6, "shell", para, content, result));
  // SHELL may return before touch is done, so the test polls for up to ten seconds, on a clock
  // that does not jump when the system time is set.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(marker));
  // With two arguments SHELL works on an empty line and fails.
  Variant two(Array::ofValues({Variant(), Variant("touch"), Variant("x")}));
  EXPECT_THROW(lib->LIB()->EXECUTE(s, 6, "SHELL", two, content, result), Error);
  // A program that cannot be started fails the run: the file library catches nothing.
  auto m = make<cls_ScriptLibManager>();
  m->INCLUDE(lib);
  auto failing = make<cls_Script>();
  failing->setLIBRARY(m);
  failing->PARSE("SHELL(\"no-such-program-here\");");
  EXPECT_THROW(failing->execute(true), Error);
  // COPY is unknown to the file library, which answers as the default one does: false, with the
  // first argument in the result.
  Variant other(Array::ofValues({Variant(), Variant(int32_t{3})}));
  EXPECT_FALSE(lib->LIB()->EXECUTE(s, 6, "COPY", other, content, result));
  EXPECT_EQ(result.toLong(), 3);
}

TEST(ScriptLib, ClientsReachTheInterpreter) {
  auto tool = as<cls_ScriptTool>(make<sys_Global>()->SCRIPT());
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool, mdl_Global::hScript());
  EXPECT_NE(mdl_Global::vTool(), mdl_Global::hScript());
  Ref<cls_Script> s = tool->PARSE("long a = 2;");
  s->execute(true);
  EXPECT_EQ(global(s, "a").toLong(), 2);
  for (const char* name : {"ZRV_Stavik.cls_Script", "ZRV_CORE.CLS_SCRIPTVAR", "ZRV_Stavik.cls_ScriptVarspace"})
    EXPECT_TRUE(mdl_ObjectServer::hCreateObject(name)) << name;
  test::TempFolder dir;
  std::ofstream(dir.file("r.txt")) << "RETURN(7);";
  // Takes a path, not a source text: the file is read and run, and the value given to RETURN comes
  // back.
  EXPECT_EQ(tool->EXECUTE(dir.file("r.txt")).toDouble(), 7);
}

}  // namespace
}  // namespace zrv::stavik
