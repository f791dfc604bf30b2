/*
 * Holds a hypertext document and draws its pages into a picture box. INCLUDE and LOAD fill the
 * tables of definitions and pages, and letPAGE finds a page, keeps the history and hands the page
 * to render. There expand turns definitions and generated lists into plain markup, and renderPass
 * runs over that text twice, first to measure the lines and then to draw them with the measured
 * widths. The drawing pass also fills the link table, which the pointer handlers search by
 * position. Clicking a link raises an event with its command, and EXECUTE is the entry point that
 * carries out navigation commands. The tables keep a blank element 0, so index 0 can mean "none".
 */
#include "classlib/text/cls_Hypertext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "classlib/Library.h"
#include "classlib/core/Errors.h"
#include "classlib/core/frm_ResourceGlobal.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik {

// Binds the members to the names callers use. EXECUTE is both a method and an event here; C++
// allows one member of that name, so the event is the member ExecuteEvent.
ZRV_CLASS(cls_Hypertext, kLibrary, ClassKind::Creatable, "") {
  c.field("NOUPDATE", &cls_Hypertext::NOUPDATE);
  c.method("CLEAR", &cls_Hypertext::CLEAR);
  c.propSet("DEVICE", &cls_Hypertext::DEVICE, &cls_Hypertext::setDEVICE);
  c.method("INCLUDE", &cls_Hypertext::INCLUDE, {"pData"});
  c.prop("PAGE", &cls_Hypertext::PAGE, &cls_Hypertext::letPAGE);
  c.method("EXECUTE", &cls_Hypertext::EXECUTE, {"pCommand"});
  c.method("REDRAW", &cls_Hypertext::REDRAW);
  c.get("TITLE", &cls_Hypertext::TITLE);
  c.get("ID", &cls_Hypertext::ID);
  c.get("FIRSTPAGE", &cls_Hypertext::FIRSTPAGE);
  c.get("LASTPAGE", &cls_Hypertext::LASTPAGE);
  c.method("SAVE", &cls_Hypertext::SAVE, {"pFilename", "pPassword"});
  c.method("LOAD", &cls_Hypertext::LOAD, {"pFilename", "pPassword"});
  c.event("EXECUTE", &cls_Hypertext::ExecuteEvent, {"pCommand"});
  c.event("DESCRIPTION", &cls_Hypertext::DESCRIPTION, {"pDescription"});
  c.event("DONE", &cls_Hypertext::DONE);
  c.event("ERROR", &cls_Hypertext::ERROR, {"pError", "pContext"});
  c.event("JUMP", &cls_Hypertext::JUMP, {"pPage"});
}

namespace {

// Stands in a run of text for a picture that is drawn later. hPrintText treats it as a picture
// only while runMarker is set, so the same character in ordinary page text prints as itself.
constexpr char kHtMarker = '\xB5';
// Replaces the blanks of a link text, so that hPrintText, which breaks at ordinary blanks, keeps
// the link in one piece on one line.
constexpr char kHtHardSpace = '\xA0';
constexpr const char* kHtHeader = "Talvor Compiled Hypertext";
constexpr const char* kHtVersion = "1.0";
constexpr const char* kHtSourceFolder = "Txt\\Hypertext\\";
constexpr const char* kHtHandUp = "cur\\Hand Up.ico";
constexpr const char* kHtHandClosed = "cur\\Hand Closed.ico";

// Pixel positions and sizes: nearest whole number, halves to the even one.
int32_t htRoundPixel(double v) {
  // NaN is the one value unequal to itself. It is caught here because clamp would pass it on, and
  // casting it to an integer is undefined. The clamp below does the same service for values beyond
  // 32 bits.
  if (!(v == v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(std::nearbyint(v));
}

// The leading numeric part of a text, 0 when there is none.
double htLeadingNumber(std::string_view s) {
  // Reads blanks or tabs, a sign, digits and one decimal point, and ignores what follows: "12px"
  // gives 12, ".5" gives 0.5 and "1e3" gives 1, as exponents are not read. The length caps bound
  // the buffer for very long digit strings.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string num;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) num.push_back(s[i++]);
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && num.size() < 40) num.push_back(s[i++]), digits = true;
  if (i < s.size() && s[i] == '.') {
    num.push_back(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && num.size() < 60) num.push_back(s[i++]), digits = true;
  }
  // A sign or a point without a digit is no number, so "-" and "." give 0.
  if (!digits) return 0;
  return std::strtod(num.c_str(), nullptr);
}

// Strips ordinary blanks only; tabs and line breaks stay, which is why INCLUDE removes leading
// line breaks itself.
std::string htTrimBlanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

// The word without its outer braces when it is one brace group: it begins with "{" and the brace
// that opens is closed by its last character.
std::string htUnbrace(const std::string& w) {
  if (w.size() < 2 || w.front() != '{') return w;
  size_t depth = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] == '{') {
      ++depth;
    } else if (w[i] == '}') {
      // The depth cannot fall below 0, because the first character opens a brace and the loop
      // returns as soon as that brace closes. "{a b}" becomes "a b", while "{a}{b}" closes its
      // first brace at index 2, before the end, and comes back unchanged.
      if (--depth == 0) return i == w.size() - 1 ? w.substr(1, w.size() - 2) : w;
    }
  }
  return w;
}

std::string htExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  // A dot that stands before a backslash belongs to a folder name: "a.b\c" has no extension.
  if (ext.find('\\') != std::string::npos) return {};
  return upper(ext);
}

// Expects the extension in upper case, as htExtensionOf returns it.
bool htIsSourceExtension(const std::string& ext) { return ext == "THT" || ext == "ZRV-HLP" || ext == "HLP"; }

// Folder part (up to and including the last backslash) and file part of an index path.
std::string htPathFolder(const std::string& p) {
  const size_t b = p.rfind('\\');
  return b == std::string::npos ? std::string() : p.substr(0, b + 1);
}
std::string htPathFile(const std::string& p) {
  const size_t b = p.rfind('\\');
  return b == std::string::npos ? p : p.substr(b + 1);
}

// Pieces between backslashes, each trimmed of blanks; an empty text gives one empty piece.
std::vector<std::string> htFolderLevels(const std::string& folder) {
  // A folder part ends in a backslash, so it yields one empty piece at the end: "A\B\" gives "A",
  // "B" and "". indexText compares these lists position by position.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t b = folder.find('\\', start);
    out.push_back(htTrimBlanks(std::string_view(folder).substr(start, b == std::string::npos ? std::string::npos : b - start)));
    if (b == std::string::npos) break;
    start = b + 1;
  }
  return out;
}

struct htColourName {
  const char* command;
  const char* name;
  int32_t value;
};
// Red is in the lowest byte and blue in the highest, so 0x0000FF is LIGHTRED and 0xFF0000 is
// LIGHTBLUE.
constexpr std::array<htColourName, 16> kHtColours{{
    {"C0", "BLACK", 0x000000},       {"C1", "BLUE", 0x800000},        {"C2", "GREEN", 0x008000},
    {"C3", "CYAN", 0x808000},        {"C4", "RED", 0x000080},         {"C5", "PURPLE", 0x800080},
    {"C6", "BROWN", 0x008080},       {"C7", "LIGHTGREY", 0xC0C0C0},   {"C8", "GREY", 0x808080},
    {"C9", "LIGHTBLUE", 0xFF0000},   {"C10", "LIGHTGREEN", 0x00FF00}, {"C11", "LIGHTCYAN", 0xFFFF00},
    {"C12", "LIGHTRED", 0x0000FF},   {"C13", "LIGHTPURPLE", 0xFF00FF}, {"C14", "YELLOW", 0x00FFFF},
    {"C15", "WHITE", 0xFFFFFF},
}};

// Finds a colour by its short command or its name, both in upper case. The map is built on first
// use; its keys and pointers refer to kHtColours, which lives as long as the program, so they stay
// valid.
const htColourName* htFindColour(const std::string& upperWord) {
  static const std::unordered_map<std::string_view, const htColourName*> byName = [] {
    std::unordered_map<std::string_view, const htColourName*> m;
    for (const auto& c : kHtColours) {
      m.emplace(c.command, &c);
      m.emplace(c.name, &c);
    }
    return m;
  }();
  const auto it = byName.find(upperWord);
  return it == byName.end() ? nullptr : it->second;
}

