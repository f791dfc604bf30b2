/*
 * Keeps formatted text and converts it from and to RTF. A document is one string of 1252 bytes
 * with CRLF line ends, a list of runs that give the character format from their start up to the
 * next run, and one paragraph format per paragraph, which is one more than there are line ends.
 * Edits cut the runs at both ends of a range, exchange what lies between and then merge equal
 * neighbours. The reader keeps a stack of group states and appends text, pictures and paragraph
 * ends to a document as it meets them. The writer goes through the runs and puts out what changes
 * between them.
 */
#include "platform/forms/RichText.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/Text.h"

namespace zrv::forms::rich {

// ---- Document -----------------------------------------------------------------------------------

Document::Document() {
  // There is at least one run and one paragraph even without text; other methods take front() and
  // back() of both lists unchecked.
  runs_.push_back(Run{});
  paras_.push_back(ParaFormat{});
}

uint16_t Document::fontIndex(std::string_view name) {
  // A font table of many entries asks once per entry: the index keeps that linear.
  if (auto it = fontIndex_.find(std::string(name)); it != fontIndex_.end()) return it->second;
  // The index has 16 bits. When the table is full, further names share font 0.
  if (fonts_.size() >= 0xFFFF) return 0;
  fonts_.emplace_back(name);
  const auto at = static_cast<uint16_t>(fonts_.size() - 1);
  fontIndex_.emplace(fonts_.back(), at);
  return at;
}

// A document without fonts has runs with index 0, so the lookup must answer something for an index
// outside the table.
const std::string& Document::fontName(uint16_t index) const {
  static const std::string kFallback = "Arial";
  return index < fonts_.size() ? fonts_[index] : kFallback;
}

int32_t Document::addPicture(PictureData picture) {
  // Held as shared constant data, so copies and slices of a document share the bytes.
  pictures_.push_back(std::make_shared<const PictureData>(std::move(picture)));
  return static_cast<int32_t>(pictures_.size() - 1);
}

// Finds the run that covers pos; a position past the end gives the last run. The hint is tested
// against the present runs before it is used, so an edit may leave it stale. Otherwise the run
// before the first one starting after pos is taken: with starts 0, 5, 9 and pos 7 that first one
// is index 2, so the answer is 1.
size_t Document::runAt(size_t pos) const {
  // Walks over the characters in order ask for the run of the last answer or the one after it.
  for (size_t i = runHint_; i < runs_.size() && i < runHint_ + 2; ++i)
    if (runs_[i].start <= pos && (i + 1 == runs_.size() || pos < runs_[i + 1].start)) return runHint_ = i;
  auto it = std::upper_bound(runs_.begin(), runs_.end(), pos, [](size_t p, const Run& r) { return p < r.start; });
  return runHint_ = it == runs_.begin() ? 0 : static_cast<size_t>(it - runs_.begin()) - 1;
}

// Built on demand: "a\r\nb" gives the starts 0 and 3. Code that adds or removes a line end must
// clear paraStartsValid_, or the old starts stay in use.
void Document::indexParagraphs() const {
  if (paraStartsValid_) return;
  paraStarts_.clear();
  paraStarts_.push_back(0);
  for (size_t at = text_.find("\r\n"); at != std::string::npos; at = text_.find("\r\n", at + 2))
    paraStarts_.push_back(at + 2);
  paraStartsValid_ = true;
}

size_t Document::paragraphAt(size_t pos) const {
  indexParagraphs();
  for (size_t i = paraHint_; i < paraStarts_.size() && i < paraHint_ + 2; ++i)
    if (paraStarts_[i] <= pos && (i + 1 == paraStarts_.size() || pos < paraStarts_[i + 1])) return paraHint_ = i;
  auto it = std::upper_bound(paraStarts_.begin(), paraStarts_.end(), pos);
  // The first start is 0, so the search cannot stop at the very beginning and the subtraction
  // holds.
  return paraHint_ = static_cast<size_t>(it - paraStarts_.begin()) - 1;
}

// An index past the last paragraph gives the end of the text, so paragraphStart(i + 1) serves as
// the end of paragraph i.
size_t Document::paragraphStart(size_t index) const {
  indexParagraphs();
  return index < paraStarts_.size() ? paraStarts_[index] : text_.size();
}

// Makes a run begin at pos and gives its index. At or past the end of the text it gives the number
// of runs, so two results always bound a range to erase. With starts 0 and 5 in nine characters,
// split(7) adds a run starting at 7 and returns 2.
size_t Document::split(size_t pos) {
  if (pos >= text_.size()) return runs_.size();
  const size_t i = runAt(pos);
  if (runs_[i].start == pos) return i;
  Run piece = runs_[i];
  piece.start = pos;
  runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(i) + 1, piece);
  return i + 1;
}

// Drops runs without characters and joins neighbours of one format. A run ends where the next
// begins, so leaving out the second of two equal runs is enough to join them. Picture runs are not
// joined, since each stands for its own picture.
void Document::normalise() {
  std::vector<Run> out;
  out.reserve(runs_.size());
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].start >= runEnd(i)) continue;  // empty
    if (!out.empty() && out.back().picture < 0 && runs_[i].picture < 0 && out.back().format == runs_[i].format)
      continue;
    out.push_back(runs_[i]);
  }
  if (out.empty()) {
    // An empty text keeps one run: the format the next typed character gets.
    Run keep = runs_.empty() ? Run{} : runs_.back();
    // A kept run without text must not point to a picture.
    keep.picture = -1;
    out.push_back(keep);
  }
  out.front().start = 0;
  runs_ = std::move(out);
}

