/*
 * Turns a script into a single line by handing one text through three stages, with scramble() as
 * the driver. Escaped double quotes first become markers, so that quotes can be counted without
 * looking at backslashes, and turn back into two characters at the very end. The line stage
 * removes line comments before it joins the lines, since a "//" left in the joined text would
 * swallow what follows. The block stage then works on the joined text, where a block comment may
 * span former lines, and the identifier stage renames last, when no comment is left to read. The
 * rename table is the state shared with the caller: directive names have to be in it before
 * renaming starts.
 */
#include "tools/scrambler/ScramblerStages.h"

#include <algorithm>

#include "platform/Random.h"

namespace zrv::tambrel {

namespace {

constexpr char16_t kBlank = u' ';
constexpr size_t kStepEvery = 100;

// Plain ASCII letters, digits and "_" make up a name, so the later cast to char loses nothing. A
// "$" ends a name: in "$vName" the "$" is copied and "vName" is looked up by itself.
bool isIdentifierChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

Script trimBlanks(const Script& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == kBlank) ++first;
  while (last > first && text[last - 1] == kBlank) --last;
  return text.substr(first, last - first);
}

Script withoutBlanks(const Script& text) {
  Script out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c != kBlank) out += c;
  }
  return out;
}

Script widen(std::string_view text) {
  Script out;
  out.reserve(text.size());
  // The step through unsigned char matters where char is signed: byte 0xE4 would otherwise widen
  // to 0xFFE4, and narrowing drops values from 0x100 up.
  for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

bool startsWith(const Script& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

void reportStart(StageProgress* progress, const char* label, size_t last) {
  if (progress != nullptr) progress->start(label, last);
}

void reportStep(StageProgress* progress, size_t position) {
  // The exception leaves the running stage and scramble() with it, so no half-finished line is
  // returned. A text with fewer than 100 positions never asks and cannot be stopped this way.
  if (progress != nullptr && position % kStepEvery == 0 && !progress->step(position)) throw StageStopped{};
}

// Where a line stands between its characters, by the block stage's rules: quotes open and close
// strings of their own kind, "/*" and "*/" a block comment; escapes are not read (escaped double
// quotes are markers by now). Only a block comment goes on past a line's end, as it does in the
// joined text.
enum class Where { Code, Block, Double, Single };

Where advance(Where where, const Script& line, size_t& i) {
  const char16_t c = line[i];
  // The 0 stands for "nothing follows", so a slash or star at the very end forms no pair.
  const char16_t next = i + 1 < line.size() ? line[i + 1] : 0;
  switch (where) {
    case Where::Code:
      if (c == u'"') return Where::Double;
      if (c == u'\'') return Where::Single;
      if (c == u'/' && next == u'*') {
        ++i;
        return Where::Block;
      }
      return Where::Code;
    case Where::Block:
      if (c == u'*' && next == u'/') {
        ++i;
        return Where::Code;
      }
      return Where::Block;
    case Where::Double:
      return c == u'"' ? Where::Code : Where::Double;
    case Where::Single:
      return c == u'\'' ? Where::Code : Where::Single;
  }
  return where;
}

// TABs go where they are layout; inside string literals they are part of the value.
Script withoutLayoutTabs(const Script& line, bool inBlock) {
  Script out;
  out.reserve(line.size());
  Where where = inBlock ? Where::Block : Where::Code;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool inString = where == Where::Double || where == Where::Single;
    const size_t at = i;
    where = advance(where, line, i);
    for (size_t k = at; k <= i; ++k) {
      if (line[k] != u'\t' || inString) out += line[k];
    }
  }
  return out;
}

// The position of the first "//" that stands in code, or npos; `inBlock` carries a block comment
// open at the end of the kept part into the next line.
size_t lineCommentStart(const Script& line, bool& inBlock) {
  Where where = inBlock ? Where::Block : Where::Code;
  for (size_t i = 0; i < line.size(); ++i) {
    // Tested before advance(), which takes a slash followed by a slash for ordinary code and would
    // walk past the comment's start.
    if (where == Where::Code && line[i] == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
      inBlock = false;
      return i;
    }
    where = advance(where, line, i);
  }
  // Strings are not carried over: a quote left open on this line counts as closed when the next
  // one begins.
  inBlock = where == Where::Block;
  return Script::npos;
}

std::string narrow(const Script& text) { return restoreEscapedQuotes(text); }

}  // namespace

