// The three text stages of the script scrambler, as plain functions over one script.
//
// A script is turned into one shipping line in three passes: the line stage (cleaning, directives,
// line comments, joining), the block stage (block comments, blanks after punctuation) and the
// identifier stage (the script's own names renamed). The stages recognise string literals only by
// their quotes and know no regular-expression literals; renaming is obfuscation, not protection.
//
// The stages work on `Script` text: 1252 bytes widened to 16 bits, so that the three markers the
// stages pass among themselves (an escaped double quote, the start and the end of an export block)
// are values no source byte can take; a script holding bytes 253 to 255 comes out with them as
// they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zrv::tambrel {

using Script = std::u16string;

// Markers above the byte range.
inline constexpr char16_t kEscapedQuote = 0x100;
inline constexpr char16_t kExportStart = 0x101;
inline constexpr char16_t kExportEnd = 0x102;

// Progress of a stage: `start` once with the stage's label and the upper end of its range (the
// range starts at 1; it is 0 for an empty text), `step` at every position that is a multiple of
// 100. A `step` answering false stops the stage, which then throws `StageStopped`.
class StageProgress {
 public:
  virtual ~StageProgress() = default;
  virtual void start(const std::string& label, size_t last) = 0;
  virtual bool step(size_t position) = 0;
};

struct StageStopped {};

// Widens the file's bytes, every backslash followed by a double quote becoming kEscapedQuote.
Script protectEscapedQuotes(const std::string& text);
// Narrows the result, kEscapedQuote becoming the backslash and the double quote again.
std::string restoreEscapedQuotes(const Script& text);

// The text cut into lines at CR and LF, except inside double-quoted strings (quotes in comments and
// single-quoted strings do not count); no empty pieces.
std::vector<Script> splitLines(const Script& text);

struct LineStageResult {
  Script line;                          // the joined line
  std::vector<std::string> directives;  // names of "//#no-scramble:" lines, in order
};
LineStageResult lineStage(std::vector<Script> lines, StageProgress* progress = nullptr);

Script blockStage(const Script& line, StageProgress* progress = nullptr);

// The names met and their replacements, in order of entry. A name keeps the replacement of its
// first entry.
class RenameTable {
 public:
  void add(const std::string& name, const std::string& replacement);
  // The entry's replacement, or nullptr.
  const std::string* find(const std::string& name) const;
  size_t count() const { return names_.size(); }
  const std::string& name(size_t index) const { return names_[index]; }
  const std::string& replacement(size_t index) const { return replacements_[index]; }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> replacements_;
  std::unordered_map<std::string, size_t> first_;
};

// The generator of new names draws from the run time's shared generator (platform/Random), which
// the run seeds once from the time of day and tests seed with a fixed number.
char randomLower();
char randomUpper();
char randomDigit();  // "0" to "8"
std::string newName();
// True when the text equals its upper-case form (digits, "_" and the empty text too).
bool isUcase(const std::string& text);
// A name qualifies when it is "v", "h" or "p" alone or followed by a character that upper-casing
// leaves unchanged.
bool qualifies(const std::string& name);
// The text to write for one identifier, entering a new pair when a qualifying name is new.
std::string scrambleName(RenameTable& table, const std::string& name);

Script identifierStage(const Script& line, RenameTable& table, StageProgress* progress = nullptr);

// The three stages in order over a whole file, as the program runs them: escaped quotes protected,
// lines split, line stage, directive names entered with themselves as replacement, block stage,
// identifier stage, escaped quotes restored. The result is one line without a line end.
std::string scramble(const std::string& text, RenameTable& table, StageProgress* progress = nullptr);

}  // namespace zrv::tambrel
