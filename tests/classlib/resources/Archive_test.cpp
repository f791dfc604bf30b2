// The archive handle: its bytes on disk, opening, write-back, adding, extracting, listing,
// renaming, deleting, checking, compaction and re-coding.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "classlib/app/cls_Process.h"
#include "classlib/data/FileBase.h"
#include "classlib/data/RecordFormat.h"
#include "classlib/data/cls_File.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringCode.h"
#include "tests/classlib/resources/ArchiveFixture.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik::archivetest {
namespace {

// Runs store against a file in memory and returns the bytes written, so expected records can be
// built without touching the disk.
std::string storedBytes(const std::function<void(const Ref<cls_File>&)>& store) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, "");
  store(f);
  return FileAccess::memoryContent(*f);
}

// Number 4000 is fixed here, so the helper suits the archive's own errors; file errors such as a
// missing path carry other numbers and are checked with errorOf.
void expectError(const std::function<void()>& f, const char* source, const std::string& description) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), source);
    EXPECT_EQ(e.description(), description);
  }
}

// The start items are a title, the position where the data ends and the position of the index. A
// new archive has its data end at 100, the first data position, and index 0 because no index has
// been written.
TEST_F(ArchiveTest, NewArchiveClosedUnchangedHoldsOnlyItsStartItems) {
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    a.CLOSEURL();
  }
  EXPECT_EQ(read("a.zrv-arc"), " 8 \r\nTalvor Archive File\r\n 2 \r\n100\r\n 2 \r\n0\r\n");
  cls_Archive a;
  // Opening and listing are no changes, so closing must leave the bytes as they were.
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_EQ(a.CONTENT("", false, true)->count(), 0);
  a.CLOSEURL();
  EXPECT_EQ(read("a.zrv-arc"), " 8 \r\nTalvor Archive File\r\n 2 \r\n100\r\n 2 \r\n0\r\n");
}

// Builds the expected file piece by piece in the order on disk: start items, zero bytes up to
// position 100, content, header fields with the entry count, entries, index, and a tail.
TEST_F(ArchiveTest, AddingAThousandBytesGivesTheDocumentedBytes) {
  { cls_Archive().OPENURL(w("a.zrv-arc")); }
  const std::string content = pattern(1000);
  const std::string src = source("A.ico", 1000);
  const auto files = mdl_Global::hFile();
  const std::string dateInfo = files->TIMEINFO(src);
  const Date modified = files->DATETIME(src);
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    a.ADDDIRECT(src, "Ico\\16\\A.ico");
    a.CLOSEURL();
  }
  const std::string bytes = read("a.zrv-arc");
  ASSERT_GT(bytes.size(), 1100u);
  // Positions in the archive count from 1 while string offsets count from 0, so position 100 is
  // offset 99. The same step of one appears in the other substr calls.
  EXPECT_EQ(bytes.substr(99, 1000), content);

  const std::string emptyProps = storedBytes([](const Ref<cls_File>& f) { make<cls_Propertylist>()->DATA()->STORE(f); });
  std::string date;
  record::appendValueText(date, Variant(modified));
  const std::string fieldsAndCount = " 8 \r\n2.0\r\n 0 \r\n\r\n 8 \r\n\r\n 3 \r\n0\r\n 7 \r\n1899-12-30\r\n 8 \r\n\r\n"
                                     " 8 \r\n\r\n 8 \r\n\r\n 9 \r\nZRV_Stavik.cls_Propertylist\r\n" +
                                     emptyProps + " 3 \r\n1\r\n";
  // The content occupies 100 to 1099, so the header begins at 1100 and its first entry follows
  // directly behind the fields and the count. This position is stored twice: in the entry itself
  // and in the index.
  const int32_t headerPos = 1100 + static_cast<int32_t>(fieldsAndCount.size());
  const std::string entry = " 8 \r\n2.1\r\n 0 \r\n\r\n 8 \r\nIco\\16\\\r\n 8 \r\nA.ico\r\n 3 \r\n1000\r\n 7 \r\n" + date +
                            "\r\n 8 \r\n" + cls_StringCode::modulate(dateInfo) + "\r\n 8 \r\nico\r\n 8 \r\n\r\n 8 \r\n" + src +
                            "\r\n 3 \r\n" + std::to_string(headerPos) + "\r\n" + emptyProps +
                            " 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n100\r\n 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n1000\r\n";
  // The index consists of two parallel arrays, names and entry positions. Slot 0 is unused in
  // both, so the first entry is in slot 1.
  const std::string index = " 8200 \r\n 0 \r\n 1 \r\n 8 \r\n\r\n 8 \r\nIco\\16\\A.ico\r\n 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n" +
                            std::to_string(headerPos) + "\r\n";
  const int32_t indexPos = 1100 + static_cast<int32_t>(fieldsAndCount.size() + entry.size());
  EXPECT_EQ(bytes.substr(1099, fieldsAndCount.size() + entry.size() + index.size()), fieldsAndCount + entry + index);
  const std::string start = " 8 \r\nTalvor Package File\r\n 3 \r\n1100\r\n 3 \r\n" + std::to_string(indexPos) + "\r\n";
  EXPECT_EQ(bytes.substr(0, start.size()), start);
  // indexPos counts from 1, so this sum is the first position behind the index. The file reaches
  // 1000 positions further, to exactly this number plus 1000.
  const size_t indexEnd = static_cast<size_t>(indexPos) + index.size();
  EXPECT_EQ(bytes.size(), indexEnd + 1000);
  EXPECT_EQ(bytes.substr(start.size(), 99 - start.size()), std::string(99 - start.size(), '\0'));
}