Script protectEscapedQuotes(const std::string& text) {
  Script out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      out += kEscapedQuote;
      ++i;
    } else {
      out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
  }
  return out;
}

std::string restoreEscapedQuotes(const Script& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == kEscapedQuote) {
      out += "\\\"";
    } else if (c < 0x100) {
      // What remains above the byte range, such as an export marker, has no byte to become and is
      // dropped.
      out += static_cast<char>(static_cast<unsigned char>(c));
    }
  }
  return out;
}

// Walks the text once, carrying the quote and comment state across line ends. "a;", CR, LF, CR,
// LF, "b" gives two pieces, "a;" and "b", because an empty piece is not stored.
std::vector<Script> splitLines(const Script& text) {
  std::vector<Script> pieces;
  Script piece;
  Where where = Where::Code;
  bool lineComment = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Only a double-quoted string keeps its line break. LF ends a line as CR does: scripts written
    // on this system end their lines with LF alone. Quotes in comments and in single-quoted
    // strings do not count, so a comment's stray quote cannot glue the following lines to it.
    if ((c == u'\r' || c == u'\n') && where != Where::Double) {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
      lineComment = false;
      // A single-quoted string ends with its line, while an open block comment goes on, so quotes
      // on its later lines still do not count.
      if (where == Where::Single) where = Where::Code;
      continue;
    }
    // The rest of a line comment bypasses advance(), which would otherwise take an apostrophe in
    // "don't" for the start of a string.
    if (lineComment) {
      piece += c;
      continue;
    }
    if (where == Where::Code && c == u'/' && i + 1 < text.size() && text[i + 1] == u'/') lineComment = true;
    const size_t at = i;
    where = advance(where, text, i);
    piece.append(text, at, i - at + 1);
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

LineStageResult lineStage(std::vector<Script> lines, StageProgress* progress) {
  static const Script kNoScramble = widen("//#no-scramble:");
  static const Script kExport = widen("//#export");
  static const Script kExp = widen("//#exp");
  static const Script kEndExp = widen("//#endexp");

  reportStart(progress, "Cutting invalid chars...", lines.size());
  LineStageResult result;
  bool inBlock = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    Script& line = lines[i];
    // Line breaks can still be here, kept by splitLines() inside double-quoted strings; removing
    // them is what makes the result one line.
    std::erase_if(line, [](char16_t c) { return c == u'\r' || c == u'\n' || c == u'\b'; });
    line = trimBlanks(withoutLayoutTabs(line, inBlock));

    // Directives are compared with their blanks removed, so "// #exp" is recognised like "//#exp".
    const Script compact = withoutBlanks(line);
    if (startsWith(compact, kNoScramble)) {
      // The first colon is the directive's own, as nothing but blanks can stand between the
      // characters before it. Everything after it is one name: "//#no-scramble: vName" enters
      // "vName".
      const size_t colon = line.find(u':');
      result.directives.push_back(narrow(trimBlanks(line.substr(colon + 1))));
      // A directive is a comment, also when blanks stand between its slashes.
      line.clear();
    }
    // The marker has to replace the line before the comment cut below, which would remove the
    // directive as an ordinary "//" comment.
    if (compact == kExport || compact == kExp) {
      line = Script(1, kExportStart);
    } else if (compact == kEndExp) {
      line = Script(1, kExportEnd);
    }
    // A line comment is cut at its first "//" in code, so "//" inside strings (web addresses) and
    // quotes inside the comment both leave the rest of the script alone once the lines are joined.
    const size_t cut = lineCommentStart(line, inBlock);
    if (cut != Script::npos) line.resize(cut);
    reportStep(progress, i + 1);
  }
  size_t total = 0;
  for (const Script& line : lines) total += line.size() + 1;
  result.line.reserve(total);
  for (const Script& line : lines) {
    result.line += line;
    // The blank takes the place of the line end and keeps words apart: "var" and "x" on two lines
    // become "var x ".
    result.line += kBlank;
  }
  return result;
}

