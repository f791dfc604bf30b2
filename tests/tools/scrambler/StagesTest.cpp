/*
 * Checks the stages that shrink a script and rename its identifiers, first one by one and then
 * chained through scramble(). Text is widened with its escaped quotes protected, split into lines,
 * joined into one line without line comments, freed of block comments and needless blanks, and
 * finally renamed. The rename table outlives a single call, so a name met again gets the same
 * replacement. New names come from the random generator, which the tests that rename something
 * seed first. The last test follows the progress reports and the way a caller stops a run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Random.h"
#include "tools/scrambler/ScramblerStages.h"

namespace zrv::tambrel {
namespace {

// Brings a literal into the form the stages work on, with escaped quotes already protected;
// narrowed() undoes it so that results can be compared as plain text.
Script wide(std::string_view text) { return protectEscapedQuotes(std::string(text)); }
std::string narrowed(const Script& text) { return restoreEscapedQuotes(text); }

LineStageResult lines(std::string_view text) { return lineStage(splitLines(wide(text))); }

TEST(ScramblerLines, SplitKeepsDoubleQuotedLineBreaksAndMakesNoEmptyPieces) {
  // The doubled CR makes no empty piece and the CR inside the quotes does not split, which leaves
  // a, b with its whole string, and c.
  const std::vector<Script> pieces = splitLines(wide("a\r\rb \"x\ry\"\rc\r"));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(narrowed(pieces[1]), "b \"x\ry\"");
  EXPECT_TRUE(splitLines(Script()).empty());
  // LF ends a line as CR does; CR LF CR LF between two lines makes no piece.
  EXPECT_EQ(splitLines(wide("a\r\n\r\nb\nc")).size(), 3u);
  // Quotes in comments and single-quoted strings glue no lines together.
  EXPECT_EQ(splitLines(wide("/* a \"\r*/ x // b \"\ry = '\"';\rz")).size(), 4u);
}

// Each line that is kept is followed by one blank in the joined text. A blank line adds nothing,
// but a line holding only a comment still adds its blank, so "// all of it" before x gives " x ".
TEST(ScramblerLines, LineStageCases) {
  struct Case {
    const char* name;
    const char* text;
    const char* joined;
  };
  const Case cases[] = {
      {"CR LF line ends, blank lines give nothing", "a = 1;\r\n\r\nb = 2;\r\n", "a = 1; b = 2; "},
      {"LF line ends", "a;\nb; // c\nd", "a; b;  d "},
      {"trailing comment cut, the blank before the slashes kept", "x = 1; // note", "x = 1;  "},
      {"whole-line comment becomes empty", "   // all of it\rx", " x "},
      {"a web address in a string keeps its line whole", "u = \"http://x.org/a\";", "u = \"http://x.org/a\"; "},
      {"a comment holding an apostrophe is still cut", "x = 1; // don't", "x = 1;  "},
      {"a comment holding a quote is still cut", "x = 1; // say \"hi\"", "x = 1;  "},
      {"a string with slashes before a comment", "s = 'a // b'; // c", "s = 'a // b';  "},
      {"export line with blanks", "/ / # exp", "\x01 "},
      {"longer export text is an ordinary comment", "//#export now", " "},
      {"end of export", "//#endexp", "\x02 "},
      {"TABs go outside strings and stay inside", "\tx\t= \"a\tb\";\t", "x= \"a\tb\"; "},
      {"a string spanning lines loses its CR LF", "s = \"a\r\nb\";", "s = \"ab\"; "},
      {"slashes inside a block comment over lines do not cut", "/* a\r// b */ x = 1;", "/* a // b */ x = 1; "},
      {"backspaces removed", "a\bb", "ab "},
      {"an empty file gives nothing", "", ""},
  };
  // \x01 and \x02 in the expected texts stand for the markers of an export block's start and end.
  for (const Case& c : cases) {
    Script expected = wide(c.joined);
    for (char16_t& ch : expected) {
      if (ch == 1) ch = kExportStart;
      if (ch == 2) ch = kExportEnd;
    }
    EXPECT_TRUE(lines(c.text).line == expected) << c.name << ": " << narrowed(lines(c.text).line);
  }
}

TEST(ScramblerLines, NoScrambleDirectivesCollectTheirNamesInOrder) {
  // The blanks around a directive's text are trimmed, but a list such as "vA, vB" stays one entry
  // here, and a directive without names gives an empty entry. The three directive lines leave one
  // blank each, hence the three blanks before x below.
  const LineStageResult r = lines("/ / # no-scramble :  vKeep  \r//#no-scramble: vA, vB\r//#no-scramble:\rx");
  EXPECT_EQ(r.directives, (std::vector<std::string>{"vKeep", "vA, vB", ""}));
  // Directive lines are comments and leave nothing behind, also when written with blanks.
  EXPECT_EQ(narrowed(r.line), "   x ");
  // Letter case counts.
  EXPECT_TRUE(lines("//#No-Scramble: vX").directives.empty());
}

