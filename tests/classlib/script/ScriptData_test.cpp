// Variables, variable spaces and script files: parameter lists, name and element resolution,
// definitions and assignments with their errors, copies, records and packages, compiled and
// source files.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "tests/classlib/script/ScriptSupport.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

using scripttest::errorId;
using scripttest::global;
using scripttest::ran;

// Binary mode keeps each \r\n and every high byte as given. The stream is a temporary, so the file
// is flushed and closed before the function returns and can be loaded at once.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file byte for byte through its stream buffer. A file that cannot be opened gives
// an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ScriptVar, ParameterList) {
  auto v = make<cls_ScriptVar>();
  EXPECT_EQ(v->PARAMETERS(), 0);
  // A position outside the list answers the integer -666 instead of failing, so a caller has to
  // compare with PARAMETERS before it trusts that value.
  EXPECT_EQ(v->PARAMETER(5).type(), VarType::Integer);
  EXPECT_EQ(v->PARAMETER(5).toLong(), -666);
  // Setting position 3 of an empty list extends it to three entries. The skipped positions exist
  // but are empty, which differs from the -666 of positions 5 and -1.
  v->letPARAMETER(3, Variant("x"));
  EXPECT_EQ(v->PARAMETERS(), 3);
  EXPECT_TRUE(v->PARAMETER(1).isEmpty());
  EXPECT_EQ(v->PARAMETER(5).toLong(), -666);
  EXPECT_EQ(v->PARAMETER(-1).toLong(), -666);
}

TEST(ScriptVar, ResolutionWithoutARunningScript) {
  auto a = make<cls_ScriptVar>();
  a->letNAME("a");
  // A variable without a subscript resolves only its own name here, with upper and lower case kept
  // apart. Paths below it give False or a null reference.
  EXPECT_TRUE(a->EXISTS("a"));
  EXPECT_FALSE(a->EXISTS("A"));
  EXPECT_FALSE(a->EXISTS("a.b"));
  EXPECT_EQ(a->FETCH("a.[1]"), nullptr);
  auto sub = make<cls_Script>();
  // The three locals are named e1, e2 and e3, so the name found below tells which position an
  // index reached.
  for (int i = 0; i < 3; ++i) sub->LOCALS()->CREATE()->letNAME("e" + std::to_string(i + 1));
  a->ASSIGNSUBSCRIPT(sub);
  // Once a subscript is assigned the variable counts as an object, and its content reads as 0. The
  // plain value assigned at the end of the test turns it back into a value.
  EXPECT_EQ(a->CONTENT().toLong(), 0);
  EXPECT_TRUE(a->ISOBJECT());
  EXPECT_EQ(a->FETCH("a"), a);
  // Element indexes count from 1 over the locals of the subscript: [1] is e1 and [3] is e3, while
  // 0 and 4 fall outside. Nothing defines i, so [i] finds no element.
  EXPECT_EQ(a->FETCH("a.[1]")->NAME(), "e1");
  EXPECT_EQ(a->FETCH("a.[3]")->NAME(), "e3");
  EXPECT_FALSE(a->EXISTS("a.[0]"));
  EXPECT_FALSE(a->EXISTS("a.[4]"));
  EXPECT_FALSE(a->EXISTS("a.[i]"));
  a->ASSIGN(Variant(int32_t{5}));
  EXPECT_TRUE(a->ISVALUE());
}

// An element index is evaluated once per lookup, also when its evaluation has side effects.
TEST(ScriptVar, ElementIndexEvaluatedOncePerLookup) {
  // idx adds 1 to calls and returns 2, so the assignment goes to the second unnamed element, which
  // is read back as child2. If the lookup evaluated the index once to check it and again to fetch
  // it, calls would end at 2.
  auto s = ran(
      "long calls = 0;\r\n"
      "void idx;\r\n"
      "idx = (calls = calls() + 1; RETURN(2););\r\n"
      "class arr = (long * 3;);\r\n"
      "arr.[idx()] = 5;\r\n"
      "long got = arr.child2();\r\n");
  ASSERT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(s, "calls").toDouble(), 1);
  EXPECT_EQ(global(s, "got").toDouble(), 5);
}

