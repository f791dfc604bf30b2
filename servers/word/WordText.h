// The text side of the word-processor server: a plain-text document with find and replace as
// the automation interface describes them (codes "^^", "^t", "^l", "^p", "^&"; case and whole
// words; forward or backward; continuing at the other end). Kept apart from the automation
// classes so it can be tested and fuzzed directly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zrv::word {

struct FindOptions {
  bool matchCase = false;
  bool wholeWord = false;
  bool forward = true;
  bool wrap = true;  // continue at the other end when the end is reached
};

struct Span {
  size_t start = 0;
  size_t end = 0;
};

// The text a find code stands for in a document whose line break is lineBreak: "^^" a caret,
// "^t" a tab, "^l" and "^p" the line break; any other caret stays as it is.
std::string decodeFindText(std::string_view codes, std::string_view lineBreak);
// The same for a replacement, where "^&" stands for the text found.
std::string decodeReplacement(std::string_view codes, std::string_view lineBreak, std::string_view found);

// The first occurrence of what (already decoded) from position from on (forward) or before it
// (backward), continuing at the other end when wrap is set; none for an empty what.
std::optional<Span> find(std::string_view text, std::string_view what, size_t from, const FindOptions& options);

// Replaces every occurrence (forward from the start, or from `from` to the end without wrap);
// answers how many were replaced.
size_t replaceAll(std::string& text, std::string_view what, std::string_view replacementCodes,
                  std::string_view lineBreak, size_t from, const FindOptions& options);

// "\r\n" when the text has it, else "\n" when it has that, else the platform's "\r\n".
std::string lineBreakOf(std::string_view text);

}  // namespace zrv::word
