/*
 * Follows one line of an FTP listing from text to entry: its style is recognised by columns, its
 * month names are brought to one spelling, its date is read against a given current time, and its
 * fields fill an entry. Path notations are checked apart from that. The later tests run lines
 * captured from servers through the same functions, the last one through a whole file list. Every
 * date depends on a fixed "now" passed in, never on the clock, so the results do not change with
 * the day the tests run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "classlib/internet/FtpFileList.h"
#include "classlib/internet/FtpListing.h"
#include "platform/DateTime.h"

namespace zrv::stavik::ftp {
namespace {

// The parts must form a real date, because the optional result is dereferenced without a check.
Date lstDate(int y, int mo, int d, int h = 0, int mi = 0) {
  datetime::Parts p;
  p.year = y;
  p.month = mo;
  p.day = d;
  p.hour = h;
  p.minute = mi;
  return *datetime::fromParts(p);
}

const Date kMidJune2024 = lstDate(2024, 6, 15, 12, 0);

// The test is on character positions, not on words, and it is narrow: a link or a setuid bit gives
// the unknown style. Lines too short to reach the later columns still count as Unix, even an empty
// one, so a Unix result does not prove that a line holds an entry.
TEST(FtpDirSort, ColumnTests) {
  struct Case {
    std::string line;
    int32_t sort;
  };
  const std::vector<Case> cases = {
      {"-rw-r--r--    1 user     group       1234 Jan 12 10:30 readme.txt", kDirSortUnix},
      {"drwxr-xr-x    2 user     group       4096 Jan 12 10:30 docs", kDirSortUnix},
      {"total 12", kDirSortUnknown},
      {"lrwxrwxrwx    1 user     group         11 Jan 12 10:30 link -> readme.txt", kDirSortUnknown},
      {"-rwsr-xr-x    1 user     group       1234 Jan 12 10:30 setuid", kDirSortUnknown},
      {"", kDirSortUnix},
      {"drwx- ", kDirSortUnix},
      // a ten-digit size filling characters 33 to 42
      {"-rw-r--r--    1 user    group   1234567890Jan 12 10:30 big", kDirSortUnix},
  };
  for (const auto& c : cases) EXPECT_EQ(dirSort(c.line), c.sort) << c.line;
}

TEST(FtpListingDates, MonthsAndForms) {
  // English names, long or short, become German three-letter ones, with \xE4 as the single-byte
  // a-umlaut. Outer blanks go too. The next case shows that a month is replaced wherever it stands
  // in the text, not just at its start.
  EXPECT_EQ(normaliseMonths("  March 3 2020 "), "M\xE4r 3 2020");
  EXPECT_EQ(normaliseMonths("Oct 1 December"), "Okt 1 Dez");
  struct Case {
    std::string text;
    std::optional<Date> date;
  };
  // A date may carry a year, a time or both, and both the German and the English month spellings
  // are read. Without a year the current one is tried first. Against 15 June 12:00, Jun 16 11:00
  // lies 23 hours ahead and stays in 2024, while Jun 17 11:00 lies 47 hours ahead and falls back
  // to 2023. An impossible day or hour, an unknown month or a missing last field gives no date at
  // all.
  const std::vector<Case> cases = {
      {"M\xE4r 12 2024 10:30", lstDate(2024, 3, 12, 10, 30)},
      {"Dez  1  2019", lstDate(2019, 12, 1)},
      {"Mar 12  2023", lstDate(2023, 3, 12)},
      {"May  3  2020", lstDate(2020, 5, 3)},
      {"Jan 12 10:30", lstDate(2024, 1, 12, 10, 30)},
      // a time-instead-of-year date more than a day ahead of now is last year's
      {"Dec 20 10:00", lstDate(2023, 12, 20, 10, 0)},
      {"Jun 16 11:00", lstDate(2024, 6, 16, 11, 0)},
      {"Jun 17 11:00", lstDate(2023, 6, 17, 11, 0)},
      {"Foo 12 2024", std::nullopt},
      {"Jan 32 2024", std::nullopt},
      {"Jan 12 25:00", std::nullopt},
      {"Jan 12", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readListingDate(c.text, kMidJune2024), c.date) << c.text;
}

TEST(FtpListingDates, YearRuleInJanuary) {
  // Just after New Year a December file would land almost a year ahead, so it moves back to 2024.
  // The one-day margin still keeps Jan 4 08:00, 23 hours ahead, in 2025.
  const Date jan3 = lstDate(2025, 1, 3, 9, 0);
  EXPECT_EQ(readListingDate("Dec 20 10:00", jan3), lstDate(2024, 12, 20, 10, 0));
  EXPECT_EQ(readListingDate("Jan  2 10:00", jan3), lstDate(2025, 1, 2, 10, 0));
  EXPECT_EQ(readListingDate("Jan  4 08:00", jan3), lstDate(2025, 1, 4, 8, 0));
}

TEST(FtpListingLine, FixedColumnsAndWhitespaceFields) {
  struct Case {
    std::string line;
    std::string name;
    std::string user;
    // The permission digits are kept as a decimal number: rw-r----- gives 6, 4 and 0, stored as
    // 640, not as octal 0640.
    int32_t mode;
    int32_t attributes;
    int32_t size;
    std::optional<Date> date;
    // False for the two dot folders: they still parse into full entries, and it is left to the
    // caller to drop them.
    bool keep;
  };
  const std::vector<Case> cases = {
      {"drwxr-xr-x    2 user     group       4096 Jan 12 10:30 docs", "docs\\", "user", 755, kAttDirectory, 4096,
       lstDate(2024, 1, 12, 10, 30), true},
      {"-rw-r-----    1 user     group       1234 Mar  3  2020 a b.txt", "a b.txt", "user", 640, 0, 1234,
       lstDate(2020, 3, 3), true},
      {"drwxr-xr-x    2 user     group       4096 Jan 12 10:30 .", ".\\", "user", 755, kAttDirectory, 4096,
       lstDate(2024, 1, 12, 10, 30), false},
      {"drwxr-xr-x    2 user     group       4096 Jan 12 10:30 ..", "..\\", "user", 755, kAttDirectory, 4096,
       lstDate(2024, 1, 12, 10, 30), false},
      // pyftpdlib's layout
      {"-rw-r--r--   1 anna     anna          256 Jun 10 09:15 bytes.bin", "bytes.bin", "anna", 644, 0, 256,
       lstDate(2024, 6, 10, 9, 15), true},
      // a long owner name pushes the columns right: read by fields
      {"-rw-r--r--    1 averylongowner group    77 May  3  2020 shifted.txt", "shifted.txt", "averylongowner", 644,
       0, 77, lstDate(2020, 5, 3), true},
      // a size beyond 32 bits keeps the largest Long and the name still reads
      {"-rw-r--r--    1 anna     anna     68719476736 Jun 10 09:15 huge.iso", "huge.iso", "anna", 644, 0,
       2147483647, lstDate(2024, 6, 10, 9, 15), true},
  };
  for (const auto& c : cases) {
    // the style is fixed by an earlier line, as in a listing
    auto e = parseListingLine(c.line, kDirSortUnix, kMidJune2024);
    // Stops the test before an empty result would be dereferenced below.
    ASSERT_TRUE(e.has_value()) << c.line;
    EXPECT_EQ(e->name, c.name) << c.line;
    EXPECT_EQ(e->user, c.user) << c.line;
    EXPECT_EQ(e->mode, c.mode) << c.line;
    EXPECT_EQ(e->attributes, c.attributes) << c.line;
    EXPECT_EQ(e->size, c.size) << c.line;
    EXPECT_EQ(e->date, c.date) << c.line;
    EXPECT_EQ(e->keep, c.keep) << c.line;
  }
}

// The size piece (characters 33 to 41) is read as a number the way the platform's Val reads one,
// then rounded half to even; what does not fit a Long keeps the largest one.
TEST(FtpListingLine, SizePieceReadsAsANumberAndRounds) {
  const std::pair<std::string, int32_t> cases[] = {
      {"999999999", 999999999}, {"33.5", 34},         {"32.5", 32},  {"0.4", 0},      {"1e3", 1000},
      {"1.5E+2", 150},      {"9E+99", INT32_MAX}, {"1E400", INT32_MAX},           {"2.2E9", INT32_MAX},
      {"12abc", 12},        {"7E", 7},            {"abc", 0},    {"", 0},         {".", 0},
      {"-4", 0},            {"1E-400", 0},
  };
  // Exactly 32 characters long, so that the size piece starts at character 33. Changing the user
  // or group here would shift every case off its column.
  const std::string before = "-rw-r-----    1 user     group  ";
  const std::string after = " Mar  3  2020 a.txt";
  for (const auto& [piece, size] : cases) {
    // Right-aligns the piece in nine characters. The min keeps the unsigned subtraction from
    // wrapping round if a longer piece is ever added; the width check below would then report it.
    std::string padded = std::string(9 - std::min<size_t>(piece.size(), 9), ' ') + piece;
    const std::string line = before + padded + after;
    ASSERT_EQ(line.substr(32, 9), padded);
    auto e = parseListingLine(line, kDirSortUnix, kMidJune2024);
    ASSERT_TRUE(e.has_value()) << line;
    // Halves go to the even neighbour (33.5 to 34, but 32.5 to 32), reading stops at the first
    // character that does not fit (12abc gives 12), and a negative size becomes 0. 2.2E9 is above
    // 2147483647 and so is held there.
    EXPECT_EQ(e->size, size) << piece;
    EXPECT_EQ(e->name, "a.txt") << piece;
    EXPECT_EQ(e->date, lstDate(2020, 3, 3)) << piece;
  }
}

TEST(FtpListingLine, UnknownStylesAndLinksOnceTheStyleIsFixed) {
  EXPECT_FALSE(parseListingLine("total 12", kDirSortUnknown, kMidJune2024).has_value());
  // A style number other than the known ones yields no entry, even for a line that looks well
  // formed.
  EXPECT_FALSE(parseListingLine("-rw-r--r-- 1 a b 1 Jan 1 2020 x", 7, kMidJune2024).has_value());
  // This line would not fix the style by itself, but it is read once an earlier line has done so.
  // The arrow and target stay part of the name, and the link gets no attribute of its own.
  auto link = parseListingLine("lrwxrwxrwx    1 user     group         11 Jan 12 10:30 link -> readme.txt",
                               kDirSortUnix, kMidJune2024);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->name, "link -> readme.txt");
  EXPECT_EQ(link->attributes, 0);
  EXPECT_EQ(link->mode, 777);
}

TEST(FtpPaths, LocalAndRemoteNotations) {
  struct Case {
    // The local form only turns slashes into backslashes. The remote form leaves slash paths alone
    // but cuts a backslash path at its last backslash and drops the leading one:
    // \pub\docs\readme.txt gives pub/docs. The root form puts that result between slashes, giving
    // /pub/docs/, or a single slash when nothing is left.
    std::string in, local, remote, root;
  };
  const std::vector<Case> cases = {
      {"/pub/docs/", "\\pub\\docs\\", "/pub/docs/", "/pub/docs/"},
      {"pub/docs", "pub\\docs", "pub/docs", "/pub/docs/"},
      {"\\pub\\docs\\readme.txt", "\\pub\\docs\\readme.txt", "pub/docs", "/pub/docs/"},
      {"\\pub\\docs\\", "\\pub\\docs\\", "pub/docs", "/pub/docs/"},
      {"docs\\readme.txt", "docs\\readme.txt", "docs", "/docs/"},
      {"\\readme.txt", "\\readme.txt", "", "/"},
      {"\\", "\\", "/", "/"},
      {"", "", "", "/"},
      {"docs", "docs", "docs", "/docs/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(makeLocalPath(c.in), c.local) << c.in;
    EXPECT_EQ(makeRemotePath(c.in), c.remote) << c.in;
    EXPECT_EQ(makeRemoteRootPath(c.in), c.root) << c.in;
  }
}

}  // namespace
}  // namespace zrv::stavik::ftp

namespace zrv::stavik::ftp {
namespace {

// Captured once from pyftpdlib 1.5.7 (Debian python3-pyftpdlib, use_gmt_times False) with
// Python's ftplib retrlines("LIST") on 17 December 2026 at 16:51, over a folder holding these
// files; the old one was dated with touch -d "2020-05-03 00:00".
TEST(FtpListingLine, CapturedFromPyftpdlib) {
  const Date now = lstDate(2026, 12, 17, 16, 51);
  const std::vector<std::string> lines = {
      "-rw-r--r--   1 root     root            3 Dec 17 16:50 a b.txt",
      "-rw-r--r--   1 root     root          256 Dec 17 16:50 bytes.bin",
      "drwxr-xr-x   2 root     root         4096 Dec 17 16:50 docs",
      "-rw-r--r--   1 root     root            0 May 03  2020 old.txt",
  };
  struct Want {
    std::string name;
    int32_t size;
    Date date;
  };
  // Matched to the lines by index, so both lists must keep the same order and length.
  const std::vector<Want> want = {{"a b.txt", 3, lstDate(2026, 12, 17, 16, 50)},
                                  {"bytes.bin", 256, lstDate(2026, 12, 17, 16, 50)},
                                  {"docs\\", 4096, lstDate(2026, 12, 17, 16, 50)},
                                  {"old.txt", 0, lstDate(2020, 5, 3)}};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(dirSort(lines[i]), kDirSortUnix) << lines[i];
    // Passing the unknown style makes the parser find the style from this line alone, unlike the
    // tests above, which hand it over.
    auto e = parseListingLine(lines[i], kDirSortUnknown, now);
    ASSERT_TRUE(e.has_value()) << lines[i];
    EXPECT_EQ(e->name, want[i].name);
    EXPECT_EQ(e->size, want[i].size);
    EXPECT_EQ(e->date, want[i].date) << lines[i];
    EXPECT_EQ(e->user, "root");
  }
}

// Listings of one folder captured from vsftpd, proftpd and pure-ftpd (fixtures/ftp-listings, with
// how they were captured). Each server lays the columns out its own way; all must give the same
// entries.
TEST(FtpListingLine, CapturedFromRealServers) {
  const Date now = lstDate(2026, 12, 17, 21, 7);  // the capture; most files are that new
  struct Want {
    std::string name;
    int32_t size;
    int32_t mode;
    Date date;
  };
  // The first name is written as two literals because the e after \x9F is itself a hex digit and
  // would be drawn into the escape.
  const std::vector<Want> want = {
      {"Gr\xC3\xBC\xC3\x9F" "e.txt", 1, 644, now},
      {"a b.txt", 3, 644, now},
      {"big.iso", 2147483647, 644, now},  // 5 GiB: the largest Long, the listing goes on
      {"docs\\", 4096, 755, lstDate(2026, 3, 12)},
      {"link -> readme.txt", 10, 777, now},
      {"old.txt", 0, 644, lstDate(2020, 5, 3)},
      {"readme.txt", 12, 644, now},
      {"recent.txt", 5, 644, lstDate(2026, 8, 1, 14, 5)},
      {"run.sh", 10, 755, now},
  };
  struct Server {
    std::string file;
    std::string owner;
  };
  // The owner is kept as the server sends it, a number or a name, so it is the one field expected
  // to differ between the three.
  const std::vector<Server> servers = {{"vsftpd.txt", "0"}, {"proftpd.txt", "root"}, {"pureftpd.txt", "0"}};
  for (const auto& server : servers) {
    SCOPED_TRACE(server.file);
    std::ifstream in(std::string(ZRV_INTERNET_FIXTURES) + "/ftp-listings/" + server.file, std::ios::binary);
    ASSERT_TRUE(in) << server.file;
    std::vector<std::string> lines;
    // The file is opened as binary and getline removes only the line feed, so a carriage return
    // would stay in the line and reach the parser.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Both counts must match before the loop, which uses one index for lines, expected values and
    // entries. A failure here ends the test, so the servers after it are not tried.
    ASSERT_EQ(lines.size(), want.size());
    FileList list;
    // With an empty folder the names stay bare and can be compared directly.
    list.parse(lines, kDirSortUnknown, "", now);
    ASSERT_EQ(list.count(), static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      // List positions start at 1, vector indexes at 0.
      const ListingEntry* e = list.item(static_cast<int32_t>(i + 1));
      SCOPED_TRACE(lines[i]);
      EXPECT_EQ(e->name, want[i].name);
      EXPECT_EQ(e->size, want[i].size);
      EXPECT_EQ(e->mode, want[i].mode);
      EXPECT_EQ(e->date, want[i].date);
      EXPECT_EQ(e->user, server.owner);
      EXPECT_EQ(e->attributes, want[i].name.ends_with('\\') ? kAttDirectory : 0);
    }
  }
}

}  // namespace
}  // namespace zrv::stavik::ftp
