// The folder listing: which files it lists and what their tags carry, the description templates,
// checksums, packed copies that Debian's msexpand restores byte for byte, and the folder errors.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/components/cls_XMLTools.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/data/cls_XMLTags.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/tools/SzddPack.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "tests/classlib/system/VersionFixtures.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/DialogUser.h"

// Runs cls_XMLTools::DIRECTORY on small folders that the tests write themselves, then checks three
// results: the returned tag tree, the files now on disk and the messages recorded by DialogUser.
// The fixture writes through host paths and hands DIRECTORY the Windows form of the same paths.
// The DialogUser record is shared between tests, so it is reset before and after each one that
// uses the fixture. Packed copies are judged by an outside program, so packer and test cannot
// agree on the same mistake. The last test needs no folder and checks the packer's bytes directly.
extern char** environ;

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// Absolute because posix_spawn, unlike posix_spawnp, does not search PATH. The packing test skips
// itself when this file is not executable.
constexpr const char* kMsexpand = "/usr/bin/msexpand";

// Debian's msexpand turning a packed file into its content; nullopt-like "<failed>" when it fails.
std::string expandedBy(const std::string& packedHost) {
  const std::string outHost = packedHost + ".expanded";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The program gets no file arguments: descriptor 0 is opened on the packed file and descriptor 1
  // on the output file, so it runs as a filter from one to the other.
  posix_spawn_file_actions_addopen(&actions, 0, packedHost.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outHost.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {kMsexpand, nullptr};
  pid_t pid = 0;
  const int started = posix_spawn(&pid, kMsexpand, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return "<failed>";
  int status = 0;
  ::waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first. The output
  // is read after the wait, when the child has finished writing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<failed>";
  std::ifstream in(outHost, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Bytes that pack to a mix of literals, short and long matches, and runs.
std::string mixedBytes(size_t n, uint32_t seed) {
  std::string s;
  s.reserve(n);
  uint32_t x = seed;
  while (s.size() < n) {
    // A linear congruential step that wraps modulo 2^32, so a given seed yields the same bytes on
    // every run.
    x = x * 1103515245u + 12345u;
    switch ((x >> 16) % 4) {
      case 0: s.append("the quick brown fox "); break;
      // A run of 0 to 39 equal bytes. A length of 0 adds nothing, but x has moved on, so the loop
      // still advances.
      case 1: s.append(static_cast<size_t>((x >> 8) % 40), static_cast<char>(x >> 24)); break;
      case 2: s.push_back(static_cast<char>(x >> 20)); break;
      // Repeats up to 29 bytes from the middle of what is there so far, which gives matches at
      // growing distances. substr returns a copy, so appending the string to itself is sound, and
      // on an empty string it adds nothing.
      default: s.append(s.substr(s.size() / 2, std::min<size_t>(s.size() / 2, (x >> 4) % 30))); break;
    }
  }
  // The last append may overshoot n, so the surplus is cut off here.
  s.resize(n);
  return s;
}

class FolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
  }
  std::string w(const std::string& name) const { return path::toWindows(dir_.file(name)); }
  std::string host(const std::string& name) const { return dir_.file(name); }
  void write(const std::string& name, const std::string& content) {
    fs::create_directories(fs::path(dir_.file(name)).parent_path());
    // Binary mode keeps CR LF and zero bytes as given. The temporary stream closes at the end of
    // the statement, so the content is on disk before a listing reads it.
    std::ofstream(dir_.file(name), std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_.file(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void program(const std::string& name, const char* fileVersion, const char* productVersion) {
    write(name, test::peWithVersionBlock(versioninfo::makeBlock(fileVersion, productVersion, "Fixture")));
  }
  // a.exe with its prepared tag a.xml, b.dll with an existing b.inf, a file without extension,
  // a sub-folder with c.dll, and the packed or archived x.zip, y.ARJ and z.dl_.
  void tree() {
    program("src/a.exe", "1.0.0", "1.0.0");
    auto prepared = make<cls_AppUpdateTag>();
    prepared->CLEAR();
    prepared->NAME = "Prepared";
    prepared->BUILD = 8;
    // Credentials are put into the prepared tag on purpose, so that the listing test can show they
    // do not reach the listed entry.
    prepared->USERNAME = "who";
    prepared->PASSWORD = "pw";
    write("src/a.xml", prepared->XMLDATA());
    program("src/b.dll", "2.0.5", "2.1.0");
    write("src/b.inf", "TITLE = kept\r\n");
    write("src/noext", "plain");
    program("src/sub/c.dll", "3.1.2", "3.1.2");
    write("src/x.zip", "PK");
    write("src/y.ARJ", "arj");
    write("src/z.dl_", "SZDD");
  }
  static std::vector<std::string> names(const Ref<cls_XMLTag>& listing) {
    std::vector<std::string> out;
    for (const auto& t : listing->TAGS()->items()) out.push_back(t->attribute("filename").toString());
    return out;
  }
  static Ref<cls_XMLTag> child(const Ref<cls_XMLTag>& listing, const std::string& name) {
    // Compares the bare file name and returns the first hit, so a name used in two sub-folders
    // would be ambiguous; the names in tree() are unique. A null result is how tests assert that a
    // file is not listed.
    for (const auto& t : listing->TAGS()->items())
      if (t->attribute("filename").toString() == name) return t;
    return nullptr;
  }
  static Ref<cls_Connect> flags(std::initializer_list<const char*> set) {
    auto f = make<cls_Connect>();
    for (const char* name : set) f->MORE()->add(name, Variant(true));
    return f;
  }
  // The texts of the messages the dialog front showed, in order.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& form : zrv::test::DialogUser::shown())
      if (form.name == "frm_DialogMessage") out.push_back(form.block->TEXT()->TEXT);
    return out;
  }

  test::TempFolder dir_;
  cls_XMLTools tools_;
};

TEST_F(FolderListingTest, ListsEveryFileButSideFilesWithWhatItsTagLearns) {
  tree();
  auto listing = tools_.DIRECTORY(w("src") + "\\");
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->NAME(), "directory");
  EXPECT_EQ(listing->attribute("source").toString(), w("src") + "\\");
  auto listed = names(listing);
  std::sort(listed.begin(), listed.end());
  // a.xml and b.inf are side files of a.exe and b.dll and do not appear. c.dll is absent because
  // sub-folders are not scanned by default. Sorting beforehand keeps the check independent of the
  // scan order.
  EXPECT_EQ(listed, (std::vector<std::string>{"a.exe", "b.dll", "noext", "x.zip", "y.ARJ", "z.dl_"}));

  auto a = child(listing, "a.exe");
  EXPECT_EQ(a->attribute("name").toString(), "Prepared");
  EXPECT_EQ(a->attribute("build").toLong(), 8);
  EXPECT_EQ(a->attribute("source").toString(), "a.exe");
  EXPECT_FALSE(a->PROPERTIES()->EXISTS("username"));
  EXPECT_FALSE(a->PROPERTIES()->EXISTS("password")) << "credentials stay out of a published listing";
  auto b = child(listing, "b.dll");
  // Passes when the property is missing or present but empty. b.dll has no .xml, and the TITLE in
  // its .inf must not turn up as its name.
  EXPECT_FALSE(b->PROPERTIES()->EXISTS("name") && !b->attribute("name").toString().empty());
  // Taken from the product version 2.1.0, not the file version 2.0.5; the zero in third place is
  // dropped.
  EXPECT_EQ(b->attribute("version").toString(), "2.1");
  EXPECT_EQ(b->attribute("size").toLong(), static_cast<int32_t>(fs::file_size(host("src/b.dll"))));
  EXPECT_FALSE(b->PROPERTIES()->EXISTS("crc"));
  EXPECT_FALSE(child(listing, "noext")->PROPERTIES()->EXISTS("packed"));
  EXPECT_EQ(read("src/b.inf"), "TITLE = kept\r\n");
  EXPECT_FALSE(fs::exists(host("src/a.inf"))) << "templates only on request";

  // Sub-folders by their bare names; the pattern narrows the scan.
  auto deep = tools_.DIRECTORY(w("src") + "\\", "", "*.dll", true);
  listed = names(deep);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"b.dll", "c.dll"}));
}

