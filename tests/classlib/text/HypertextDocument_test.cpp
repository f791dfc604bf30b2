// The help engine's document: the source grammar, word cutting, page lookup, the navigation step
// with its history, the navigation commands, the generated history and index, and the expansion.
#include <gtest/gtest.h>

#include "classlib/strings/cls_StringParse.h"
#include "tests/classlib/text/HypertextFixture.h"

namespace zrv::stavik {
namespace {

using helptest::HypertextTest;
using Hypertext = HypertextTest;

std::vector<std::string> fieldsOf(const typ_HypertextPage& p) { return {p.ID, p.TITLE, p.INDEXPATH, p.HEADER, p.BODY}; }

TEST_F(Hypertext, TheGrammarFillsPagesAndDefinitionsWordByWord) {
  struct Case {
    const char* source;
    std::vector<std::vector<std::string>> pages;  // ID, TITLE, INDEXPATH, HEADER, BODY
    std::vector<std::pair<std::string, std::string>> defines;
  };
  // The number of words after the keyword decides what they mean. Three give ID, TITLE and BODY,
  // four put HEADER before BODY, and five put INDEXPATH before both. A sixth word is dropped.
  // Without an INDEXPATH of its own a page takes its TITLE. Braces and quotes stay in the stored
  // text.
  const std::vector<Case> cases = {
      {"PAGE start {Start page} {Hello world}", {{"start", "{Start page}", "{Start page}", "", "{Hello world}"}}, {}},
      {"PAGE a T {{B+}} body", {{"a", "T", "T", "{{B+}}", "body"}}, {}},
      {"PAGE a T Help\\Topics\\A head body", {{"a", "T", "Help\\Topics\\A", "head", "body"}}, {}},
      {"page a T x y z ignored", {{"a", "T", "x", "y", "z"}}, {}},
      {"PAGE lonely", {{"lonely", "", "", "", ""}}, {}},
      {"  \r\n\r\n  PAGE a T b", {{"a", "T", "T", "", "b"}}, {}},
      {"\tPAGE a T b", {}, {}},                                 // a tab before the keyword
      {"PAGE a T {one;two}", {{"a", "T", "T", "", "{one"}}, {}},  // ";" ends the statement inside braces
      {"REM PAGE a T b; COMMENT x; ;;", {}, {}},
      {"DEFINE name {a value} extra", {}, {{"name", "{a value}"}}},
      {"define n \"quoted value\"", {}, {{"n", "\"quoted value\""}}},
      {"DEFINE x 1; DEFINE x 2; PAGE p P b; PAGE P Q c", {{"p", "P", "P", "", "b"}, {"P", "Q", "Q", "", "c"}}, {{"x", "1"}, {"x", "2"}}},
      {"PAGE a   {T  x}   b\r\nc", {{"a", "{T  x}", "{T  x}", "", "b\r\nc"}}, {}},
      {"UNKNOWN a b c", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto h = make<cls_Hypertext>();
    h->INCLUDE(c.source);
    // Entry 0 of both tables is a filler, so an empty result has size 1. The size is asserted
    // because the loops below index by the expected rows.
    ASSERT_EQ(h->pages().size(), c.pages.size() + 1);
    for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(fieldsOf(h->pages()[i + 1]), c.pages[i]);
    ASSERT_EQ(h->defines().size(), c.defines.size() + 1);
    for (size_t i = 0; i < c.defines.size(); ++i) {
      EXPECT_EQ(h->defines()[i + 1].NAME, c.defines[i].first);
      EXPECT_EQ(h->defines()[i + 1].VALUE, c.defines[i].second);
    }
  }
}

// The expected words come from cls_StringParse::complex at run time, so the test fixes that both
// cutters agree, also on unbalanced braces, and not a written list.
TEST_F(Hypertext, WordsAreCutAsTheStringParserCutsThem) {
  for (const char* text : {"a b", "  a   b  ", "{a b} c", "{a {b c} d} e", "\"a b\" c", "a\"b {c\" d", "}a b{", "{{x}} y",
                           "{a\" b}\" c} d", "", " ", "a{b c}d e", "{unclosed a b"}) {
    SCOPED_TRACE(text);
    std::vector<std::string> expected;
    auto list = cls_StringParse::complex(text, " ", "{", "}", "\"");
    for (int32_t i = 1; i <= list->count(); ++i) expected.push_back(list->ITEM(i));
    EXPECT_EQ(cls_Hypertext::splitWords(text), expected);
  }
}

TEST_F(Hypertext, PagesAreFoundByTheirIdentFirstMatchWinning) {
  auto h = engine("PAGE {My Page} one x; PAGE mypage two y; PAGE other three z");
  h->NOUPDATE = true;
  for (const char* name : {"MYPAGE", "my page", " m y p a g e ", "{MyPage}"}) {
    SCOPED_TRACE(name);
    h->letPAGE(name);
    // "{My Page}" keeps its braces, so only its ident with braces matches it; the rest reach "mypage".
    EXPECT_EQ(h->TITLE(), std::string(name) == "{MyPage}" ? "one" : "two");
  }
}

// Each step is a command ("PAGE x" sets PAGE, anything else goes to EXECUTE), then the expected
// history (page ids), position, FIRSTPAGE, LASTPAGE and PAGE get.
struct NavStep {
  std::string command;
  std::vector<std::string> history;
  // Counted from 1, with 0 before the first page. A special or missing page takes the next
  // position without adding an entry, so this can exceed the history: with four entries and
  // position 4, a missing page gives 5.
  int32_t pos;
  bool first;
  bool last;
  // For a missing page this stays the page shown before it, while a special page reports its own
  // id.
  std::string page;
};

// Runs all steps on one engine without a reset, so the expected state of a row depends on the rows
// above it.
void runSteps(cls_Hypertext& h, const std::vector<NavStep>& steps) {
  for (const NavStep& s : steps) {
    SCOPED_TRACE(s.command);
    if (s.command.rfind("PAGE ", 0) == 0)
      h.letPAGE(s.command.substr(5));
    else
      h.EXECUTE(s.command);
    std::vector<std::string> ids;
    // The history stores indexes into pages(), not ids, and its entry 0 is a filler.
    for (size_t i = 1; i < h.history().size(); ++i) ids.push_back(h.pages()[static_cast<size_t>(h.history()[i])].ID);
    EXPECT_EQ(ids, s.history);
    EXPECT_EQ(h.historyPos(), s.pos);
    EXPECT_EQ(h.FIRSTPAGE(), s.first);
    EXPECT_EQ(h.LASTPAGE(), s.last);
    EXPECT_EQ(h.PAGE(), s.page);
  }
}

// _INDEX, _HISTORY and _notfound are shown without entering the history, whereas _HELP is recorded
// like a normal page in spite of its underscore.
constexpr const char* kNavPages =
    "PAGE A TA a; PAGE B TB b; PAGE C TC c; PAGE D TD d; PAGE _INDEX Index {INDEX}; PAGE _HISTORY Verlauf {HISTORY};"
    "PAGE _notfound Missing m; PAGE _HELP Help h";

TEST_F(Hypertext, TheHistoryFollowsTheNavigationStep) {
  auto h = engine(kNavPages);
  h->NOUPDATE = true;
  EXPECT_FALSE(h->FIRSTPAGE());
  EXPECT_TRUE(h->LASTPAGE());
  EXPECT_EQ(h->PAGE(), "");
  // From a normal page, a new one cuts the entries ahead: at position 2 of A, B, C, page D drops C
  // and becomes entry 3. From a special page nothing is cut: _INDEX at position 3 over A, B, D
  // leaves D in place, and C becomes entry 4.
  runSteps(*h, {
                   {"PAGE A", {"A"}, 1, true, true, "A"},
                   {"PAGE B", {"A", "B"}, 2, false, true, "B"},
                   {"PAGE C", {"A", "B", "C"}, 3, false, true, "C"},
                   {"PAGE c", {"A", "B", "C"}, 3, false, true, "C"},  // the page shown: nothing moves
                   {"NAV.BACK", {"A", "B", "C"}, 2, false, false, "B"},
                   {"BACK", {"A", "B", "C"}, 1, true, false, "A"},
                   {"NAV.BACK", {"A", "B", "C"}, 1, true, false, "A"},  // nothing before the first
                   {"NAV.NEXT", {"A", "B", "C"}, 2, false, false, "B"},
                   {"PAGE D", {"A", "B", "D"}, 3, false, true, "D"},  // cuts what lay ahead
                   {"NAV.HISTORY 2", {"A", "B", "D"}, 2, false, false, "B"},
                   {"NAV.INDEX", {"A", "B", "D"}, 3, false, true, "_INDEX"},
                   {"NAV.BACK", {"A", "B", "D"}, 2, false, false, "B"},
                   {"NAV.INDEX", {"A", "B", "D"}, 3, false, true, "_INDEX"},
                   {"PAGE C", {"A", "B", "D", "C"}, 4, false, true, "C"},  // from a special page: appended
                   {"PAGE nothing", {"A", "B", "D", "C"}, 5, false, true, "C"},  // not found: outside the history
                   {"NAV.HISTORY", {"A", "B", "D", "C"}, 6, false, true, "_HISTORY"},
                   {"NAV.HELP", {"A", "B", "D", "C", "_HELP"}, 5, false, true, "_HELP"},  // an ordinary page
                   {"NAV.GOTO {A}", {"A", "B", "D", "C", "_HELP", "A"}, 6, false, true, "A"},
               });
}

TEST_F(Hypertext, HistoryNumbersOfThePageShownKeepTheHistory) {
  auto h = engine(kNavPages);
  h->NOUPDATE = true;
  // A number moves only the position, so going to 1 keeps B and C ahead. One is subtracted before
  // rounding half to even; rounding 3.5 itself would give 4, beyond the three entries. Asking for
  // _INDEX while it is shown leaves the position at 4.
  runSteps(*h, {
                   {"PAGE A", {"A"}, 1, true, true, "A"},
                   {"PAGE B", {"A", "B"}, 2, false, true, "B"},
                   {"PAGE C", {"A", "B", "C"}, 3, false, true, "C"},
                   {"NAV.HISTORY 3", {"A", "B", "C"}, 3, false, true, "C"},
                   {"NAV.HISTORY 1", {"A", "B", "C"}, 1, true, false, "A"},
                   {"NAV.HISTORY {1}", {"A", "B", "C"}, 1, true, false, "A"},
                   {"NAV.HISTORY 3.5", {"A", "B", "C"}, 3, false, true, "C"},  // 2.5 rounds to 2: entry 3
                   {"NAV.INDEX", {"A", "B", "C"}, 4, false, true, "_INDEX"},
                   {"NAV.INDEX", {"A", "B", "C"}, 4, false, true, "_INDEX"},
                   {"NAV.HISTORY", {"A", "B", "C"}, 5, false, true, "_HISTORY"},
               });
}

TEST_F(Hypertext, BadCommandsAndEmptyNamesChangeNothing) {
  auto h = engine(kNavPages);
  h->NOUPDATE = true;
  h->letPAGE("A");
  h->letPAGE("B");
  log.take();
  struct Case {
    const char* command;
    int error;                       // the number raised, 0 for none
    std::vector<std::string> events;
  };
  // There are three outcomes: a history number outside 1 to 2 throws, an unknown command raises
  // only an ERROR event with its outer blanks removed, and an empty page name raises JUMP without
  // DONE.
  const std::vector<Case> cases = {
      {"NAV.HISTORY 3", 9, {}},
      {"NAV.HISTORY 0", 9, {}},
      {"NAV.HISTORY -1", 9, {}},
      {"  nav.jump x  ", 0, {"ERROR Invalid command | nav.jump x"}},
      {"", 0, {"ERROR Invalid command | "}},
      {"NAV.GOTO", 0, {"JUMP "}},
      {"NAV.GOTO {}", 0, {"JUMP "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(errorNumber([&] { h->EXECUTE(c.command); }), c.error);
    EXPECT_EQ(log.take(), c.events);
    EXPECT_EQ(h->historyPos(), 2);
    EXPECT_EQ(h->history().size(), 3u);
    EXPECT_EQ(h->PAGE(), "B");
  }
  // Two special pages in a row leave a back step that lands on no entry.
  h->EXECUTE("NAV.INDEX");
  h->EXECUTE("NAV.HISTORY");
  h->EXECUTE("NAV.INDEX");
  EXPECT_EQ(h->historyPos(), 5);
  // The three commands move the position from 2 to 3, 4 and 5 while the history still ends at
  // entry 2. A step back asks for entry 4, so it throws, and the position has to be left at 5.
  EXPECT_EQ(errorNumber([&] { h->EXECUTE("NAV.BACK"); }), 9);
  EXPECT_EQ(h->historyPos(), 5);
}

TEST_F(Hypertext, ShowingAPageRaisesJumpThenDoneAndRedrawReturnsFromNotFound) {
  auto h = engine(kNavPages);
  h->NOUPDATE = true;
  h->letPAGE("A");
  // A name without a page shows the text of _notfound but keeps the requested name in ID, and PAGE
  // still returns the last page found.
  h->letPAGE("zzz");
  EXPECT_EQ(h->TITLE(), "Missing");
  EXPECT_EQ(h->ID(), "zzz");
  EXPECT_EQ(h->PAGE(), "A");
  // From the missing page, REDRAW goes back to A at position 1 and raises JUMP and DONE for it;
  // zzz is not looked up a second time.
  h->REDRAW();
  EXPECT_EQ(h->historyPos(), 1);
  EXPECT_EQ(h->ID(), "A");
  EXPECT_EQ(log.take(), (std::vector<std::string>{"JUMP A", "DONE", "JUMP zzz", "DONE", "JUMP A", "DONE"}));
  h->letPAGE("");
  EXPECT_EQ(log.take(), std::vector<std::string>{"JUMP "});
  // A special page that no source defines is the empty page.
  auto bare = engine("PAGE A TA a");
  bare->NOUPDATE = true;
  bare->letPAGE("_INDEX");
  EXPECT_EQ(bare->TITLE(), "");
  EXPECT_EQ(bare->PAGE(), "_INDEX");
}

TEST_F(Hypertext, TheGeneratedHistoryIsByteForByte) {
  auto h = engine(kNavPages);
  h->NOUPDATE = true;
  EXPECT_EQ(h->historyText(), "");
  h->letPAGE("A");
  h->letPAGE("B");
  h->letPAGE("_HISTORY");
  // _HISTORY is shown but not listed, and the bold mark stays on B, the last page recorded. Style
  // names such as {_dezived_text} are still unexpanded here, and each row ends with a lone
  // carriage return.
  EXPECT_EQ(h->historyText(),
            "{_dezived_text}1. {_dezived_link}{link {TA} {NAV.HISTORY 1} {Zu dieser Seite springen}}{_dezived_text}\r"
            "{_dezived_text}{b+}2. {_dezived_link}{link {TB} {NAV.HISTORY 2} {Zu dieser Seite springen}}"
            "{_dezived_text}\r");
}

// Trace of the equal paths: the first pass swaps Intro into the place of B1, which puts B1 behind
// B2, and since equal paths are not swapped the order A, B2, B1 remains. A stable sort would give
// B1, A, B2 and fail.
TEST_F(Hypertext, TheGeneratedIndexSortsByCodeUnitsWithTheExchangeSortsOrder) {
  // The exchange sort is not stable: equal paths in the table order B1, A, B2, with a smaller path
  // after them, come out A, B2, B1. Upper case sorts before lower case; a path without folder
  // stands at the top level; an empty level name still makes a heading.
  auto h = engine(
      "PAGE B1 t1 Same\\Entry x y; PAGE A t2 Same\\Entry x y; PAGE B2 t3 Same\\Entry x y; PAGE in t4 Intro x y;"
      "PAGE low t5 alpha\\Sub\\leaf x y; PAGE top t6 Top x y; PAGE deep t7 alpha\\Sub\\Deeper\\end x y;"
      "PAGE _hidden t8 Hidden x y");
  h->NOUPDATE = true;
  h->letPAGE("B2");
  const std::string sheet = "{image {Ico\\32\\Writing\\Papers\\Sheet.ico} -2 -2} {_dezived_link}{link {";
  const std::string tail = "}} {Zu dieser Seite springen} }{b-}{_dezived_text}{CR}";
  const std::string help = "{CR}{_dezived_text}{b+}{image {Ico\\32\\Computer\\Signs\\Help.ico} -1 -1} ";
  const std::string folder = "{image {Ico\\32\\Computer\\Folders\\Generic.ico} -2 -2} ";
  // A page is indented by five blanks per level: Entry below Same has 10, leaf below alpha and Sub
  // has 15, end has 20. Going back up writes a heading with an empty name, as before Top and
  // before leaf. The page shown, B2, gets the bold mark, and _hidden gets no row.
  const std::string expected =
      "     " + sheet + "Intro} {NAV.GOTO {in" + tail +                      //
      help + "Same{b-}{CR}" +                                                 //
      "          " + sheet + "Entry} {NAV.GOTO {A" + tail +                   //
      "          {b+}" + sheet + "Entry} {NAV.GOTO {B2" + tail +              //
      "          " + sheet + "Entry} {NAV.GOTO {B1" + tail +                  //
      help + "{b-}{CR}" +                                                     //
      "     " + sheet + "Top} {NAV.GOTO {top" + tail +                        //
      help + "alpha{b-}{CR}" +                                                //
      "{_dezived_text}{b+}     " + folder + "Sub{b-}{CR}" +                   //
      "{_dezived_text}{b+}          " + folder + "Deeper{b-}{CR}" +           //
      "                    " + sheet + "end} {NAV.GOTO {deep" + tail +        //
      "{_dezived_text}{b+}          " + folder + "{b-}{CR}" +                 //
      "               " + sheet + "leaf} {NAV.GOTO {low" + tail;
  EXPECT_EQ(h->indexText(), expected);
}

TEST_F(Hypertext, ExpansionReplacesDefinitionsListsAndLineBreaksAndAlwaysEnds) {
  struct Case {
    const char* source;
    const char* text;
    const char* expanded;
    std::vector<std::string> events;
  };
  // Results are expanded again: {A} matches a without regard to case and becomes {b}x, then {b}
  // becomes y, giving yx. A line feed leaves nothing behind, and an unknown name stays as written.
  // A definition that contains itself ends with one ERROR event carrying the id of the page shown.
  const std::vector<Case> cases = {
      {"DEFINE a {b}x; DEFINE b y", "<{A}>", "<yx>", {}},
      {"DEFINE a 1", "{a}{CR}{cr}\n{unknown}", "1\r\r{unknown}", {}},
      {"DEFINE idx {INDEX}", "[{idx}]",
       "[     {b+}{image {Ico\\32\\Writing\\Papers\\Sheet.ico} -2 -2} {_dezived_link}{link {T} {NAV.GOTO {P}} "
       "{Zu dieser Seite springen} }{b-}{_dezived_text}\r]",
       {}},
      {"DEFINE loop {loop}", "{loop}", "{loop}", {"ERROR Definition loop | P"}},
      {"DEFINE grow {grow}{grow}", "{grow}", nullptr, {"ERROR Definition loop | P"}},
      {"DEFINE x {CR}{y}; DEFINE y .", "{X}", "\r.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto h = engine(c.source + std::string("; PAGE P T b"));
    h->NOUPDATE = true;
    h->letPAGE("P");
    log.take();
    const std::string out = h->expand(c.text);
    // For the growing definition the exact text is left open; its length limit and its event are
    // still checked.
    if (c.expanded != nullptr) EXPECT_EQ(out, c.expanded);
    EXPECT_LE(out.size(), cls_Hypertext::kMaxExpandedLength);
    EXPECT_EQ(log.take(), c.events);
  }
}

}  // namespace
}  // namespace zrv::stavik
