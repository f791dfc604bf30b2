// The recent-documents bookmark file; see ShellRecent.h.
#include "classlib/system/ShellRecent.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "platform/TempFile.h"

namespace zrv::stavik::mdl_Shell {
namespace {

// Checked while the file is read and again in hAddBookmark, which can be called with a text from
// elsewhere.
constexpr size_t kMaxBookmarkFile = 16u * 1024 * 1024;
constexpr std::string_view kXbelHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n";
constexpr std::string_view kXbelFooter = "</xbel>";

// Both kinds of quote are escaped, so the result fits an attribute in either quoting. Text that is
// already escaped is escaped again ("&amp;" becomes "&amp;amp;"), so callers must pass plain text.
std::string xmlEscaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += ch;
    }
  }
  return out;
}

// The five named entities only: enough to compare addresses that other programs escaped.
std::string xmlUnescaped(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  // One pass from left to right, and what was replaced is not read again: "&amp;lt;" gives "&lt;"
  // and not "<". An "&" that starts none of the five entities is copied as it stands.
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&')
      for (const auto& [entity, ch] : kEntities)
        if (text.substr(i, entity.size()) == entity) {
          out += ch;
          i += entity.size();
          replaced = true;
          break;
        }
    if (!replaced) out += text[i++];
  }
  return out;
}

bool isXbelBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of attribute `name` in the start tag `tag` ("<bookmark a="1" ...>"); nothing when absent.
std::optional<std::string_view> xbelAttribute(std::string_view tag, std::string_view name) {
  size_t at = 0;
  // A hit counts when a blank stands before the name and a "=" follows it, with blanks allowed
  // around the "="; otherwise the search goes on behind it. In <bookmark href="x"> the name is
  // found at 10, the "=" at 14 and the quotes at 15 and 17, so the value is the one character at
  // 16. The result is a view into the tag and is still escaped.
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    const size_t after = at + name.size();
    const bool starts = at > 0 && isXbelBlank(tag[at - 1]);
    size_t eq = after;
    while (eq < tag.size() && isXbelBlank(tag[eq])) ++eq;
    if (starts && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && isXbelBlank(tag[q])) ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        const size_t close = tag.find(tag[q], q + 1);
        // The value ends at the same kind of quote that opened it. Without that quote the tag is
        // cut off, and the attribute is treated as absent.
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(q + 1, close - q - 1);
      }
    }
    at = after;
  }
  return std::nullopt;
}

constexpr std::string_view kBookmarkOpen = "<bookmark";
constexpr std::string_view kBookmarkClose = "</bookmark>";

// The next <bookmark> start tag at or after `at` and before `limit`; npos when there is none.
size_t nextBookmark(std::string_view xbel, size_t at, size_t limit) {
  while ((at = xbel.find(kBookmarkOpen, at)) != std::string_view::npos && at < limit) {
    const size_t nameEnd = at + kBookmarkOpen.size();
    // The name must end here, at a blank, ">" or "/". The test against the limit comes first so
    // that no character beyond it is read.
    if (nameEnd < limit && (isXbelBlank(xbel[nameEnd]) || xbel[nameEnd] == '>' || xbel[nameEnd] == '/')) return at;
    at = nameEnd;  // <bookmark:applications> and the like
  }
  return std::string_view::npos;
}

struct Matches {
  std::vector<std::pair<size_t, size_t>> spans;  // [begin, end): indentation to line end, in order
  // Held unescaped, because bookmarkElement escapes it again on writing. It stays empty when the
  // first match has no such attribute.
  std::string added;                             // of the first
};