// 12245 bytes from position 100 on put the data end at 12345. After a write-back the title also
// reads Package instead of Archive.
TEST_F(ArchiveTest, StartLinesOfAWrittenBackArchive) {
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    a.ADDDIRECT(source("big.bin", 12245), "big.bin");
    a.CLOSEURL();
  }
  const auto [end, index] = startItems("a.zrv-arc");
  EXPECT_EQ(end, 12345);
  const std::string start = " 8 \r\nTalvor Package File\r\n 3 \r\n12345\r\n 3 \r\n" + std::to_string(index) + "\r\n";
  EXPECT_EQ(read("a.zrv-arc").substr(0, start.size()), start);
}

// EXISTS answers from the index, which a change does not renew until the archive is written back
// and opened again. EXTRACT already finds the new entry within the same session.
TEST_F(ArchiveTest, AddedNamesShowInTheIndexOnlyAfterReopeningButExtractAtOnce) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("x.txt", 300), "Dir\\x.txt");
  EXPECT_FALSE(a.EXISTS("Dir\\x.txt"));
  EXPECT_EQ(extracted(a, "dir\\X.TXT"), pattern(300));
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_TRUE(a.EXISTS(" dir\\x.TXT "));
  EXPECT_EQ(extracted(a, "Dir\\x.txt"), pattern(300));
  fs::remove(host("out.bin"));
  // An absent entry is no error: EXTRACT returns and writes no file.
  a.EXTRACT("Dir\\absent.txt", w("out.bin"));
  EXPECT_FALSE(fs::exists(host("out.bin")));
}

// The ten bytes of the first entry fill 100 to 109, so the empty entry gets the chunk 110 with
// size 0. CHECK must accept a chunk that starts right at the data end as long as it is empty.
TEST_F(ArchiveTest, EmptyContentIsOneChunkOfLengthZeroAtTheDataEnd) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("some.bin", 10), "some.bin");
  a.ADDDIRECT(source("empty.bin", 0), "empty.bin");
  const auto e = a.FILEINFO("empty.bin");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->CHUNKS()->count(), 1);
  EXPECT_EQ(e->CHUNKS()->START(1), 110);
  EXPECT_EQ(e->CHUNKS()->SIZE(1), 0);
  EXPECT_TRUE(a.CHECK());
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  // The old content must be replaced by an empty file; skipping the write because there are no
  // bytes would leave it standing.
  write("out.bin", "old");
  a.EXTRACT("empty.bin", w("out.bin"));
  EXPECT_EQ(read("out.bin"), "");
}

// Content is coded in blocks of 200000 bytes, each with the password started afresh. 450000 bytes
// therefore make blocks of 200000, 200000 and 50000.
TEST_F(ArchiveTest, PasswordCodesEachBlockFromTheChunkStart) {
  const std::string content = pattern(450000, 7);
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"), "geheim");
    a.ADDDIRECT(source("big.bin", 450000, 7), "big.bin");
    a.CLOSEURL();
  }
  const std::string stored = read("a.zrv-arc").substr(99, 450000);
  const std::string expected = cls_StringCode::crypt(content.substr(0, 200000), "geheim", true) +
                               cls_StringCode::crypt(content.substr(200000, 200000), "geheim", true) +
                               cls_StringCode::crypt(content.substr(400000), "geheim", true);
  EXPECT_EQ(stored, expected);
  // Decoding all bytes in one pass does not give the content back, so a reader has to keep to the
  // same block borders.
  EXPECT_NE(cls_StringCode::decrypt(stored, "geheim", true), content);
  EXPECT_EQ(read("a.zrv-arc").find("big.bin"), std::string::npos);  // records are coded too

  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"), "geheim");
  EXPECT_EQ(extracted(a, "big.bin"), content);
  a.CLOSEURL();
  // After a refused open the handle acts as closed: it finds no names, lists nothing, and FILEINFO
  // returns a blank entry. A missing password is refused in the same way as a wrong one.
  expectError([&] { a.OPENURL(w("a.zrv-arc"), "falsch"); }, "OPENURL", "Password incorrect.");
  EXPECT_FALSE(a.EXISTS("big.bin"));
  EXPECT_EQ(a.FILEINFO("big.bin")->NAME, "");
  EXPECT_EQ(a.CONTENT()->count(), 0);
  expectError([&] { a.OPENURL(w("a.zrv-arc")); }, "OPENURL", "Password incorrect.");
}

// The handle goes out of scope without CLOSEURL, so its destruction has to write the header and
// the index. Many tests below build their archives in such a scope.
TEST_F(ArchiveTest, DroppingAnObjectWithChangesWritesThemBack) {
  {
    auto a = make<cls_Archive>();
    a->OPENURL(w("a.zrv-arc"));
    a->ADDDIRECT(source("x.txt", 5), "x.txt");
  }
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_TRUE(a.EXISTS("x.txt"));
}

// Each write-back puts the new header and index behind the old ones and moves the data end there.
// The old records stay on disk until a compaction, so an interrupted write-back still finds them.
TEST_F(ArchiveTest, LaterWriteBacksKeepThePreviousHeaderAndIndexAsFreeSpace) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("x.txt", 100), "x.txt");
  a.CLOSEURL();
  const auto [end1, index1] = startItems("a.zrv-arc");
  const auto length1 = fs::file_size(host("a.zrv-arc"));
  const std::string before = read("a.zrv-arc");
  // The file ends 1000 behind the index, so taking 1000 off its length gives the first position
  // behind the index.
  const int32_t indexEnd1 = static_cast<int32_t>(length1) - 1000;

  a.OPENURL(w("a.zrv-arc"));
  EXPECT_TRUE(a.RENAME("x.txt", "y.txt"));
  a.CLOSEURL();
  const auto [end2, index2] = startItems("a.zrv-arc");
  EXPECT_EQ(end1, 200);
  EXPECT_EQ(end2, indexEnd1);  // the header stands behind the old index
  EXPECT_GT(index2, end2);
  const std::string after = read("a.zrv-arc");
  // The start items are rewritten, so the comparison leaves out the first 60 bytes; from there to
  // the end of the first index both files must agree.
  EXPECT_EQ(after.substr(60, static_cast<size_t>(indexEnd1) - 61), before.substr(60, static_cast<size_t>(indexEnd1) - 61));

  const auto indexEnd2 = static_cast<int32_t>(fs::file_size(host("a.zrv-arc"))) - 1000;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("z.txt", 50), "z.txt");
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_EQ(extracted(a, "y.txt"), pattern(100));
  EXPECT_EQ(extracted(a, "z.txt"), pattern(50));
  // New content also goes behind the latest index, not into the space of the old records.
  EXPECT_EQ(a.FILEINFO("z.txt")->CHUNKS()->START(1), indexEnd2);
  a.COMPRESS();
  // Compaction drops the old records: 100 bytes and 50 bytes from position 100 on end at 250.
  EXPECT_EQ(startItems("a.zrv-arc").first, 250);
  EXPECT_EQ(extracted(a, "z.txt"), pattern(50));
}