// The current script stays current, and alive, after its callers released it: a variable space
// used afterwards still reports its errors there.
TEST(ScriptVarspace, TheCurrentScriptOutlivesItsCallers) {
  // The weak pointer lets the test watch the script's lifetime without prolonging it.
  std::weak_ptr<cls_Script> gone;
  Ref<cls_ScriptControl> control;
  {
    auto s = make<cls_Script>();
    // The control is held separately because errors must still be readable through it after s has
    // left the block.
    control = s->CONTROL();
    EXPECT_FALSE(s->EXISTS(Variant("nothing")));  // makes itself current
    gone = s;
  }
  // Both s and the block are gone, so the remaining owner is the global current script.
  ASSERT_FALSE(gone.expired());
  EXPECT_EQ(mdl_Global::vCurrentScript(), gone.lock());
  // Cleared so that the error read below can only come from the VAR lookup that follows.
  control->ERRORCLEAR();
  auto space = make<cls_ScriptVarspace>();
  EXPECT_EQ(space->VAR(Variant("x")), nullptr);
  EXPECT_EQ(control->ERRORID, ID_ScriptError_CommandOrVarUnknown);
  // Another script takes its place and the first one goes.
  auto next = make<cls_Script>();
  // Replacing the current script drops the last strong reference to the first one. The control is
  // still held at this point, so holding a control does not keep its script alive.
  mdl_Global::setCurrentScript(next);
  EXPECT_TRUE(gone.expired());
  // The current script is global and outlasts a test, so it is reset here to leave nothing behind
  // for the next one.
  mdl_Global::setCurrentScript(nullptr);
  EXPECT_EQ(mdl_Global::vCurrentScript(), nullptr);
}

TEST(ScriptVarspace, DefineAssignAndTheirErrors) {
  auto s = make<cls_Script>();
  // A variable space reports its errors to the current script, so s has to be current before
  // errorId(s) can show them.
  mdl_Global::setCurrentScript(s);
  auto space = make<cls_ScriptVarspace>();
  EXPECT_FALSE(space->EXISTS(Variant("x")));
  EXPECT_FALSE(space->EXISTS(Variant(int32_t{1})));
  EXPECT_EQ(space->VAR(Variant("x")), nullptr);
  EXPECT_EQ(errorId(s), ID_ScriptError_CommandOrVarUnknown);

  space->DEFINE(ID_VarSort_Long, "x", Variant(int32_t{1}));
  // Defining a name again with the same sort overwrites the value of the existing variable: the
  // count stays 1 and the content goes from 1 to 2.
  space->DEFINE(ID_VarSort_Long, "x", Variant(int32_t{2}));
  EXPECT_EQ(space->count(), 1);
  EXPECT_EQ(space->VAR(Variant("x"))->CONTENT().toLong(), 2);
  s->CONTROL()->ERRORCLEAR();
  space->DEFINE(ID_VarSort_String, "x", Variant("\"t\""));
  EXPECT_EQ(errorId(s), ID_ScriptError_RedefinitionWithWrongType);
  // The refused redefinition leaves the old value in place.
  EXPECT_EQ(space->VAR(Variant("x"))->CONTENT().toLong(), 2);

  // Values assigned in turn to x, which is a long: quoted text is refused, while a fraction and a
  // Boolean are accepted.
  struct Case {
    Variant value;
    int32_t error;
  } cases[] = {{Variant("\"t\""), ID_ScriptError_WrongType}, {Variant(2.5), 0}, {Variant(true), 0}};
  for (const Case& c : cases) {
    // Without this the WrongType of the first case could still be standing when the next ones are
    // checked.
    s->CONTROL()->ERRORCLEAR();
    space->ASSIGN("x", c.value);
    EXPECT_EQ(errorId(s), c.error) << c.value.toString();
  }
  // The content keeps the type of the value last assigned. It is not converted to the sort the
  // variable was defined with.
  EXPECT_EQ(space->VAR(Variant("x"))->CONTENT().type(), VarType::Boolean);

  space->DEFINE(ID_VarSort_Long, "notclass");
  s->CONTROL()->ERRORCLEAR();
  // The part before the dot must name a class. An existing long gives NotAClass with the owner's
  // name as the message, whereas an unknown owner gives ClassNotYetDeclared. No clear stands
  // between the two, so the later error replaces the earlier one.
  space->DEFINE(ID_VarSort_Long, "notclass.b");
  EXPECT_EQ(errorId(s), ID_ScriptError_NotAClass);
  EXPECT_EQ(s->CONTROL()->ERRORMESSAGE, "notclass");
  space->DEFINE(ID_VarSort_Long, "nobody.b");
  EXPECT_EQ(errorId(s), ID_ScriptError_ClassNotYetDeclared);

  auto body = make<cls_Script>();
  space->DEFINE(ID_VarSort_Class, "obj", Variant(ObjectRef(body)));
  // The member goes into the script held by obj and not into the space, so the count below is 3:
  // x, notclass and obj.
  space->DEFINE(ID_VarSort_Long, "obj.b", Variant(int32_t{9}));
  mdl_Global::setCurrentScript(s);  // the member's script made itself current
  EXPECT_EQ(space->VAR(Variant("obj.b"))->CONTENT().toLong(), 9);
  EXPECT_EQ(space->count(), 3);
  s->CONTROL()->ERRORCLEAR();
  // A variable that holds a class refuses a plain value.
  space->ASSIGN("obj", Variant(int32_t{1}));
  EXPECT_EQ(errorId(s), ID_ScriptError_WrongType);
  space->ASSIGNSUBSCRIPT("x", make<cls_Script>());
  // Clears whatever the first subscript assignment reported, so the WrongType below belongs to the
  // second one.
  s->CONTROL()->ERRORCLEAR();
  space->ASSIGNSUBSCRIPT("x", make<cls_Script>());
  EXPECT_EQ(errorId(s), ID_ScriptError_WrongType);
  mdl_Global::setCurrentScript(nullptr);
}