namespace {
// Brings CR, LF and CRLF to CRLF, so that the rest of the code has one line end to look for:
// "a\nb\rc" becomes "a\r\nb\r\nc".
std::string richLineEnds(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else if (s[i] == '\0') {
      // no character of a text: RTF cannot carry it either
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

size_t countLineEnds(std::string_view s) {
  size_t n = 0;
  for (size_t at = s.find("\r\n"); at != std::string_view::npos; at = s.find("\r\n", at + 2)) ++n;
  return n;
}
}  // namespace

// A position between CR and LF moves out of the pair, here to before it and in snapEnd to after
// it: in "a\r\nb", position 2 becomes 1 or 3. Cutting a pair in two would put the paragraph list
// out of step with the text.
size_t Document::snapStart(size_t pos) const {
  pos = std::min(pos, text_.size());
  return pos > 0 && pos < text_.size() && text_[pos - 1] == '\r' && text_[pos] == '\n' ? pos - 1 : pos;
}

size_t Document::snapEnd(size_t pos) const {
  pos = std::min(pos, text_.size());
  return pos > 0 && pos < text_.size() && text_[pos - 1] == '\r' && text_[pos] == '\n' ? pos + 1 : pos;
}

// Exchanges a range for plain text in one format and returns the position after the insertion.
// Runs, text and paragraph formats are changed together; the paragraphs are counted from the old
// text, so that must happen before it is replaced.
size_t Document::replace(size_t start, size_t length, std::string_view with, const CharFormat& format) {
  start = std::min(start, text_.size());
  // The end is worked out from the start as given, before that moves back over a CR. Limiting the
  // length to what is left keeps a huge length from wrapping round.
  const size_t end = snapEnd(start + std::min(length, text_.size() - start));
  start = snapStart(start);
  const std::string ins = richLineEnds(with);
  const size_t para = paragraphAt(start);
  const size_t removed = countLineEnds(std::string_view(text_).substr(start, end - start));
  const size_t added = countLineEnds(ins);

  const size_t first = split(start);
  // The end is not before the start, so this second cut leaves the index in first valid.
  const size_t last = split(end);
  runs_.erase(runs_.begin() + static_cast<ptrdiff_t>(first), runs_.begin() + static_cast<ptrdiff_t>(last));
  // Shifts the runs after the range. The removed length is taken off first; these runs start at or
  // after the end of the range, so that cannot go below zero.
  for (size_t i = first; i < runs_.size(); ++i) runs_[i].start = runs_[i].start - (end - start) + ins.size();
  if (!ins.empty()) runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(first), Run{start, format, -1});
  text_.replace(start, end - start, ins);

  // The paragraph at the start keeps its format and lends it to the new ones, while those whose
  // line end was removed go. With formats A, B, C, replacing from within the first to within the
  // second by "x\ny" removes one and adds one: A, A, C.
  const ParaFormat kept = paras_[para];
  paras_.erase(paras_.begin() + static_cast<ptrdiff_t>(para) + 1,
               paras_.begin() + static_cast<ptrdiff_t>(para + 1 + removed));
  paras_.insert(paras_.begin() + static_cast<ptrdiff_t>(para) + 1, added, kept);
  paraStartsValid_ = false;
  // An emptied text keeps the format given as the one the next typed character gets.
  if (text_.empty()) runs_.assign(1, Run{0, format, -1});
  normalise();
  // Can be more than the length of the text passed in, because single CR or LF bytes grow to
  // pairs.
  return start + ins.size();
}

// Inserts the other document's text in one format first, then puts copies of its runs in place of
// that one. Font and picture numbers belong to their own document, so both are translated on the
// way.
size_t Document::replace(size_t start, size_t length, const Document& with) {
  const size_t para = paragraphAt(snapStart(start));
  const CharFormat first = with.runs_.front().format;
  const size_t end = replace(start, length, with.text_, first);
  // Relies on the other text having CRLF line ends already, so that it goes in unchanged in
  // length.
  const size_t from = end - with.text_.size();
  if (!with.text_.empty()) {
    // The insertion may have been merged with neighbours of the same format, so its two edges are
    // cut again.
    const size_t a = split(from);
    const size_t b = split(end);
    runs_.erase(runs_.begin() + static_cast<ptrdiff_t>(a), runs_.begin() + static_cast<ptrdiff_t>(b));
    std::vector<Run> pieces;
    std::map<int32_t, int32_t> pictureMap;
    for (const Run& r : with.runs_) {
      Run piece = r;
      piece.start += from;
      piece.format.font = fontIndex(with.fontName(r.format.font));
      if (r.picture >= 0) {
        // A picture that several runs use is taken over once; the map remembers its new number.
        auto [it, fresh] = pictureMap.try_emplace(r.picture, -1);
        if (fresh) {
          pictures_.push_back(with.pictures_[static_cast<size_t>(r.picture)]);
          it->second = static_cast<int32_t>(pictures_.size() - 1);
        }
        piece.picture = it->second;
      }
      pieces.push_back(piece);
    }
    runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(a), pieces.begin(), pieces.end());
    normalise();
  }
  const size_t added = countLineEnds(with.text_);
  // Paragraphs that end inside the insertion bring their own format. Its last piece has no line
  // end and joins the receiving paragraph, whose format stays: "a\r\nb" passes on just the format
  // of "a".
  for (size_t k = 0; k < added && para + k < paras_.size(); ++k) paras_[para + k] = with.paras_[k];
  return end;
}

// Copies the whole document and cuts off both ends, the tail first so that start still counts from
// the same beginning.
Document Document::slice(size_t start, size_t end) const {
  Document out = *this;
  start = snapStart(start);
  end = std::max(start, snapEnd(end));
  // Passed to both cuts, so an empty slice still carries the format found at its start.
  const CharFormat keep = runs_[runAt(start)].format;
  out.replace(end, out.size() - end, std::string_view(), keep);
  out.replace(0, start, std::string_view(), keep);
  // Cutting the head leaves the format of the document's first paragraph in front; the slice needs
  // that of the paragraph it starts in.
  if (!paras_.empty()) out.paras_.front() = paras_[paragraphAt(start)];
  return out;
}

// A picture takes one character of the text, in a run of its own. replace may have merged that
// character into a neighbour of the same format, so it is cut out on both sides before the picture
// number is set.
size_t Document::insertPicture(size_t pos, PictureData picture, const CharFormat& format) {
  const int32_t index = addPicture(std::move(picture));
  const size_t end = replace(pos, 0, std::string_view(&kPictureChar, 1), format);
  const size_t a = split(end - 1);
  split(end);
  runs_[a].picture = index;
  normalise();
  return end;
}

// For text without line ends: neither the paragraph formats nor the index of their starts is
// brought up to date here, which is endParagraph's work. The first text takes over the initial
// empty run.
void Document::append(std::string_view s, const CharFormat& format) {
  if (s.empty()) return;
  if (text_.empty()) {
    runs_.assign(1, Run{0, format, -1});
  } else if (runs_.back().picture >= 0 || !(runs_.back().format == format)) {
    runs_.push_back(Run{text_.size(), format, -1});
  }
  text_.append(s);
}

void Document::appendPicture(PictureData picture, const CharFormat& format) {
  const int32_t index = addPicture(std::move(picture));
  if (text_.empty())
    runs_.assign(1, Run{0, format, index});
  else
    runs_.push_back(Run{text_.size(), format, index});
  text_.push_back(kPictureChar);
}

// Fixes the format of the paragraph that ends here. The one that begins gets the same format for
// now, until its own end or setLastParagraph gives it another.
void Document::endParagraph(const CharFormat& format, const ParaFormat& paragraph) {
  paras_.back() = paragraph;
  append("\r\n", format);
  paras_.push_back(paragraph);
  paraStartsValid_ = false;
}