TEST_F(FolderListingTest, PackedAndArchivedFilesCanBeLeftOut) {
  tree();
  auto listing = tools_.DIRECTORY(w("src") + "\\", "", "", false, false, true);
  auto listed = names(listing);
  std::sort(listed.begin(), listed.end());
  // y.ARJ holds only the text "arj" and is still left out, so the extension decides, whatever its
  // case.
  EXPECT_EQ(listed, (std::vector<std::string>{"a.exe", "b.dll", "noext"}));
}

TEST_F(FolderListingTest, TemplatesAndChecksumsOnRequest) {
  tree();
  // The nine digits are the customary check input for CRC routines, so the 16-bit value expected
  // below pins down the exact variant.
  write("src/nine.txt", "123456789");
  auto listing = tools_.DIRECTORY(w("src") + "\\", "", "*.*", true, false, false, true, false, nullptr,
                                  flags({"CREATEINF", "EXTRACTVERSION", "EXTRACTCRC"}));
  ASSERT_TRUE(listing);
  EXPECT_EQ(read("src/b.inf"), "TITLE = kept\r\n") << "an existing description stays";
  EXPECT_EQ(read("src/sub/c.inf"),
            "TITLE = \r\nDESCRIPTION = \r\nVERSION = 3.1.2\r\nINTERFACE = \r\nAUTHOR =\r\nCOPYRIGHT =\r\nTEXT =\r\n");
  // The first three lines are 10, 16 and 15 characters long, 41 together. Version 1.0.0 is written
  // as 1.0, while 3.1.2 above keeps its third part.
  EXPECT_EQ(read("src/a.inf").substr(0, 41), "TITLE = \r\nDESCRIPTION = \r\nVERSION = 1.0\r\n");
  EXPECT_EQ(read("src/noext.inf"),
            "TITLE = \r\nDESCRIPTION = \r\nVERSION = \r\nINTERFACE = \r\nAUTHOR =\r\nCOPYRIGHT =\r\nTEXT =\r\n");
  EXPECT_EQ(child(listing, "nine.txt")->attribute("crc").toLong(), 0xFEE8);
  // The templates are written during this very run, yet must not show up in its result.
  for (const char* name : {"a.inf", "b.inf", "c.inf"}) EXPECT_FALSE(child(listing, name)) << name;

  // The version needs the template: alone it writes nothing.
  fs::remove(host("src/sub/c.inf"));
  tools_.DIRECTORY(w("src") + "\\", "", "*.*", true, false, false, true, false, nullptr, flags({"EXTRACTVERSION"}));
  EXPECT_FALSE(fs::exists(host("src/sub/c.inf")));
  // A value other than True does not count.
  auto notTrue = make<cls_Connect>();
  // Text instead of a Boolean under the right key, to show that the flag must really be True.
  notTrue->MORE()->add("CREATEINF", Variant("yes"));
  tools_.DIRECTORY(w("src") + "\\", "", "*.*", true, false, false, true, false, nullptr, notTrue);
  EXPECT_FALSE(fs::exists(host("src/sub/c.inf")));
}