// Every <bookmark> element for `href` between `from` and `limit`. An element ends at its closing
// tag, or where the next one starts when it lacks one, so a damaged entry never hides the ones
// after it and spans never overlap.
Matches findBookmarks(std::string_view xbel, size_t from, size_t limit, const std::string& href) {
  Matches m;
  // The end of the last span taken. The walk back over indentation stops there, which keeps the
  // spans apart.
  size_t previousEnd = from;
  for (size_t at = nextBookmark(xbel, from, limit); at != std::string_view::npos;) {
    const size_t next = nextBookmark(xbel, at + kBookmarkOpen.size(), limit);
    // The bound of this entry: the next start tag or, for the last entry, the limit. Nothing from
    // there on is counted as part of it.
    const size_t stop = next == std::string_view::npos ? limit : next;
    const size_t tagEnd = xbel.find('>', at);
    // A ">" found beyond the bound belongs to something else. The tag is then taken as unclosed
    // and runs up to the bound, so its attributes can still be read.
    const bool tagClosed = tagEnd != std::string_view::npos && tagEnd < stop;
    const std::string_view tag = xbel.substr(at, (tagClosed ? tagEnd + 1 : stop) - at);
    const auto value = xbelAttribute(tag, "href");
    // Compared in plain form, since another program may have escaped the same address differently,
    // such as "&apos;" against a bare apostrophe.
    if (value && xmlUnescaped(*value) == href) {
      size_t end = stop;
      if (tagClosed) {
        // A tag ending in "/>" has no closing tag, so the entry ends with the tag itself.
        if (tag.size() >= 2 && tag[tag.size() - 2] == '/') {
          end = tagEnd + 1;
        } else {
          const size_t close = xbel.find(kBookmarkClose, tagEnd);
          // The closing tag must lie wholly before the bound. One found later belongs to another
          // entry, and this one then ends at the bound.
          if (close != std::string_view::npos && close + kBookmarkClose.size() <= stop)
            end = close + kBookmarkClose.size();
        }
      }
      // One line end (LF, CR or CRLF) goes with the entry, so that removing it leaves no empty
      // line behind.
      if (end < stop && xbel[end] == '\r') ++end;
      if (end < stop && xbel[end] == '\n') ++end;
      size_t begin = at;
      while (begin > previousEnd && (xbel[begin - 1] == ' ' || xbel[begin - 1] == '\t')) --begin;
      if (m.spans.empty())
        if (const auto added = xbelAttribute(tag, "added")) m.added = xmlUnescaped(*added);
      m.spans.emplace_back(begin, end);
      previousEnd = end;
    }
    at = next;
  }
  return m;
}

std::string bookmarkElement(const RecentEntry& e, const std::string& added) {
  const std::string href = xmlEscaped(e.href);
  // The same time is written as modified and visited for the bookmark and as modified for the
  // application; the time of adding comes separately, as it may be older.
  const std::string now = xmlEscaped(e.stamp);
  const std::string app = xmlEscaped(e.appName);
  return "  <bookmark href=\"" + href + "\" added=\"" + xmlEscaped(added) + "\" modified=\"" + now +
         "\" visited=\"" + now +
         "\">\n"
         "    <info>\n"
         "      <metadata owner=\"http://freedesktop.org\">\n"
         "        <mime:mime-type type=\"" +
         xmlEscaped(e.mimeType) +
         "\"/>\n"
         "        <bookmark:applications>\n"
         "          <bookmark:application name=\"" +
         app + "\" exec=\"" + xmlEscaped("'" + e.appName + " %u'") + "\" modified=\"" + now +
         "\" count=\"1\"/>\n"
         "        </bookmark:applications>\n"
         "      </metadata>\n"
         "    </info>\n"
         "  </bookmark>\n";
}

std::string utcStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The fraction comes from the same clock reading as the seconds, so the two cannot disagree
  // across a second's change. It is padded to six digits: 42 microseconds are written as
  // ".000042Z".
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%06ldZ", static_cast<long>(micros));
  return text;
}

// A variable counts when it holds an absolute path; an unset, empty or relative one is passed over
// for the next source. The order is XDG_DATA_HOME, HOME, then the user database.
std::string dataHome() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.local/share";
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return std::string(pw->pw_dir) + "/.local/share";
  return std::string();
}