// RTF closes the last paragraph with a mark too, which would show up as an empty paragraph more:
// "a\r\n" becomes "a". The paragraph before the mark keeps its format.
void Document::dropFinalParagraphEnd() {
  if (text_.size() < 2 || text_.compare(text_.size() - 2, 2, "\r\n") != 0) return;
  const CharFormat last = runs_.back().format;
  replace(text_.size() - 2, 2, std::string_view(), last);
  // What the next typed character gets when nothing is left.
  if (text_.empty()) runs_.front().format = last;
}

// Compares the runs one by one, so two documents match just when their runs are cut alike, which
// normalise provides.
bool Document::operator==(const Document& other) const {
  if (text_ != other.text_ || paras_ != other.paras_ || runs_.size() != other.runs_.size()) return false;
  for (size_t i = 0; i < runs_.size(); ++i) {
    const Run& a = runs_[i];
    const Run& b = other.runs_[i];
    CharFormat fa = a.format;
    CharFormat fb = b.format;
    // Font numbers differ between documents with the same fonts, so they are blanked here and the
    // names compared instead, without regard to case.
    fa.font = fb.font = 0;
    if (a.start != b.start || !(fa == fb) || !equalsNoCase(fontName(a.format.font), other.fontName(b.format.font)))
      return false;
    if ((a.picture < 0) != (b.picture < 0)) return false;
    if (a.picture >= 0) {
      // Pictures count as equal by content and goal size; their numbers and pixel sizes are not
      // looked at.
      const PictureData& pa = *pictures_[static_cast<size_t>(a.picture)];
      const PictureData& pb = *other.pictures_[static_cast<size_t>(b.picture)];
      if (pa.kind != pb.kind || pa.bytes != pb.bytes || pa.goalWidth != pb.goalWidth || pa.goalHeight != pb.goalHeight)
        return false;
    }
  }
  return true;
}

bool isRtf(std::string_view text) { return text.substr(0, 5) == "{\\rtf"; }

// ---- reader -------------------------------------------------------------------------------------

namespace {

// Where the characters of a group go. Skip drops them, and Bullet watches for the word that makes
// the paragraph a bulleted one.
enum class Dest : uint8_t { Text, Skip, FontTable, ColourTable, Picture, Bullet };

// Copied when a group opens and thrown away when it closes, which is how a format set inside
// braces ends with them.
struct ReadState {
  CharFormat format;
  ParaFormat para;
  int32_t codePage = 0;  // the current font's; 0: the document's
  Dest dest = Dest::Text;
  int32_t unicodeSkip = 1;
  bool ignorable = false;  // "\*" seen: an unknown destination word is skipped
};

// Groups nested deeper than this are counted but not stored, so hostile or broken nesting cannot
// grow the stack.
constexpr size_t kMaxDepth = 256;
constexpr int32_t kAnsi = 1252;

// The code page a font's character set stands for; 0 for the document's own.
int32_t codePageOfCharset(int32_t charset) {
  switch (charset) {
    case 0: return kAnsi;
    case 2: return kAnsi;  // symbol fonts: the bytes are the font's own glyph numbers
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
  }
}

// Bytes of other code pages into framework text. A code page's single bytes are converted once
// into a table; a byte that starts a double-byte character waits for the next one.
class CodePageText {
 public:
  CodePageText() = default;
  // The destructor closes the converters, so a copy would close them a second time.
  CodePageText(const CodePageText&) = delete;
  CodePageText& operator=(const CodePageText&) = delete;
  ~CodePageText() {
    for (auto& [cp, t] : tables_)
      if (t.cd != invalid()) iconv_close(t.cd);
  }