// An existing description side file is the author's: with CREATEINF it is neither rewritten nor
// read, so whatever it holds (keys the tag knows, a bad date, bytes that are no text) changes
// nothing in the listing and never ends it.
TEST_F(FolderListingTest, AnExistingDescriptionIsLeftAloneAndNotRead) {
  tree();
  fs::remove(host("src/b.inf"));
  auto without = tools_.DIRECTORY(w("src") + "\\", "", "b.dll");
  ASSERT_TRUE(without);
  // Every cleared tag gets a new id; the rest must not change.
  auto withoutId = [](const Ref<cls_XMLTag>& element) {
    // The pattern begins with a blank, so it removes the id attribute alone and not the tail of a
    // longer attribute name.
    return std::regex_replace(element->XMLDATA(), std::regex(" id=\"[^\"]*\""), "");
  };
  const std::string expected = withoutId(child(without, "b.dll"));
  // The third content starts with a zero byte, so its length of 18 is given explicitly; without it
  // the string would end up empty.
  const std::vector<std::string> contents = {
      "TITLE = Viewer\r\nVERSION = 9.9.9\r\nDESCRIPTION = \"<b>&amp;\"\r\nTEXT = x\r\n",
      "DATETIME = not a date\r\nSIZE = many\r\n",
      std::string("\0\xFF\xFE=\r\n=\r\nVERSION\r\n", 18),
  };
  for (const std::string& content : contents) {
    write("src/b.inf", content);
    auto listing = tools_.DIRECTORY(w("src") + "\\", "", "b.dll", false, false, false, true, false, nullptr,
                                    flags({"CREATEINF", "EXTRACTVERSION"}));
    ASSERT_TRUE(listing);
    auto b = child(listing, "b.dll");
    ASSERT_TRUE(b);
    // The baseline was listed with no .inf present and no flags, so equality shows that neither
    // the file nor the flags alter the entry.
    EXPECT_EQ(withoutId(b), expected);
    EXPECT_EQ(read("src/b.inf"), content);
  }
}