// A word that is no colour name is read as a decimal number in the same byte order, so "255" is
// the value of LIGHTRED. A word that is neither gives 0, which is black.
int32_t htColourValue(const std::string& word) {
  if (const htColourName* c = htFindColour(upper(word))) return c->value;
  const double v = htLeadingNumber(word);
  return htRoundPixel(v);
}

// Case-blind replacement of every occurrence of token (given in upper case) by value; searching
// goes on after each replacement, so a value that holds the token is not searched again in this
// call. text and upperText stay in step. Answers whether anything was replaced; sets overflow and
// stops when the text would grow beyond limit.
bool htReplaceNoCase(std::string& text, std::string& upperText, std::string_view token, std::string_view value,
                   std::string_view upperValue, size_t limit, bool& overflow) {
  size_t at = upperText.find(token);
  // An empty token would match at the same place again and again without moving forward, so it
  // counts as not found.
  if (at == std::string::npos || token.empty()) return false;
  std::string out, outUpper;
  out.reserve(text.size());
  outUpper.reserve(text.size());
  size_t from = 0;
  bool replaced = false;
  while (at != std::string::npos) {
    // The sum is the full length of the text if this occurrence is replaced and the rest is kept.
    // For "a{X}b" with the value "1234" it is 0 + 4 + (5 - 0 - 3) = 6, the length of "a1234b".
    if (out.size() + value.size() + (text.size() - from - token.size()) > limit) {
      overflow = true;
      break;
    }
    // Offsets found in upperText are used to cut text, so both must have the same length,
    // character for character. Each append to out therefore has its twin on outUpper.
    out.append(text, from, at - from);
    outUpper.append(upperText, from, at - from);
    out.append(value);
    outUpper.append(upperValue);
    replaced = true;
    from = at + token.size();
    at = upperText.find(token, from);
  }
  // Runs after an overflow too: the replacements made so far stay, and the remainder follows
  // unreplaced.
  out.append(text, from, std::string::npos);
  outUpper.append(upperText, from, std::string::npos);
  text = std::move(out);
  upperText = std::move(outUpper);
  return replaced;
}

std::string htTimeText() {
  const double t = clock::timer();
  // The remainder keeps the hour between 0 and 23. For example, 3725 seconds give 3725 / 3600 = 1,
  // 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05".
  const int s = static_cast<int>(t) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

}  // namespace

// The form in which page names are compared. Page keys, lookups and the current page name go
// through it, so they must not be compared raw.
std::string hypertextIdent(std::string_view name) { return cls_StringCut::ident(name); }

// ---- the document ---------------------------------------------------------------------------------

struct cls_Hypertext::Render {
  bool hidden = true;
  // 0 is plain text, 1 is inside a command group, and 2 or more is inside braces nested in that
  // group.
  int depth = 0;
  // Text collected since the last command or line end and not yet printed. TIME, DATE and USER
  // also put their text here.
  std::string run;
  bool runMarker = false;  // the run begins with the marker of a picture command
  // The content of the open command group without its outer braces; nested braces are kept for
  // splitWords.
  std::string group;
};

cls_Hypertext::cls_Hypertext() { hReset(); }

// The pointer handlers capture this object and read its links, so their connections are let go
// before the tables are emptied.
cls_Hypertext::~cls_Hypertext() {
  outEvents_.clear();
  hReset();
  out_.reset();
}

// Element 0 of the tables is a blank entry. A lookup that returns 0 can thus index pages_ and read
// empty texts, and real entries run from 1 to size - 1.
void cls_Hypertext::hReset() {
  links_.assign(1, {});
  defines_.assign(1, {});
  pages_.assign(1, {});
  pageKeys_.assign(1, {});
  firstPageByKey_.clear();
  history_.assign(1, 0);
  historyPos_ = 0;
  pageIndex_ = 0;
  pageId_.clear();
  title_.clear();
}

// Empties the document and then includes the source texts of the resource folder, which the
// constructor does not do. Nothing is redrawn; the box shows the old page until the next letPAGE.
void cls_Hypertext::CLEAR() {
  links_.assign(1, {});
  defines_.assign(1, {});
  pages_.assign(1, {});
  pageKeys_.assign(1, {});
  firstPageByKey_.clear();
  history_.assign(1, 0);
  historyPos_ = 0;
  Ref<cls_Resource> res = mdl_Global::hResource();
  Ref<cls_Collection> entries = res->CONTENT(kHtSourceFolder, false, false, true);
  for (int32_t i = 1; i <= entries->count(); ++i) {
    const std::string name = entries->ITEM(i);
    if (!htIsSourceExtension(htExtensionOf(name))) continue;
    const Variant v = res->ITEM(name, 0, true, true);
    // An entry that comes back as an object is not source text, so an empty string is included for
    // it, which adds nothing.
    INCLUDE(v.isObject() ? std::string() : v.toString());
  }
  pageIndex_ = 0;
  pageId_.clear();
  title_.clear();
}

// An object that is not a picture box, or a null one, is ignored, and the device set before stays
// in use.
void cls_Hypertext::setDEVICE(const ObjectRef& vOutDevice) {
  auto box = std::dynamic_pointer_cast<forms::PictureBox>(vOutDevice);
  if (!box) return;
  // The old box's connections go first, so that two boxes never feed the same handlers.
  outEvents_.clear();
  out_ = box;
  outEvents_.emplace_back(box->MouseMove.connect([this](int16_t, int16_t, float x, float y) { mouseMove(x, y); }));
  outEvents_.emplace_back(box->MouseDown.connect([this](int16_t, int16_t, float, float) { mouseDown(); }));
  outEvents_.emplace_back(box->MouseUp.connect([this](int16_t, int16_t, float, float) { mouseUp(); }));
  // Resetting the pointer is a courtesy; a failure here must not stop the device from being set.
  try {
    box->setMousePointer(0);
  } catch (const Error&) {
  }
}

// Splits at blanks outside quotes and braces. Quotes and braces stay in the pieces, so callers use
// htUnbrace on arguments: "link {My page} {GOTO x}" gives "link", "{My page}" and "{GOTO x}".
// Several blanks in a row make no empty pieces, but a blank at the end leaves one empty last
// piece.
std::vector<std::string> cls_Hypertext::splitWords(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::string piece;
  bool quoted = false;
  size_t depth = 0;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
    } else if (depth == 0) {
      if (c == '{') {
        depth = 1;
      } else if (c == ' ') {
        if (!piece.empty()) {
          out.push_back(std::move(piece));
          piece.clear();
        }
        continue;
      }
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // Reached only with depth at 1 or more, so the unsigned count cannot wrap; a closing brace
      // at depth 0 is taken as an ordinary character.
      --depth;
    }
    piece.push_back(c);
  }
  // Also collects the rest of a text whose quote or brace was left open, so no characters are
  // lost.
  out.push_back(std::move(piece));
  return out;
}

void cls_Hypertext::appendPage(typ_HypertextPage page) {
  std::string key = hypertextIdent(page.ID);
  const int32_t index = static_cast<int32_t>(pages_.size());
  // emplace leaves an existing key alone, so of several pages with one ident the first is found by
  // name. The later ones are still stored and still appear in the index.
  firstPageByKey_.emplace(key, index);
  // pageKeys_ and pages_ grow together, so the same index fits both.
  pageKeys_.push_back(std::move(key));
  pages_.push_back(std::move(page));
}