  // Appends what the byte completes (nothing while a double-byte character is half read).
  void feed(int32_t codePage, unsigned char byte, std::string& out) {
    // In code page 932 the bytes 82 A0 are one character: the first is held in lead_, the second
    // completes it. As 1252 has no such character, the pair comes out as a single "?".
    Table& t = table(codePage);
    if (lead_ >= 0) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead_), byte};
      lead_ = -1;
      out.push_back(convert(t, pair, 2));
      return;
    }
    const int16_t v = t.single[byte];
    if (v == kLead) {
      lead_ = byte;
      return;
    }
    out.push_back(static_cast<char>(v));
  }
  // A half-read character that nothing completes.
  void drop() { lead_ = -1; }

 private:
  // Lies outside the byte values 0 to 255, which is why the table holds 16-bit numbers.
  static constexpr int16_t kLead = -1;
  struct Table {
    iconv_t cd;
    std::array<int16_t, 256> single;
  };
  static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

  Table& table(int32_t codePage) {
    auto it = tables_.find(codePage);
    if (it != tables_.end()) return it->second;
    Table t{invalid(), {}};
    const std::string name = codePage == 10000 ? std::string("MACINTOSH") : "CP" + std::to_string(codePage);
    // Naming the byte order gives four bytes per code point and no byte order mark in front, which
    // convert counts on.
    t.cd = iconv_open("UTF-32LE", name.c_str());
    // Bytes below 0x80 keep their value, and so does each single byte when iconv does not know the
    // code page.
    for (int b = 0; b < 256; ++b) t.single[static_cast<size_t>(b)] = static_cast<int16_t>(b);
    if (t.cd != invalid()) {
      for (int b = 0x80; b < 256; ++b) {
        const unsigned char one = static_cast<unsigned char>(b);
        // Goes through unsigned char so that a converted byte of 0x80 or more does not turn
        // negative, where 0xFF would look like kLead.
        t.single[static_cast<size_t>(b)] = lead(t.cd, one) ? kLead : static_cast<unsigned char>(convert(t, &one, 1));
      }
    }
    return tables_.emplace(codePage, t).first->second;
  }

  // Whether the byte alone is the start of a longer character.
  static bool lead(iconv_t cd, unsigned char byte) {
    char in[1] = {static_cast<char>(byte)};
    char outBuf[8];
    char* ip = in;
    char* op = outBuf;
    size_t il = 1, ol = sizeof outBuf;
    // Puts the converter back into its starting state, so that a half-read character from an
    // earlier call has no effect.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // EINVAL is iconv's answer to input that stops inside a character; a byte that is wrong in
    // itself gives another error.
    const bool incomplete = iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) && errno == EINVAL;
    return incomplete;
  }

  // One character of the code page as framework text: "?" when it is none or 1252 lacks it.
  static char convert(const Table& t, const unsigned char* bytes, size_t n) {
    // Without a converter a single byte passes through unchanged, while a pair has no meaning that
    // could be kept.
    if (t.cd == invalid()) return n == 1 ? static_cast<char>(bytes[0]) : '?';
    char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char outBuf[8];
    char* ip = in;
    char* op = reinterpret_cast<char*>(outBuf);
    size_t il = n, ol = sizeof outBuf;
    iconv(t.cd, nullptr, nullptr, nullptr, nullptr);
    // Just one whole code point, four bytes, with the input used up counts as a conversion.
    if (iconv(t.cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || sizeof outBuf - ol != 4) return '?';
    const char32_t cp = static_cast<char32_t>(outBuf[0]) | static_cast<char32_t>(outBuf[1]) << 8 |
                        static_cast<char32_t>(outBuf[2]) << 16 | static_cast<char32_t>(outBuf[3]) << 24;
    const int ansi = codePointToAnsi(cp);
    return ansi < 0 ? '?' : static_cast<char>(ansi);
  }

  std::map<int32_t, Table> tables_;
  int lead_ = -1;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSkippedDestination(std::string_view word) {
  // Groups dropped with all they hold even without "\*" in front. nonshppict repeats a picture
  // that shppict holds as well, and fldinst is the instruction of a field, whose visible result is
  // read as usual.
  static constexpr std::array<std::string_view, 34> kSkipped = {
      "stylesheet", "info",       "header",     "headerl",   "headerr",   "headerf",  "footer",
      "footerl",    "footerr",    "footerf",    "pntext",    "listtext",  "listtable", "listoverridetable",
      "revtbl",     "rsidtbl",    "generator",  "xmlnstbl",  "themedata", "colorschememapping",
      "latentstyles", "datastore", "filetbl",   "nonshppict", "footnote", "annotation", "fldinst",
      "objdata",    "template",   "docvar",     "userprops", "pgdsctbl", "bkmkstart", "bkmkend"};
  return std::find(kSkipped.begin(), kSkipped.end(), word) != kSkipped.end();
}

// Reads one input once: read() moves the document out at the end. The bottom of the stack holds
// the defaults, and the document's own group is the entry above it.
class RtfReader {
 public:
  RtfReader(std::string_view in, const ReadDefaults& defaults) : in_(in), defaults_(defaults) {}

  Document read() {
    ReadState base;
    base.format.font = doc_.fontIndex(defaults_.fontName);
    base.format.sizeTwips = defaults_.sizeTwips;
    base.format.colour = defaults_.colour;
    stack_.push_back(base);
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        // Past the depth limit an opening brace is just counted, and the closing ones use up that
        // count first, so the braces still pair up afterwards.
        if (overflow_ > 0 || stack_.size() >= kMaxDepth) {
          ++overflow_;
          continue;
        }
        ReadState next = stack_.back();
        // A "\*" speaks for its own group alone and is not inherited.
        next.ignorable = false;
        stack_.push_back(next);
      } else if (c == '}') {
        ++pos_;
        if (overflow_ > 0) {
          --overflow_;
          continue;
        }
        closeGroup();
        // What follows the closing brace of the document is not read. A closing brace before any
        // opening one ends the reading as well.
        if (stack_.size() <= 1) break;  // the document's own group ended
      } else if (c == '\\') {
        ++pos_;
        controlItem();
      } else if (c == '\r' || c == '\n') {
        // Line breaks in the file just lay it out and are no characters of the text.
        ++pos_;
      } else {
        textRun();
      }
    }
    // The last paragraph may have no \par to set its format, even when the input stops short, so
    // lastPara_ follows along with the text and is used here.
    doc_.setLastParagraph(lastPara_);
    doc_.dropFinalParagraphEnd();
    return std::move(doc_);
  }

 private:
  ReadState& state() { return stack_.back(); }
  // Nothing outside the document's own group is content.
  Dest dest() const { return overflow_ > 0 || stack_.size() <= 1 ? Dest::Skip : stack_.back().dest; }

  // Takes the group's state off the stack first, so what a finished destination leaves behind goes
  // to the group around it.
  void closeGroup() {
    if (stack_.size() <= 1) return;
    const ReadState closing = stack_.back();
    stack_.pop_back();
    if (stack_.size() <= 1) {
      // The document's group: its last paragraph format stands for the final paragraph.
      lastPara_ = closing.para;
      return;
    }
    ReadState& parent = stack_.back();
    // The last font entry may lack its ";", so a name still waiting is entered now.
    if (closing.dest == Dest::FontTable) commitFontIfNamed();
    // \deff stands before the font table, so its number can be resolved to a font once the table
    // has ended.
    if (closing.dest == Dest::FontTable && parent.dest != Dest::FontTable) {
      parent.format.font = font(defaultFont_);
      parent.codePage = fontCodePage(defaultFont_);
    }
    // Groups nested in the picture also close with this destination; just the outermost one
    // completes it.
    if (closing.dest == Dest::Picture && parent.dest != Dest::Picture) finishPicture();
    if (closing.dest == Dest::Bullet && parent.dest != Dest::Bullet && bulletSeen_) parent.para.bullet = true;
  }

  // A plain stretch of text up to the next special byte.
  void textRun() {
    const size_t from = pos_;
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n') break;
      ++pos_;
    }
    std::string_view s = in_.substr(from, pos_ - from);
    while (!s.empty() && skipPending_ > 0) {
      s.remove_prefix(1);
      --skipPending_;
    }
    const int32_t cp = codePage();
    // Text in 1252 needs no conversion, and neither do picture digits or the colour table.
    if (cp == kAnsi || s.empty() || (dest() != Dest::Text && dest() != Dest::FontTable)) {
      characters(s);
      return;
    }
    std::string decoded;
    for (char ch : s) decoder_.feed(cp, static_cast<unsigned char>(ch), decoded);
    characters(decoded);
  }

  // The code page that bytes of the current destination are in.
  int32_t codePage() const {
    // A font's name is written in the character set of its own entry, when that declares one.
    if (dest() == Dest::FontTable && fontCodePage_ != 0) return fontCodePage_;
    const int32_t own = stack_.back().codePage;
    return own != 0 ? own : docCodePage_;
  }
  int32_t fontCodePage(int32_t number) const {
    auto it = fontCodePages_.find(number);
    return it != fontCodePages_.end() ? it->second : 0;
  }

  void characters(std::string_view s) {
    if (s.empty()) return;
    switch (dest()) {
      case Dest::Text: {
        // Control bytes other than tab stay out; line ends come only from \par.
        size_t start = 0;
        // Runs one step past the end so that the last piece is appended as well; each control byte
        // ends a piece and is left out.
        for (size_t i = 0; i <= s.size(); ++i) {
          if (i < s.size() && (static_cast<unsigned char>(s[i]) >= 0x20 || s[i] == '\t')) continue;
          doc_.append(s.substr(start, i - start), state().format);
          start = i + 1;
        }
        lastPara_ = state().para;
        break;
      }
      case Dest::FontTable:
        for (char ch : s) {
          if (ch == ';') {
            commitFont();
          } else if (static_cast<unsigned char>(ch) >= 0x20) {
            fontName_.push_back(ch);  // control bytes are no part of a name
          }
        }
        break;
      case Dest::ColourTable:
        for (char ch : s)
          if (ch == ';') {
            // An entry without red, green or blue stays empty, and \cf then gives the default
            // colour. Entry 0 is usually such a one.
            colours_.push_back(colourSet_ ? std::optional<uint32_t>(colour_) : std::nullopt);
            colour_ = 0;
            colourSet_ = false;
          }
        break;
      case Dest::Picture:
        for (char ch : s) {
          const int v = hexValue(ch);
          if (v < 0) continue;
          // Two digits make a byte, "4" and "D" giving 77. The first waits in nibble_, also across
          // calls, since a line break may come between the two.
          if (nibble_ < 0) {
            nibble_ = v;
          } else {
            picture_.bytes.push_back(static_cast<uint8_t>(nibble_ * 16 + v));
            nibble_ = -1;
          }
        }
        break;
      default:
        break;
    }
  }

  void character(char ch) {
    if (skipPending_ > 0) {
      --skipPending_;
      return;
    }
    if (ch == '\r' || ch == '\n' || ch == '\0') return;
    if (dest() == Dest::Text) {
      // A character written as a symbol or escape is text even when it is a control byte.
      doc_.append(std::string_view(&ch, 1), state().format);
      lastPara_ = state().para;
      return;
    }
    characters(std::string_view(&ch, 1));
  }

  void commitFont() {
    std::string name = fontName_;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    // A name without an \f number before it belongs to no entry and is dropped.
    if (!name.empty() && fontNumber_ >= 0) fontMap_[fontNumber_] = doc_.fontIndex(name);
    fontName_.clear();
  }

  // A number the table does not declare gives the default font.
  uint16_t font(int32_t number) {
    auto it = fontMap_.find(number);
    return it != fontMap_.end() ? it->second : doc_.fontIndex(defaults_.fontName);
  }

  // Called with pos_ just after the backslash. A word is up to 32 letters, then an optional signed
  // number: "\li-720 x" gives li with -720, and x is the next text.
  void controlItem() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!isLetter(c)) {
      ++pos_;
      controlSymbol(c);
      return;
    }
    const size_t from = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - from < 32) ++pos_;
    const std::string_view word = in_.substr(from, pos_ - from);
    bool hasParam = false;
    int64_t param = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    size_t digits = 0;
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
      // Ten digits fit easily in 64 bits. Further ones are passed over without being counted in,
      // and the result is then limited to 32 bits.
      if (digits < 10) param = param * 10 + (in_[pos_] - '0');
      ++digits;
      ++pos_;
      hasParam = true;
    }
    if (negative) param = -param;
    param = std::clamp<int64_t>(param, INT32_MIN, INT32_MAX);
    // One space ends the word and belongs to it; a second one would be text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    controlWord(word, hasParam, static_cast<int32_t>(param));
  }

  void controlSymbol(char c) {
    switch (c) {
      case '\'': {
        // The input stops inside the escape, so there is nothing more to read.
        if (pos_ + 2 > in_.size()) {
          pos_ = in_.size();
          return;
        }
        const int hi = hexValue(in_[pos_]);
        const int lo = hexValue(in_[pos_ + 1]);
        pos_ += 2;
        if (hi < 0 || lo < 0) return;
        if (dest() == Dest::Picture) return;
        const int32_t cp = codePage();
        // A byte to be skipped must not reach the decoder, where it could be held as the first
        // half of a character. It goes to character(), which counts it off.
        if (cp == kAnsi || skipPending_ > 0 || (dest() != Dest::Text && dest() != Dest::FontTable)) {
          character(static_cast<char>(hi * 16 + lo));
          return;
        }
        std::string decoded;
        decoder_.feed(cp, static_cast<unsigned char>(hi * 16 + lo), decoded);
        for (char ch : decoded) character(ch);
        return;
      }
      case '*':
        // Just marks the group; the word that follows decides whether its content is known or
        // dropped.
        state().ignorable = true;
        return;
      case '~':
        // The no-break space of 1252. The no-break hyphen has no byte there and becomes a plain
        // one.
        character('\xA0');
        return;
      case '_':
        character('-');
        return;
      case '-':
      case ':':
      case '|':
        return;
      case '\r':
      case '\n':
        // A backslash at the end of a line means the same as \par.
        paragraph();
        return;
      default:
        character(c);  // \\ \{ \} and any other symbol stand for themselves
        return;
    }
  }

  void paragraph() {
    if (dest() != Dest::Text) return;
    // Fallback characters do not reach past the end of a paragraph, so a count still open is
    // dropped.
    if (skipPending_ > 0) skipPending_ = 0;
    doc_.endParagraph(state().format, state().para);
    lastPara_ = state().para;
  }

  // The order of the tests matters: raw bytes first, then groups that are dropped, then fallback
  // words to skip, then words that open a destination. What is left goes by the destination of the
  // group.
  void controlWord(std::string_view w, bool hasParam, int32_t n) {
    ReadState& s = state();
    // Handled before the tests for dropped groups: raw bytes can look like braces or backslashes,
    // so they must be passed over there too.
    if (w == "bin") {
      // Raw bytes: never more than the input holds.
      const size_t count = std::min(hasParam && n > 0 ? static_cast<size_t>(n) : size_t{0}, in_.size() - pos_);
      if (dest() == Dest::Picture) {
        picture_.bytes.insert(picture_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(pos_),
                              in_.begin() + static_cast<ptrdiff_t>(pos_ + count));
      }
      pos_ += count;
      return;
    }
    if (overflow_ > 0) return;
    // After "\*" just pn and shppict are known; another word drops its whole group.
    if (s.ignorable) {
      s.ignorable = false;
      if (w == "pn") {
        s.dest = s.dest == Dest::Text ? Dest::Bullet : Dest::Skip;
        bulletSeen_ = false;
      } else if (w != "shppict") {
        s.dest = Dest::Skip;
      }
      return;
    }
    if (s.dest == Dest::Skip) return;
    if (skipPending_ > 0 && s.dest == Dest::Text && w != "par" && w != "pard" && w != "u") {
      // A control word stands for one of the characters after \u.
      --skipPending_;
      return;
    }
    if (w == "fonttbl") {
      s.dest = Dest::FontTable;
      fontNumber_ = -1;
      fontCodePage_ = 0;
      fontName_.clear();
      return;
    }
    if (w == "ansicpg" || w == "mac" || w == "pc" || w == "pca") {
      // The older words name a fixed code page: Macintosh 10000, pc 437, pca 850.
      const int32_t cp = w == "ansicpg" ? n : w == "mac" ? 10000 : w == "pc" ? 437 : 850;
      if (cp > 0) docCodePage_ = cp;
      return;
    }
    if (w == "colortbl") {
      s.dest = Dest::ColourTable;
      return;
    }
    if (w == "pict") {
      if (s.dest != Dest::Text) {
        s.dest = Dest::Skip;
        return;
      }
      // The picture is appended after its group has closed, so the format it stands in is noted
      // here.
      pictureFormat_ = s.format;
      s.dest = Dest::Picture;
      picture_ = PictureData{};
      pictureKind_ = -1;
      nibble_ = -1;
      scaleX_ = scaleY_ = 100;
      return;
    }
    if (w == "pn") {
      s.dest = s.dest == Dest::Text ? Dest::Bullet : Dest::Skip;
      bulletSeen_ = false;
      return;
    }
    if (isSkippedDestination(w)) {
      s.dest = Dest::Skip;
      return;
    }
    switch (s.dest) {
      case Dest::FontTable:
        if (w == "f") {
          // A new number begins a new entry, so a name still waiting belongs to the one before and
          // must be entered first.
          commitFontIfNamed();
          fontNumber_ = n;
          fontCodePage_ = 0;
        } else if (w == "fcharset") {
          fontCodePage_ = codePageOfCharset(n);
          if (fontNumber_ >= 0) fontCodePages_[fontNumber_] = fontCodePage_;
        } else if (w == "cpg" && n > 0) {
          fontCodePage_ = n;
          if (fontNumber_ >= 0) fontCodePages_[fontNumber_] = fontCodePage_;
        }
        return;
      case Dest::ColourTable:
        // Red is the low byte and blue the high one: red 255 and green 128 give 0x0080FF. Each
        // word replaces its own byte and leaves the others.
        if (w == "red") colour_ = (colour_ & 0xFFFF00u) | static_cast<uint32_t>(std::clamp(n, 0, 255));
        if (w == "green") colour_ = (colour_ & 0xFF00FFu) | (static_cast<uint32_t>(std::clamp(n, 0, 255)) << 8);
        if (w == "blue") colour_ = (colour_ & 0x00FFFFu) | (static_cast<uint32_t>(std::clamp(n, 0, 255)) << 16);
        if (w == "red" || w == "green" || w == "blue") colourSet_ = true;
        return;
      case Dest::Picture:
        pictureWord(w, n);
        return;
      case Dest::Bullet:
        if (w == "pnlvlblt") bulletSeen_ = true;
        return;
      case Dest::Text:
        textWord(w, hasParam, n);
        return;
      default:
        return;
    }
  }

  void commitFontIfNamed() {
    if (!fontName_.empty()) commitFont();
  }

  void pictureWord(std::string_view w, int32_t n) {
    if (w == "pngblip") pictureKind_ = static_cast<int>(PictureKind::Png);
    else if (w == "jpegblip") pictureKind_ = static_cast<int>(PictureKind::Jpeg);
    else if (w == "dibitmap") pictureKind_ = static_cast<int>(PictureKind::Dib);
    else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "wbitmap" || w == "pmmetafile")
      pictureKind_ = -2;  // kinds the raster layer does not draw
    else if (w == "picw") picture_.pixelWidth = std::max(0, n);
    else if (w == "pich") picture_.pixelHeight = std::max(0, n);
    else if (w == "picwgoal") picture_.goalWidth = std::max(0, n);
    else if (w == "pichgoal") picture_.goalHeight = std::max(0, n);
    else if (w == "picscalex") scaleX_ = std::clamp(n, 1, 1000);
    else if (w == "picscaley") scaleY_ = std::clamp(n, 1, 1000);
  }

  void finishPicture() {
    // A negative kind is either none named or one that cannot be drawn; such a picture leaves no
    // character in the text.
    if (pictureKind_ < 0 || picture_.bytes.empty()) return;
    picture_.kind = static_cast<PictureKind>(pictureKind_);
    // The scale is worked into the goal size, as the document has no field for it: 1440 twips at
    // 50 percent become 720. A goal of 0 stays 0.
    if (scaleX_ != 100) picture_.goalWidth = static_cast<int32_t>(int64_t{picture_.goalWidth} * scaleX_ / 100);
    if (scaleY_ != 100) picture_.goalHeight = static_cast<int32_t>(int64_t{picture_.goalHeight} * scaleY_ / 100);
    doc_.appendPicture(std::move(picture_), pictureFormat_);
    picture_ = PictureData{};
    lastPara_ = state().para;
  }

  void textWord(std::string_view w, bool hasParam, int32_t n) {
    ReadState& s = state();
    CharFormat& f = s.format;
    // A switch without a number is on, and 0 turns it off: \b and \b1 begin bold, \b0 ends it.
    const bool on = !hasParam || n != 0;
    // The text knows one kind of line end, so line, row, page and section breaks all become
    // paragraph ends.
    if (w == "par" || w == "line" || w == "row" || w == "page" || w == "sect") {
      paragraph();
    } else if (w == "pard") {
      s.para = ParaFormat{};
    } else if (w == "plain") {
      // Back to the reader's defaults, not to those of an empty CharFormat: font, code page, size
      // and colour are filled in again.
      f = CharFormat{};
      f.font = font(defaultFont_);
      s.codePage = fontCodePage(defaultFont_);
      f.sizeTwips = defaults_.sizeTwips;
      f.colour = defaults_.colour;
    } else if (w == "b") {
      f.bold = on;
    } else if (w == "i") {
      f.italic = on;
    } else if (w == "ul") {
      f.underline = on;
    } else if (w == "ulnone") {
      f.underline = false;
    } else if (w == "f") {
      f.font = font(n);
      s.codePage = fontCodePage(n);
    } else if (w == "fs") {
      // RTF counts in half points, ten twips each: \fs24 is 240 twips or 12 points. The limit
      // keeps the size at 32760 or below.
      if (n > 0) f.sizeTwips = std::min(n, 3276) * 10;
    } else if (w == "cf") {
      // 0, a number past the table and an empty entry all mean the default colour.
      f.colour = n > 0 && static_cast<size_t>(n) < colours_.size() && colours_[static_cast<size_t>(n)]
                     ? *colours_[static_cast<size_t>(n)]
                     : defaults_.colour;
    } else if (w == "deff") {
      defaultFont_ = n;
    } else if (w == "li") {
      liSeen(s.para, n);
    } else if (w == "fi") {
      fiSeen(s.para, n);
    } else if (w == "ql" || w == "qj") {
      s.para.alignment = 0;
    } else if (w == "qr") {
      s.para.alignment = 1;
    } else if (w == "qc") {
      s.para.alignment = 2;
    } else if (w == "ls") {
      // A paragraph that belongs to a list is shown with a bullet, whatever kind of list it is.
      if (n > 0) s.para.bullet = true;
    } else if (w == "uc") {
      // Belongs to the group's state, so the count falls back to the outer one when the group
      // closes.
      s.unicodeSkip = std::clamp(n, 0, 16);
    } else if (w == "u") {
      // The number is a signed 16-bit value, so codes from 32768 up arrive negative: -3913 stands
      // for 61623.
      const char32_t cp = static_cast<char32_t>(n < 0 ? n + 65536 : n);
      const int ansi = codePointToAnsi(cp);
      character(ansi < 0 ? '?' : static_cast<char>(ansi));
      // Set after the character has gone out, since character() would otherwise count it as one of
      // those to skip.
      skipPending_ = s.unicodeSkip;
    } else if (w == "tab" || w == "cell") {
      character('\t');
    } else if (w == "emdash") {
      // The byte 1252 has for this sign, as with the quotes, the other dash and the bullet below.
      character('\x97');
    } else if (w == "endash") {
      character('\x96');
    } else if (w == "lquote") {
      character('\x91');
    } else if (w == "rquote") {
      character('\x92');
    } else if (w == "ldblquote") {
      character('\x93');
    } else if (w == "rdblquote") {
      character('\x94');
    } else if (w == "bullet") {
      character('\x95');
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
      character(' ');
    }
  }

  // The paragraph keeps the first line's start (indent) and the hanging distance of the lines
  // after it; RTF gives the left edge (\li) and the first line relative to it (\fi).
  static int32_t leftOf(const ParaFormat& p) { return p.indent + p.hanging; }
  // \li and \fi may come in either order and must give the same result, so each keeps the value
  // the other set. \li720 then \fi-360 gives first 720 and 0, then indent 360 and hanging 360; the
  // other way round it is -360 and 360, then again 360 and 360.
  static void liSeen(ParaFormat& p, int32_t li) {
    const int32_t first = -p.hanging;
    p.indent = std::clamp(li, -31680, 31680) + first;
  }
  static void fiSeen(ParaFormat& p, int32_t fi) {
    const int32_t left = leftOf(p);
    p.hanging = -std::clamp(fi, -31680, 31680);
    p.indent = left - p.hanging;
  }

  std::string_view in_;
  size_t pos_ = 0;
  ReadDefaults defaults_;
  Document doc_;
  std::vector<ReadState> stack_;
  // Open groups beyond kMaxDepth; while there are any, text and words are ignored.
  size_t overflow_ = 0;
  int32_t skipPending_ = 0;
  // The paragraph format in force at the last text or paragraph end, for the final paragraph.
  ParaFormat lastPara_;
  // font table
  std::map<int32_t, uint16_t> fontMap_;
  std::map<int32_t, int32_t> fontCodePages_;  // font number -> code page, where one is declared
  int32_t fontNumber_ = -1;
  int32_t fontCodePage_ = 0;  // of the entry being read
  std::string fontName_;
  // code pages
  int32_t docCodePage_ = kAnsi;
  CodePageText decoder_;
  int32_t defaultFont_ = 0;
  // colour table
  std::vector<std::optional<uint32_t>> colours_;
  uint32_t colour_ = 0;
  // Whether the entry being read named a colour at all, which tells black from an empty entry.
  bool colourSet_ = false;
  // picture
  PictureData picture_;
  CharFormat pictureFormat_;
  int pictureKind_ = -1;
  // The first hex digit of a picture byte whose second has not come yet, or -1.
  int nibble_ = -1;
  int32_t scaleX_ = 100;
  int32_t scaleY_ = 100;
  bool bulletSeen_ = false;
};

}  // namespace