// The members stand in the order of CONTENT's parameters: path or mask, folders instead of files,
// cascade into subfolders, full paths instead of bare names.
struct ListingCase {
  const char* path;
  bool directories;
  bool cascade;
  bool fullPaths;
  std::vector<std::string> expected;
};

TEST_F(ArchiveTest, ListingsOfFoldersMasksAndCascades) {
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    for (const char* name : {"Ico\\16\\A.ico", "Ico\\16\\B.bmp", "Ico\\20\\Overlay\\New.ico", "Readme.txt"})
      a.ADDDIRECT(source("src.bin", 3), name);
  }
  cls_Archive a;
  EXPECT_EQ(a.CONTENT()->count(), 0);
  a.OPENURL(w("a.zrv-arc"));
  // Without cascade a folder listing stops one level down, so Ico gives Ico\20 although files are
  // only found deeper. With cascade it gives the folders that hold files, Ico\20\Overlay, and an
  // empty name for the root because of Readme.txt. Case and a leading backslash do not matter, and
  // a mask applies to folder names as well.
  const std::vector<ListingCase> cases = {
      {"Ico\\16\\*.ico", false, false, true, {"Ico\\16\\A.ico"}},
      {"Ico\\", true, false, true, {"Ico\\16\\", "Ico\\20\\"}},
      {"", false, true, false, {"A.ico", "B.bmp", "New.ico", "Readme.txt"}},
      {"Ico\\", true, true, true, {"Ico\\16\\", "Ico\\20\\Overlay\\"}},
      {"", true, true, true, {"Ico\\16\\", "Ico\\20\\Overlay\\", ""}},
      {"\\ico\\16\\", false, false, false, {"A.ico", "B.bmp"}},
      {"", false, false, true, {"Readme.txt"}},
      {"Ico\\1*", true, false, true, {"Ico\\16\\"}},
      {"ico\\*.ICO", false, true, true, {"Ico\\16\\A.ico", "Ico\\20\\Overlay\\New.ico"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(items(a.CONTENT(c.path, c.directories, c.cascade, c.fullPaths)), c.expected) << c.path;
}

TEST_F(ArchiveTest, ExistsRenameAndFileinfo) {
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    a.ADDDIRECT(source("a.bin", 4), "Ico\\16\\A.ico");
    a.ADDDIRECT(source("b.bin", 5, 2), "Readme.txt");
  }
  cls_Archive a;
  // A handle that was not opened answers with false or a blank entry. Once opened, an absent name
  // gives a null reference instead, so callers have to tell both cases apart.
  EXPECT_FALSE(a.EXISTS("Readme.txt"));
  EXPECT_FALSE(a.RENAME("Readme.txt", "x"));
  EXPECT_EQ(a.FILEINFO("Readme.txt")->NAME, "");
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_TRUE(a.EXISTS(" ico\\16\\a.ICO "));
  const auto copy = a.FILEINFO("readme.txt");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->SIZE, 5);
  // This object stands apart from the header, so the new name must not be written; the archive
  // still says Readme.txt after reopening.
  copy->NAME = "changed";
  EXPECT_FALSE(a.FILEINFO("absent"));
  EXPECT_TRUE(a.RENAME("Ico\\16\\A.ico", "Icons\\A.ico"));
  // The entry no longer has its old name, so renaming it by that name finds nothing.
  EXPECT_FALSE(a.RENAME("Ico\\16\\A.ico", "Icons\\B.ico"));
  // After the rename FILEINFO returns the header's own entry and no copy, so from here on a change
  // to the result would be a change to the archive.
  EXPECT_EQ(a.FILEINFO("Icons\\A.ico").get(), a.HEADER()->FILE(Variant(int32_t{1})).get());
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_TRUE(a.EXISTS("Icons\\A.ico"));
  EXPECT_FALSE(a.EXISTS("Ico\\16\\A.ico"));
  EXPECT_EQ(a.FILEINFO("Readme.txt")->NAME, "Readme.txt");
  EXPECT_EQ(extracted(a, "Icons\\A.ico"), pattern(4));
}