TEST(ScramblerBlocks, BlockStageCases) {
  struct Case {
    const char* name;
    const char* line;
    const char* result;
  };
  const Case cases[] = {
      {"a block comment between blanks leaves two blanks", "a  /* c */  b ", "a  b"},
      {"blanks after ( and ) go, around commas they stay", "f( a , b ) ;", "f(a , b );"},
      {"blanks after ; = { } go, runs shrink", "x = 1 ;  y = { a } ", "x =1 ;y ={a }"},
      {"an unclosed block comment removes the rest", "a /* b c", "a"},
      {"strings are copied as they are", "s = \"a  ;  /* b */\" ; t = ' x  = ' ", "s =\"a  ;  /* b */\" ;t =' x  = '"},
      {"a regular expression with slash star opens a comment", "r = /a/*x*/ ; q", "r =/a ;q"},
      {"an escaped apostrophe ends a single-quoted string", "s = 'a\\' /* c */ '", "s ='a\\'  '"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(narrowed(blockStage(wide(c.line))), c.result) << c.name;
}

TEST(ScramblerNames, NewNamesAndQualifyingNames) {
  random::randomize(7);
  for (int i = 0; i < 500; ++i) {
    const std::string name = newName();
    ASSERT_EQ(name.size(), 9u);
    EXPECT_TRUE(name[0] >= 'a' && name[0] <= 'z') << name;
    EXPECT_EQ(name.find('9'), std::string::npos) << name;
    // isalnum is undefined for negative values, and char may be signed, hence the cast.
    for (char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
  }
  // A name qualifies when v, h or p stands alone or is followed by something other than a
  // lower-case letter. So "p1" and "h_x" are taken, while "pa" and ordinary words such as "value"
  // are left.
  for (const char* yes : {"vCount", "hDraw", "pText", "v", "h", "p", "p1", "h_x", "vX9"})
    EXPECT_TRUE(qualifies(yes)) << yes;
  for (const char* no : {"value", "height", "position", "Vcount", "x", "", "pa"}) EXPECT_FALSE(qualifies(no)) << no;
  // Text without letters counts as upper case, in keeping with "v" and "h_x" qualifying above.
  EXPECT_TRUE(isUcase(""));
  EXPECT_TRUE(isUcase("_"));
  EXPECT_FALSE(isUcase("a"));
}

// Runs the renaming stage alone. The table is a member, so several run() calls within one test
// share their renames, while each test starts with an empty table.
class ScramblerIdentifiers : public ::testing::Test {
 protected:
  void SetUp() override { random::randomize(42); }
  std::string run(std::string_view line) { return narrowed(identifierStage(wide(line), table)); }
  // Gives an empty string for a name the table does not hold, so a missing rename shows up as a
  // failed comparison instead of a null dereference.
  std::string renamed(const std::string& name) {
    const std::string* r = table.find(name);
    return r ? *r : std::string();
  }
  RenameTable table;
};

TEST_F(ScramblerIdentifiers, OwnNamesAreRenamedEverywhereTheSame) {
  const std::string out =
      run("function hDraw(pText,v){var vCount=pText.length;o.pText=p1+h_x+v+h+p;return value+height+Vcount;}");
  for (const char* name : {"hDraw", "pText", "v", "vCount", "p1", "h_x", "h", "p"}) {
    // Checked before the expected text is built from these names; an empty replacement would only
    // make the later mismatch harder to read.
    ASSERT_EQ(renamed(name).size(), 9u) << name;
  }
  const std::string expected = "function " + renamed("hDraw") + "(" + renamed("pText") + "," + renamed("v") + "){var " +
                               renamed("vCount") + "=" + renamed("pText") + ".length;o." + renamed("pText") + "=" +
                               renamed("p1") + "+" + renamed("h_x") + "+" + renamed("v") + "+" + renamed("h") + "+" +
                               renamed("p") + ";return value+height+Vcount;}";
  EXPECT_EQ(out, expected);
  // Eight distinct names, although pText and v occur more than once. The property in o.pText is
  // renamed like the parameter, while length, value, height and Vcount never enter the table.
  EXPECT_EQ(table.count(), 8u);
}

TEST_F(ScramblerIdentifiers, NumbersStringsBlanksAndTheEnd) {
  EXPECT_EQ(run("x=0x1F+12+1e5"), "x=0x1F+12+1e5");
  EXPECT_EQ(run("s=\"vA\"+'pB'"), "s=\"vA\"+'pB'");
  // Neither the letters inside 0x1F and 1e5 nor the names inside strings may reach the table.
  EXPECT_EQ(table.count(), 0u);
  EXPECT_EQ(run("a  b"), "a b");
  // The name is the last thing in the text, with no delimiter after it, and must still be
  // replaced.
  const std::string out = run("return vLast");
  EXPECT_EQ(out, "return " + renamed("vLast"));
}

TEST_F(ScramblerIdentifiers, ListedNamesAndExportBlocksStay) {
  // A name is kept by mapping it to itself. Adding it twice must do no harm, as a script may list
  // the same name in two directives.
  table.add("vKeep", "vKeep");
  table.add("vKeep", "vKeep");
  Script text = wide("vKeep=vMine;");
  // Between the markers even the double blank survives, and the markers themselves disappear.
  // vMine keeps its name inside the block but gets the same new name before and after it.
  text += kExportStart;
  text += wide("function vMine(){return  vKeep}");
  text += kExportEnd;
  text += wide("vMine()");
  const std::string out = narrowed(identifierStage(text, table));
  EXPECT_EQ(out, "vKeep=" + renamed("vMine") + ";function vMine(){return  vKeep}" + renamed("vMine") + "()");
}

TEST(ScramblerWhole, EscapedQuotesAndBytesAboveTheAsciiRangeComeBackAsWritten) {
  RenameTable table;
  random::randomize(3);
  // If the escaped quote ended the string, the slashes after it would count as a comment and the
  // rest of the string would be lost. Only "// d" may go.
  EXPECT_EQ(scramble("var s = \"a\\\"b // c\"; // d\r\n", table), "var s =\"a\\\"b // c\";");
  // UTF-8 text and the bytes the stages once used as markers pass unchanged.
  const std::string bytes = "s = \"\xC3\xA4\xFD\xFE\xFF\";";
  EXPECT_EQ(scramble(bytes, table), "s =\"\xC3\xA4\xFD\xFE\xFF\";");
  EXPECT_EQ(scramble("x = 1; \xFD\xFE\xFF", table), "x =1;\xFD\xFE\xFF");
  EXPECT_EQ(scramble("", table), "");
  // The line stage leaves a single blank for such a line; it must be gone from the final result.
  EXPECT_EQ(scramble("// only a comment\r\n", table), "");
}

TEST(ScramblerWhole, DirectivesReachTheRenameTable) {
  RenameTable table;
  random::randomize(5);
  const std::string out = scramble("//#no-scramble: vPublic\r\nvar vPublic = 1, vOwn = 2;\r\n", table);
  ASSERT_NE(table.find("vOwn"), nullptr);
  // The directive line leaves no blank at the start, vPublic stays as listed, and the blank after
  // the comma survives as it does in the block stage.
  EXPECT_EQ(out, "var vPublic =1, " + *table.find("vOwn") + " =2;");
}

class RecordingProgress : public StageProgress {
 public:
  void start(const std::string& label, size_t last) override { starts.push_back(label + " " + std::to_string(last)); }
  // Returning false asks the stage to stop. With stopAt at 300, positions 100 and 200 go on and
  // 300 stops; a stopAt of 0 never stops.
  bool step(size_t position) override {
    steps.push_back(position);
    return stopAt == 0 || position < stopAt;
  }
  std::vector<std::string> starts;
  std::vector<size_t> steps;
  size_t stopAt = 0;
};

TEST(ScramblerWhole, StagesReportEveryHundredPositionsAndCanBeStopped) {
  std::string text;
  // The first stage counts lines, 150 here. Each becomes "a; ", so the second counts 150 times 3,
  // or 450 characters.
  for (int i = 0; i < 150; ++i) text += "a;\r";
  RenameTable table;
  RecordingProgress progress;
  scramble(text, table, &progress);
  ASSERT_EQ(progress.starts.size(), 3u);
  EXPECT_EQ(progress.starts[0], "Cutting invalid chars... 150");
  EXPECT_EQ(progress.starts[1], "Cutting block comments... 450");
  EXPECT_EQ(progress.starts[2].rfind("Scrambling identifiers... ", 0), 0u);
  EXPECT_EQ(progress.steps.front(), 100u);
  for (size_t s : progress.steps) EXPECT_EQ(s % 100, 0u);

  RecordingProgress stopping;
  // The line stage has only 150 positions, so 300 is first reached in the block comment stage: the
  // stop is tested in the middle of a run, not at its start.
  stopping.stopAt = 300;
  EXPECT_THROW(scramble(text, table, &stopping), StageStopped);
}

}  // namespace
}  // namespace zrv::tambrel