// Reads statements separated by semicolons. The text is cut before quotes and braces are looked
// at, so a semicolon inside them ends the statement as well. Statements other than DEFINE and PAGE
// are passed over silently.
void cls_Hypertext::INCLUDE(const std::string& pData) {
  size_t start = 0;
  for (;;) {
    const size_t semi = pData.find(';', start);
    std::string_view raw = std::string_view(pData).substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    std::string statement = htTrimBlanks(raw);
    size_t lead = 0;
    while (lead < statement.size() && (statement[lead] == '\r' || statement[lead] == '\n')) ++lead;
    if (lead > 0) statement = htTrimBlanks(std::string_view(statement).substr(lead));
    if (!statement.empty()) {
      std::vector<std::string> w = splitWords(statement);
      // Missing words become empty strings, so the fixed indexes below can be read whatever the
      // statement holds. Words beyond those indexes are ignored.
      w.resize(std::max<size_t>(w.size(), 7));
      const std::string keyword = upper(w[0]);
      if (keyword == "DEFINE") {
        // The value is one word and keeps its braces. "DEFINE H {b+}{SZ 12}" has no blank outside
        // braces after the name, so both groups are stored, and "{H}" in a page expands to these
        // two commands.
        defines_.push_back({w[1], w[2]});
      } else if (keyword == "PAGE") {
        typ_HypertextPage p;
        p.ID = w[1];
        p.TITLE = w[2];
        // The number of words decides what they mean. After the ID and title come index path,
        // header and body; with one word less, header and body; with two less, the body alone.
        // Without an index path of its own, a page is listed under its title.
        if (!w[5].empty()) {
          p.INDEXPATH = w[3], p.HEADER = w[4], p.BODY = w[5];
        } else if (!w[4].empty()) {
          p.INDEXPATH = p.TITLE, p.HEADER = w[3], p.BODY = w[4];
        } else {
          p.INDEXPATH = p.TITLE, p.BODY = w[3];
        }
        appendPage(std::move(p));
      }
    }
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
}

// Returns 0 when no page has the name; callers rely on that being the blank page.
int32_t cls_Hypertext::hFindPage(std::string_view name) const {
  const auto it = firstPageByKey_.find(hypertextIdent(name));
  return it == firstPageByKey_.end() ? 0 : it->second;
}

std::string cls_Hypertext::PAGE() const {
  // The _INDEX and _HISTORY pages do not change pageIndex_, so their name has to come from
  // pageId_. For a name that was not found, the ID of the last page really shown is returned.
  if (!pageId_.empty() && pageId_[0] == '_') return pageId_;
  return pages_[static_cast<size_t>(pageIndex_)].ID;
}

void cls_Hypertext::letPAGE(const std::string& pPage) {
  // Listeners hear of the jump before anything is looked up, and also when the name is empty and
  // nothing else happens.
  JUMP.raise(pPage);
  if (pPage.empty()) return;
  const std::string key = hypertextIdent(pPage);
  // The position moves forward only when the name changes, so redrawing the current page leaves it
  // where it is. EXECUTE counts on this step and sets the position one before its target.
  if (key != hypertextIdent(pageId_)) {
    ++historyPos_;
    pageId_ = pPage;
  }
  int32_t show = 0;
  // The generated pages take a position but no history entry, and pageIndex_ keeps pointing at the
  // last ordinary page, which indexText prints in bold.
  if (key == "_INDEX" || key == "_HISTORY") {
    show = hFindPage(pPage);
  } else {
    const int32_t k = hFindPage(pPage);
    if (k == 0) {
      // Neither pageIndex_ nor the history entries change for an unknown name. If no "_notfound"
      // page exists either, show is 0 and the blank page is drawn.
      show = hFindPage("_notfound");
    } else {
      pageIndex_ = k;
      show = k;
      const int32_t n = static_cast<int32_t>(history_.size()) - 1;
      if (historyPos_ > n) {
        // Coming back to the last entry from a generated page adds no duplicate. With one entry A,
        // opening _INDEX moves the position to 2 and choosing A moves it to 3; since entry 1 is
        // already A, the position returns to 1.
        if (n >= 1 && history_[static_cast<size_t>(n)] == k) {
          historyPos_ = n;
        } else {
          history_.push_back(k);
          historyPos_ = n + 1;
        }
      } else if (historyPos_ < 1) {
        // Only reachable through a name whose ident is empty: element 0 is never an entry.
        history_.assign(1, 0);
        history_.push_back(k);
        historyPos_ = 1;
      } else if (history_[static_cast<size_t>(historyPos_)] != k) {
        // Going to a different page from the middle of the history drops the entries after it.
        // With A, B, C and the position back on A, a jump to D gives A, D.
        history_.resize(static_cast<size_t>(historyPos_) + 1);
        history_[static_cast<size_t>(historyPos_)] = k;
      }
    }
  }
  title_ = pages_[static_cast<size_t>(show)].TITLE;
  render(show);
}

// Passes through letPAGE, so JUMP is raised again. Before a page has been shown the name is empty
// and nothing is drawn.
void cls_Hypertext::REDRAW() { letPAGE(PAGE()); }

// Position 2 counts as first for a name with a leading underscore: _INDEX opened from the first
// page has moved the position from 1 to 2 without an entry.
bool cls_Hypertext::FIRSTPAGE() const {
  return historyPos_ == 1 || (!pageId_.empty() && pageId_[0] == '_' && historyPos_ == 2);
}

// Uses "at least", because generated or unknown pages can move the position past the last entry.
bool cls_Hypertext::LASTPAGE() const { return historyPos_ >= static_cast<int32_t>(history_.size()) - 1; }

// Carries out one navigation command. The first word is the verb and the second its argument
// without outer braces, so a page name with blanks must be braced: "GOTO {My page}" works on "My
// page", "GOTO My page" on "My".
void cls_Hypertext::EXECUTE(const std::string& pCommand) {
  const std::string command = htTrimBlanks(pCommand);
  std::vector<std::string> w = splitWords(command);
  w.resize(std::max<size_t>(w.size(), 2));
  const std::string verb = upper(w[0]);
  const std::string arg = htUnbrace(w[1]);
  const int32_t n = static_cast<int32_t>(history_.size()) - 1;
  // The entry must lie between 1 and n; the branches below check this before they call it.
  auto entryId = [this](int32_t entry) { return pages_[static_cast<size_t>(history_[static_cast<size_t>(entry)])].ID; };
  if (verb == "NAV.HISTORY") {
    if (htTrimBlanks(arg).empty()) {
      letPAGE("_HISTORY");
      return;
    }
    const double p = std::nearbyint(htLeadingNumber(arg) - 1);
    // The test is made on the double, before the cast, so that a huge number raises Subscript and
    // does not reach a conversion that cannot hold it.
    if (!(p + 1 >= 1 && p + 1 <= n)) raise(err::Subscript);
    const auto entry = static_cast<int32_t>(p) + 1;
    // Asking for the entry of the page shown only moves the position there.
    if (hypertextIdent(entryId(entry)) == hypertextIdent(pageId_)) {
      historyPos_ = entry;
    } else {
      // letPAGE adds one for a new name, so the position starts one before: for entry 3 it is set
      // to 2 and ends at 3.
      historyPos_ = entry - 1;
    }
    letPAGE(entryId(entry));
  } else if (verb == "NAV.HELP") {
    letPAGE("_HELP");
  } else if (verb == "NAV.INDEX") {
    letPAGE("_INDEX");
  } else if (verb == "NAV.GOTO" || verb == "GOTO") {
    letPAGE(arg);
  } else if (verb == "NAV.BACK" || verb == "BACK") {
    const int32_t b = historyPos_;
    // Position 1 or less has nothing before it, and the command is ignored.
    if (b < 2) return;
    // After generated or unknown pages the position may be past the last entry. One past is fine,
    // as b - 1 is then the last entry; further out there is no entry to read.
    if (b - 1 > n) raise(err::Subscript);
    // Two back, because letPAGE moves one forward again: from position 3 it is set to 1 and ends
    // at 2, the entry shown.
    historyPos_ = b - 2;
    letPAGE(entryId(b - 1));
  } else if (verb == "NAV.NEXT" || verb == "NEXT") {
    const int32_t b = historyPos_;
    if (b >= n || b < 0) return;
    letPAGE(entryId(b + 1));
  } else {
    // An unknown verb, or an empty command, is reported as an event and changes nothing.
    ERROR.raise("Invalid command", command);
  }
}

// ---- generated lists and expansion ---------------------------------------------------------------

std::string cls_Hypertext::historyText() const {
  std::string out;
  const int32_t n = static_cast<int32_t>(history_.size()) - 1;
  for (int32_t i = 1; i <= n; ++i) {
    const std::string num = std::to_string(i);
    out += "{_dezived_text}";
    // Opening the history page has itself moved the position on by one, so the page it was opened
    // from is at historyPos_ - 1. From entry 3 the position becomes 4, and entry 3 is bold.
    if (i == historyPos_ - 1) out += "{b+}";
    out += num;
    out += ". {_dezived_link}{link {";
    out += pages_[static_cast<size_t>(history_[static_cast<size_t>(i)])].TITLE;
    out += "} {NAV.HISTORY ";
    out += num;
    out += "} {Zu dieser Seite springen}}{_dezived_text}\r";
  }
  return out;
}

// Lists the pages sorted by index path, with a heading wherever a folder level differs from that
// of the page before. The sort moves pointers into pages_, so no page texts are copied.
std::string cls_Hypertext::indexText() const {
  std::vector<const std::string*> paths;
  std::vector<const std::string*> ids;
  for (size_t i = 1; i < pages_.size(); ++i) {
    // Pages with a leading underscore are internal ones and stay out of the index.
    if (!pages_[i].ID.empty() && pages_[i].ID[0] == '_') continue;
    paths.push_back(&pages_[i].INDEXPATH);
    ids.push_back(&pages_[i].ID);
  }
  // The exchange sort: each later entry smaller than the one at i trades places with it. It is not
  // stable, and the order of equal paths shows it, so it stays for them. Where no two paths are
  // equal every sort gives the one order, and a quick sort gives it without the exchange sort's
  // square time.
  std::vector<size_t> order(paths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return compareOrdinal(*paths[a], *paths[b]) < 0; });
  // In sorted order equal paths are neighbours, so one comparison per pair finds a repetition.
  // Only order has been sorted so far; paths and ids are still in page order, which the exchange
  // sort needs as its start.
  bool repeated = false;
  for (size_t k = 1; k < order.size() && !repeated; ++k)
    repeated = compareOrdinal(*paths[order[k - 1]], *paths[order[k]]) == 0;
  // Three pages with the paths "B", "B", "A" come out as 3, 2, 1, because the swap of "A" with the
  // first "B" carries that one behind the second. A stable sort would give 3, 1, 2.
  if (repeated) {
    for (size_t i = 0; i < paths.size(); ++i)
      for (size_t j = i + 1; j < paths.size(); ++j)
        if (compareOrdinal(*paths[j], *paths[i]) < 0) {
          std::swap(paths[i], paths[j]);
          std::swap(ids[i], ids[j]);
        }
  } else {
    std::vector<const std::string*> sortedPaths, sortedIds;
    sortedPaths.reserve(order.size());
    sortedIds.reserve(order.size());
    for (size_t k : order) {
      sortedPaths.push_back(paths[k]);
      sortedIds.push_back(ids[k]);
    }
    paths = std::move(sortedPaths);
    ids = std::move(sortedIds);
  }
  const std::string& shownId = pages_[static_cast<size_t>(pageIndex_)].ID;
  // Three backslashes give four empty levels. The first page then compares with empty folders, so
  // a page without a folder gets no heading.
  std::vector<std::string> previous = htFolderLevels("\\\\\\");
  std::string out;
  for (size_t e = 0; e < paths.size(); ++e) {
    const std::string& path = *paths[e];
    std::vector<std::string> levels = htFolderLevels(htPathFolder(path));
    for (size_t j = 0; j < levels.size(); ++j) {
      const std::string& before = j < previous.size() ? previous[j] : std::string();
      if (levels[j] == before) continue;
      // A new top-level folder is set off from the list above by a line break.
      if (j == 0) out += "{CR}";
      out += "{_dezived_text}{b+}";
      out.append(5 * j, ' ');
      out += "{image {";
      // The negative sizes follow the text height, as sizeFrom in imageCommand reads them: -1 is
      // as high as the text, -2 one pixel less.
      out += j == 0 ? "Ico\\32\\Computer\\Signs\\Help.ico} -1 -1} " : "Ico\\32\\Computer\\Folders\\Generic.ico} -2 -2} ";
      out += levels[j];
      out += "{b-}{CR}";
    }
    out.append(5 * levels.size(), ' ');
    if (*ids[e] == shownId) out += "{b+}";
    out += "{image {Ico\\32\\Writing\\Papers\\Sheet.ico} -2 -2} {_dezived_link}{link {";
    out += htPathFile(path);
    out += "} {NAV.GOTO {";
    out += *ids[e];
    out += "}} {Zu dieser Seite springen} }{b-}{_dezived_text}{CR}";
    previous = std::move(levels);
  }
  return out;
}