TEST_F(ArchiveTest, ExtractToTheStoredSourceOnlyWhenAllowedAndOnlyToSafePaths) {
  const std::string src = source("orig.txt", 20);
  // The access time comes first, then the modification time. Two different values let the checks
  // below notice when the two are swapped on restoring.
  struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, host("orig.txt").c_str(), times, 0), 0);
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    a.ADDDIRECT(src, "orig.txt");
    auto hostile = make<cls_ArchiveFile>();
    // Stored source paths that must be refused: a relative one, one that climbs with two dots, one
    // with forward slashes, a network share, and a drive without a file name.
    for (const char* bad : {"relative\\x.txt", "C:\\a\\..\\b.txt", "C:/tmp/x.txt", "\\\\server\\share\\x.txt", "C:\\"}) {
      hostile->PATH = "bad\\";
      hostile->NAME = bad;
      a.add(src, hostile);
      a.HEADER()->FILE(Variant(bad[0] == '\\' ? std::string("bad\\") + bad : std::string("bad\\") + bad))->Source = bad;
    }
  }
  fs::remove(host("orig.txt"));
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  // The permission is static, so it holds for all archives of the process. The test expects it off
  // and switches it off again below, or later tests would run with it on.
  ASSERT_FALSE(cls_Archive::extractToSourceAllowed());
  expectError([&] { a.EXTRACT("orig.txt"); }, "EXTRACT",
              "Extracting to the stored source path is not allowed: orig.txt");
  EXPECT_FALSE(fs::exists(host("orig.txt")));
  // With permission given, the entry goes back to the path it was added from, together with its
  // two times; the refused paths raise all the same.
  cls_Archive::allowExtractToSource(true);
  a.EXTRACT("orig.txt");
  for (const char* bad : {"relative\\x.txt", "C:\\a\\..\\b.txt", "C:/tmp/x.txt", "\\\\server\\share\\x.txt", "C:\\"})
    expectError([&] { a.EXTRACT(std::string("bad\\") + bad); }, "EXTRACT", std::string("The stored source path is refused: ") + bad);
  cls_Archive::allowExtractToSource(false);
  struct stat st {};
  ASSERT_EQ(::stat(host("orig.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(read("orig.txt"), pattern(20));
}

// The archive is cut while the handle is open. The entry needs the positions up to 500099 but the
// file ends at 300000, so reading fails after part of the content could already be decoded.
TEST_F(ArchiveTest, AFailingExtractKeepsTheOldDestination) {
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    a.ADDDIRECT(source("x.bin", 500000), "x.bin");
  }
  write("dest.bin", "old content");
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  fs::resize_file(host("a.zrv-arc"), 300000);  // the content now reaches beyond the file
  EXPECT_NE(test::errorOf([&] { a.EXTRACT("x.bin", w("dest.bin")); }), 0);
  EXPECT_EQ(read("dest.bin"), "old content");
  EXPECT_EQ(fs::directory_iterator(dir_.path()) == fs::directory_iterator(), false);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 3);  // archive, source and destination: nothing written aside is left
}

// Extraction to a new destination (an installation's files): the decoded content under the
// destination's name with the entry's times and a created file's mode; an absent entry writes
// nothing; a damaged one or a missing folder raises and leaves nothing aside.
TEST_F(ArchiveTest, ExtractingToANewDestinationWritesAsideWithTheEntrysTimes) {
  const std::string src = source("orig.bin", 450000, 3);
  struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, host("orig.bin").c_str(), times, 0), 0);
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"), "geheim");
    a.ADDDIRECT(src, "Sub\\Orig.bin");
  }
  fs::create_directories(host("out"));
  const std::string dest = (dir_.path() / "out" / "new.bin").string();
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"), "geheim");
  // The destination is passed twice, as a Windows name and as a host path. The return value tells
  // whether the entry exists; false comes without an error and without a file.
  EXPECT_FALSE(a.hExtractNew("sub\\absent.bin", w("out\\new.bin"), dest));
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_TRUE(a.hExtractNew("sub\\orig.BIN", w("out\\new.bin"), dest));
  struct stat st {};
  ASSERT_EQ(::stat(dest.c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(read("out/new.bin"), pattern(450000, 3));
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A new file gets mode 0666 less the mask, for example 0644 with a mask of 022, and not a
  // tighter mode from the file written aside.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(test::errorOf([&] { a.hExtractNew("sub\\orig.bin", w("none\\x.bin"), host("none/x.bin")); }),
            err::PathNotFound);
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"), "geheim");
  fs::resize_file(host("a.zrv-arc"), 300000);  // the content now reaches beyond the file
  EXPECT_NE(test::errorOf([&] { a.hExtractNew("sub\\orig.bin", w("out\\other.bin"), host("out/other.bin")); }), 0);
  // Only new.bin remains; the failed extraction to other.bin has left neither the destination nor
  // the file written aside.
  EXPECT_EQ(std::distance(fs::directory_iterator(host("out")), fs::directory_iterator()), 1);
}