Document readRtf(std::string_view rtf, const ReadDefaults& defaults) { return RtfReader(rtf, defaults).read(); }

// ---- writer -------------------------------------------------------------------------------------

namespace {

// Writes a document in one pass. cur_ is the format already in force in the output, so just
// differences are written, and needSpace_ says that a control word stands last and needs a space
// before a plain character. The document is held by reference and must outlive the writer.
class RtfWriter {
 public:
  explicit RtfWriter(const Document& doc) : doc_(doc) {}

  std::string write() {
    out_.reserve(doc_.size() + doc_.size() / 8 + 256);
    out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    // The runs of a document without fonts still use number 0, so at least one entry is written;
    // fontName supplies its name.
    const size_t fontCount = std::max<size_t>(1, doc_.fonts().size());
    for (size_t i = 0; i < fontCount; ++i) {
      out_ += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
      for (char c : doc_.fontName(static_cast<uint16_t>(i))) {
        // A name never holds ";" (it ends one) or control bytes (the reader drops them).
        if (c != ';' && static_cast<unsigned char>(c) >= 0x20) escapedChar(c);
      }
      out_ += ";}";
    }
    // The lone ";" is entry 0, the default colour, so the document's own colours count from 1.
    out_ += "}\r\n{\\colortbl ;";
    // The table stands before the text, so the colours are gathered from all runs first; in the
    // body the same call just finds their numbers.
    for (const Run& r : doc_.runs()) colourNumber(r.format.colour);
    for (uint32_t c : colours_)
      out_ += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
              std::to_string((c >> 16) & 0xFF) + ";";
    out_ += "}\r\n\\viewkind4";
    const std::string& text = doc_.text();
    const auto& runs = doc_.runs();
    size_t para = 0;
    paragraphStart(para);
    size_t run = 0;
    size_t pos = 0;
    while (pos < text.size()) {
      while (run + 1 < runs.size() && runs[run + 1].start <= pos) ++run;
      const Run& r = runs[run];
      format(r.format);
      if (r.picture >= 0) {
        picture(*doc_.pictures()[static_cast<size_t>(r.picture)]);
        // A picture run covers a single character, which the group just written stands for.
        ++pos;
        continue;
      }
      const size_t end = doc_.runEnd(run);
      while (pos < end) {
        // Looks at the text and not at the end of the run, since CR and LF may lie in different
        // runs. The position can pass that end, so the outer loop looks for the run anew.
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
          word("\\par");
          out_ += "\r\n";
          pos += 2;
          paragraphStart(++para);
          // the LF may begin the next run
          break;
        }
        escapedChar(text[pos]);
        ++pos;
      }
    }
    // Without this an empty text would lose its format, the one the next typed character gets.
    format(runs.back().format);
    // Closes the last paragraph; the reader takes this one off again in dropFinalParagraphEnd.
    word("\\par");
    out_ += "\r\n}";
    return std::move(out_);
  }