// Replaces "{NAME}" by its definition, builds the generated lists and turns "{CR}" into a carriage
// return, in repeated passes until one changes nothing. Definitions may therefore use each other
// in whatever order they were made. An upper-case copy is kept in step for the case-blind search.
std::string cls_Hypertext::expand(std::string_view source) {
  std::string text;
  text.reserve(source.size());
  for (char ch : source)
    if (ch != '\n') text.push_back(ch);
  std::string upperText = upper(text);
  // Line feeds are no part of expanded text, also where a definition or a generated list brings
  // one in.
  const auto withoutLineFeeds = [](std::string v) {
    v.erase(std::remove(v.begin(), v.end(), '\n'), v.end());
    return v;
  };
  std::vector<std::pair<std::string, std::string>> tokens;  // "{NAME}" and the value, upper-cased
  std::vector<std::string> values;                          // the values as they replace
  tokens.reserve(defines_.size());
  values.reserve(defines_.size());
  for (size_t i = 1; i < defines_.size(); ++i) {
    // tokens and values start at 0 while defines_ starts at 1, hence the i - 1 below.
    values.push_back(withoutLineFeeds(defines_[i].VALUE));
    tokens.emplace_back("{" + upper(defines_[i].NAME) + "}", upper(values.back()));
  }
  // A page larger than the bound may still lose its "{CR}"s and grow no further.
  const size_t limit = std::max(kMaxExpandedLength, text.size());
  bool overflow = false;
  bool done = false;
  // A value holding a later token is resolved in the same pass, one holding an earlier token in
  // the next. A definition that contains itself would go on forever, so the number of passes and
  // the length are both bounded.
  for (int pass = 0; pass < kMaxExpandPasses && !overflow; ++pass) {
    bool changed = false;
    for (size_t i = 1; i < defines_.size() && !overflow; ++i)
      changed |= htReplaceNoCase(text, upperText, tokens[i - 1].first, values[i - 1], tokens[i - 1].second,
                               limit, overflow);
    // The list is built only when its token is present, as it walks through all history entries.
    if (!overflow && upperText.find("{HISTORY}") != std::string::npos) {
      const std::string list = withoutLineFeeds(historyText());
      changed |= htReplaceNoCase(text, upperText, "{HISTORY}", list, upper(list), limit, overflow);
    }
    if (!overflow && upperText.find("{INDEX}") != std::string::npos) {
      const std::string list = withoutLineFeeds(indexText());
      changed |= htReplaceNoCase(text, upperText, "{INDEX}", list, upper(list), limit, overflow);
    }
    if (!overflow) changed |= htReplaceNoCase(text, upperText, "{CR}", "\r", "\r", limit, overflow);
    if (!changed) {
      // A pass without a replacement proves that the text is finished; running out of passes
      // leaves done false.
      done = true;
      break;
    }
  }
  // Reports the loop but still returns the text as far as it got, so the page is drawn all the
  // same.
  if (!done) ERROR.raise("Definition loop", pageId_);
  return text;
}

// ---- rendering -------------------------------------------------------------------------------------