// An extraction job leaves what EXTRACT one entry after another leaves: the same content, times
// and modes (a replaced file keeps its mode), absent names skipped, nothing left aside. When an
// entry fails, the files before it are in place, the failing one keeps its old destination and
// the ones after it are not written.
TEST_F(ArchiveTest, AnExtractionJobLeavesWhatExtractingOneByOneLeaves) {
  struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  {
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"), "geheim");
    for (int i = 0; i < 4; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bin";
      // The sizes are 1000, 251000, 501000 and 751000 bytes with seeds 1 to 4, so the larger files
      // span several blocks and no two files have the same content.
      const std::string src = source(name, 1000 + 250000 * static_cast<size_t>(i), static_cast<unsigned>(i + 1));
      ASSERT_EQ(::utimensat(AT_FDCWD, host(name).c_str(), times, 0), 0);
      a.ADDDIRECT(src, "Dir\\" + name);
    }
  }
  for (const char* folder : {"one", "job"}) {
    fs::create_directories(host(folder));
    // f2.bin exists in both folders before extraction, later with mode 0640, to cover replacing a
    // file next to creating new ones.
    write(std::string(folder) + "/f2.bin", "old content");
    ::chmod(host(std::string(folder) + "/f2.bin").c_str(), 0640);
  }
  // Cutting four characters removes the folder and its backslash, so dir\F0.bin goes to F0.bin.
  // The names differ in case from the stored ones, and one of them is absent.
  const auto itemsFor = [&](const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> job;
    for (const char* name : {"dir\\F0.bin", "Dir\\absent.bin", "Dir\\f1.bin", "Dir\\f2.bin", "Dir\\f3.bin"})
      job.emplace_back(name, w(folder + "/" + std::string(name).substr(4)));
    return job;
  };
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"), "geheim");
  // The same list is extracted once entry by entry and once as a job; the results in both folders
  // are then compared file by file.
  for (const auto& [name, dest] : itemsFor("one")) a.EXTRACT(name, dest);
  a.hExtractJob(itemsFor("job"));
  for (const char* name : {"F0.bin", "f1.bin", "f2.bin", "f3.bin"}) {
    SCOPED_TRACE(name);
    struct stat one {}, job {};
    ASSERT_EQ(::stat(host(std::string("one/") + name).c_str(), &one), 0);
    ASSERT_EQ(::stat(host(std::string("job/") + name).c_str(), &job), 0);
    EXPECT_EQ(read(std::string("job/") + name), read(std::string("one/") + name));
    EXPECT_EQ(job.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(job.st_mode, one.st_mode);
  }
  EXPECT_EQ(read("job/f2.bin"), pattern(501000, 3));
  EXPECT_FALSE(fs::exists(host("job/absent.bin")));
  EXPECT_EQ(std::distance(fs::directory_iterator(host("job")), fs::directory_iterator()), 4);

  // A missing folder for the third destination; then the archive cut inside the third entry.
  fs::create_directories(host("fail"));
  write("fail/f2.bin", "old content");
  auto job = itemsFor("fail");
  // Index 3 is f2.bin, because the absent entry takes index 1. Its folder does not exist, so the
  // job stops there with two files written and f3.bin not begun.
  job[3].second = w("fail/none/f2.bin");
  EXPECT_EQ(test::errorOf([&] { a.hExtractJob(job); }), err::PathNotFound);
  EXPECT_EQ(read("fail/F0.bin"), pattern(1000, 1));
  EXPECT_EQ(read("fail/f1.bin"), pattern(251000, 2));
  EXPECT_FALSE(fs::exists(host("fail/f3.bin")));
  // The three files are F0.bin, f1.bin and the f2.bin put there beforehand.
  EXPECT_EQ(std::distance(fs::directory_iterator(host("fail")), fs::directory_iterator()), 3);
  a.CLOSEURL();
  fs::remove_all(host("fail"));
  fs::create_directories(host("fail"));
  write("fail/f2.bin", "old content");
  a.OPENURL(w("a.zrv-arc"), "geheim");
  a.HEADERLOAD();  // the entries stay readable; the content of the third is cut
  // F0.bin fills 100 to 1099, f1.bin 1100 to 252099 and f2.bin 252100 to 753099, so a cut at
  // 400000 falls inside f2.bin and leaves the two before it whole.
  fs::resize_file(host("a.zrv-arc"), 400000);
  EXPECT_NE(test::errorOf([&] { a.hExtractJob(itemsFor("fail")); }), 0);
  EXPECT_EQ(read("fail/F0.bin"), pattern(1000, 1));
  EXPECT_EQ(read("fail/f1.bin"), pattern(251000, 2));
  EXPECT_EQ(read("fail/f2.bin"), "old content");
  EXPECT_EQ(std::distance(fs::directory_iterator(host("fail")), fs::directory_iterator()), 3);
}

// Entries laid out by adding pattern files one after another; the ones named "X" are deleted again.
struct Layout {
  // files gives names and sizes in the order of adding; sizes are laid out from position 100 on.
  // chunksAfter lists the expected chunks in the order of the content, which need not be the order
  // on disk.
  std::vector<std::pair<std::string, int32_t>> files;
  int32_t dataEndAfter;
  std::map<std::string, std::vector<std::pair<int32_t, int32_t>>> chunksAfter;
};

TEST_F(ArchiveTest, CompactionFillsFreeAreasFromTheEnd) {
  // In the second layout X leaves 200 to 249 free and B lies at 250 to 349. The last 50 bytes of B
  // move into the gap, so B reads 250 with 50 bytes, then 200 with 50 bytes, and the data ends at
  // 300. In the third, X is at the end and is simply cut off; in the fourth nothing remains and
  // the end falls back to 100.
  const std::vector<Layout> layouts = {
      {{{"A", 100}, {"X", 100}, {"B", 100}}, 300, {{"A", {{100, 100}}}, {"B", {{200, 100}}}}},
      {{{"A", 100}, {"X", 50}, {"B", 100}}, 300, {{"A", {{100, 100}}}, {"B", {{250, 50}, {200, 50}}}}},
      {{{"A", 100}, {"X", 300}}, 200, {{"A", {{100, 100}}}}},
      {{{"X", 100}, {"X2", 100}}, 100, {}},
  };
  // Run with a password too, because coding starts afresh at a chunk's start: a block that is
  // split by moving cannot just be copied as stored.
  for (const auto& password : {std::string(), std::string("pw")}) {
    for (const auto& l : layouts) {
      fs::remove(host("a.zrv-arc"));
      cls_Archive a;
      a.OPENURL(w("a.zrv-arc"), password);
      unsigned seed = 1;
      for (const auto& [name, size] : l.files) a.ADDDIRECT(source("src.bin", static_cast<size_t>(size), seed++), name);
      a.CLOSEURL();
      a.OPENURL(w("a.zrv-arc"), password);
      for (const auto& [name, size] : l.files)
        if (name[0] == 'X') EXPECT_TRUE(a.DELETE(name));
      a.COMPRESS();
      EXPECT_EQ(startItems("a.zrv-arc").first, l.dataEndAfter);
      for (const auto& [name, chunks] : l.chunksAfter) {
        const auto c = a.FILEINFO(name)->CHUNKS();
        std::vector<std::pair<int32_t, int32_t>> got;
        for (int32_t k = 1; k <= c->count(); ++k) got.emplace_back(c->START(k), c->SIZE(k));
        EXPECT_EQ(got, chunks) << name;
      }
      const auto length = fs::file_size(host("a.zrv-arc"));
      // COMPRESS has already written header and index, so closing must not append another set and
      // lengthen the file.
      a.CLOSEURL();
      EXPECT_EQ(fs::file_size(host("a.zrv-arc")), length);  // nothing left to write
      EXPECT_FALSE(fs::exists(cls_Archive::copyNameOf(host("a.zrv-arc"))));
      a.OPENURL(w("a.zrv-arc"), password);
      seed = 1;
      for (const auto& [name, size] : l.files) {
        // The seed advances for deleted files as well, in step with the adding above; otherwise
        // the files behind an X would be compared with the wrong pattern.
        const unsigned s = seed++;
        if (name[0] != 'X') EXPECT_EQ(extracted(a, name), pattern(static_cast<size_t>(size), s)) << name;
      }
    }
  }
}

// Only a working copy that an interrupted rewrite left (it begins with an archive's start items)
// is removed; any other file under that name is somebody else's and stays, and a rewrite that
// would need the name fails without touching either file.
TEST_F(ArchiveTest, OnlyAWorkingCopyLeftBehindIsRemoved) {
  { cls_Archive().OPENURL(w("a.zrv-arc")); }
  const std::string archive = read("a.zrv-arc");
  const std::string copy = cls_Archive::copyNameOf(host("a.zrv-arc"));
  // An empty file, plain text, a title that only begins like an archive's, and zero bytes. None of
  // them starts with valid start items, so none may be taken for a working copy.
  const std::string others[] = {"", "notes of mine", " 8 \r\nTalvor Something Else\r\n", std::string(5000, '\0')};
  for (const std::string& mine : others) {
    SCOPED_TRACE(mine.substr(0, 20));
    fs::remove(host("a.zrv-arc"));
    std::ofstream(copy, std::ios::binary) << mine;
    cls_Archive a;
    a.OPENURL(w("a.zrv-arc"));
    ASSERT_TRUE(fs::exists(copy));
    a.ADDDIRECT(source("x.bin", 100), "x");
    a.ADDDIRECT(source("y.bin", 100, 2), "y");
    a.CLOSEURL();
    a.OPENURL(w("a.zrv-arc"));
    // The gap left by x gives COMPRESS something to do, so it has to create its working copy and
    // meets the name already taken.
    ASSERT_TRUE(a.DELETE("x"));
    const std::string before = read("a.zrv-arc");
    EXPECT_NE(test::errorOf([&] { a.COMPRESS(); }), 0);  // the rewrite needs the copy's name
    EXPECT_EQ(read("a.zrv-arc"), before);
    a.CLOSEURL();
    EXPECT_EQ(read(fs::path(copy).filename().string()), mine);
  }
  // What an interrupted rewrite leaves: the archive's first bytes, or the whole of it.
  for (const std::string& left : {archive, archive.substr(0, 30) + pattern(300)}) {
    // The cut version keeps 30 bytes, which covers the complete title, followed by unrelated
    // bytes: the start alone decides, not whether the rest can be read.
    std::ofstream(copy, std::ios::binary) << left;
    cls_Archive().OPENURL(w("a.zrv-arc"));
    EXPECT_FALSE(fs::exists(copy));
  }
}

// Once opened, an archive file that went away is not made anew by a change: only opening a
// missing archive creates one. A file to add that is missing is not made either.
TEST_F(ArchiveTest, ChangesNeverCreateTheFilesTheyExpect) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_EQ(test::errorOf([&] { a.ADDDIRECT(w("absent.bin"), "x"); }), err::FileNotFound);
  EXPECT_FALSE(fs::exists(host("absent.bin")));
  // The file is removed while the handle still counts as open. The change must fail with
  // FileNotFound, and closing afterwards must neither raise nor write a new file.
  fs::remove(host("a.zrv-arc"));
  EXPECT_EQ(test::errorOf([&] { a.ADDDIRECT(source("x.bin", 100), "x"); }), err::FileNotFound);
  EXPECT_NO_THROW(a.CLOSEURL());
  EXPECT_FALSE(fs::exists(host("a.zrv-arc")));
}

