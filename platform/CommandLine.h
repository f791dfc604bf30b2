// Windows command lines, split into argument lists and built from them.
//
// Components build command lines as one text ("C:\Tools\x.exe /s "a b.txt"") because that is what
// the original platform starts programs with. We never hand such a text to a shell: it is split
// into an argument list by the platform's own rules and the list is started directly, so a space,
// quote or shell character inside an argument stays data. The rules, as the platform's C runtime
// applies them:
//
// - Space and tab separate; leading ones are skipped, trailing ones add no argument.
// - The program name (the first element) ends at the first space or tab outside quotes; quotes
//   switch quoting on and off and are dropped; backslashes are always literal there. A program name
//   therefore cannot contain a quote.
// - In the other arguments a quote switches quoting on and off and is dropped. Backslashes are
//   literal unless a quote follows them: 2n backslashes and a quote give n backslashes and the quote
//   switches quoting; 2n+1 backslashes and a quote give n backslashes and a literal quote.
// - Inside quotes, two quotes in a row give one literal quote and quoting stays on (the rule of the
//   runtime's newer versions; older ones switched quoting off after the pair).
// - An empty text gives an empty list; "" gives an empty argument.
//
// quote() and join() produce texts that split() turns back into exactly the same list, for every
// argument (empty, with spaces, tabs, quotes, trailing backslashes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zrv::cmdline {

// The argument list of a command line; the first element is the program name.
std::vector<std::string> split(std::string_view commandLine);

// One argument (not the program name) in command-line form: unchanged when it needs no quoting,
// else in quotes with quotes and the backslashes before them escaped.
std::string quote(std::string_view arg);
// The program name in command-line form: in quotes when empty or holding a space or tab. Raises
// BadFileName (52) for a name with a quote, which no command line can carry.
std::string quoteProgram(std::string_view program);
// The command line of a list: the quoted program name and arguments joined by single spaces.
std::string join(const std::vector<std::string>& args);

}  // namespace zrv::cmdline