void cls_Hypertext::render(int32_t k) {
  // Comes before the device check, so with NOUPDATE set pages can be changed without a device.
  // DONE is raised even though nothing is drawn.
  if (NOUPDATE) {
    DONE.raise();
    return;
  }
  if (!out_) raise(err::ObjectNotSet);
  const typ_HypertextPage& page = pages_[static_cast<size_t>(k)];
  totalHeight_ = 0;
  // -1 differs from the 0 of "no link", so the next pointer move counts as a change and refreshes
  // pointer and description. It also stops that move from inverting an underline that the redraw
  // has already wiped.
  hoverLink_ = -1;
  measuring_ = true;
  std::string source;
  source.reserve(page.HEADER.size() + page.BODY.size() + 16);
  // The commands of the header take effect while its text is not printed, so a header can set
  // font, colour and alignment for the body.
  source += "{HIDE+}";
  source += page.HEADER;
  source += "{HIDE-}";
  source += page.BODY;
  // renderPass prints a run when a command or line end follows it; without this the last line
  // would be lost.
  source += '\r';
  const std::string text = expand(source);
  flattened_.clear();  // pictures are looked up again once per rendering
  {
    Render r;
    renderPass(r, text);
  }
  measuring_ = false;
  // renderPass begins by resetting the line tables, so the results of the measuring pass are put
  // aside for the drawing pass to align by.
  measuredTotal_ = totalHeight_;
  measuredWidths_ = lineWidths_;
  measuredWords_ = lineWords_;
  // The device becomes as high as the content, and never lower than one blank line, so that no
  // later rendering divides by a height of 0.
  forms::DrawSurface& s = out_->drawSurface();
  const double content = std::max<double>(measuredTotal_, htRoundPixel(s.textHeight(" ")));
  // From pixels, so that a box that is 0 high (no ratio to go by) grows as well: the outer height
  // is the content plus the border.
  const forms::RECT outer = out_->pixelRect();
  const double border = std::max(0.0, static_cast<double>(outer.bottom - outer.top) - out_->ScaleHeight());
  const forms::Control* container = out_->containerControl();
  const double outerHeight = container != nullptr ? container->sizeFromPixelsY(content + border)
                                                  : (content + border) * out_->scaleSpaceOf().twipsPerPixel();
  out_->setHeight(static_cast<float>(outerHeight));
  {
    // Drawn after the height is set, so that the output goes onto a box that already has its final
    // size.
    Render r;
    renderPass(r, text);
  }
  DONE.raise();
}

// Runs the expanded text once through a small scanner. Both passes start from the same font,
// alignment and pen position, because the drawing pass must break its lines where the measuring
// pass did.
void cls_Hypertext::renderPass(Render& r, const std::string& text) {
  links_.assign(1, {});
  lineWidths_.assign(2, 0);
  lineHeights_.assign(2, 0);
  lineWords_.assign(2, 0);
  out_->setFontName("Arial");
  out_->setFontSize(8);
  out_->setFontBold(false);
  out_->setFontItalic(false);
  out_->setFontStrikethru(false);
  out_->setFontUnderline(false);
  // Setting the back colour clears the box; the Cls below does that anyway.
  if (out_->BackColor() != 0xFFFFFF) out_->setBackColor(0xFFFFFF);
  out_->setForeColor(0);
  // The font setters above do not tell the width cache, so it is switched to the font just set.
  fontChanged();
  r.hidden = true;
  line_ = 1;
  r.depth = 0;
  align_ = 3;
  out_->setScaleMode(3);
  forms::DrawSurface& s = out_->drawSurface();
  s.setAutoRedraw(true);
  s.cls();
  s.setCurrentX(0);
  s.setCurrentY(0);
  for (char ch : text) {
    if (r.depth == 0) {
      // Outside a group a lone closing brace ends the line as a carriage return does.
      if (ch == '\r' || ch == '}') {
        if (!r.hidden) hPrintText(r, r.run, true);
        r.run.clear();
        r.runMarker = false;
      } else if (ch == '{') {
        // Text before a command is printed first, so that it still appears in the old font and
        // colour.
        if (!r.hidden) hPrintText(r, r.run, false);
        r.run.clear();
        r.runMarker = false;
        r.group.clear();
        r.depth = 1;
      } else {
        r.run.push_back(ch);
      }
    } else if (r.depth == 1) {
      if (ch == '{') {
        r.group.push_back(ch);
        r.depth = 2;
      } else if (ch == '}') {
        r.depth = 0;
        // The group is moved out before it runs, and run is empty by now, so a command can leave
        // text or a picture marker in run for the characters that follow.
        const std::string group = std::move(r.group);
        r.group.clear();
        runGroup(r, group);
      } else {
        r.group.push_back(ch);
      }
    } else {
      if (ch == '{') ++r.depth;
      if (ch == '}') --r.depth;
      // Nested braces are kept, the closing one too: "{link {My page} {GOTO x}}" reaches runGroup
      // as "link {My page} {GOTO x}".
      r.group.push_back(ch);
    }
  }
}

// Carries out one command. Both passes handle what changes the layout, such as font, size,
// alignment, pictures and links; colours, underline and strike-through are left to the drawing
// pass. A new command that affects widths or heights belongs above the branch for the measuring
// pass.
void cls_Hypertext::runGroup(Render& r, const std::string& group) {
  std::vector<std::string> w = splitWords(group);
  w.resize(std::max<size_t>(w.size(), 5));
  // Takes one layer of braces off the arguments, so that "{My page}" is used as "My page". The
  // command word itself is left as it is.
  for (size_t i = 1; i < w.size(); ++i) w[i] = htUnbrace(w[i]);
  const std::string cmd = upper(w[0]);
  const bool drawing = !measuring_;
  // Style switches change the font only when they change something, so a repeated switch keeps
  // the measured widths.
  auto setFontFlag = [&](bool (forms::Control::*get)() const, void (forms::Control::*set)(bool), bool on) {
    forms::Control& surface = *out_;
    if ((surface.*get)() == on) return;
    (surface.*set)(on);
    fontChanged();
  };
  auto setAlign = [&](int32_t a) {
    // While drawing, a change of alignment moves the pen to the start that suits the measured
    // width of the current line. While measuring that width is not known yet, so the value is
    // merely noted.
    if (drawing && a != align_) {
      out_->drawSurface().setCurrentX(lineStart(a, line_));
      lineLeft_ = htRoundPixel(out_->drawSurface().currentX());
    }
    align_ = a;
  };
  if (cmd == "HIDE+") {
    r.hidden = true;
  } else if (cmd == "HIDE-") {
    r.hidden = false;
  } else if (cmd == "B+" || cmd == "BOLD+") {
    setFontFlag(&forms::Control::FontBold, &forms::Control::setFontBold, true);
  } else if (cmd == "B-" || cmd == "BOLD-") {
    setFontFlag(&forms::Control::FontBold, &forms::Control::setFontBold, false);
  } else if (cmd == "I+" || cmd == "ITALIC+") {
    setFontFlag(&forms::Control::FontItalic, &forms::Control::setFontItalic, true);
  } else if (cmd == "I-" || cmd == "ITALIC-") {
    setFontFlag(&forms::Control::FontItalic, &forms::Control::setFontItalic, false);
  } else if (cmd == "FONT" || cmd == "FNT") {
    out_->setFontName(w[1]);
    fontChanged();
  } else if (cmd == "SIZE" || cmd == "SZ") {
    out_->setFontSize(static_cast<float>(htLeadingNumber(w[1])));
    fontChanged();
  } else if (cmd == "SIZE+" || cmd == "SZ+") {
    out_->setFontSize(out_->FontSize() + 2);
    fontChanged();
  } else if (cmd == "SIZE-" || cmd == "SZ-") {
    // Steps down only above 2, so the size cannot reach 0 or less.
    if (out_->FontSize() > 2) out_->setFontSize(out_->FontSize() - 2);
    fontChanged();
  } else if (cmd == "TIME") {
    // The text becomes the start of the next run and is printed with what follows, so it wraps and
    // aligns like ordinary text.
    r.run = htTimeText();
    r.runMarker = false;
  } else if (cmd == "DATE") {
    // The fraction of the serial is the time of day; floor removes it so that just the date is
    // shown.
    r.run = Variant(Date{std::floor(clock::now().serial)}).toString();
    r.runMarker = false;
  } else if (cmd == "USER") {
    r.run = mdl_Global::hAPI()->SYSTEM()->USER();
    r.runMarker = false;
  } else if (cmd == "LEFT") {
    setAlign(0);
  } else if (cmd == "CENTER") {
    setAlign(1);
  } else if (cmd == "RIGHT") {
    setAlign(2);
  } else if (cmd == "BLOCK") {
    setAlign(3);
  } else if (cmd == "ALIGN" || cmd == "ALIGNMENT") {
    const std::string a = upper(htTrimBlanks(w[1]));
    if (a == "LEFT") {
      setAlign(0);
    } else if (a == "CENTER") {
      setAlign(1);
    } else if (a == "RIGHT") {
      setAlign(2);
    } else if (a == "BLOCK") {
      setAlign(3);
    } else {
      ERROR.raise("Invalid alignment", w[0]);
    }
  } else if (cmd == "IMAGE" || cmd == "PICTURE") {
    imageCommand(r, w);
  } else if (cmd == "LINK" || cmd == "BUTTON") {
    linkCommand(r, w);
  } else if (!drawing) {
    // The measuring pass knows only what changes the layout.
  } else if (cmd == "U+" || cmd == "UNDERLINE+") {
    setFontFlag(&forms::Control::FontUnderline, &forms::Control::setFontUnderline, true);
  } else if (cmd == "U-" || cmd == "UNDERLINE-") {
    setFontFlag(&forms::Control::FontUnderline, &forms::Control::setFontUnderline, false);
  } else if (cmd == "S+" || cmd == "STRIKE+") {
    setFontFlag(&forms::Control::FontStrikethru, &forms::Control::setFontStrikethru, true);
  } else if (cmd == "S-" || cmd == "STRIKE-") {
    setFontFlag(&forms::Control::FontStrikethru, &forms::Control::setFontStrikethru, false);
  } else if (const htColourName* c = htFindColour(cmd)) {
    if (out_->ForeColor() != c->value) out_->setForeColor(c->value);
  } else if (cmd == "C" || cmd == "COLOR" || cmd == "COLOUR") {
    if (const int32_t v = htColourValue(w[1]); out_->ForeColor() != v) out_->setForeColor(v);
  } else if (cmd == "BC" || cmd == "BACKCOLOR" || cmd == "BACKCOLOUR" || cmd == "BACK") {
    out_->setBackColor(htColourValue(w[1]));
  } else {
    // The measuring pass has branched off earlier, so an unknown command is reported once per
    // rendering.
    ERROR.raise("Invalid command", group);
  }
}

