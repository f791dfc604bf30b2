/*
 * Turns a command line into a list of arguments and back. split() reads the program name by its
 * own simpler rules and then the arguments in a loop; join() mirrors this by using quoteProgram()
 * for the first element and quote() for the others. A change to the escaping on one side needs the
 * matching change on the other.
 */
#include "platform/CommandLine.h"

#include "platform/Error.h"

namespace zrv::cmdline {
namespace {

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && isBlank(line[i])) ++i;
  if (i == n) return args;

  // Program name: quotes toggle, nothing escapes.
  {
    std::string program;
    bool quoted = false;
    for (; i < n && (quoted || !isBlank(line[i])); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        program += line[i];
      }
    }
    args.push_back(std::move(program));
  }

  for (;;) {
    while (i < n && isBlank(line[i])) ++i;
    if (i == n) break;
    std::string arg;
    bool quoted = false;
    // A quote that is never closed makes the argument run to the end of the text, blanks included.
    while (i < n && (quoted || !isBlank(line[i]))) {
      char c = line[i];
      if (c == '\\') {
        size_t start = i;
        while (i < n && line[i] == '\\') ++i;
        size_t count = i - start;
        if (i < n && line[i] == '"') {
          // Three backslashes and a quote give 3 / 2 = 1 backslash and, as 3 is odd, a literal
          // quote that is consumed here. Two give one backslash and leave the quote to switch
          // quoting.
          arg.append(count / 2, '\\');
          if (count % 2 == 1) {
            arg += '"';
            ++i;
          }
          // With an even count the quote is handled as an ordinary quote next round.
        } else {
          arg.append(count, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    // Pushed even when empty, which is how a bare pair of quotes becomes an empty argument.
    args.push_back(std::move(arg));
  }
  return args;
}

std::string quote(std::string_view arg) {
  // Backslashes alone need no quoting, because split() takes them literally unless a quote
  // follows.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
  std::string out;
  out.reserve(arg.size() + 2);
  out += '"';
  // Length of the run of backslashes just before the current position; any other character resets
  // it.
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      // The n backslashes already written become 2n+1, so the quote after them is literal.
      out.append(backslashes + 1, '\\');
      out += '"';
      backslashes = 0;
      continue;
    } else {
      backslashes = 0;
    }
    out += c;
  }
  // Backslashes before the closing quote are doubled so the quote stays a quote.
  out.append(backslashes, '\\');
  out += '"';
  return out;
}

std::string quoteProgram(std::string_view program) {
  // Refused because split() drops every quote in a program name and has no escape for one.
  if (program.find('"') != std::string_view::npos) raise(err::BadFileName, program);
  if (!program.empty() && program.find_first_of(" \t") == std::string_view::npos) {
    return std::string(program);
  }
  std::string out;
  out.reserve(program.size() + 2);
  out += '"';
  out += program;
  out += '"';
  return out;
}

std::string join(const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    out += i == 0 ? quoteProgram(args[i]) : quote(args[i]);
  }
  return out;
}

}  // namespace zrv::cmdline