TEST(ScriptVarspace, PositionsFirstMatchAndImport) {
  auto space = make<cls_ScriptVarspace>();
  for (const char* n : {"a", "b", "c"}) space->CREATE()->letNAME(n);
  auto dup = make<cls_ScriptVar>();
  dup->letNAME("a");
  dup->letCONTENT(Variant(int32_t{7}));
  // IMPORT accepts a name that is already present and puts the variable at the end, so the space
  // then holds two entries named a.
  space->IMPORT(dup);
  EXPECT_EQ(space->count(), 4);
  EXPECT_TRUE(space->VAR(Variant("a"))->CONTENT().isEmpty());  // the first a hides the second
  EXPECT_EQ(space->VAR(Variant(int32_t{2}))->NAME(), "b");
  // A number selects by position, starting at 1, and need not be whole: 2.5 reaches position 2,
  // while 0.3 finds nothing, just like 0.
  EXPECT_EQ(space->VAR(Variant(2.5))->NAME(), "b");
  EXPECT_EQ(space->VAR(Variant(int32_t{0})), nullptr);
  EXPECT_EQ(space->VAR(Variant(int32_t{5})), nullptr);
  EXPECT_EQ(space->VAR(Variant(0.3)), nullptr);
  // A, B, C, D minus the second position gives A, D, C.
  auto list = make<cls_ScriptVarspace>();
  for (const char* n : {"A", "B", "C", "D"}) list->CREATE()->letNAME(n);
  // The last entry moves into the gap and the rest do not shift up. A position remembered from
  // before a REMOVE may therefore name another entry afterwards.
  EXPECT_TRUE(list->REMOVE(Variant(int32_t{2}), true));
  std::string order;
  for (int32_t i = 1; i <= list->count(); ++i) order += list->entry(i)->NAME();
  EXPECT_EQ(order, "ADC");
  // Identifiers match by their trimmed upper-case text.
  auto keyed = make<cls_ScriptVarspace>();
  auto item = make<cls_ScriptVar>();
  keyed->add(item, Variant(int32_t{7}));
  // Without the second argument the value is matched against identifiers and not positions: the
  // integer 7 and the text " 7 " both reduce to "7", although the list has only one entry.
  EXPECT_TRUE(keyed->REMOVE(Variant(" 7 ")));
  EXPECT_EQ(keyed->count(), 0);
}