// Gives the pen's starting x from the width found by the measuring pass. With a box 200 wide and a
// line of 80, centred text starts at (200 - 80) / 2 = 60 and right-aligned text at 200 - 80 - 1 =
// 119. Left and block start at 0.
double cls_Hypertext::lineStart(int32_t align, int32_t line) {
  const double width = line >= 0 && static_cast<size_t>(line) < measuredWidths_.size()
                           ? measuredWidths_[static_cast<size_t>(line)]
                           : 0;
  const double scale = out_->ScaleWidth();
  switch (align) {
    case 1: return (scale - width) / 2;
    case 2: return scale - width - 1;
    default: return 0;
  }
}

// Prints a run word by word, wrapping where needed, and records the width, height and word count
// of the line. Words keep the blank behind them. The measuring pass goes through the same steps
// without drawing.
void cls_Hypertext::hPrintText(Render& r, const std::string& text, bool lineEnd) {
  forms::DrawSurface& s = out_->drawSurface();
  const double scaleWidth = out_->ScaleWidth();
  const bool marker = r.runMarker && !text.empty() && text[0] == kHtMarker;
  if (!text.empty()) {
    size_t start = 0;
    bool first = true;
    for (;;) {
      const size_t blank = text.find(' ', start);
      const std::string word = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start + 1);
      const bool withPicture = first && marker;
      first = false;
      const size_t L = static_cast<size_t>(line_);
      int32_t h = lineHeight();
      int32_t w = wordWidth(word);
      if (withPicture && imageInline_) {
        // The marker's own width is replaced by the picture's: a word 30 wide with a marker of 5
        // and a picture of 16 counts as 30 + 16 - 5 = 41.
        w = htRoundPixel(w + imageWidth_ - markerWidth());
        h = std::max(h, imageHeight_);
      }
      // Breaks when the word would reach the right edge, but only if it fits on a line by itself.
      // With 200 available and 150 used, a word of 60 wraps, while a word of 250 stays where it
      // is, since a new line would not help it.
      if (scaleWidth <= static_cast<double>(w) + lineWidths_[L] && scaleWidth > w) hNewLine(r);
      // Read again, because hNewLine may just have moved on to the next line.
      const size_t line = static_cast<size_t>(line_);
      if (!measuring_) {
        if (withPicture) {
          if (!imageMissing_ && !clipImage_.empty())
            s.paintPicture(clipImage_, s.currentX(), s.currentY(), static_cast<double>(imageWidth_),
                           static_cast<double>(imageHeight_));
          // The pen passes the picture even if it is missing, so the drawn line agrees with its
          // measured width.
          s.setCurrentX(s.currentX() + imageWidth_);
          if (word.size() > 1) s.print(std::string_view(word).substr(1), forms::DrawSurface::PrintEnd::Stay);
        } else {
          s.print(word, forms::DrawSurface::PrintEnd::Stay);
        }
      }
      if (align_ == 3) {
        if (measuring_) {
          ++lineWords_[line];
        } else {
          // Block alignment shares the spare width among the gaps. A line of 160 with 4 words in a
          // box of 200 gets (200 - 160 - 1) / 3 = 13 extra after each word. With fewer than two
          // words there is no gap to widen.
          const int32_t words = line < measuredWords_.size() ? measuredWords_[line] : 0;
          if (words >= 2) {
            const int32_t width = line < measuredWidths_.size() ? measuredWidths_[line] : 0;
            s.setCurrentX(s.currentX() + (scaleWidth - width - 1) / (words - 1));
          }
        }
      }
      // The extra space of block alignment is not added, so wrapping is decided on the same
      // numbers in both passes.
      lineWidths_[line] += w;
      lineHeights_[line] = std::max(lineHeights_[line], h);
      if (blank == std::string::npos) break;
      start = blank + 1;
    }
  }
  if (lineEnd) {
    // Marks the last line of a paragraph. The -1 fails the test for two or more words, so that
    // line is not stretched.
    lineWords_[static_cast<size_t>(line_)] = -1;
    hNewLine(r);
  }
}

void cls_Hypertext::hNewLine(Render&) {
  forms::DrawSurface& s = out_->drawSurface();
  size_t line = static_cast<size_t>(line_);
  // An empty line has recorded no height and takes that of the current font.
  if (lineHeights_[line] <= 0) lineHeights_[line] = lineHeight();
  const int32_t height = lineHeights_[line];
  totalHeight_ += height;
  ++line_;
  // The tables get their entry for the new line at once, as hPrintText indexes them by line_
  // without a check.
  lineWidths_.push_back(0);
  lineHeights_.push_back(0);
  lineWords_.push_back(0);
  s.setCurrentX(0);
  s.setCurrentY(s.currentY() + height);
  // The start for centred or right-aligned text needs the measured width, so while measuring the
  // pen stays at 0.
  if (!measuring_) s.setCurrentX(lineStart(align_, line_));
  // Remembered for linkCommand, which needs the left edge of a link that has wrapped.
  lineLeft_ = htRoundPixel(s.currentX());
}

