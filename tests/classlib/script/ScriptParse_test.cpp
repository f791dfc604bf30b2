// The lexical tools and the parser: character classes, classification of texts, quoting, every
// parser error with its line, and the statement entries the parser builds.
#include <gtest/gtest.h>

#include <string>

#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptTool.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "tests/classlib/script/ScriptSupport.h"

namespace zrv::stavik {
namespace {

using scripttest::errorId;
using scripttest::parsed;

TEST(ScriptTool, CharacterClassesAndIdentifiers) {
  auto t = make<cls_ScriptTool>();
  EXPECT_TRUE(t->ISCHAR("\xDF"));   // ß is a letter
  EXPECT_TRUE(t->ISCHAR("\xE4"));   // ä
  EXPECT_TRUE(t->ISCHAR("q"));
  EXPECT_FALSE(t->ISCHAR(""));
  EXPECT_FALSE(t->ISCHAR("1"));
  EXPECT_TRUE(t->ISWHITESPACE("\t"));
  EXPECT_FALSE(t->ISWHITESPACE("x"));
  // ISVALUE looks at the characters, not at their order, so 1-2 and -- pass. True does not mean
  // that the text is one number.
  EXPECT_TRUE(t->ISVALUE("1-2"));
  EXPECT_TRUE(t->ISVALUE("--"));
  EXPECT_FALSE(t->ISVALUE(""));
  // The literal is split because the hex escape would otherwise swallow a, b and c, which are hex
  // digits too.
  EXPECT_FALSE(t->ISIDENTIFIER("\xDF" "abc"));  // ß cannot stand in a name
  EXPECT_TRUE(t->ISIDENTIFIER("a.b_1"));
  EXPECT_TRUE(t->ISIDENTIFIER("list[3]"));
  EXPECT_TRUE(t->ISIDENTIFIER("list[i+1]"));  // only the part before the bracket is checked
  EXPECT_FALSE(t->ISIDENTIFIER("1abc"));
  EXPECT_FALSE(t->ISIDENTIFIER(""));
  EXPECT_EQ(t->QUOTE(""), "\"\"");
  EXPECT_EQ(t->UNQUOTE("\"abc\""), "abc");
  EXPECT_EQ(t->UNQUOTE("\"abc"), "\"abc");
  EXPECT_EQ(t->UNQUOTE("\""), "\"");  // a lone quote is no quoted text
}

// The sorts seen here: 0 blank, 1 digits and signs, 2 a number with a point or comma, 3 one quoted
// text, 4 a term, 256 a bracketed block, 512 a declaration. A block needs a semicolon inside: (a;)
// is one, (a) is a term. 10-3 counts as 1 though it still has to be solved.
TEST(ScriptTool, ExpressionTypes) {
  struct Case {
    const char* text;
    int32_t sort;
  } cases[] = {
      {"", 0},        {"  ", 0},          {"42", 1},          {"-5", 1},          {"10-3", 1},
      {"1.5", 2},     {"1,5", 2},         {"\"a b\"", 3},     {"\"a\"b\"", 4},    {"\"", 4},
      {"a+b", 4},     {"a = b", 4},       {"long a", 512},    {"double b = 1.5", 512},
      {"(a;)", 256},  {"( a; )", 256},    {"(a)", 4},         {"(a b)", 4},
  };
  auto t = make<cls_ScriptTool>();
  for (const Case& c : cases) EXPECT_EQ(t->EXPRESSIONTYPE(c.text), c.sort) << c.text;
  // With true the text is read as a type word and gets another set of numbers, where 1 means long
  // and 0 an unknown word. Case counts, so Long is unknown.
  EXPECT_EQ(t->EXPRESSIONTYPE("long", true), 1);
  EXPECT_EQ(t->EXPRESSIONTYPE("mark", true), 5);
  EXPECT_EQ(t->EXPRESSIONTYPE("", true), 6);
  EXPECT_EQ(t->EXPRESSIONTYPE("Long", true), 0);
}

// In "long  a;" the first blank ends the type word and the second stays in the name, hence the
// leading blank in that message.
TEST(ScriptParse, ErrorsWithTheirLines) {
  struct Case {
    const char* source;
    int32_t id;
    int32_t line;
    const char* message;
  } cases[] = {
      {"a = 1; */", 1000, 1, ""},
      {"a = 1;\r\n/* open", 1001, 2, ""},
      {"a = 1);", 1002, 1, ""},
      {"a = 1];", 1002, 1, ""},
      {"a = (1;", 1003, 1, ""},
      {"a = [1;", 1003, 1, ""},
      {"a = \"x;", 1005, 1, ""},
      {"a = 1;;", 1054, 1, ""},
      {"= 1;", 1055, 1, ""},
      {"x == 2;", 2002, 1, ""},
      {"f(1)g = 2;", 2001, 1, "For arrays use [] instead of ()."},
      {"long  a;", 2001, 1, " a is not a valid identifier!"},
      {"1a = 2;", 2001, 1, "1a is not a valid identifier!"},
      {"long * 0;", 2000, 1, "* 0 is not a valid array macro. Use <type> * <amount>"},
      {"a = 1;\r\ns = \"b\r\nc\";\r\nd = [\r\n];\r\n/*\r\n*/\r\n1x = 2;", 2001, 5, "1x is not a valid identifier!"},
  };
  for (const Case& c : cases) {
    auto s = parsed(c.source);
    EXPECT_EQ(errorId(s), c.id) << c.source;
    EXPECT_EQ(s->CONTROL()->ERRORLEVEL, c.id ? 20 : 0) << c.source;
    // Lines count from 1, but breaks inside quotes, brackets or comments are left out. The last
    // case has seven breaks, one of them in the text, one in the brackets and one in the comment,
    // so 1x on the eighth line is reported at 1 + 4 = 5.
    EXPECT_EQ(s->CONTROL()->ERRORLINE, c.line) << c.source;
    EXPECT_EQ(s->CONTROL()->ERRORMESSAGE, c.message) << c.source;
    EXPECT_EQ(s->CONTROL()->ERRORSCRIPT(), s) << c.source;
  }
}

TEST(ScriptParse, AcceptedForms) {
  struct Case {
    const char* source;
    int32_t statements;
  } cases[] = {
      {"a = 1, b = 2;", 2},
      {"x = 1 == 2;", 1},
      {"f(1) = 2;", 1},
      {"a = 1", 1},                 // a final ";" is added
      {"a = 1;\r\nb = 2\r\n", 2},   // left open before a line break: ended there
      {"a = 1;\r\nb = 2 // note", 2},  // an open line comment at the end is no error
      {"a = /* x /* y */ */ 1;", 1},
      {"long * 2.5;", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    auto s = parsed(c.source);
    EXPECT_EQ(errorId(s), 0) << c.source << ": " << s->CONTROL()->ERRORMESSAGE;
    EXPECT_EQ(s->CODE()->count(), c.statements) << c.source;
  }
  // The first single = splits the name from the content and the rest is kept as unsolved text,
  // which is why == is allowed here while "x == 2;" gives 2002.
  auto x = parsed("x = 1 == 2;");
  EXPECT_EQ(x->CODE()->entry(1)->CONTENT().toString(), "1 == 2");
}

TEST(ScriptParse, StatementEntries) {
  auto s = parsed(
      "p(1; 2.5, \"a;b\", n() + 1);\r\n"
      "q();\r\n"
      "r() = 3;\r\n"
      "long\tk = 4;\r\n"
      "long * 2 = 7;\r\n"
      "void f;\r\n"
      "f(long a, string b = \"x\") = (RETURN(a()););\r\n");
  ASSERT_EQ(errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  Ref<cls_ScriptVarspace> code = s->CODE();
  ASSERT_EQ(code->count(), 8);
  Ref<cls_ScriptVar> p = code->entry(1);
  EXPECT_EQ(p->NAME(), "p");
  EXPECT_EQ(p->SORT(), ID_VarSort_None);
  // Semicolons and commas both separate arguments, but not inside quotes, so "a;b" stays whole and
  // p has four. Numbers are converted while parsing; the term n() + 1 stays text.
  EXPECT_EQ(p->PARAMETERS(), 4);
  EXPECT_EQ(p->PARAMETER(1).type(), VarType::Long);
  EXPECT_EQ(p->PARAMETER(2).toDouble(), 2.5);
  EXPECT_EQ(p->PARAMETER(3).toString(), "\"a;b\"");
  EXPECT_EQ(p->PARAMETER(4).toString(), "n() + 1");
  EXPECT_EQ(code->entry(2)->PARAMETERS(), 0);
  EXPECT_EQ(code->entry(3)->PARAMETER(1).toString(), " ");
  EXPECT_EQ(code->entry(4)->NAME(), "longk");  // a tab vanishes
  // "long * 2 = 7" becomes two entries with generated names, which is how seven source statements
  // make eight entries.
  EXPECT_EQ(code->entry(5)->NAME(), "child1");
  EXPECT_EQ(code->entry(6)->NAME(), "child2");
  EXPECT_EQ(code->entry(6)->CONTENT().toLong(), 7);
  // Entry 7 is the "void f" line; the body hangs on the separate entry after it.
  Ref<cls_ScriptVar> f = code->entry(8);
  ASSERT_TRUE(f->SUBSCRIPT());
  EXPECT_EQ(f->SUBSCRIPT()->DEPTH(), 1);
  EXPECT_EQ(f->SUBSCRIPT()->PARENT(), s);
  // The declared parameters belong to the body's script, not to the entry, and a default text
  // keeps its quotes.
  Ref<cls_ScriptVarspace> declared = f->SUBSCRIPT()->PARAMETERS();
  ASSERT_EQ(declared->count(), 2);
  EXPECT_EQ(declared->entry(1)->NAME(), "a");
  EXPECT_EQ(declared->entry(1)->SORT(), ID_VarSort_Long);
  EXPECT_EQ(declared->entry(2)->CONTENT().toString(), "\"x\"");
  EXPECT_EQ(f->SUBSCRIPT()->CODE()->count(), 1);
}

// A declaration in the brackets calls for a block as content, and 1 is none. The failed entry
// still takes its place in CODE, with an empty name, so h stays the second.
TEST(ScriptParse, DeclarationWithoutBodyAndUnknownTypeWord) {
  auto s = parsed("g(long a) = 1; h = 2;");
  EXPECT_EQ(errorId(s), ID_ScriptError_DefinitionNotAllowedHere);
  EXPECT_EQ(s->CONTROL()->ERRORLINE, 0);  // raised while the entry is built: the scan goes on
  ASSERT_EQ(s->CODE()->count(), 2);
  EXPECT_EQ(s->CODE()->entry(1)->NAME(), "");
  EXPECT_EQ(s->CODE()->entry(2)->NAME(), "h");
  auto t = parsed("Long a = 1;");
  EXPECT_EQ(errorId(t), ID_ScriptError_InvalidVarType);
}

}  // namespace
}  // namespace zrv::stavik