TEST_F(ArchiveTest, CompactedEmptyArchiveHasTheDocumentedTail) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("x.bin", 70), "x.bin");
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  // DELETE ignores blanks and case in the name. The third argument asks for compaction, which here
  // brings the data end back to 100; a second DELETE of the same name returns false.
  EXPECT_TRUE(a.DELETE(" X.BIN ", true, true));
  EXPECT_FALSE(a.DELETE("x.bin"));
  a.CLOSEURL();
  const std::string bytes = read("a.zrv-arc");
  const auto [end, index] = startItems("a.zrv-arc");
  EXPECT_EQ(end, 100);
  auto h = make<cls_ArchiveHeader>();
  auto f = make<cls_File>();
  f->OPENURL(w("a.zrv-arc"), 1);
  // The header begins at the data end and the index directly behind it, so reading the header from
  // position 100 must stop exactly at the stored index position.
  f->letPOSITION(100);
  h->DATA()->READ(f);
  EXPECT_EQ(h->count(), 0);
  EXPECT_EQ(f->POSITION(), index);
  // An index without entries still holds slot 0 of both arrays, an empty name and a 0.
  const std::string tail = " 8200 \r\n 0 \r\n 0 \r\n 8 \r\n\r\n 8195 \r\n 0 \r\n 0 \r\n 3 \r\n0\r\n";
  EXPECT_EQ(bytes.substr(static_cast<size_t>(index) - 1, tail.size()), tail);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(index) + tail.size() + 1000);
}

TEST_F(ArchiveTest, DeleteWithCompactionInTheMiddleLeavesNoFreeSpace) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  // The same source file is overwritten for each entry with another seed, which works because
  // ADDDIRECT has taken the content over when it returns.
  for (int i = 0; i < 3; ++i) a.ADDDIRECT(source("s.bin", 1000, static_cast<unsigned>(i + 1)), "f" + std::to_string(i));
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_TRUE(a.DELETE("f1", true, true));
  a.CLOSEURL();
  const auto [end, index] = startItems("a.zrv-arc");
  // Two entries of 1000 bytes from position 100 on end at 2100, without a trace of the deleted one
  // in the middle.
  EXPECT_EQ(end, 2100);
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_EQ(extracted(a, "f0"), pattern(1000, 1));
  EXPECT_EQ(extracted(a, "f2"), pattern(1000, 3));
  a.CLOSEURL();
  auto f = make<cls_File>();
  f->OPENURL(w("a.zrv-arc"), 1);
  f->letPOSITION(index);
  // Reading the name array and the position array leaves POSITION right behind the index. The file
  // must end 1000 further on, so no bytes of the longer file are left over.
  f->READFNC();
  f->READFNC();
  EXPECT_EQ(fs::file_size(host("a.zrv-arc")), static_cast<uintmax_t>(f->POSITION()) + 1000);
}