// Points font_ at the cached sizes for the present font. It must run after a change of font, or
// words would be measured with the widths of the old one.
void cls_Hypertext::fontChanged() {
  const forms::FontDesc& f = out_->font();
  std::string key = f.name;
  // The separator keeps name, size and weight from running together, so two different fonts cannot
  // share a key.
  key += '\x01';
  key += std::to_string(f.size);
  key += '\x01';
  key += std::to_string(f.weight);
  key += f.italic ? 'i' : '-';
  key += f.underline ? 'u' : '-';
  key += f.strikethrough ? 's' : '-';
  // A page that goes through very many fonts keeps only the newest ones.
  if (metrics_.size() > 64 && metrics_.find(key) == metrics_.end()) metrics_.clear();
  // font_ points into metrics_, so it is taken afresh here, after the table may have been emptied.
  font_ = &metrics_[key];
}

int32_t cls_Hypertext::wordWidth(const std::string& word) {
  if (font_ == nullptr) fontChanged();
  auto it = font_->widths.find(word);
  if (it != font_->widths.end()) return it->second;
  const int32_t w = htRoundPixel(out_->drawSurface().textWidth(word));
  // Beyond this number, new words are measured each time and not stored, which bounds the memory
  // for one font.
  if (font_->widths.size() < 100000) font_->widths.emplace(word, w);
  return w;
}

int32_t cls_Hypertext::lineHeight() {
  if (font_ == nullptr) fontChanged();
  // A negative height means "not measured yet"; markerWidth uses the same sign.
  if (font_->height < 0) font_->height = htRoundPixel(out_->drawSurface().textHeight(" "));
  return font_->height;
}

// Left unrounded, as hPrintText rounds once after adding word and picture widths.
double cls_Hypertext::markerWidth() {
  if (font_ == nullptr) fontChanged();
  if (font_->marker < 0) font_->marker = out_->drawSurface().textWidth(std::string(1, kHtMarker));
  return font_->marker;
}

// Returns the picture, or an empty one with found set to false. A missing file, a resource of
// another kind, an empty picture and an error from the resource object all count as not found.
draw::Picture cls_Hypertext::lookUpPicture(const std::string& name, bool& found) {
  found = false;
  std::string item = name;
  // "A@B" names the picture B in the package A: the package gets the core folder in front, and
  // "@B" is appended again.
  const size_t at = name.find('@');
  if (at != std::string::npos) {
    // Only a package file of the core resource folder, named without any folder.
    const std::string package = name.substr(0, at);
    if (package.empty() || package.find_first_of("\\/:") != std::string::npos || package == "." || package == "..")
      return {};
    const std::string path = mdl_Tools::hCoreResourcePath() + package;
    // With an error code the file test reports failure through its result and does not throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path::toHost(path), ec)) return {};
    item = path + name.substr(at);
  }
  try {
    const Variant v = mdl_Global::hResource()->ITEM(item, 0, true, false);
    if (!v.isObject()) return {};
    auto p = std::dynamic_pointer_cast<draw::StdPicture>(v.toObject());
    if (!p || p->picture().empty()) return {};
    found = true;
    return p->picture();
  } catch (const Error&) {
    return {};
  }
}

// Makes the named picture current, sets its size and leaves a marker in the run; the drawing is
// done later by hPrintText. The picture therefore stays together with the word that follows it.
void cls_Hypertext::imageCommand(Render& r, const std::vector<std::string>& w) {
  imageInline_ = true;
  const int32_t back = out_->BackColor();
  const std::string& name = w[1];
  // The picture is stored flattened onto the back colour, so the same name on another colour is a
  // different entry.
  const std::string key = name + '\x01' + std::to_string(back);
  bool found = true;
  // A picture used twice in a row is still current and needs no search. Otherwise flattened_ tells
  // a known miss, a known picture and a name not yet looked up apart.
  if (key != clipKey_ || imageMissing_) {
    auto known = flattened_.find(key);
    if (known != flattened_.end() && known->second.missing) {
      // pic_Clip is left as the first miss left it.
      forms::PictureBox& clip = frm_ResourceGlobal::instance()->pic_Clip();
      if (clip.BackColor() != back) clip.setBackColor(back);
      if (clip.Picture()) clip.setPicture(nullptr);
      clipImage_ = draw::Picture();
      clipKey_.clear();
      imageMissing_ = true;
      found = false;
    } else if (known != flattened_.end()) {
      clipImage_ = known->second.image;
      clipWidth_ = known->second.width;
      clipHeight_ = known->second.height;
      clipKey_ = key;
      imageMissing_ = false;
    } else {
      forms::PictureBox& clip = frm_ResourceGlobal::instance()->pic_Clip();
      if (clip.BackColor() != back) clip.setBackColor(back);
      if (measuring_) {
        // An error from CACHE is ignored, since the lookup right after it decides whether the
        // picture exists.
        try {
          mdl_Global::hResource()->CACHE(name);
        } catch (const Error&) {
        }
      }
      draw::Picture picture = lookUpPicture(name, found);
      if (found) {
        // pic_Clip takes the picture and flattens it onto the back colour (its Image).
        clip.setPicture(make<draw::StdPicture>(picture));
        clipImage_ = clip.drawSurface().image();
        clipWidth_ = clip.ScaleWidth();
        clipHeight_ = clip.ScaleHeight();
        clipKey_ = key;
        imageMissing_ = false;
        flattened_[key] = Flattened{clipImage_, clipWidth_, clipHeight_};
      } else {
        clip.setPicture(nullptr);
        clipImage_ = draw::Picture();
        clipKey_.clear();
        imageMissing_ = true;
        // The miss is stored as well, so a missing picture is searched for once and not at each
        // place that uses it.
        flattened_[key] = Flattened{draw::Picture(), 0, 0, true};
      }
    }
  }
  if (!found) ERROR.raise("Image not found", name);
  // The run was emptied when the group opened, so the marker is its first character, which is
  // where hPrintText looks for it.
  r.run.push_back(kHtMarker);
  r.runMarker = true;
  forms::DrawSurface& s = out_->drawSurface();
  // 0 or no number takes the picture's own size, a positive number is in pixels, and a negative
  // one is relative to the text height. With text 14 high, -1 gives 14 + 1 - 1 = 14 and -2 gives
  // 13.
  auto sizeFrom = [&](const std::string& word, double own) {
    const double n = htLeadingNumber(word);
    if (n == 0) return imageMissing_ ? 0 : htRoundPixel(own);
    if (n > 0) return htRoundPixel(n);
    return htRoundPixel(s.textHeight(" ") + 1 + n);
  };
  imageWidth_ = sizeFrom(w[2], clipWidth_);
  imageHeight_ = sizeFrom(w[3], clipHeight_);
}

// Prints the link text and, while drawing, records the area it covers along with its command and
// description. The measuring pass records no link, because its positions are not final.
void cls_Hypertext::linkCommand(Render& r, const std::vector<std::string>& w) {
  forms::DrawSurface& s = out_->drawSurface();
  typ_HypertextLink link;
  if (!measuring_) {
    link.LEFT = htRoundPixel(s.currentX());
    link.TOP = htRoundPixel(s.currentY());
    link.COLOR = out_->ForeColor();
  }
  if (!r.hidden) {
    std::string text = w[1];
    std::replace(text.begin(), text.end(), ' ', kHtHardSpace);
    hPrintText(r, text, false);
  }
  if (!measuring_) {
    // The text is a single word, so a wrap can only have come before it. The link then begins at
    // the left edge of the new line and not where the pen stood.
    if (s.currentY() != link.TOP) {
      link.TOP = htRoundPixel(s.currentY());
      link.LEFT = lineLeft_;
    }
    link.HEIGHT = lineHeights_[static_cast<size_t>(line_)];
    link.WIDTH = htRoundPixel(s.currentX() - link.LEFT + 1);
    link.COMMAND = w[2];
    link.DESCRIPTION = w[3];
    links_.push_back(std::move(link));
  }
}

// ---- links and pointer -----------------------------------------------------------------------------

int32_t cls_Hypertext::hFindLink(int32_t x, int32_t y) const {
  for (size_t i = 1; i < links_.size(); ++i) {
    const typ_HypertextLink& l = links_[i];
    if (x >= l.LEFT && static_cast<int64_t>(x) < static_cast<int64_t>(l.LEFT) + l.WIDTH && y >= l.TOP &&
        static_cast<int64_t>(y) < static_cast<int64_t>(l.TOP) + l.HEIGHT)
      return static_cast<int32_t>(i);
  }
  return 0;
}

