// Find and replace on plain text; see WordText.h.
#include "servers/word/WordText.h"

#include "platform/Text.h"

namespace zrv::word {

namespace {

// Searches and replaces bytes by testing one position after another. find and replaceAll both rely
// on matchesAt, which applies the case and whole-word options, so they agree on what counts as an
// occurrence. find chooses the range and direction and leaves the walk to scan, while replaceAll
// makes its own forward pass into a new string. The search text must already be decoded;
// replacement codes are decoded again for each hit.
bool wordCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C ||
         c == 0x9E || c == 0x9F;
}

bool matchesAt(std::string_view text, std::string_view what, size_t pos, const FindOptions& o) {
  if (pos + what.size() > text.size()) return false;
  const std::string_view part = text.substr(pos, what.size());
  if (o.matchCase ? part != what : !equalsNoCase(part, what)) return false;
  if (o.wholeWord) {
    if (pos > 0 && wordCharacter(static_cast<unsigned char>(text[pos - 1]))) return false;
    const size_t after = pos + what.size();
    if (after < text.size() && wordCharacter(static_cast<unsigned char>(text[after]))) return false;
  }
  return true;
}

std::optional<size_t> scan(std::string_view text, std::string_view what, size_t from, size_t to, bool forward,
                           const FindOptions& o) {
  // Without this the unsigned subtraction below would wrap when the searched text is longer than
  // the document.
  if (what.size() > text.size()) return std::nullopt;
  const size_t last = text.size() - what.size();
  if (forward) {
    for (size_t p = from; p <= last && p < to; ++p)
      if (matchesAt(text, what, p, o)) return p;
  } else {
    // Backward: occurrences that end at or before `to`, the nearest first, not before `from`.
    if (to < what.size()) return std::nullopt;
    // Counts down with the decrement inside the test, so position 0 is still tried and the
    // unsigned p is not used after it wraps. For "abc" in "abcabc" with to 5, the start is min(3,
    // 2) + 1 = 3, and positions 2, 1 and 0 are tried.
    for (size_t p = std::min(last, to - what.size()) + 1; p-- > from;)
      if (matchesAt(text, what, p, o)) return p;
  }
  return std::nullopt;
}

std::string decode(std::string_view codes, std::string_view lineBreak, const std::string_view* found) {
  std::string out;
  out.reserve(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    const char c = codes[i];
    if (c != '^' || i + 1 >= codes.size()) {
      out += c;
      continue;
    }
    const char k = codes[i + 1];
    if (k == '^') {
      out += '^';
    } else if (k == 't') {
      out += '\t';
    } else if (k == 'l' || k == 'p') {
      out += lineBreak;
    } else if (k == '&' && found) {
      out += *found;
    } else {
      // Only the caret is written and i is not moved further, so the next character goes through
      // the loop on its own. In search text "^&" ends up here.
      out += c;
      continue;
    }
    ++i;
  }
  return out;
}

}  // namespace

std::string decodeFindText(std::string_view codes, std::string_view lineBreak) {
  return decode(codes, lineBreak, nullptr);
}

std::string decodeReplacement(std::string_view codes, std::string_view lineBreak, std::string_view found) {
  return decode(codes, lineBreak, &found);
}

std::optional<Span> find(std::string_view text, std::string_view what, size_t from, const FindOptions& options) {
  if (what.empty()) return std::nullopt;
  from = std::min(from, text.size());
  std::optional<size_t> at = options.forward ? scan(text, what, from, text.size() + 1, true, options)
                                             : scan(text, what, 0, from, false, options);
  if (!at && options.wrap) {
    at = options.forward ? scan(text, what, 0, from, true, options)
                         : scan(text, what, from, text.size(), false, options);
  }
  if (!at) return std::nullopt;
  return Span{*at, *at + what.size()};
}

size_t replaceAll(std::string& text, std::string_view what, std::string_view replacementCodes,
                  std::string_view lineBreak, size_t from, const FindOptions& options) {
  if (what.empty()) return 0;
  std::string out;
  size_t count = 0;
  size_t pos = options.wrap ? 0 : std::min(from, text.size());
  out.append(text, 0, pos);
  while (pos < text.size()) {
    if (matchesAt(text, what, pos, options)) {
      // Taken from the document, not from what: when case is ignored and "cat" matches "Cat", the
      // code "^&" must give "Cat".
      const std::string_view found(text.data() + pos, what.size());
      out += decodeReplacement(replacementCodes, lineBreak, found);
      // Continues behind the match, so occurrences do not overlap: "aa" in "aaa" is replaced once.
      pos += what.size();
      ++count;
    } else {
      out += text[pos++];
    }
  }
  if (count > 0) text = std::move(out);
  return count;
}

std::string lineBreakOf(std::string_view text) {
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find('\n') != std::string_view::npos) return "\n";
  return "\r\n";
}

}  // namespace zrv::word
