// The string parser: FIELD, COMPLEX and COMMANDS, each giving a new collection with rule 8.
#include "classlib/strings/cls_StringParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

using Pieces = std::vector<std::string>;

struct FieldCase {
  std::string text;
  std::string cut;
  Pieces pieces;
};

TEST(StringParse, FieldTable) {
  const FieldCase cases[] = {
      {"a,b,,c", ",", {"a", "b", "", "c"}},
      {"", ",", {""}},
      {"a,", ",", {"a", ""}},
      {" a , b ", ",", {"a", "b"}},  // pieces lose their blanks
      {"abc", ",", {"abc"}},
      {"a<>b", "<>", {"a", "b"}},  // several characters
      {"x,x,X", ",", {"x", "x", "X"}},  // duplicates kept
      {"a<><>b<", "<>", {"a", "", "b<"}},
      {"aAa", "A", {"a", "a"}},  // case-sensitive
      {",", ",", {"", ""}},
      {"\t a \t", ",", {"\t a \t"}},  // only blanks are trimmed
      {"a,b", "", {"a,b"}},  // no separator: one piece
  };
  cls_StringParse parse;
  for (const auto& c : cases) {
    std::string text = c.text;
    auto list = parse.FIELD(text, c.cut);
    EXPECT_EQ(list->items(), c.pieces) << "FIELD(\"" << c.text << "\", \"" << c.cut << "\")";
    EXPECT_EQ(list->RULE, ID_CollRule_AllowEmpty);
    EXPECT_EQ(text, c.text);
  }
}

struct CutCase {
  std::string text;
  Pieces pieces;
};

TEST(StringParse, ComplexTable) {
  const CutCase cases[] = {
      {"a;(b;c);'d;e';", {"a", "(b;c)", "'d;e'", ""}},
      {";;a", {"a"}},
      {"", {}},
      {";", {""}},
      {"a;;b", {"a", "b"}},
      {" a ; b ", {" a ", " b "}},  // nothing trimmed
      {"(a(b;c);d);e", {"(a(b;c);d)", "e"}},  // nesting
      {"(a;'b)';c);d", {"(a;'b)';c)", "d"}},  // quotes inside brackets hide the close bracket
      {"'(a';b", {"'(a'", "b"}},  // brackets inside quotes do not count
      {"a);b", {"a)", "b"}},  // a stray close bracket is an ordinary character
      {"(a;b", {"(a;b"}},  // unclosed bracket runs to the end
      {"'a;b", {"'a;b"}},
  };
  cls_StringParse parse;
  for (const auto& c : cases) {
    std::string text = c.text;
    auto list = parse.COMPLEX(text, ";", "(", ")", "'");
    EXPECT_EQ(list->items(), c.pieces) << "COMPLEX(\"" << c.text << "\")";
    EXPECT_EQ(list->RULE, ID_CollRule_AllowEmpty);
  }
}

TEST(StringParse, ComplexWithEqualOrMissingBrackets) {
  // The same character for both brackets toggles.
  EXPECT_EQ(cls_StringParse::complex("|a;b|;c", ";", "|", "|", "'")->items(), (Pieces{"|a;b|", "c"}));
  // An empty bracket text switches brackets off; an empty quote character switches quoting off.
  EXPECT_EQ(cls_StringParse::complex("(a;b)", ";", "", ")", "'")->items(), (Pieces{"(a", "b)"}));
  EXPECT_EQ(cls_StringParse::complex("'a;b'", ";", "(", ")", "")->items(), (Pieces{"'a", "b'"}));
}

TEST(StringParse, CommandsTable) {
  const CutCase cases[] = {
      {"a b", {"a", "b"}},
      {"  a   b", {"a", "b"}},  // leading cut characters skipped, a run starts no empty piece
      {"a b  ", {"a", "b", ""}},  // ending in cut characters: an empty last piece
      {"", {}},
      {"a [b c] d", {"a", "[b c]", "d"}},
      {"x[a [b] c]y z", {"x[a [b] c]y", "z"}},  // nesting counted
      {"'a b' c", {"'a", "b'", "c"}},  // no quoting
  };
  cls_StringParse parse;
  for (const auto& c : cases) {
    std::string text = c.text;
    auto list = parse.COMMANDS(text, " ", "[", "]");
    EXPECT_EQ(list->items(), c.pieces) << "COMMANDS(\"" << c.text << "\")";
    EXPECT_EQ(list->RULE, ID_CollRule_AllowEmpty);
  }
}

TEST(StringParse, LateBoundResultIsACollection) {
  auto parse = make<cls_StringParse>();
  ObjectRef list = dispatch::invoke(parse, "FIELD", "a;b;c", ";").toObject();
  EXPECT_EQ(dispatch::get(list, "count").toLong(), 3);
  std::vector<Variant> two{Variant(2)};
  EXPECT_EQ(dispatch::call(list, "", CallKind::Get, two).toString(), "b");
}

}  // namespace
}  // namespace zrv::stavik