TEST(ScriptVarspace, AddStoresACopyAndCopiesAreDeep) {
  auto list = make<cls_ScriptVarspace>();
  auto mine = make<cls_ScriptVar>();
  mine->letNAME("v");
  mine->ASSIGNSUBSCRIPT(scripttest::parsed("long inner = 1;"));
  Ref<cls_ScriptVar> stored = list->add(mine, Variant("key"));
  ASSERT_TRUE(stored);
  // The returned reference is the list's own copy, subscript included. Later changes to mine do
  // not reach the list, so an entry has to be changed through the returned reference.
  EXPECT_NE(stored, mine);
  EXPECT_NE(stored->SUBSCRIPT(), mine->SUBSCRIPT());
  mine->letNAME("changed");
  EXPECT_EQ(list->entry(1)->NAME(), "v");
  EXPECT_EQ(list->entry(1)->DATA()->ID().toString(), "key");
  auto copy = make<cls_ScriptVarspace>();
  copy->DATA()->COPY(list);
  ASSERT_EQ(copy->count(), 1);
  // COPY duplicates the entries and their subscripts too, so neither list can alter the other
  // through a shared object.
  EXPECT_NE(copy->entry(1), list->entry(1));
  EXPECT_NE(copy->entry(1)->SUBSCRIPT(), list->entry(1)->SUBSCRIPT());
  EXPECT_EQ(copy->entry(1)->SUBSCRIPT()->CODE()->count(), 1);
  // This is the identifier of the list itself. The "key" checked above belongs to the entry.
  EXPECT_EQ(copy->DATA()->ID().toString(), "");
}

TEST(ScriptFiles, SaveAndLoadKeepStatementsBodiesAndGlobals) {
  test::TempFolder dir;
  // Covers a value, a procedure with a default parameter, a class with named and unnamed members,
  // a loop and a call. When run, the loop raises n to 3 and twice(3) gives y = 6.
  const std::string source =
      "long n = 0;\r\n"
      "void twice;\r\n"
      "twice(long k = 2) = (RETURN(k() + k()););\r\n"
      "class c = (string s = \"a\"; long * 2;);\r\n"
      "WHILE(n() < 3) = (n = n() + 1;);\r\n"
      "long y = twice(n());\r\n";
  auto s = scripttest::parsed(source);
  ASSERT_TRUE(s->SAVE(dir.file("parsed.qsc")));
  // A compiled file opens with a line holding the number 8, padded with blanks. Loading relies on
  // that line to tell compiled files from source.
  EXPECT_EQ(cls_ScriptTool::trim(readFile(dir.file("parsed.qsc")).substr(0, 3)).substr(0, 1), "8");
  auto back = make<cls_Script>();
  ASSERT_TRUE(back->load(dir.file("parsed.qsc")));
  EXPECT_EQ(back->CODE()->count(), s->CODE()->count());
  // The loaded script is run, not the parsed one, so the result depends on what the file
  // preserved.
  back->execute(true);
  EXPECT_EQ(errorId(back), 0) << back->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(back, "y").toDouble(), 6);

  // After a run the globals are kept too, with a procedure and a class in them.
  ASSERT_TRUE(back->SAVE(dir.file("ran.qsc")));
  auto again = make<cls_Script>();
  ASSERT_TRUE(again->load(dir.file("ran.qsc")));
  // This script was loaded but never executed, so y can only have come from the saved globals.
  EXPECT_EQ(global(again, "y").toDouble(), 6);
  auto twice = make<cls_Script>();
  // New code is given the loaded globals, which shows that the procedure and the class still work
  // after the round trip: twice(5) is 10.
  twice->setGLOBALS(again->GLOBALS());
  twice->PARSE("long z = twice(5); string t = c.s();");
  twice->execute(true);
  EXPECT_EQ(errorId(twice), 0) << twice->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(global(twice, "z").toDouble(), 10);
  // String contents carry their quotation marks, so the expected text includes them.
  EXPECT_EQ(global(twice, "t").toString(), "\"a\"");
}

