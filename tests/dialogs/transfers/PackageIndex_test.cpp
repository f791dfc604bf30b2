// The component package index: the edge cases of the format as a table of documents (declarations
// before the root, element and attribute names in any case, FILENAME against NAME, a missing
// extension, refused names, non-numbers), an unreadable document, and the version fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/transfers/PackageIndex.h"

namespace zrv::gorvan::test {
namespace {

using namespace packageindex;

// Gives the tests in this file one set of inputs. Both bases end in their separator, so an
// expected name is simply base plus file name, and the core build of 77 is the value that the
// needCore expectations further down fall back to.
Settings settings() {
  Settings s;
  s.baseDownload = "http://pkg.invalid/files/";
  s.baseLocal = "C:\\App\\Components\\";
  s.baseExt = "dll";
  s.coreBuild = 77;
  return s;
}

// The entries read, each as "position:local file<source" .
std::vector<std::string> entries(const std::string& root) {
  // Wraps the fragment in a declaration and a root element, so a case lists only the root's
  // children. Each result carries position, local path and source, so one string comparison covers
  // all three.
  const Index index = read("<?xml version=\"1.0\"?>\r\n<directory source=\"x\">" + root + "</directory>", settings());
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile only in
  // functions returning void.
  EXPECT_TRUE(index.valid);
  std::vector<std::string> out;
  for (const Entry& e : index.entries) out.push_back(std::to_string(e.position) + ":" + e.localFile + "<" + e.source);
  return out;
}

// Positions count from 1 over all children of the root, not over the entries kept: the note
// element takes 1, so the updatetag after it is 2. A FILENAME without extension gets ".dll" added,
// while a NAME of "pkg" on its own yields no entry.
TEST(PackageIndex, EntriesAndTheirDerivedNames) {
  const std::string L = "C:\\App\\Components\\";
  const std::string S = "http://pkg.invalid/files/";
  const struct {
    const char* what;
    std::string root;
    std::vector<std::string> read;
  } cases[] = {
      {"no entries", "<other NAME=\"a.dll\"/>", {}},
      {"names in any case", "<FILE NAME=\"a.dll\"/><File name=\"b.dll\"/><file Name=\"c.DLL\"/>",
       {"1:" + L + "a.dll<" + S + "a.dll", "2:" + L + "b.dll<" + S + "b.dll", "3:" + L + "c.DLL<" + S + "c.DLL"}},
      {"other children count", "<note/><updatetag NAME=\"u.dll\"/>", {"2:" + L + "u.dll<" + S + "u.dll"}},
      {"fetched as NAME, placed as FILENAME", "<file NAME=\"pkg_2.dll\" FILENAME=\"pkg.dll\"/>",
       {"1:" + L + "pkg.dll<" + S + "pkg_2.dll"}},
      {"no extension on FILENAME", "<file NAME=\"pkg.dll\" FILENAME=\"pkg\"/>", {"1:" + L + "pkg.dll<" + S + "pkg.dll"}},
      {"another extension", "<file NAME=\"pkg.exe\"/><file NAME=\"pkg\"/>", {}},
      {"local names that leave the folder",
       "<file NAME=\"a.dll\" FILENAME=\"..\\\\a.dll\"/><file NAME=\"b.dll\" FILENAME=\"sub/b.dll\"/>"
       "<file NAME=\"c.dll\" FILENAME=\"C:c.dll\"/><file NAME=\"..\"/>",
       {}},
      {"sources that leave the base", "<file NAME=\"../x.dll\" FILENAME=\"x.dll\"/><file NAME=\"http:x.dll\" FILENAME=\"y.dll\"/>",
       {}},
      {"no name", "<file FILENAME=\"x.dll\"/>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(entries(c.root), c.read) << c.what;
}

TEST(PackageIndex, AttributesNumbersAndTheUpdateTagParts) {
  const Index index = read(
      "<list><file NAME=\"a.dll\" TITLE=\"Alpha\" VERSION=\"1.2\" DATE=\"2004-01-02\" SIZE=\"12abc\" AUTHOR=\"Au\" "
      "DESCRIPTION=\"D &amp; E\" TEXT=\"one\\ntwo\" TIMEINFO=\"t\" NEEDCORE=\"900\"/>"
      "<updatetag NAME=\"b.dll\" SIZE=\"x\" NEEDCORE=\"90\" NEEDINTERFACE=\"5\" CRC=\"-3\"/>"
      "<updatetag NAME=\"c.dll\"/></list>",
      settings());
  ASSERT_TRUE(index.valid);
  ASSERT_EQ(index.entries.size(), 3u);
  const Entry& a = index.entries[0];
  EXPECT_EQ(a.shownName(), "Alpha");
  EXPECT_EQ(a.shownFile(), "a.dll");
  // The leading digits count and the rest is dropped, so "12abc" gives 12; the "x" of the next
  // entry has no leading digit and gives 0.
  EXPECT_EQ(a.size, 12);
  EXPECT_EQ(a.description, "D & E");
  // Both literals hold a backslash followed by the letter n, so the two characters must come
  // through as they are and not turn into a line break.
  EXPECT_EQ(a.text, "one\\ntwo");
  // The document says 900, yet the installed build 77 is expected; the same attribute on an
  // updatetag is kept, as the 90 of the next entry shows.
  EXPECT_EQ(a.needCore, 77) << "a FILE entry's needs are always met";
  // The companion lies beside the local file, with the extension replaced: a.dll leads to a.Inf.
  EXPECT_EQ(a.companionFile, "C:\\App\\Components\\a.Inf");
  const Entry& b = index.entries[1];
  EXPECT_EQ(b.size, 0);
  EXPECT_EQ(b.needCore, 90);
  EXPECT_EQ(b.needInterface, 5);
  EXPECT_EQ(b.crc, -3);
  const Entry& c = index.entries[2];
  EXPECT_EQ(c.needCore, 77) << "absent: the installed core";
  EXPECT_EQ(c.needInterface, 0);
  // Without a TITLE the shown name falls back to NAME; the first entry shows its title instead.
  EXPECT_EQ(c.shownName(), "c.dll");
}

TEST(PackageIndex, UnreadableDocumentsAndEmptyRoots) {
  // Three kinds of damage: a closing tag cut short, an attribute quote that never ends, and a text
  // that stops with elements still open.
  EXPECT_FALSE(read("<a><b></a", settings()).valid);
  EXPECT_FALSE(read("<a x=\"1></a>", settings()).valid);
  EXPECT_FALSE(read("<a><b>", settings()).valid) << "ends inside its root";
  const Index empty = read("<root/>", settings());
  // An empty root is a good document with nothing in it, so callers must look at valid, not at an
  // empty entry list, to recognise a failed read.
  EXPECT_TRUE(empty.valid);
  EXPECT_TRUE(empty.entries.empty());
}

TEST(PackageIndex, VersionFit) {
  const struct {
    const char* version;
    const char* base;
    bool fits;
  } cases[] = {{"2", "1.9.9", false}, {"1.9.9", "2", true},     {"1.2", "1.2.0", true},  {"1.2.1", "1.2", false},
               {"1.2.1", "1.2.1", true}, {"", "", true},        {"0.1", "", false},      {"1.2.x", "1.2", true},
               {"1.10", "1.9", false}, {"1.2.2.5", "1.2.3", true}};
  for (const auto& c : cases) EXPECT_EQ(fits(c.version, c.base), c.fits) << c.version << " against " << c.base;
  EXPECT_TRUE(isAddress("hTtP://x"));
  // The letters http count in any case and at any place in the text, not just at its start.
  EXPECT_TRUE(isAddress("C:\\HTTP files\\"));
  EXPECT_FALSE(isAddress("C:\\files\\"));
}

}  // namespace
}  // namespace zrv::gorvan::test
