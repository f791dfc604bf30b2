// Link files; see ShellLinkFile.h.
#include "classlib/system/ShellLinkFile.h"

#include "platform/Text.h"

namespace zrv::stavik::mdl_Shell {
namespace {

constexpr std::string_view kGroup = "[ZRV Shell Link]";
constexpr size_t kMaxLinkFile = 64 * 1024;

// The text becomes UTF-8 first and the switch then looks at single bytes. In UTF-8 every byte of a
// multi-byte character is 0x80 or above, so none of them can be mistaken for a backslash or a
// control character.
std::string escapeValue(std::string_view ansi) {
  std::string out;
  for (const char ch : toUtf8(ansi)) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += ch;
    }
  }
  return out;
}

// An unknown escape keeps its backslash, so a hand-written Windows path ("C:\Tools") still reads.
std::string unescapeValue(std::string_view stored) {
  std::string utf8;
  for (size_t i = 0; i < stored.size(); ++i) {
    const char ch = stored[i];
    // A backslash at the very end has no second character to read and is kept as text.
    if (ch != '\\' || i + 1 == stored.size()) {
      utf8 += ch;
      continue;
    }
    switch (stored[i + 1]) {
      case '\\': utf8 += '\\'; ++i; break;
      case 'n': utf8 += '\n'; ++i; break;
      case 'r': utf8 += '\r'; ++i; break;
      case 't': utf8 += '\t'; ++i; break;
      // The index stays on the backslash here, so the next round handles the second character by
      // itself: "\T" gives a backslash and then "T".
      default: utf8 += ch;
    }
  }
  return fromUtf8(utf8);
}

std::string_view linkTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string hFormatLink(const LinkFile& link) {
  std::string text(kGroup);
  text += "\nVersion=1\nTarget=";
  text += escapeValue(link.target);
  text += "\nArguments=";
  text += escapeValue(link.arguments);
  text += '\n';
  return text;
}

std::optional<LinkFile> hParseLink(std::string_view text) {
  if (text.size() > kMaxLinkFile) return std::nullopt;
  bool inGroup = false;
  std::optional<std::string> version;
  std::optional<std::string> target;
  std::string arguments;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A CR at this place belongs to a CRLF line end. One that is part of a value was stored as
    // "\r" and is not touched.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The trimmed view serves the tests for blank, comment and group lines; the value is cut from
    // the untrimmed line further down.
    const std::string_view bare = linkTrimmed(line);
    if (bare.empty() || bare.front() == '#') continue;
    if (!inGroup) {
      if (bare != kGroup) return std::nullopt;
      inGroup = true;
      continue;
    }
    if (bare.front() == '[') break;  // a later group is not ours to read
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = linkTrimmed(line.substr(0, eq));
    // Values are taken as written, blanks included: arguments may begin or end with one.
    const std::string_view value = line.substr(eq + 1);
    if (key == "Version")
      version = std::string(linkTrimmed(value));
    else if (key == "Target")
      target = unescapeValue(value);
    else if (key == "Arguments")
      arguments = unescapeValue(value);
  }
  // The version is compared as text, so "01" is refused, and an unset version also differs from
  // "1". A Target line with nothing after the "=" passes, and a missing Arguments line leaves the
  // arguments empty.
  if (!inGroup || version != "1" || !target) return std::nullopt;
  return LinkFile{std::move(*target), std::move(arguments)};
}

}  // namespace zrv::stavik::mdl_Shell