void cls_Hypertext::drawUnderline(int32_t link) {
  const typ_HypertextLink& l = links_[static_cast<size_t>(link)];
  const double y = static_cast<double>(l.TOP) + l.HEIGHT - 2;
  out_->drawSurface().line(l.LEFT, y, static_cast<double>(l.LEFT) + l.WIDTH - 1, y);
}

// Shows the named icon as the pointer. A null name, a load error or a resource that is not a
// picture leads to the default pointer.
void cls_Hypertext::setPointer(const char* resource) {
  if (resource != nullptr) {
    Variant v;
    try {
      v = mdl_Global::hResource()->ITEM(resource, 0, false, false);
    } catch (const Error&) {
    }
    if (v.isObject() && std::dynamic_pointer_cast<draw::StdPicture>(v.toObject())) {
      // The icon is put in place before the pointer is switched over to it.
      out_->setMouseIcon(v.toObject());
      out_->setMousePointer(99);
      return;
    }
  }
  out_->setMousePointer(0);
}

void cls_Hypertext::mouseMove(double x, double y) {
  if (!out_) return;
  const int32_t k = hFindLink(htRoundPixel(x), htRoundPixel(y));
  // Moves within the same link end here, so pointer, underline and DESCRIPTION change just when
  // the link does.
  if (k == hoverLink_) return;
  forms::DrawSurface& s = out_->drawSurface();
  // Draw mode 6 inverts the pixels, so drawing a line a second time removes it. That is how the
  // old link loses its underline without a redraw of the page.
  s.setDrawMode(6);
  s.setDrawStyle(0);
  if (hoverLink_ > 0) drawUnderline(hoverLink_);
  std::string description;
  if (k > 0) {
    drawUnderline(k);
    setPointer(kHtHandUp);
    description = links_[static_cast<size_t>(k)].DESCRIPTION;
  } else {
    setPointer(nullptr);
  }
  hoverLink_ = k;
  // Back to ordinary drawing; otherwise the next output would go on inverting.
  s.setDrawMode(13);
  s.setDrawStyle(0);
  // Raised last, when hoverLink_ and the draw mode are settled, since a handler may call back into
  // this object. The text is empty when the pointer has left a link.
  DESCRIPTION.raise(description);
}

void cls_Hypertext::mouseDown() {
  if (out_ && hoverLink_ > 0) setPointer(kHtHandClosed);
}

// Acts on the link under the pointer at release. The command goes out as an event; navigation
// follows if the receiver passes it to EXECUTE.
void cls_Hypertext::mouseUp() {
  if (!out_ || hoverLink_ <= 0) return;
  setPointer(kHtHandUp);
  // A handler may show another page, which replaces the links: nothing here reads them after.
  const std::string command = links_[static_cast<size_t>(hoverLink_)].COMMAND;
  ExecuteEvent.raise(command);
}

// ---- files -----------------------------------------------------------------------------------------

void cls_Hypertext::SAVE(const std::string& pFilename, const std::string& pPassword) {
  auto f = make<cls_File>();
  f->OPENURL(pFilename, ID_FileOpen_Output, pPassword, true, true);
  auto store = [&](Variant v) { f->STORE(ParamArray(&v, 1)); };
  store(Variant(std::string(kHtHeader)));
  store(Variant(std::string(kHtVersion)));
  store(Variant(static_cast<int32_t>(defines_.size() - 1)));
  for (size_t i = 1; i < defines_.size(); ++i) {
    store(Variant(defines_[i].NAME));
    store(Variant(defines_[i].VALUE));
  }
  store(Variant(static_cast<int32_t>(pages_.size() - 1)));
  for (size_t i = 1; i < pages_.size(); ++i) {
    const typ_HypertextPage& p = pages_[i];
    for (const std::string* field : {&p.ID, &p.TITLE, &p.HEADER, &p.BODY, &p.INDEXPATH}) store(Variant(*field));
  }
  f->CLOSEURL();
}

// Takes either source text or the stored form, told apart by the extension. CLEAR comes first, so
// after a failed load the document holds the pages from the resource folder and not those it had
// before.
void cls_Hypertext::LOAD(const std::string& pFilename, const std::string& pPassword) {
  CLEAR();
  const std::string ext = htExtensionOf(pFilename);
  if (htIsSourceExtension(ext)) {
    auto f = make<cls_File>();
    f->OPENURL(pFilename, ID_FileOpen_Input, pPassword, true, true);
    const std::string content = f->READALL();
    f->CLOSEURL();
    // Added to what CLEAR has included. As the first page of an ident is the one found, a page
    // from the resource folder comes before one with the same ident in the file.
    INCLUDE(content);
    return;
  }
  if (ext != "ZRV-TQX") mdl_Errors::hRaise("Hypertext", "Unreadable file");
  auto f = make<cls_File>();
  f->OPENURL(pFilename, ID_FileOpen_Input, pPassword, true, true);
  const std::string wrongFormat = "Wrong file format in '" + pFilename + "'";
  auto readText = [&](bool& ok) {
    const Variant v = f->READFNC();
    // A value of another type is refused and not converted to text, since it shows that the
    // reading is out of step with the file.
    ok = v.type() == VarType::String;
    return ok ? v.toString() : std::string();
  };
  bool ok = false;
  std::string header;
  // A read error means the same as a wrong header, so both end in the same message.
  try {
    header = readText(ok);
  } catch (const Error&) {
    ok = false;
  }
  if (!ok || header != kHtHeader) mdl_Errors::hRaise("Hypertext", wrongFormat);
  std::string version;
  try {
    version = readText(ok);
  } catch (const Error&) {
    ok = false;
  }
  if (!ok || version != kHtVersion)
    mdl_Errors::hRaise("Hypertext", "Wrong version number in '" + pFilename + "'. Try updating Talvor Rivi Dadudavado.");
  // The tables are read aside and grow one entry per entry read, so a count never sizes anything
  // beyond what the file holds; a file that ends inside them changes nothing.
  std::vector<typ_HypertextDefine> defines(1);
  std::vector<typ_HypertextPage> pages(1);
  bool whole = true;
  try {
    auto readCount = [&]() -> int64_t {
      const Variant v = f->READFNC();
      // A value that is no number gives -1, which the callers treat like a negative count: the
      // file is not whole.
      if (!v.isNumeric()) return -1;
      return v.toLong();
    };
    const int64_t d = readCount();
    if (d < 0) whole = false;
    for (int64_t i = 0; whole && i < d; ++i) {
      typ_HypertextDefine def;
      def.NAME = readText(ok);
      if (ok) def.VALUE = readText(ok);
      if (!ok) whole = false;
      defines.push_back(std::move(def));
    }
    const int64_t p = whole ? readCount() : -1;
    if (p < 0) whole = false;
    for (int64_t i = 0; whole && i < p; ++i) {
      typ_HypertextPage page;
      for (std::string* field : {&page.ID, &page.TITLE, &page.HEADER, &page.BODY, &page.INDEXPATH}) {
        *field = readText(ok);
        if (!ok) break;
      }
      if (!ok) whole = false;
      pages.push_back(std::move(page));
    }
  } catch (const Error&) {
    whole = false;
  }
  // Closed before a possible error is raised, so a damaged file does not stay open.
  f->CLOSEURL();
  if (!whole) mdl_Errors::hRaise("Hypertext", wrongFormat);
  // The complete tables replace those that CLEAR filled, so here the resource pages are present
  // only if the file contains them.
  defines_ = std::move(defines);
  pages_.assign(1, {});
  pageKeys_.assign(1, {});
  firstPageByKey_.clear();
  // Pages go in through appendPage, which builds their keys and the lookup by name again; neither
  // is stored in the file.
  for (size_t i = 1; i < pages.size(); ++i) appendPage(std::move(pages[i]));
}

}  // namespace zrv::stavik
