/*
 * Turns script text into calls on a stage: runScript cuts the text into lines and runLine
 * interprets one line at a time against a MovieState that the caller owns. What a line leaves in
 * that state, such as the base or a glide's end point, carries over to later lines, so the lines
 * must run in order on the same state. EndOfScript from runLine only means that the line is done;
 * the two other results end the loop.
 */
#include "tools/movieplayer/MovieScript.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "classlib/strings/cls_StringParse.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace zrv::wendry {

namespace {

std::string_view trimmed(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string word(const std::vector<std::string>& words, size_t number) {
  return number >= 1 && number <= words.size() ? words[number - 1] : std::string();
}

}  // namespace

// The sign is taken by hand because std::from_chars accepts no leading plus. Text after the number
// is ignored, so "-12.5px" gives -12.5, while "+-5" gives 0.
double plainNumber(std::string_view word) {
  size_t i = 0;
  while (i < word.size() && (word[i] == ' ' || word[i] == '\t')) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  // Only a digit, or a point before a digit, starts a number (no "inf", "nan" or hex forms).
  const size_t start = i;
  if (!(i < word.size() && (isDigit(word[i]) || (word[i] == '.' && i + 1 < word.size() && isDigit(word[i + 1])))))
    return 0;
  double value = 0;
  const auto [end, ec] = std::from_chars(word.data() + start, word.data() + word.size(), value,
                                         std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  (void)end;
  return negative ? -value : value;
}

int32_t wholeNumber(double value) {
  const double r = numtext::roundHalfEven(value);
  // The negated comparison also catches NaN, which must not reach the cast below. Halves go to the
  // even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

std::vector<std::string> commandWords(std::string_view line) {
  std::vector<std::string> words;
  auto parts = stavik::cls_StringParse::complex(line, " ", "[", "]", "\"");
  words.reserve(static_cast<size_t>(parts->count()));
  for (int32_t i = 1; i <= parts->count(); ++i) words.push_back(parts->ITEM(i));
  return words;
}

ShowEnd runLine(std::string_view raw, const std::string& folder, MovieState& state, MovieStage& stage) {
  const std::string_view line = trimmed(raw);
  if (!state.pendingLabel.empty()) {
    // Dropped lines include END and RES. Once matched, the label line itself falls through and
    // does nothing, since no command name ends in a colon.
    if (upper(std::string(line)) != upper(state.pendingLabel) + ":") return ShowEnd::EndOfScript;
    state.pendingLabel.clear();
  }
  if (line.empty() || line.front() == '#') return ShowEnd::EndOfScript;
  const std::vector<std::string> words = commandWords(line);
  if (words.empty()) return ShowEnd::EndOfScript;
  const std::string command = upper(words[0]);
  if (command == "GOTO") {
    state.pendingLabel = word(words, 2);
  } else if (command == "ON") {
    if (upper(word(words, 2)) != "RES") return ShowEnd::EndOfScript;
    const bool fits = plainNumber(word(words, 3)) == stage.screenWidth() &&
                      plainNumber(word(words, 4)) == stage.screenHeight();
    if (fits && upper(word(words, 5)) == "GOTO") state.pendingLabel = word(words, 6);
  } else if (command == "RES") {
    // With four or more words the second pair counts: "RES 1024 768 800 600" sets the base to 800
    // by 600, and so does "RES 800 600". A missing word reads as 0.
    const bool withBase = words.size() >= 4;
    state.baseX = wholeNumber(plainNumber(word(words, withBase ? 4 : 2)));
    state.baseY = wholeNumber(plainNumber(word(words, withBase ? 5 : 3)));
  } else if (command == "SIMPLE") {
    MovieStep step;
    // A glide starts where the last one ended unless the line says otherwise, and -1 keeps that
    // start coordinate. After an end point of (100, 200), "SIMPLE a.bmp b.wav 3 -1 50 300" runs
    // from (100, 50) to (300, 200).
    state.from = state.to;
    if (words.size() >= 5 && plainNumber(words[4]) != -1) state.from.x = plainNumber(words[4]);
    if (words.size() >= 6 && plainNumber(words[5]) != -1) state.from.y = plainNumber(words[5]);
    if (words.size() >= 7) state.to.x = plainNumber(words[6]);
    if (words.size() >= 8) state.to.y = plainNumber(words[7]);
    step.picture = folder + std::string(trimmed(word(words, 2)));
    if (words.size() >= 3) step.sound = folder + std::string(trimmed(words[2]));
    step.seconds = words.size() >= 4 ? plainNumber(words[3]) : 5;
    step.from = state.from;
    step.to = state.to;
    step.baseX = state.baseX;
    step.baseY = state.baseY;
    if (!stage.playStep(step)) return ShowEnd::Stopped;
  } else if (command == "END") {
    return ShowEnd::EndCommand;
  }
  return ShowEnd::EndOfScript;
}

ShowEnd runScript(std::string_view text, const std::string& folder, MovieState& state, MovieStage& stage) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const ShowEnd result = runLine(text.substr(pos, end - pos), folder, state, stage);
    if (result != ShowEnd::EndOfScript) return result;
    pos = end;
    // CR LF is consumed as one break; each pass moves past at least one character, so the loop
    // ends.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return ShowEnd::EndOfScript;
}

}  // namespace zrv::wendry