// A compiled script as SAVE wrote it: "long n = 2; void sq; sq(long k = 3) = (RETURN(k() * k()););
// long r = sq(n()) + sq();", parsed and not run.
constexpr char kCompiledFixture[] =
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC8\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC8\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC8\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC8\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 3 \x0D\x0A"
    "\xCC\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB9\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC9\x0D\x0A"
    " 8 \x0D\x0A"
    "\x1F" "AG\x0D\x0A"
    " 3 \x0D\x0A"
    "\xCA\x0D\x0A"
    " 8204 \x0D\x0A"
    "\xC8\x0D\x0A"
    "\xC8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 11 \x0D\x0A"
    "\xDE\xD2\xE5\xAF\xD5\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB9\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC8\x0D\x0A"
    " 8 \x0D\x0A"
    "\x1F" "AL\x9A\x0D\x0A"
    " 8 \x0D\x0A"
    "\x0D\x0A"
    " 8204 \x0D\x0A"
    "\xC8\x0D\x0A"
    "\xC8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 11 \x0D\x0A"
    "\xDE\xD2\xE5\xAF\xD5\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB9\x0D\x0A"
    " 3 \x0D\x0A"
    "\xCE\x0D\x0A"
    " 8 \x0D\x0A"
    "\x1F" "AL\x9A\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC0=\x1F" "BK\x1F" "AC\xF3\xE5\xEA\x97\xEDI*\xE8|\xC7\xC1\xB9\x93\x1F" "BL+\x8D\x0D\x0A"
    " 8204 \x0D\x0A"
    "\xC8\x0D\x0A"
    "\xC8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 11 \x0D\x0A"
    "\xEC\xE7\x9D\xB5\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC9\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC8\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC9\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB9\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC9\x0D\x0A"
    " 8 \x0D\x0A"
    "\x1F" "AD\x0D\x0A"
    " 3 \x0D\x0A"
    "\xCB\x0D\x0A"
    " 8204 \x0D\x0A"
    "\xC8\x0D\x0A"
    "\xC8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 11 \x0D\x0A"
    "\xDE\xD2\xE5\xAF\xD5\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC9\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB9\x0D\x0A"
    " 3 \x0D\x0A"
    "\xCE\x0D\x0A"
    " 8 \x0D\x0A"
    "\xEA\xAC\xC4\x9E\x9B\x95\x0D\x0A"
    " 8 \x0D\x0A"
    "\x0D\x0A"
    " 8204 \x0D\x0A"
    "\xC8\x0D\x0A"
    "\xC9\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 8 \x0D\x0A"
    "\x1F" "AD'\xC2{\x98\xEE\xA9\x1F" "BJ\xAB\x0D\x0A"
    " 11 \x0D\x0A"
    "\xDE\xD2\xE5\xAF\xD5\x0D\x0A"
    " 8 \x0D\x0A"
    "\xC9" "8\xB9\x0D\x0A"
    " 3 \x0D\x0A"
    "\xC9\x0D\x0A"
    " 8 \x0D\x0A"
    "\x1F" "AK\x0D\x0A"
    " 8 \x0D\x0A"
    "\x1F" "AL\x9A}\xF4\x1F" "BM\xC3\xF6\xA3\x1F" "AD\xEA\x1F" "AEEV\x84\x0D\x0A"
    " 8204 \x0D\x0A"
    "\xC8\x0D\x0A"
    "\xC8\x0D\x0A"
    " 0 \x0D\x0A"
    "\x0D\x0A"
    " 11 \x0D\x0A"
    "\xDE\xD2\xE5\xAF\xD5\x0D\x0A";

TEST(ScriptFiles, CompiledFixtureStillLoads) {
  test::TempFolder dir;
  // The length is the array size less its closing zero byte, so exactly the literal's bytes are
  // written.
  writeFile(dir.file("fixture.qsc"), std::string(kCompiledFixture, sizeof kCompiledFixture - 1));
  auto s = make<cls_Script>();
  ASSERT_TRUE(s->load(dir.file("fixture.qsc")));
  // The four statements are the definition of n, the declaration of sq, its body and the
  // definition of r.
  EXPECT_EQ(s->CODE()->count(), 4);
  s->execute(true);
  EXPECT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  // sq(n()) is 2 * 2 = 4 and sq() falls back on its default, 3 * 3 = 9, together 13.
  EXPECT_EQ(global(s, "r").toDouble(), 13);
  // Another version loads nothing and answers False (as every LOAD that meets a version it does
  // not read).
  std::string other(kCompiledFixture, sizeof kCompiledFixture - 1);
  // Only the first occurrence is replaced, by the same number of bytes, so the layout of the
  // record stays intact and one value differs.
  writeFile(dir.file("other.qsc"), other.replace(other.find("\xC9" "8\xB8"), 3, "\xC9" "9\xB8"));
  auto o = make<cls_Script>();
  EXPECT_FALSE(o->load(dir.file("other.qsc")));
  EXPECT_EQ(o->CODE()->count(), 0);
}