// The file's bytes; nothing when it exists but cannot be read or is too large to be ours to edit.
std::optional<std::string> readBookmarkFile(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file reads as empty text, from which hAddBookmark builds a new file. Other failures
  // give nothing, so that hAddRecent does not replace a list it could not read.
  if (fd < 0) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The test for a failed read comes first, so the cast sees no negative count. The size is
    // tested before the append, which keeps the text within the limit.
    if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxBookmarkFile) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// A write may take just part of the data, so the rest is offered again. A result of zero counts as
// failure, since retrying it could loop without end.
bool writeBookmarkFile(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string hFileUri(std::string_view absoluteHostPath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char ch : absoluteHostPath) {
    // Needed where char is signed: a byte such as 0xE4 would be negative and index outside the
    // digits. As unsigned it splits into 14 and 4 and gives "%E4".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> hAddBookmark(std::string_view xbel, const RecentEntry& entry) {
  if (xbel.size() > kMaxBookmarkFile) return std::nullopt;
  if (xbel.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return std::string(kXbelHeader) + bookmarkElement(entry, entry.stamp) + std::string(kXbelFooter) + "\n";
  // The last footer and the first root are taken, and entries are looked for between these two
  // only.
  const size_t footer = xbel.rfind(kXbelFooter);
  const size_t root = xbel.find("<xbel");
  if (footer == std::string_view::npos || root == std::string_view::npos || root > footer) return std::nullopt;
  // Every entry for the address goes; the new one takes the first one's date of adding.
  const Matches old = findBookmarks(xbel, root, footer, entry.href);
  const std::string added = old.added.empty() ? entry.stamp : old.added;
  std::string text;
  size_t kept = 0;
  // The pieces between the spans are copied. With spans [100, 200) and [300, 350) and the footer
  // at 400, the text keeps 0 to 100, 200 to 300 and 350 to 400. This relies on the spans being in
  // order and not overlapping.
  for (const auto& [begin, end] : old.spans) {
    text.append(xbel.substr(kept, begin - kept));
    kept = end;
  }
  text.append(xbel.substr(kept, footer - kept));
  // The new entry starts on a line of its own.
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += bookmarkElement(entry, added);
  text.append(xbel.substr(footer));
  return text;
}

std::string hRecentFile() {
  const std::string data = dataHome();
  return data.empty() ? std::string() : data + "/recently-used.xbel";
}

bool hAddRecent(const std::string& href, const std::string& mimeType) {
  const std::string file = hRecentFile();
  if (file.empty()) return false;
  const std::string folder = file.substr(0, file.rfind('/'));
  // Starts behind the leading "/" and makes one level per round, the whole path last. Results are
  // ignored, as most levels usually exist already; a folder that is really missing shows when the
  // temporary file is made.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    ::mkdir(folder.substr(0, at).c_str(), 0700);
    if (at == std::string::npos) break;
  }
  const auto old = readBookmarkFile(file);
  if (!old) return false;
  std::string name = app::name();
  if (name.empty()) name = "zrv";
  const auto text = hAddBookmark(*old, RecentEntry{href, mimeType, name, utcStamp()});
  if (!text) return false;
  try {
    // Made in the same folder so that the rename stays within one file system and replaces the old
    // list in one step.
    temp::TempFile out = temp::createIn(folder, ".recently-used.xbel-", ".tmp");
    // The data is forced to disk before the rename; otherwise a crash could leave the new name on
    // a file whose content was not yet stored.
    const bool ok = writeBookmarkFile(out.fd(), *text) && ::fsync(out.fd()) == 0;
    // Copied before the close, because the rename and the removal after it still need the name.
    const std::string written = out.host();
    out.close();
    if (ok && ::rename(written.c_str(), file.c_str()) == 0) return true;
    ::unlink(written.c_str());
  } catch (const Error&) {
    // No room beside the file: the list stays as it was.
  }
  return false;
}

}  // namespace zrv::stavik::mdl_Shell