 private:
  // Leaves the space after the word open: before another backslash or a brace none is needed, and
  // before a letter, digit or space one must stand.
  void word(std::string_view w) {
    out_ += w;
    needSpace_ = true;
  }
  void word(std::string_view w, int64_t n) {
    out_ += w;
    out_ += std::to_string(n);
    needSpace_ = true;
  }

  void escapedChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t') {
      word("\\tab");
      return;
    }
    // Bytes outside plain ASCII go out as escapes, so the file does not depend on how they are
    // stored: 0xE9 becomes \'e9.
    if (u >= 0x80 || u < 0x20) {
      hexChar(c);
      return;
    }
    if (needSpace_) {
      out_.push_back(' ');
      needSpace_ = false;
    }
    if (c == '\\' || c == '{' || c == '}') out_.push_back('\\');
    out_.push_back(c);
  }

  void hexChar(char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto u = static_cast<unsigned char>(c);
    out_ += "\\'";
    out_.push_back(kHex[u >> 4]);
    out_.push_back(kHex[u & 15]);
    // The escape has a fixed length, so the character after it needs no space in front.
    needSpace_ = false;
  }

  // Gives the number in the table, counted from 1, and adds the colour when it is new. Adding has
  // an effect in the file just while the table is not yet written.
  size_t colourNumber(uint32_t colour) {
    auto it = std::find(colours_.begin(), colours_.end(), colour);
    if (it != colours_.end()) return static_cast<size_t>(it - colours_.begin()) + 1;
    colours_.push_back(colour);
    return colours_.size();
  }

  void paragraphStart(size_t index) {
    if (index >= doc_.paragraphs().size()) return;
    const ParaFormat& p = doc_.paragraphs()[index];
    // Clears what the paragraph before had set, so the default values below need not be written.
    word("\\pard");
    // The reverse of liSeen and fiSeen: indent 360 with hanging 360 is written as \fi-360\li720.
    if (p.hanging != 0) word("\\fi", -int64_t{p.hanging});
    if (p.indent + p.hanging != 0) word("\\li", int64_t{p.indent} + p.hanging);
    if (p.alignment == 1) word("\\qr");
    if (p.alignment == 2) word("\\qc");
    if (p.bullet) {
      // pntext is the bullet as plain text for readers that do not know \pn. This reader drops
      // that group and goes by pnlvlblt.
      out_ += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}";
      needSpace_ = false;
    }
  }

  void format(const CharFormat& f) {
    // The first time font, size and colour are all written, as a reader's defaults may differ;
    // bold, italic and underline begin as off and are named just when on.
    if (first_ || f.font != cur_.font) word("\\f", f.font);
    // Twips to half points, rounded: 240 gives 24 and 245 gives 25.
    if (first_ || f.sizeTwips != cur_.sizeTwips) word("\\fs", (int64_t{f.sizeTwips} + 5) / 10);
    if (first_ || f.colour != cur_.colour) word("\\cf", static_cast<int64_t>(colourNumber(f.colour)));
    if (first_ ? f.bold : f.bold != cur_.bold) word(f.bold ? "\\b" : "\\b0");
    if (first_ ? f.italic : f.italic != cur_.italic) word(f.italic ? "\\i" : "\\i0");
    if (first_ ? f.underline : f.underline != cur_.underline) word(f.underline ? "\\ul" : "\\ulnone");
    cur_ = f;
    first_ = false;
  }

  void picture(const PictureData& p) {
    out_ += "{\\pict";
    out_ += p.kind == PictureKind::Png ? "\\pngblip" : p.kind == PictureKind::Jpeg ? "\\jpegblip" : "\\dibitmap0";
    out_ += "\\picw" + std::to_string(p.pixelWidth) + "\\pich" + std::to_string(p.pixelHeight);
    // A goal of 0 means that none is known, and the word is left out.
    if (p.goalWidth > 0) out_ += "\\picwgoal" + std::to_string(p.goalWidth);
    if (p.goalHeight > 0) out_ += "\\pichgoal" + std::to_string(p.goalHeight);
    out_ += "\r\n";
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < p.bytes.size(); ++i) {
      out_.push_back(kHex[p.bytes[i] >> 4]);
      out_.push_back(kHex[p.bytes[i] & 15]);
      // Breaks the line after each 64 bytes, that is 128 digits; the reader passes over the
      // breaks.
      if (i % 64 == 63) out_ += "\r\n";
    }
    out_ += "}";
    needSpace_ = false;
  }

  const Document& doc_;
  std::string out_;
  std::vector<uint32_t> colours_;
  CharFormat cur_;
  bool first_ = true;
  bool needSpace_ = false;
};

}  // namespace