// Decides for each character whether it stays, looking at its neighbours on both sides. "a = 1; b"
// becomes "a =1;b": the blanks after "=" and ";" go, the one before "=" stays. Inside strings
// nothing is removed.
Script blockStage(const Script& text, StageProgress* progress) {
  static constexpr std::u16string_view kPunctuation = u";)}{(= ";
  auto isPunctuation = [](char16_t c) { return kPunctuation.find(c) != std::u16string_view::npos; };

  reportStart(progress, "Cutting block comments...", text.size());
  Script out;
  out.reserve(text.size());
  Where where = Where::Code;
  bool hasPrev = false;  // prev empty at the first position and after a dropped character
  char16_t prev = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    bool hasCurrent = true;
    const char16_t current = text[i];
    const bool hasNext = i + 1 < text.size();
    const char16_t next = hasNext ? text[i + 1] : 0;
    bool skipNext = false;
    // In a run of blanks each one that has another behind it is dropped, so the last is left to be
    // judged by the rule on punctuation.
    if (where == Where::Code && current == kBlank && hasNext && next == kBlank) hasCurrent = false;
    switch (where) {
      case Where::Code:
        if (hasCurrent && current == kBlank && hasPrev && isPunctuation(prev)) hasCurrent = false;
        if (hasNext && next == kBlank && hasCurrent && isPunctuation(current)) skipNext = true;
        if (hasCurrent && current == u'"') {
          where = Where::Double;
        } else if (hasCurrent && current == u'\'') {
          where = Where::Single;
        } else if (hasCurrent && current == u'/' && hasNext && next == u'*') {
          where = Where::Block;
          hasCurrent = false;
        }
        break;
      case Where::Block:
        if (current == u'*' && hasNext && next == u'/') {
          where = Where::Code;
          skipNext = true;
        }
        hasCurrent = false;
        break;
      case Where::Double:
        if (current == u'"') where = Where::Code;
        break;
      case Where::Single:
        if (current == u'\'') where = Where::Code;
        break;
    }
    if (hasCurrent) out += current;
    // After a dropped character the next one counts as having no predecessor. As the blank is
    // itself in kPunctuation, the last blank of a run would otherwise go too, and "var   x" would
    // become "varx".
    hasPrev = hasCurrent;
    prev = current;
    reportStep(progress, i + 1);
    if (skipNext) {
      ++i;
      // The skipped character is reported as well, or a multiple of 100 falling on it would be
      // missed.
      reportStep(progress, i + 1);
    }
  }
  return trimBlanks(out);
}

void RenameTable::add(const std::string& name, const std::string& replacement) {
  // The index is taken before the lists grow, and try_emplace leaves an earlier entry alone. A
  // repeated name still lengthens the lists, so count() counts entries, not different names.
  first_.try_emplace(name, names_.size());
  names_.push_back(name);
  replacements_.push_back(replacement);
}

// The pointer leads into a vector that a later add() may move, so copy the text before adding
// anything.
const std::string* RenameTable::find(const std::string& name) const {
  const auto it = first_.find(name);
  return it == first_.end() ? nullptr : &replacements_[it->second];
}

namespace {

int draw(int n) {
  const int value = static_cast<int>(random::next() * static_cast<float>(n));
  // Keeps the result at n - 1 should the product reach n; draw(26) gives 0 to 25.
  return std::clamp(value, 0, n - 1);
}

}  // namespace

