/*
 * Turns the text of an FTP folder listing into entries and converts paths between the local and
 * the remote notation. listingText() evens out the line ends, dirSort() recognises the Unix layout
 * by its columns, and parseListingLine() cuts a line into its pieces and hands them to the readers
 * for date, mode and size. Pieces are string views into the line, so the line must outlive them;
 * text that does not fit gives an empty result instead of an error.
 */
#include "classlib/internet/FtpListing.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/DateTime.h"
#include "platform/NumberText.h"
#include "platform/PathMap.h"

namespace zrv::stavik::ftp {

namespace {

// Characters `from` to `to` (counted from 1) of s; shorter or empty past the end.
std::string_view lstPiece(std::string_view s, size_t from, size_t to) {
  // substr raises when its start lies beyond the end, so a short line is caught here.
  if (from > s.size()) return {};
  return s.substr(from - 1, to - from + 1);
}

std::string_view lstTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool lstOnly(std::string_view piece, std::string_view allowed) {
  // An empty piece passes, so columns past the end of a short line do not speak against the
  // layout.
  return piece.find_first_not_of(allowed) == std::string_view::npos;
}

void lstReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Continues behind the inserted text, so a replacement that contains the searched text cannot
    // loop for ever.
    pos += to.size();
  }
}

// Month number of an English or German three-letter abbreviation (exact case), 0 when none.
int lstMonth(std::string_view m) {
  static constexpr std::array<std::string_view, 12> en = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static constexpr std::array<std::string_view, 12> de = {"Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun",
                                                          "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  for (size_t i = 0; i < 12; ++i)
    if (m == en[i] || m == de[i]) return static_cast<int>(i) + 1;
  return 0;
}

// Stops after maxFields fields; what follows goes to rest uncut, which is how a file name with
// blanks stays whole. The fields point into s and are valid only as long as its text.
std::vector<std::string_view> lstFields(std::string_view s, size_t maxFields, std::string_view* rest) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (out.size() < maxFields) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  if (rest) {
    // The name keeps its inner and trailing blanks apart from the one separator.
    if (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    *rest = i < s.size() ? s.substr(i) : std::string_view();
  }
  return out;
}

std::optional<int> lstNumber(std::string_view s) {
  // Four digits are enough for a year and keep the sum far from overflow. A sign or a blank also
  // gives no number.
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

int32_t lstMode(std::string_view perm) {
  static constexpr std::array<std::pair<char, int32_t>, 9> bits = {{{'r', 400}, {'w', 200}, {'x', 100},
                                                                    {'r', 40},  {'w', 20},  {'x', 10},
                                                                    {'r', 4},   {'w', 2},   {'x', 1}}};
  int32_t mode = 0;
  // perm[0] is the entry type, so the permission letters start at 1. A letter other than the
  // expected one adds nothing: "-rwsr-xr-x" gives 655, because the "s" is not counted as "x".
  for (size_t i = 0; i < bits.size(); ++i)
    if (i + 1 < perm.size() && perm[i + 1] == bits[i].first) mode += bits[i].second;
  return mode;
}

// The number at the start of the size piece, as the platform's Val reads it (digits, a decimal
// point, an exponent), rounded half to even; 0 when the piece does not begin with a number (a
// sign included: sizes are never negative). A value beyond a Long (only an exponent can give one
// in nine characters) keeps the largest Long.
int32_t lstSize(std::string_view s) {
  s = lstTrim(s);
  // No sign: a size is never negative, and a piece that begins with one is no size.
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  size_t digits = i;
  if (i < s.size() && s[i] == '.') {
    const size_t fractionFrom = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    digits += i - fractionFrom;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exponentFrom = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    // The exponent counts only when digits follow it: "12E" reads as 12, "12E2" as 1200.
    if (j > exponentFrom) i = j;
  }
  std::string number(s.substr(0, i));
  // strtod does not know "D" as an exponent letter.
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'E';
  const double v = std::strtod(number.c_str(), nullptr);  // '.' always: the C locale
  // From this limit on, rounding would leave the range of a Long: 2147483647.5 goes to the even
  // neighbour 2147483648. The negated test would catch a NaN as well.
  if (!(v < 2147483647.5)) return INT32_MAX;
  return static_cast<int32_t>(numtext::roundHalfEven(v));
}

}  // namespace

int32_t dirSort(std::string_view line) {
  // A "total 12" line fails here on its "t", so it does not settle the style of a listing.
  if (!lstOnly(lstPiece(line, 1, 10), "drwx- ")) return kDirSortUnknown;
  if (!lstOnly(lstPiece(line, 11, 15), "0123456789 ")) return kDirSortUnknown;
  if (!lstOnly(lstPiece(line, 33, 42), "0123456789 ")) return kDirSortUnknown;
  if (!lstOnly(lstPiece(line, 47, 48), "0123456789 ")) return kDirSortUnknown;
  return kDirSortUnix;
}

std::string normaliseMonths(std::string_view text) {
  std::string s(lstTrim(text));
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> steps = {{
      {"January", "Jan"}, {"February", "Feb"}, {"March", "Mar"}, {"April", "Apr"},
      {"June", "Jun"}, {"July", "Jul"}, {"August", "Aug"}, {"September", "Sep"},
      {"October", "Oct"}, {"November", "Nov"}, {"December", "Dec"},
      {"Mar", "M\xE4r"}, {"May", "Mai"}, {"Oct", "Okt"}, {"Dec", "Dez"}}};
  // The order counts: long names are shortened first, then turned German, so "March" becomes "Mar"
  // and then "M\xE4r". The other way round it would end as "M\xE4rch", which lstMonth does not
  // know.
  for (const auto& [from, to] : steps) lstReplaceAll(s, from, to);
  return s;
}

std::optional<Date> readListingDate(std::string_view text, Date now) {
  const std::string norm = normaliseMonths(text);
  // Asks for five fields although four are the most allowed, so that surplus text shows up and is
  // refused.
  auto f = lstFields(norm, 5, nullptr);
  if (f.size() < 3 || f.size() > 4) return std::nullopt;
  datetime::Parts p;
  p.month = lstMonth(f[0]);
  auto day = lstNumber(f[1]);
  if (p.month == 0 || !day || *day < 1 || *day > 31) return std::nullopt;
  p.day = *day;
  std::string_view yearPart = f[2];
  std::string_view timePart = f.size() == 4 ? f[3] : std::string_view();
  bool yearGiven = true;
  // A colon in the third field means a time stands where the year would be: "Jan 5 10:30". A
  // fourth field is then an error.
  if (yearPart.find(':') != std::string_view::npos) {
    if (!timePart.empty()) return std::nullopt;
    timePart = yearPart;
    yearGiven = false;
  }
  if (!timePart.empty()) {
    const size_t colon = timePart.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto h = lstNumber(timePart.substr(0, colon));
    auto m = lstNumber(timePart.substr(colon + 1));
    if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
    p.hour = *h;
    p.minute = *m;
  }
  if (yearGiven) {
    auto y = lstNumber(yearPart);
    if (!y || yearPart.size() != 4) return std::nullopt;
    p.year = *y;
    return datetime::fromParts(p);
  }
  p.year = datetime::toParts(now).year;
  auto d = datetime::fromParts(p);
  // Serials count days. With now at 2 January 2024, "Dec 30 10:00" first reads as 30 December
  // 2024, lies too far ahead and becomes 2023.
  if (d && d->serial > now.serial + 1.0) {
    p.year -= 1;
    d = datetime::fromParts(p);
  }
  return d;
}

std::optional<ListingEntry> parseListingLine(std::string_view line, int32_t style, Date now) {
  if (style == kDirSortUnknown) style = dirSort(line);
  if (style != kDirSortUnix) return std::nullopt;
  ListingEntry e;
  std::string_view perm, user, size, name;
  std::optional<Date> date;
  // Column 42 is index 41 and column 55 is index 54. The date is read inside the condition, so a
  // line with blanks in the right places but no date there still goes to the field reader.
  const bool fixed = line.size() >= 55 && line[41] == ' ' && line[54] == ' ' &&
                     (date = readListingDate(lstPiece(line, 43, 54), now)).has_value();
  if (fixed) {
    perm = lstTrim(lstPiece(line, 1, 10));
    user = lstTrim(lstPiece(line, 16, 24));
    size = lstPiece(line, 33, 41);
    name = lstTrim(line.substr(55));
  } else {
    std::string_view rest;
    // The eight fields are permissions, link count, user, group, size and three date pieces; the
    // name is the rest.
    auto f = lstFields(line, 8, &rest);
    if (f.size() < 8) return std::nullopt;
    perm = f[0];
    user = f[2];
    size = f[4];
    std::string dateText = std::string(f[5]) + " " + std::string(f[6]) + " " + std::string(f[7]);
    date = readListingDate(dateText, now);
    name = lstTrim(rest);
  }
  e.mode = lstMode(perm);
  if (!perm.empty() && perm[0] == 'd') e.attributes = kAttDirectory;
  e.user = std::string(user);
  e.size = lstSize(size);
  e.date = date;
  e.name = std::string(name);
  // Judged before the folder's "\" is added, since "." would otherwise be ".\" and slip through.
  e.keep = !(name.empty() || name == "." || name == "..");
  if (e.attributes & kAttDirectory) e.name += '\\';
  return e;
}

namespace {

std::string lstPathPure(std::string s) {
  // Takes off at most one "\" at each end. The second test is needed because a lone "\" is already
  // empty after the first.
  if (!s.empty() && s.back() == '\\') s.pop_back();
  if (!s.empty() && s.front() == '\\') s.erase(0, 1);
  return s;
}

}  // namespace

std::string listingText(std::string received) {
  for (char& c : received)
    if (c == '\n') c = '\r';
  size_t out = 0;
  for (size_t i = 0; i < received.size();) {
    // Four CRs from two CR LF ends become two, so an empty line survives. Writing in place works
    // because out never overtakes i.
    const bool pair = received[i] == '\r' && i + 1 < received.size() && received[i + 1] == '\r';
    received[out++] = received[i];
    i += pair ? 2 : 1;
  }
  received.resize(out);
  return received;
}

bool nameMatches(std::string_view name, std::string_view pattern) { return path::matchMask(name, pattern); }

std::string makeLocalPath(std::string_view path) {
  if (path.find('/') == std::string_view::npos) return std::string(path);
  // Trimmed before the conversion, so only "\" is removed and the outer slashes of "/pub/docs/"
  // stay, as "\".
  std::string s = lstPathPure(std::string(path));
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string makeRemotePath(std::string_view path) {
  if (path.find('\\') == std::string_view::npos) return std::string(path);
  if (path == "\\") return "/";
  // Whatever follows the last "\" is taken as a file name: "\pub\docs\a.txt" gives "pub/docs". A
  // folder must therefore end with "\" to be kept whole.
  std::string folder(path.substr(0, path.rfind('\\') + 1));
  std::string s = lstPathPure(folder);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string makeRemoteRootPath(std::string_view path) {
  std::string s = makeRemotePath(path);
  // An empty path becomes "/" here, which also makes back() valid below and keeps a second slash
  // away.
  if (s.empty() || s.front() != '/') s.insert(0, "/");
  if (s.back() != '/') s += '/';
  return s;
}

}  // namespace zrv::stavik::ftp
