/*
 * Checks a list of folder entries at its edges: how far it grows when full, where a name search
 * begins, how lists are joined and trimmed, and which lines of a server listing become entries.
 * Numbered lists give each name its own position, so f500 sits at 500. Positions count from 1, and
 * a search returns 0 for no match.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/internet/FtpFileList.h"
#include "platform/DateTime.h"

namespace zrv::stavik::ftp {
namespace {

ListingEntry flEntry(std::string name, int32_t size = 0) {
  ListingEntry e;
  e.name = std::move(name);
  e.size = size;
  e.keep = true;
  return e;
}

FileList flNumbered(int32_t n) {
  FileList l;
  l.reserveExactly(n);
  for (int32_t i = 1; i <= n; ++i) l.add(flEntry("f" + std::to_string(i)));
  return l;
}

TEST(FtpFileList, GrowthSteps) {
  struct Case {
    int32_t loaded, capacityAfterOneMore;
  };
  // The reserve is exact, so one more add must grow the list: 100 entries become 101 plus 50
  // spare, hence 151.
  for (const auto& c : std::vector<Case>{{0, 11}, {100, 151}, {1000, 1201}}) {
    FileList l = flNumbered(c.loaded);
    EXPECT_EQ(l.capacity(), c.loaded);
    l.add(flEntry("extra"));
    EXPECT_EQ(l.capacity(), c.capacityAfterOneMore) << c.loaded;
  }
}

TEST(FtpFileList, CursorSearchStartsNearTheLastMatchAndWraps) {
  FileList l = flNumbered(1000);
  // Case and outer blanks do not count in a name search.
  EXPECT_EQ(l.find(" F500 "), 500);
  EXPECT_EQ(l.searchStart(), 492);  // 500 - 2.5 - 5 = 492.5, halves to the even neighbour
  EXPECT_EQ(l.find("f10"), 10);      // found on the wrap round
  EXPECT_EQ(l.cursor(), 10);
  // A failed search leaves the cursor at the last match.
  EXPECT_EQ(l.find("missing"), 0);
  EXPECT_EQ(l.cursor(), 10);
  EXPECT_EQ(l.find("f1000"), 1000);
}

TEST(FtpFileList, MergeRemoveListAndClear) {
  FileList a;
  a.add(flEntry("a"));
  a.add(flEntry("b"));
  FileList b;
  for (const char* n : {"c", "d", "e"}) b.add(flEntry(n));
  a.merge(b);
  EXPECT_EQ(a.list(), "a\r\nb\r\nc\r\nd\r\ne\r\n");
  EXPECT_TRUE(a.remove(2));
  EXPECT_FALSE(a.remove(9));
  EXPECT_EQ(a.list(), "a\r\nc\r\nd\r\ne\r\n");
  // Merging a list into itself appends only the four entries it held at the start.
  a.merge(a);
  EXPECT_EQ(a.count(), 8);
  a.clear();
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.list(), "");
}

TEST(FtpFileList, ParseSkipsTheTotalLineDotsAndStopsAtTheSubListing) {
  const std::vector<std::string> lines = {
      "total 12",
      "drwxr-xr-x    2 user     group       4096 Jan 12 10:30 .",
      "drwxr-xr-x    2 user     group       4096 Jan 12 10:30 ..",
      "drwxr-xr-x    2 user     group       4096 Jan 12 10:30 docs",
      "-rw-r--r--    1 user     group       1234 Mar  3  2020 readme.txt",
      "-rw-r--r--    1 user     group       1234 Xyz  3  2020 odd-date.txt",
      "..:",
      "-rw-r--r--    1 user     group       1234 Mar  3  2020 after.txt",
  };
  FileList l;
  datetime::Parts p;
  p.year = 2024;
  p.month = 6;
  p.day = 15;
  const Date now = *datetime::fromParts(p);
  l.parse(lines, kDirSortUnknown, "/pub/", now);
  EXPECT_EQ(l.list(), "\\pub\\docs\\\r\n\\pub\\readme.txt\r\n\\pub\\odd-date.txt\r\n");
  ASSERT_EQ(l.count(), 3);
  // Xyz is no month, so the entry takes the date of the one before it.
  EXPECT_EQ(l.item(3)->date, l.item(2)->date);
}

}  // namespace
}  // namespace zrv::stavik::ftp