char randomLower() { return static_cast<char>('a' + draw(26)); }
char randomUpper() { return static_cast<char>('A' + draw(26)); }
char randomDigit() { return static_cast<char>('0' + draw(9)); }

// Nine characters, the first a letter, because a JavaScript name cannot begin with a digit.
std::string newName() {
  std::string name(1, randomLower());
  for (int i = 0; i < 8; ++i) {
    switch (draw(3)) {
      case 0:
        name += randomLower();
        break;
      case 1:
        name += randomUpper();
        break;
      default:
        name += randomDigit();
        break;
    }
  }
  return name;
}

bool isUcase(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool qualifies(const std::string& name) {
  if (name.empty()) return false;
  const char first = name[0];
  if (first != 'v' && first != 'h' && first != 'p') return false;
  // For a one-letter name the substring starts exactly at the end and is empty, which isUcase()
  // accepts. So "v", "vName" and "h_1" qualify, "value" does not.
  return isUcase(name.substr(1, 1));
}

// A name entered by a directive is found with itself as replacement and comes back unchanged.
// Replacements go straight to the output and are not read again, so one that happens to qualify is
// not renamed a second time.
std::string scrambleName(RenameTable& table, const std::string& name) {
  if (!qualifies(name)) return name;
  if (const std::string* known = table.find(name)) return *known;
  table.add(name, newName());
  return *table.find(name);
}

// Collects the characters of a name in `pending` and writes it, renamed or not, as soon as a
// character comes that cannot belong to it. Strings and export blocks are copied as they stand.
Script identifierStage(const Script& text, RenameTable& table, StageProgress* progress) {
  enum class State { Code, Double, Single, Export };
  reportStart(progress, "Scrambling identifiers...", text.size());
  Script out;
  out.reserve(text.size());
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    out += widen(pending[0] >= '0' && pending[0] <= '9' ? pending : scrambleName(table, pending));
    pending.clear();
  };
  State state = State::Code;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t current = text[i];
    const bool hasNext = i + 1 < text.size();
    switch (state) {
      case State::Code:
        if (current == kBlank && hasNext && text[i + 1] == kBlank) break;  // the first of two blanks goes
        if (isIdentifierChar(current)) {
          pending += static_cast<char>(current);
          break;
        }
        flush();
        if (current == u'"') {
          state = State::Double;
        } else if (current == u'\'') {
          state = State::Single;
        } else if (current == kExportStart) {
          state = State::Export;
          break;
        }
        out += current;
        break;
      // Only the end marker leaves this state. Quotes are not tracked here, and a block that is
      // never closed copies the rest of the text without renaming.
      case State::Export:
        if (current == kExportEnd) {
          state = State::Code;
          break;
        }
        out += current;
        break;
      case State::Single:
        if (current == u'\'') state = State::Code;
        out += current;
        break;
      case State::Double:
        if (current == u'"') state = State::Code;
        out += current;
        break;
    }
    reportStep(progress, i + 1);
  }
  // A name at the very end has no character after it that would have written it.
  flush();
  // Markers that changed no state were copied like text, for example an end marker without a
  // start, and are taken out here.
  std::erase_if(out, [](char16_t c) { return c == kExportStart || c == kExportEnd; });
  return out;
}

std::string scramble(const std::string& text, RenameTable& table, StageProgress* progress) {
  LineStageResult lines = lineStage(splitLines(protectEscapedQuotes(text)), progress);
  // Must come before the identifier stage, as the first entry for a name wins. For the same reason
  // a name already in the caller's table keeps its earlier replacement.
  for (const std::string& name : lines.directives) table.add(name, name);
  const Script blocks = blockStage(lines.line, progress);
  return restoreEscapedQuotes(identifierStage(blocks, table, progress));
}

}  // namespace zrv::tambrel