TEST(ScriptFiles, SourceOrCompiledByTheFirstLine) {
  test::TempFolder dir;
  writeFile(dir.file("src.txt"), "long a = 1;\r\nlong b = a() + 1;\r\n");
  // The first line is compared after trimming: "  8  " marks a compiled file, while "8x;" in the
  // next file is ordinary source.
  writeFile(dir.file("eight.txt"), "  8  \r\nlong a = 1;\r\n");
  writeFile(dir.file("eightx.txt"), "8x;\r\nlong a = 1;\r\n");
  writeFile(dir.file("empty.txt"), "");
  auto src = make<cls_Script>();
  ASSERT_TRUE(src->load(dir.file("src.txt"), true));
  // b can only be 2 if the statements were run, so this load also executed the script.
  EXPECT_EQ(global(src, "b").toDouble(), 2);
  auto eight = make<cls_Script>();
  EXPECT_FALSE(eight->load(dir.file("eight.txt")));  // read as compiled: it is no record
  EXPECT_EQ(eight->CODE()->count(), 0);
  auto eightx = make<cls_Script>();
  // True here means that the file was read, not that it parsed without errors. A caller must look
  // at the error as well.
  EXPECT_TRUE(eightx->load(dir.file("eightx.txt")));
  EXPECT_EQ(errorId(eightx), ID_ScriptError_InvalidIdentifier);  // parsed as source
  EXPECT_FALSE(make<cls_Script>()->load(dir.file("empty.txt")));
  EXPECT_FALSE(make<cls_Script>()->load(dir.file("missing.txt")));
}

TEST(ScriptFiles, ListLoadAndSaveWithPassword) {
  test::TempFolder dir;
  auto list = make<cls_ScriptVarspace>();
  auto s = make<cls_Script>();
  list->DEFINE(ID_VarSort_Long, "a", Variant(int32_t{1}));
  list->DEFINE(ID_VarSort_Class, "b", Variant(ObjectRef(scripttest::parsed("long inner = 2;"))));
  ASSERT_TRUE(list->SAVE(dir.file("list.rec"), "secret"));
  auto back = make<cls_ScriptVarspace>();
  back->CREATE()->letNAME("keep");
  // A failed load, through a wrong password or a missing file, leaves the list as it was: "keep"
  // is still its one entry.
  EXPECT_FALSE(back->LOAD(dir.file("list.rec"), "wrong"));
  EXPECT_EQ(back->count(), 1);
  EXPECT_FALSE(back->LOAD(dir.file("missing.rec"), "secret"));
  EXPECT_EQ(back->count(), 1);
  ASSERT_TRUE(back->LOAD(dir.file("list.rec"), "secret"));
  // A successful load replaces the entries and does not append to them: the count is 2, not 3, and
  // "keep" is gone.
  ASSERT_EQ(back->count(), 2);
  EXPECT_EQ(back->entry(2)->SUBSCRIPT()->CODE()->count(), 1);
  // The package round trip.
  auto packed = make<cls_ScriptVarspace>();
  // The same content travels as a string instead of a file, and the order of entries and the class
  // body must survive it.
  std::string pkg = list->DATA()->PACKAGE();
  packed->DATA()->letPACKAGE(pkg);
  ASSERT_EQ(packed->count(), 2);
  EXPECT_EQ(packed->entry(1)->NAME(), "a");
  // Asserted because the next line goes through this reference.
  ASSERT_TRUE(packed->entry(2)->SUBSCRIPT());
  EXPECT_EQ(packed->entry(2)->SUBSCRIPT()->CODE()->count(), 1);
}

}  // namespace
}  // namespace zrv::stavik