TEST_F(FolderListingTest, PackedCopiesInMirroredFoldersExpandToTheOriginals) {
  if (::access(kMsexpand, X_OK) != 0) GTEST_SKIP() << "Debian's mscompress is not installed";
  tree();
  write("src/sub/deeper/mixed.bin", mixedBytes(300000, 7));
  write("src/empty.txt", "");
  // The SZDD window starts out filled with blanks and holds 4096 bytes, so 5000 blanks can match
  // it from the first byte and then run past its whole length.
  write("src/spaces.txt", std::string(5000, ' ') + "tail");
  // The target must exist beforehand; a missing one is an error, as the last folder test shows.
  fs::create_directories(host("out"));
  auto listing = tools_.DIRECTORY(w("src") + "\\", w("out") + "\\", "*.*", true, true, true, true, false, nullptr,
                                  flags({"EXTRACTCRC"}));
  ASSERT_TRUE(listing);
  // The packed name replaces the last character with an underscore, extension or not: a.exe
  // becomes a.ex_, noext becomes noex_.
  const struct {
    const char* original;
    const char* packed;
  } cases[] = {
      {"src/a.exe", "out/a.ex_"},         {"src/b.dll", "out/b.dl_"},
      {"src/noext", "out/noex_"},         {"src/sub/c.dll", "out/sub/c.dl_"},
      {"src/empty.txt", "out/empty.tx_"}, {"src/spaces.txt", "out/spaces.tx_"},
      {"src/sub/deeper/mixed.bin", "out/sub/deeper/mixed.bi_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    ASSERT_TRUE(fs::exists(host(c.packed)));
    EXPECT_EQ(expandedBy(host(c.packed)), read(c.original));
    const std::string name = fs::path(c.original).filename().string();
    auto entry = child(listing, name);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->attribute("packed").toBool());
    EXPECT_EQ(entry->attribute("sizepacked").toLong(), static_cast<int32_t>(fs::file_size(host(c.packed))));
    const std::string packedBytes = read(c.packed);
    // The underscore hides that character, so the header keeps it at offset 9: 'e' for a.exe, 't'
    // for noext.
    EXPECT_EQ(packedBytes[9], name.back()) << "the name's last character for the expander";
  }
  EXPECT_LT(fs::file_size(host("out/sub/deeper/mixed.bi_")), 300000u / 2);
  EXPECT_FALSE(fs::exists(host("out/x.zi_"))) << "left out files are not packed";

  // Without a target the copies land beside the originals and a second run lists them.
  tools_.DIRECTORY(w("src") + "\\", "", "*.dll", false, true);
  EXPECT_TRUE(fs::exists(host("src/b.dl_")));
  auto again = names(tools_.DIRECTORY(w("src") + "\\", "", "b.*"));
  std::sort(again.begin(), again.end());
  // b.inf also fits the pattern but stays out as a side file.
  EXPECT_EQ(again, (std::vector<std::string>{"b.dl_", "b.dll"}));
}