std::string writeRtf(const Document& document) { return RtfWriter(document).write(); }

// Puts the 14-byte header of a BMP file in front of a bitmap that begins with its info header. The
// header needs the offset of the pixels, which is worked out from the header size, the palette and
// the colour masks.
std::vector<uint8_t> dibAsFile(const std::vector<uint8_t>& dib) {
  // Reads a little-endian number, and 0 where the data is too short, so the fields below need no
  // checks of their own.
  auto u32 = [&](size_t at) -> uint32_t {
    return at + 4 <= dib.size() ? uint32_t{dib[at]} | (uint32_t{dib[at + 1]} << 8) | (uint32_t{dib[at + 2]} << 16) |
                                      (uint32_t{dib[at + 3]} << 24)
                                : 0;
  };
  // The bit count sits in bytes 14 and 15; with less data there is no bitmap to describe, and the
  // result is empty.
  if (dib.size() < 16) return {};
  const uint32_t headerSize = u32(0);
  const uint32_t bits = uint32_t{dib[14]} | (uint32_t{dib[15]} << 8);
  const uint32_t compression = u32(16);
  uint32_t colours = headerSize >= 40 ? u32(32) : 0;
  // A colour count of 0 stands for the full palette at up to 8 bits: 256 entries at 8 bits.
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  // At 8 bits with a 40-byte header this is 14 + 40 + 256 * 4 = 1078. Formed in 64 bits, so a wild
  // header size cannot wrap it round.
  uint64_t offset = 14 + uint64_t{headerSize} + uint64_t{std::min<uint32_t>(colours, 256)} * 4;
  // With compression 3 three colour masks of four bytes each follow a 40-byte header.
  if (headerSize == 40 && compression == 3) offset += 12;
  const uint64_t total = 14 + uint64_t{dib.size()};
  // A damaged header may point past the data; the offset then stops at its end.
  if (offset > total) offset = total;
  std::vector<uint8_t> file(14);
  file[0] = 'B';
  file[1] = 'M';
  // The file size goes to byte 2 and the pixel offset to byte 10, low byte first; the four bytes
  // between them stay 0.
  for (int i = 0; i < 4; ++i) file[2 + static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
  for (int i = 0; i < 4; ++i) file[10 + static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> (8 * i));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

}  // namespace zrv::forms::rich
