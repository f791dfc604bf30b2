/*
 * Pins down how a command line is split into a program name and arguments, and how such a list is
 * joined into a line again. A table fixes the results of split, whose rules for the first word
 * differ from those for the rest, and fixed strings do the same for join and quote. A random run
 * then passes the output of join to split and expects the same list back.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/Error.h"

namespace zrv::cmdline {
namespace {

using List = std::vector<std::string>;

TEST(CommandLine, SplitTable) {
  struct Case {
    const char* name;
    std::string line;
    List args;
  };
  const Case cases[] = {
      {"empty line gives no program", "", {}},
      {"blanks only give no program", " \t ", {}},
      {"program alone", "prog", {"prog"}},
      {"runs of blanks separate once, trailing ones add nothing", "  prog  a \t b  ", {"prog", "a", "b"}},
      {"quoted program name with spaces", "\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
      {"backslash before a quote is literal in the program name", "\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
      {"quotes inside the program name are dropped", "C:\\a\" b\"\\x.exe c", {"C:\\a b\\x.exe", "c"}},
      {"quoted argument keeps its blanks", "p \"a b\"\tc", {"p", "a b", "c"}},
      {"quotes toggle within one argument", "p a\"b c\"d", {"p", "ab cd"}},
      {"empty quotes give empty arguments", "p \"\" \"\"", {"p", "", ""}},
      {"backslashes without a quote are literal", "p a\\\\b c\\", {"p", "a\\\\b", "c\\"}},
      {"one backslash and a quote give a literal quote", "p a\\\"b", {"p", "a\"b"}},
      {"two backslashes and a quote give one backslash and a toggle", "p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"three backslashes and a quote give a backslash and a quote", "p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"two quotes inside quotes give one and quoting stays on", "p \"a\"\"b c\"", {"p", "a\"b c"}},
      {"two quotes outside quotes open and close", "p a\"\"b", {"p", "ab"}},
      {"an open quote runs to the end", "p \"open arg", {"p", "open arg"}},
      {"other characters are plain", "p a\nb 'c d'", {"p", "a\nb", "'c", "d'"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.line), c.args) << c.name;
}

TEST(CommandLine, JoinQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(join({"C:\\Program Files\\x.exe", "plain", "a b", "", "x\"y", "tail\\", "sp ace\\", "\t"}),
            "\"C:\\Program Files\\x.exe\" plain \"a b\" \"\" \"x\\\"y\" tail\\ \"sp ace\\\\\" \"\t\"");
  EXPECT_EQ(join({""}), "\"\"");
  EXPECT_EQ(join({}), "");
  EXPECT_EQ(quote("a\\\\\"b"), "\"a\\\\\\\\\\\"b\"");  // two backslashes and a quote: 5 then the quote
}

TEST(CommandLine, ProgramNameWithAQuoteIsRefused) {
  try {
    // Inside a program name a backslash does not escape a quote and quotes are dropped, so no
    // spelling could carry this name through split.
    join({"bad\"name", "x"});
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::BadFileName);
  }
}

TEST(CommandLine, JoinAndSplitRoundTripOverRandomLists) {
  // The characters that matter to the rules, plus a 1252 letter and a plain one.
  const std::string argChars = "a \t\"\\\xE9";
  // Has no quote, which join refuses in a program name.
  const std::string programChars = "a \t\\\xE9";
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(20240611);
  auto draw = [&](const std::string& alphabet) {
    std::string s;
    size_t length = random() % 9;
    for (size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 5000; ++round) {
    // The list always has a program name, though it may be empty: join then writes a pair of
    // quotes, not an empty line, which would split into no program.
    List args{draw(programChars)};
    size_t count = random() % 5;
    for (size_t i = 0; i < count; ++i) args.push_back(draw(argChars));
    std::string line = join(args);
    ASSERT_EQ(split(line), args) << "line: [" << line << "]";
  }
}

}  // namespace
}  // namespace zrv::cmdline
