// An ordered list of FTP folder entries: built from listing lines, appended to from other lists,
// searched by name from a cursor near the last match (lookups made in listing order then take few
// comparisons).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/internet/FtpListing.h"

namespace zrv::stavik::ftp {

class FileList {
 public:
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  // Positions the list has room for before it grows again.
  int32_t capacity() const { return capacity_; }
  int32_t cursor() const { return cursor_; }
  // Entry at a position 1..count; nullptr outside.
  ListingEntry* item(int32_t position);
  void add(const ListingEntry& entry);
  void merge(const FileList& other);
  bool remove(int32_t position);
  void clear();
  // Lists are re-read with exactly the room they need.
  void reserveExactly(int32_t n);
  // Position of the entry whose name equals the key, trimmed, ignoring ASCII case; 0 when none.
  // The search starts a little before the cursor and wraps round to the start.
  int32_t find(std::string_view key);
  // Where find() begins for the current cursor and count.
  int32_t searchStart() const;
  // Appends the kept entries of a listing. The first line whose style is recognised fixes it for
  // the rest; a line "..:" ends a Unix listing. Names get the local form of folderPrefix in front.
  void parse(const std::vector<std::string>& lines, int32_t style, std::string_view folderPrefix, Date now);
  // The names, each followed by CR LF.
  std::string list() const;

 private:
  void grow(int32_t newCount);
  std::vector<ListingEntry> entries_;
  int32_t capacity_ = 0;
  int32_t cursor_ = 0;
};

}  // namespace zrv::stavik::ftp
