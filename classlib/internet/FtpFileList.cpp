/*
 * Keeps FTP entries in listing order and finds them by name. Positions count from 1 on the outside
 * and are shifted to the vector's 0 inside. parse() turns raw lines into entries through
 * parseListingLine and appends them with add(), which reserves room in steps. find() moves the
 * cursor to its hit, and searchStart() derives the next starting point from that cursor.
 */
#include "classlib/internet/FtpFileList.h"

#include <cmath>

namespace zrv::stavik::ftp {

namespace {

std::string flUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

ListingEntry* FileList::item(int32_t position) {
  if (position < 1 || position > count()) return nullptr;
  return &entries_[static_cast<size_t>(position - 1)];
}

// An empty list that gets one entry takes room for 11; the twelfth entry then raises it to 22.
void FileList::grow(int32_t newCount) {
  if (capacity_ >= newCount) return;
  // Growing in steps keeps one-at-a-time adding from re-allocating each time.
  capacity_ = newCount + (newCount <= 100 ? 10 : newCount <= 1000 ? 50 : 200);
  entries_.reserve(static_cast<size_t>(capacity_));
}

void FileList::add(const ListingEntry& entry) {
  grow(count() + 1);
  entries_.push_back(entry);
}

void FileList::merge(const FileList& other) {
  const std::vector<ListingEntry> copy = other.entries_;  // merging a list into itself works too
  grow(count() + static_cast<int32_t>(copy.size()));
  entries_.insert(entries_.end(), copy.begin(), copy.end());
}

bool FileList::remove(int32_t position) {
  if (position < 1 || position > count()) return false;
  entries_.erase(entries_.begin() + (position - 1));
  return true;
}

void FileList::clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  capacity_ = 0;
}

void FileList::reserveExactly(int32_t n) {
  capacity_ = n;
  entries_.reserve(static_cast<size_t>(n));
}

int32_t FileList::searchStart() const {
  // With 400 entries and the cursor at 50 the search starts at 50 - 1 - 5 = 44. A cursor of 0
  // counts as 1.
  const double raw = (cursor_ == 0 ? 1.0 : cursor_) - count() / 400.0 - 5.0;
  const int32_t start = static_cast<int32_t>(std::nearbyint(raw));  // halves to the even neighbour
  return start < 1 ? 1 : start;
}

int32_t FileList::find(std::string_view key) {
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  const std::string k = flUpper(key);
  const int32_t start = searchStart();
  auto matches = [&](int32_t p) { return flUpper(entries_[static_cast<size_t>(p - 1)].name) == k; };
  for (int32_t p = start; p <= count(); ++p)
    if (matches(p)) return cursor_ = p;
  // Covers the part before start. The test against count() matters too: remove() and clear() leave
  // the cursor alone, so start can lie past the end.
  for (int32_t p = 1; p < start && p <= count(); ++p)
    if (matches(p)) return cursor_ = p;
  return 0;
}

void FileList::parse(const std::vector<std::string>& lines, int32_t style, std::string_view folderPrefix,
                     Date now) {
  const std::string prefix = makeLocalPath(folderPrefix);
  Date lastDate{};  // a line whose date does not read takes the date of the line before
  for (const auto& line : lines) {
    if (style == kDirSortUnknown) style = dirSort(line);
    if (style == kDirSortUnix && line == "..:") break;
    auto e = parseListingLine(line, style, now);
    if (!e) continue;
    // Done before the keep test, so a skipped "." line still passes its date on to the next line.
    if (e->date) lastDate = *e->date; else e->date = lastDate;
    if (!e->keep) continue;
    e->name = prefix + e->name;
    add(*e);
  }
}

std::string FileList::list() const {
  std::string out;
  for (const auto& e : entries_) {
    out += e.name;
    out += "\r\n";
  }
  return out;
}

}  // namespace zrv::stavik::ftp