TEST_F(FolderListingTest, TimersKeepFiringWhileALargeFileIsPacked) {
  write("src/large.bin", mixedBytes(6 * 1024 * 1024, 3));
  int ticks = 0;
  EventLoop& loop = EventLoop::current();
  const auto timer = loop.addTimer(std::chrono::milliseconds(5), [&] { ++ticks; });
  auto listing = tools_.DIRECTORY(w("src") + "\\", "", "*.*", false, true);
  // Removed before the assertion, which may leave the test early; the callback refers to the local
  // ticks and must not outlive it.
  loop.removeTimer(timer);
  ASSERT_TRUE(listing);
  // The timer can fire only if the event loop is served while DIRECTORY is still working.
  EXPECT_GT(ticks, 0);
}

TEST_F(FolderListingTest, InvalidFoldersAreReportedOrRaised) {
  write("src/a.txt", "a");
  const std::string missing = w("nowhere") + "\\";
  EXPECT_FALSE(tools_.DIRECTORY(missing));
  ASSERT_EQ(messages().size(), 1u);
  // The umlauts are single bytes of the Windows code page, not UTF-8.
  EXPECT_EQ(messages().back(),
            "Sie m\xFCssen einen g\xFCltigen Quell-Ordner w\xE4hlen! Der Ordner '" + missing +
                "' existiert nicht oder nicht mehr!");
  zrv::test::DialogUser::reset();
  EXPECT_FALSE(tools_.DIRECTORY(""));

  try {
    // With the seventh argument false and the eighth true, the error is raised and no message is
    // shown. The later call sets both and expects the message as well as the error.
    tools_.DIRECTORY(missing, "", "*.*", false, false, false, false, true);
    ADD_FAILURE() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::Framework);
    EXPECT_EQ(e.source(), "XMLTOOLS.DIRECTORY");
    EXPECT_EQ(e.description(), "Source folder invalid");
  }
  EXPECT_EQ(messages().size(), 1u) << "only the empty source was shown";


  zrv::test::DialogUser::reset();
  EXPECT_EQ(test::errorOf([&] { tools_.DIRECTORY(w("src") + "\\", missing, "*.*", false, true, false, true, true); }),
            err::Framework);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages().back().find("Ziel-Ordner"), std::string::npos);
}

TEST(SzddPack, HeaderAndRingPositions) {
  const std::string packed = szdd::pack("abcabcabcabc", 'T');
  ASSERT_GE(packed.size(), 14u);
  // The literal is split before "AT" because A is a hex digit and would otherwise be read as part
  // of \x33.
  EXPECT_EQ(packed.substr(0, 10), std::string("SZDD\x88\xF0\x27\x33" "AT", 10));
  EXPECT_EQ(packed.substr(10, 4), std::string("\x0C\0\0\0", 4));
  // Three literals (flag bits 1) and one pair reaching back to ring position 4080 for nine bytes.
  EXPECT_EQ(packed.substr(14), std::string("\x07" "abc" "\xF0\xF6", 6));
  EXPECT_EQ(szdd::pack("", 'x').size(), 14u);
}

}  // namespace
}  // namespace zrv::stavik