TEST_F(ArchiveTest, AddReplacesTheEntryOfTheInfosName) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("old.bin", 100), "Dir\\Name.txt");
  a.ADDDIRECT(source("keep.bin", 10, 5), "keep.bin");
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  auto info = make<cls_ArchiveFile>();
  info->PATH = "dir\\";
  info->NAME = "name.TXT";
  info->DESCRIPTION = "described";
  // Chunks already in the info describe no content of this archive. They must be dropped, so the
  // stored entry has the single chunk of the new content.
  info->CHUNKS()->add(1, 2);
  info->CHUNKS()->add(3, 4);
  a.add(source("new.bin", 40, 9), info);
  // A null info raises error 91, after the entry above has already been replaced.
  EXPECT_EQ(test::errorOf([&] { a.add(w("new.bin"), nullptr); }), 91);
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  // The replaced entry moves to the end of the list and takes the spelling of the info,
  // dir\name.TXT instead of Dir\Name.txt.
  EXPECT_EQ(items(a.CONTENT("", false, true)), (std::vector<std::string>{"keep.bin", "dir\\name.TXT"}));
  const auto e = a.FILEINFO("Dir\\Name.txt");
  EXPECT_EQ(e->DESCRIPTION, "described");
  // The type comes from the source file new.bin, not from the ending of the entry's name.
  EXPECT_EQ(e->SORT, "bin");
  EXPECT_EQ(e->Source, w("new.bin"));
  EXPECT_EQ(e->SIZE, 40);
  EXPECT_EQ(e->CHUNKS()->count(), 1);
  EXPECT_EQ(extracted(a, "dir\\name.txt"), pattern(40, 9));
  a.COMPRESS();
  // The 100 bytes of the replaced content count as free space, so 10 and 40 bytes remain and end
  // at 150.
  EXPECT_EQ(startItems("a.zrv-arc").first, 150);
}

TEST_F(ArchiveTest, CheckRemovesEntriesOutsideTheDataAreaAndTheirIndexSlots) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  for (const char* n : {"a", "b", "c", "d"}) a.ADDDIRECT(source("s.bin", 10), n);
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  // With the header loaded, FILEINFO returns the header's entries, so the damage done below
  // reaches what CHECK looks at.
  a.HEADERLOAD();
  // The four entries lie at 100, 110, 120 and 130. A chunk of 10 bytes at 135 would end at 144,
  // behind the last data position 139.
  a.FILEINFO("b")->CHUNKS()->CHANGE(1, 135, 10);  // reaches beyond the data end 140
  a.FILEINFO("d")->CHUNKS()->add(5000, 1);        // the last entry, moved into b's place
  EXPECT_TRUE(a.EXISTS("b"));
  // Removing b moves d, the last entry, to b's place. CHECK has to look at that place again, or
  // the damaged d would be passed over. False reports that something was removed; the next CHECK
  // returns true.
  EXPECT_FALSE(a.CHECK());
  EXPECT_FALSE(a.EXISTS("b"));
  EXPECT_FALSE(a.EXISTS("d"));
  EXPECT_TRUE(a.EXISTS("a"));
  EXPECT_TRUE(a.EXISTS("c"));
  EXPECT_EQ(a.HEADER()->count(), 2);
  EXPECT_TRUE(a.CHECK());
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_EQ(items(a.CONTENT()), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(extracted(a, "c"), pattern(10));
}

TEST_F(ArchiveTest, PasswordRecodesEveryBlock) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"), "alt");
  a.ADDDIRECT(source("big.bin", 450000, 3), "big.bin");
  a.ADDDIRECT(source("small.bin", 10, 4), "small.bin");
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"), "alt");
  const std::string before = read("a.zrv-arc");
  // The same password is no change, so the file must not be rewritten.
  a.PASSWORD("alt");
  EXPECT_EQ(read("a.zrv-arc"), before);
  auto progress = make<cls_Process>();
  std::vector<std::string> texts;
  // The text is collected at each update because the sublevel is reused and shows the latest step
  // only.
  progress->UPDATE.connect([&] { texts.push_back(progress->SUBLEVEL()->TEXT); });
  a.PASSWORD("neu", progress);
  EXPECT_EQ(progress->TITLE, "Passwort wird ge\xE4ndert");
  EXPECT_EQ(progress->MAINLEVEL()->TEXT, "Die enthaltenen Dateien werden neu verschl\xFCsselt.");
  // The main level counts bytes of content: 450000 and 10.
  EXPECT_EQ(progress->MAINLEVEL()->VALUE, 450010);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Datei 'big.bin' wird bearbeitet...");
  // The handle goes on with the new password at once, without being opened again.
  EXPECT_EQ(extracted(a, "small.bin"), pattern(10, 4));
  a.CLOSEURL();
  EXPECT_EQ(test::errorOf([&] { a.OPENURL(w("a.zrv-arc"), "alt"); }), 4000);
  a.OPENURL(w("a.zrv-arc"), "neu");
  EXPECT_EQ(extracted(a, "big.bin"), pattern(450000, 3));
  a.PASSWORD("");
  a.CLOSEURL();
  // With an empty password the content lies uncoded in the file, so the raw bytes from position
  // 100 on equal the pattern.
  EXPECT_EQ(read("a.zrv-arc").substr(99, 450000), pattern(450000, 3));
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_EQ(extracted(a, "small.bin"), pattern(10, 4));
}

// There is no content to code anew, but the new password must still be written back: opening
// without it has to fail afterwards.
TEST_F(ArchiveTest, PasswordOnAnEmptyArchiveIsTakenOver) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.PASSWORD("neu");
  a.CLOSEURL();
  EXPECT_EQ(test::errorOf([&] { a.OPENURL(w("a.zrv-arc")); }), 4000);
  a.OPENURL(w("a.zrv-arc"), "neu");
  EXPECT_EQ(a.CONTENT()->count(), 0);
}

TEST_F(ArchiveTest, CompactionReportsItsStepsInGerman) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("a.bin", 100, 1), "A");
  a.ADDDIRECT(source("x.bin", 50, 2), "X");
  a.ADDDIRECT(source("b.bin", 100, 3), "Dir\\B");
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  a.DELETE("X");
  auto progress = make<cls_Process>();
  std::vector<std::string> details;
  std::set<std::string> texts;
  progress->LEVELUPDATE.connect([](const Ref<cls_ProcessLevel>&) {});
  progress->UPDATE.connect([&] {
    if (!progress->SUBLEVEL()->DETAILS.empty()) details.push_back(progress->SUBLEVEL()->DETAILS);
  });
  a.COMPRESS(true, progress);
  EXPECT_EQ(progress->TITLE, "Archiv wird komprimiert");
  EXPECT_EQ(progress->MAINLEVEL()->TEXT, "Freie Speicherbereiche werden gesucht");
  // A and B remain with 100 bytes each from position 100 on. The 50 bytes of X are filled from the
  // end of B, and B must still read correctly after reopening.
  EXPECT_EQ(startItems("a.zrv-arc").first, 300);
  a.CLOSEURL();
  a.OPENURL(w("a.zrv-arc"));
  EXPECT_EQ(extracted(a, "Dir\\B"), pattern(100, 3));
}

TEST_F(ArchiveTest, DamagedStartItemsAndIndexesAreErrors) {
  struct Case {
    std::string bytes;
    const char* source;
  };
  // In order: a data end below 100, an index position beyond the file, a data end beyond the file,
  // an index slot pointing to position 5 in the start items, and an index claiming 2000000000
  // slots that are not there. The error source differs between damaged start items and a damaged
  // index.
  const std::vector<Case> cases = {
      {" 8 \r\nTalvor Package File\r\n 3 \r\n50\r\n 3 \r\n0\r\n", "ARCHIVE"},
      {" 8 \r\nTalvor Package File\r\n 3 \r\n100\r\n 3 \r\n99999\r\n", "ARCHIVE"},
      {" 8 \r\nTalvor Package File\r\n 3 \r\n99999\r\n 3 \r\n0\r\n", "ARCHIVE"},
      {" 8 \r\nTalvor Package File\r\n 3 \r\n100\r\n 3 \r\n100\r\n 8200 \r\n 0 \r\n 1 \r\n 8 \r\n\r\n 8 \r\nx\r\n"
       " 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n5\r\n",
       "OPENURL"},
      {" 8 \r\nTalvor Package File\r\n 3 \r\n100\r\n 3 \r\n100\r\n 8200 \r\n 0 \r\n 2000000000 \r\n", "OPENURL"},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    if (bytes.find(" 8200 ") != std::string::npos) {
      const auto at = bytes.find(" 8200 ");
      // The start items say the index is at 100, so blanks fill the room up to offset 99 and the
      // index begins exactly there.
      bytes = bytes.substr(0, at) + std::string(99 - at, ' ') + bytes.substr(at);
    }
    write("bad.zrv-arc", bytes);
    cls_Archive a;
    try {
      a.OPENURL(w("bad.zrv-arc"));
      ADD_FAILURE() << c.bytes;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), c.source) << c.bytes;
    }
    EXPECT_FALSE(a.EXISTS("x"));
    // A close after a failed open must not write back; the damaged file stays byte for byte as it
    // was.
    a.CLOSEURL();
    EXPECT_EQ(read("bad.zrv-arc"), bytes);
  }
}

TEST_F(ArchiveTest, ChunksOutsideTheDataAreaAreNeverRead) {
  cls_Archive a;
  a.OPENURL(w("a.zrv-arc"));
  a.ADDDIRECT(source("s.bin", 10), "s");
  // The chunk now claims positions 1 to 50, below the data area. Extracting it would hand out the
  // start items as content and compacting would move them, so both must raise and leave neither an
  // output file nor a working copy.
  a.FILEINFO("s")->CHUNKS()->CHANGE(1, 1, 50);  // the start items
  EXPECT_EQ(test::errorOf([&] { a.EXTRACT("s", w("out.bin")); }), 4000);
  EXPECT_FALSE(fs::exists(host("out.bin")));
  EXPECT_EQ(test::errorOf([&] { a.COMPRESS(false); }), 4000);
  EXPECT_FALSE(a.CHECK());
  EXPECT_FALSE(fs::exists(cls_Archive::copyNameOf(host("a.zrv-arc"))));
}

// Without an open archive questions are answered with false, and COMPRESS, PASSWORD and EXTRACT
// return without doing anything. Adding raises instead, because returning quietly would lose the
// caller's content.
TEST_F(ArchiveTest, ClosedArchivesAnswerEmptyAndNeedAFileName) {
  cls_Archive a;
  EXPECT_FALSE(a.EXISTS("x"));
  EXPECT_FALSE(a.DELETE("x"));
  EXPECT_FALSE(a.CHECK());
  a.COMPRESS();
  a.PASSWORD("x");
  a.EXTRACT("x", w("out.bin"));
  expectError([&] { a.ADDDIRECT(source("s.bin", 1), "s"); }, "OPENURL", "No filename specified");
}

}  // namespace
}  // namespace zrv::stavik::archivetest
