// The icon loader on rows of real listings (temporary trees mapped as drives) with the runtime's
// clock replaced: a clock advancing 10 ms per reading gives one classic pass per tick (N + 1
// ticks for N files of one new type), a standing one fills a folder in one tick with the same
// rows. Then the type lookup itself: ClassesRoot's classes, descriptions and icon texts, the
// shared-mime-info fallback in both languages, the "file,index" text, and the shared image lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "dialogs/files/FolderView.h"
#include "dialogs/files/IconLoader.h"
#include "dialogs/files/MimeTypes.h"
#include "dialogs/files/frm_ResourceFile.h"
#include "platform/Clock.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/forms/ImageList.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;

// Checks how IconLoader fills in size, type, date and picture for rows that FolderView has listed,
// and where an extension's type comes from. list() lists drive D, copies the rows and starts the
// loader; tick() then works on that copy until it returns false. View and loader ask the same
// picture map, so a type the loader has added is known to the next listing. The step of the
// replaced clock decides how much one tick gets done. The lookup tests run no loader and read a
// scratch registry and a small folder of type data.
class IconLoaderTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
    view.german = true;
    view.hasPicture = [this](const std::string& key) { return pictures.count(key) > 0; };
    view.pictureTag = [this](const std::string& key) { return pictures[key]; };
    // The loader writes into the fixture's copy of the rows, so view.rows() keeps what was listed.
    loader.rows = &rows;
    loader.setTimer = [this](bool on) { timer = on; };
    // Copied from the view so that both read the one pictures map; the view's hooks have to be set
    // before this.
    loader.hasPicture = view.hasPicture;
    loader.pictureTag = view.pictureTag;
    loader.addPicture = [this](const std::string& key, const ObjectRef&, const std::string& tag) {
      pictures[key] = tag;
      stored.push_back(key);
      return true;
    };
    // The "=FILE" ending in stored tells a type that got the generic picture from one that got its
    // own.
    loader.addGenericPicture = [this](const std::string& key, const std::string& tag) {
      pictures[key] = tag;
      stored.push_back(key + "=FILE");
      return true;
    };
    loader.lookupType = [this](const std::string& ext) {
      looked.push_back(ext);
      const auto found = types.find(ext);
      return found == types.end() ? IconLoader::TypeFacts{} : found->second;
    };
    // Any object will do as the picture, because addPicture only notes key and tag. Null stands
    // for a file without a usable icon.
    loader.extractIcon = [](const std::string& file, int32_t) -> ObjectRef {
      return file == "none.ico" ? nullptr : ObjectRef(make<stavik::cls_DialogFolderFavorite>());
    };
    stepping(10);
  }
  // The clock source points back into this fixture and is taken out first. The base class comes
  // last, the reverse of SetUp().
  void TearDown() override {
    clock::resetSource();
    path::resetDrives();
    DialogTest::TearDown();
  }
  // The clock advances by pStep milliseconds at every reading (0: it stands), from the host's
  // time as the test began, so timers the runtime sets meanwhile stay near the host's time.
  void stepping(uint64_t pStep) {
    // The host's time is read once, before the source is replaced. A later call carries on from
    // now, so changing the step does not set the clock back.
    if (now == 0) now = clock::tickCount64();
    clock::Source source;
    source.ticks = [this, pStep] { return now += pStep; };
    clock::setSource(source);
  }
  // Five bytes per file, which the size column shows as "1 KB".
  void files(const std::vector<std::string>& names) {
    for (const std::string& n : names) std::ofstream(tmp.path() / n) << "12345";
  }
  void list() {
    view.hGoFolder("D:\\");
    rows = view.rows();
    loader.start();
  }
  // Counts the ticks including the last one, which returns false; hence the + 1. The limit of 1000
  // ends the test if the loader never finishes.
  int runToEnd() {
    int n = 0;
    while (loader.tick() && n < 1000) ++n;
    return n + 1;
  }
  // Each row as "text|size|type|date|icon".
  std::vector<std::string> shown() const {
    // A real date differs from run to run and is written as the word "date"; an empty one and a
    // dash stay visible as they are.
    std::vector<std::string> out;
    for (const FolderRow& r : rows)
      out.push_back(r.text + "|" + r.sub[0] + "|" + r.sub[1] + "|" + (r.sub[2].empty() ? "" : r.sub[2] == "-" ? "-" : "date") +
                    "|" + r.icon);
    return out;
  }

  zrv::test::TempFolder tmp;
  FolderView view;
  IconLoader loader;
  std::vector<FolderRow> rows;
  std::map<std::string, std::string> pictures = {{"FILE", ""}, {"WAITLOAD", ""}, {"CLOSED", ""}};
  std::map<std::string, IconLoader::TypeFacts> types;
  std::vector<std::string> looked, stored;
  uint64_t now = 0;
  bool timer = false;
};

TEST_F(IconLoaderTest, TicksOnAClockOfTenMillisecondsPerReading) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int ticks;
    std::vector<std::string> looked;
  };
  // Each count is the number of files plus one, also with two new types. looked has one entry per
  // new type, not per file: three .abc files ask for ABC once. README asks with an empty
  // extension.
  const Case cases[] = {
      {"empty folder", {}, 1, {}},
      {"one new type", {"a.abc", "b.abc", "c.abc"}, 4, {"ABC"}},
      {"two new types", {"a.abc", "b.xyz"}, 3, {"ABC", "XYZ"}},
      {"a known type", {"a.txt", "b.txt"}, 3, {}},
      {"no extension", {"README"}, 2, {""}},
  };
  for (const Case& c : cases) {
    fs::remove_all(tmp.path());
    fs::create_directories(tmp.path());
    files(c.files);
    // EXT.TXT is there from the start, and this alone makes .txt a known type that is not looked
    // up.
    pictures = {{"FILE", ""}, {"WAITLOAD", ""}, {"CLOSED", ""}, {"EXT.TXT", "Textdatei"}};
    types = {{"ABC", {"D:\\abc.ico", "ABC-Datei", ""}}, {"XYZ", {"D:\\xyz.ico,-3", "XYZ-Datei", ""}}};
    looked.clear();
    list();
    EXPECT_TRUE(timer) << c.name;
    EXPECT_EQ(runToEnd(), c.ticks) << c.name;
    EXPECT_FALSE(timer) << c.name;
    EXPECT_EQ(looked, c.looked) << c.name;
    for (const FolderRow& r : rows) {
      EXPECT_NE(r.icon, "WAITLOAD") << c.name << " " << r.text;
      EXPECT_FALSE(r.sub[0].empty()) << c.name << " " << r.text;
    }
  }
  // Checks the rows of the last case. types has no entry for the empty extension, so the type text
  // ends up empty, yet the row still gets a picture key of its own.
  EXPECT_EQ(shown(), (std::vector<std::string>{"README|1 KB||date|EXT."}));
}

TEST_F(IconLoaderTest, TheClassicPassesFillRowsInListOrder) {
  files({"a.abc", "b.abc"});
  types = {{"ABC", {"D:\\abc.ico", "ABC-Datei", ""}}};
  list();
  std::vector<std::vector<std::string>> after;
  while (loader.tick()) after.push_back(shown());
  // The last tick returns false and so skips the loop body, but it has changed rows too. Each pass
  // finishes the type of one file and reads size and date of the next, so two files need three
  // passes.
  after.push_back(shown());
  EXPECT_EQ(after, (std::vector<std::vector<std::string>>{
                       {"a.abc|1 KB|Unbekannt|date|WAITLOAD", "b.abc||Unbekannt||WAITLOAD"},
                       {"a.abc|1 KB|ABC-Datei|date|EXT.ABC", "b.abc|1 KB|Unbekannt|date|WAITLOAD"},
                       {"a.abc|1 KB|ABC-Datei|date|EXT.ABC", "b.abc|1 KB|ABC-Datei|date|EXT.ABC"},
                   }));
}

TEST_F(IconLoaderTest, AStandingClockFillsTheFolderInOneTickWithTheSameRows) {
  files({"a.abc", "b.xyz", "c.abc", "d.txt", "e"});
  types = {{"ABC", {"D:\\abc.ico", "ABC-Datei", ""}}, {"XYZ", {"", "XYZ-Datei", ""}}};
  fs::create_directories(tmp.path() / "Sub");
  list();
  while (loader.tick()) {
  }
  const std::vector<std::string> stepped = shown();
  // Forgets the types the first run added, so the second run has to look them up again and is a
  // fair comparison.
  pictures = {{"FILE", ""}, {"WAITLOAD", ""}, {"CLOSED", ""}};
  stepping(0);
  // ticks() goes on counting over several runs, so only the difference belongs to this one.
  const int before = loader.ticks();
  list();
  EXPECT_FALSE(loader.tick());
  EXPECT_EQ(loader.ticks() - before, 1);
  EXPECT_EQ(shown(), stepped);
  // The folder row is no file: "-" in both columns.
  EXPECT_EQ(stepped.front(), "Sub|-|Ordner|-|CLOSED");
}

TEST_F(IconLoaderTest, MissingFilesEmptySizesAndTypesWithoutPictures) {
  files({"gone.abc", "empty.q1", "plain.q2", "bad.q3"});
  // Three ways to end up without something: Q1 has an icon but no type text, Q2 a text but no
  // icon, and the icon file of Q3 yields nothing. ABC is not listed at all.
  types = {{"Q1", {"D:\\q1.ico", "", ""}}, {"Q2", {"", "Nur Text", ""}}, {"Q3", {"none.ico", "Kaputt", ""}}};
  list();
  // Removed between listing and first tick, so the row exists while its file does not: size and
  // date become dashes.
  fs::remove(tmp.path() / "gone.abc");
  // The default hook is copied into the lambda first; calling loader.fileFacts from inside would
  // call the lambda itself. An emptied size turns the date into a dash as well, although empty.q1
  // exists.
  loader.fileFacts = [base = loader.fileFacts](const std::string& path) {
    IconLoader::FileFacts f = base(path);
    if (path.find("empty") != std::string::npos) f.size.clear();
    return f;
  };
  runToEnd();
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "bad.q3|1 KB|Kaputt|date|EXT.Q3",
                         "empty.q1|-||-|EXT.Q1",
                         "gone.abc|-||-|EXT.ABC",
                         "plain.q2|1 KB|Nur Text|date|EXT.Q2",
                     }));
  // Types without a picture take the generic one under their own key, so they resolve once.
  EXPECT_EQ(stored, (std::vector<std::string>{"EXT.Q3=FILE", "EXT.Q1", "EXT.ABC=FILE", "EXT.Q2=FILE"}));
  EXPECT_EQ(pictures["EXT.Q2"], "Nur Text");
}

TEST_F(IconLoaderTest, TheIconTextIsSplitAtTheFirstComma) {
  struct Case {
    const char* text;
    const char* file;
    int32_t index;
  };
  // Blanks before the number are skipped, 2.6 is rounded to 3, and of "1,2" only the 1 counts.
  // Text that is no number gives 0, as does 99999999999, which does not fit 32 bits. Quotes and
  // %Root% stay in the file part unchanged.
  const Case cases[] = {
      {"C:\\x\\a.exe,-12", "C:\\x\\a.exe", -12}, {"C:\\x\\a.ico", "C:\\x\\a.ico", 0},
      {"a.dll,  3", "a.dll", 3},                 {"a.dll,2.6", "a.dll", 3},
      {"a.dll,x", "a.dll", 0},                   {"\"%Root%\\a.exe\",1,2", "\"%Root%\\a.exe\"", 1},
      {",5", "", 5},                             {"a,99999999999", "a", 0},
  };
  for (const Case& c : cases) {
    const auto [file, index] = IconLoader::splitIconText(c.text);
    EXPECT_EQ(file, c.file) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

// ---- the type lookup ----------------------------------------------------------------------------

class TypeLookupTest : public ::testing::Test {
 protected:
  // The empty value name writes the key's default value, where both an extension's class and a
  // class's description are kept.
  static void classes(const std::string& key, const std::string& value) {
    const stavik::mdl_Registry::OpenKey k(stavik::mdl_Registry::hCreateKey(stavik::ID_RegKey_Root, key));
    ASSERT_TRUE(k);
    stavik::mdl_Registry::hSetText(k.get(), "", value);
  }
  zrv::test::ScratchRegistry registry;
  zrv::test::TempFolder mime;
};

TEST_F(TypeLookupTest, ClassesRootFirstThenTheDesktopsTypeData) {
  classes(".zz1", "Zz.Document");
  classes("Zz.Document", "Zz-Dokument");
  classes("Zz.Document\\DefaultIcon", "C:\\Zz\\zz.exe,-2");
  classes(".zz2", "Zz.Bare");  // a class without description
  const stavik::mdl_Registry::OpenKey bare(stavik::mdl_Registry::hCreateKey(stavik::ID_RegKey_Root, "Zz.Bare"));
  classes(".zz3\\DefaultIcon", "C:\\Zz\\own.ico");  // no class, an icon of its own
  // Each line is weight, type and pattern. For .zz4 the weight of 80 beats 50 although its pattern
  // is in capitals, and the line without colons is passed over.
  std::ofstream(mime.path() / "globs2") << "# comment\n50:application/x-zz4:*.zz4\n80:application/x-zz4b:*.ZZ4\n"
                                        << "bad line\n50:text/x-zz5:*.zz5\n";
  fs::create_directories(mime.path() / "application");
  std::ofstream(mime.path() / "application" / "x-zz4b.xml")
      << "<mime-type type=\"application/x-zz4b\">\n  <comment>Zz &amp; four</comment>\n"
      << "  <comment xml:lang=\"de\">Zz und vier \xC3\xA4</comment>\n</mime-type>\n";

  // ZZ2 shows that a class in the registry ends the search even without a description. ZZ3 has
  // only an icon and leaves the type empty. From ZZ4 on the registry knows nothing, so the type
  // data supplies the text and a library picture is named after the extension.
  struct Case {
    const char* ext;
    bool german;
    const char* icon;
    const char* type;
    const char* picture;
  };
  const Case cases[] = {
      {"ZZ1", true, "C:\\Zz\\zz.exe,-2", "Zz-Dokument", ""},
      {"ZZ2", true, "", "Unbekannt", ""},
      {"ZZ3", true, "C:\\Zz\\own.ico", "", ""},
      {"ZZ4", true, "", "Zz und vier \xE4", "Ico\\32\\Computer\\Files\\ZZ4.ico"},
      {"ZZ4", false, "", "Zz & four", "Ico\\32\\Computer\\Files\\ZZ4.ico"},
      {"ZZ5", true, "", "", "Ico\\32\\Computer\\Files\\ZZ5.ico"},  // a type without its own file
      {"ZZ6", true, "", "", "Ico\\32\\Computer\\Files\\ZZ6.ico"},
  };
  MimeTypes types(mime.path().string());
  EXPECT_EQ(types.typeOf("zz4"), "application/x-zz4b");
  // The file holds the umlaut as two UTF-8 bytes; the comment comes back with the single byte
  // \xE4.
  EXPECT_EQ(types.comment("application/x-zz4b", true), "Zz und vier \xE4");
  // A type name that leads out of the type folder gives an empty comment.
  EXPECT_EQ(types.comment("../../etc/passwd", false), "");
  for (const Case& c : cases) {
    const IconLoader::TypeFacts f = IconLoader::hLookupType(c.ext, types, c.german);
    EXPECT_EQ(f.iconText, c.icon) << c.ext;
    EXPECT_EQ(f.typeText, c.type) << c.ext;
    EXPECT_EQ(f.libraryPicture, c.picture) << c.ext;
  }
  // Reading made no key for an extension the registry did not know.
  EXPECT_FALSE(stavik::mdl_Registry::OpenKey(stavik::mdl_Registry::hOpenKeyRead(stavik::ID_RegKey_Root, ".zz6")));
}

TEST(MimeReaders, GlobsAndComments) {
  // For .q the weight of 90 wins over 10, and of two equal weights the first stays. A line without
  // weight is accepted for .r. The bracket pattern, the plain name Makefile and the lines with an
  // empty type are dropped, which leaves two entries.
  const auto globs = MimeTypes::parseGlobs("10:a/low:*.q\n90:a/high:*.q\n90:a/later:*.q\nb/old:*.r\n50:a/x:*.[ch]\n"
                                           "50:a/y:Makefile\n:::\n50::*.e\n");
  EXPECT_EQ(globs.at("Q"), "a/high");
  EXPECT_EQ(globs.at("R"), "b/old");
  EXPECT_EQ(globs.count("[CH]"), 0u);
  EXPECT_EQ(globs.size(), 2u);
  // Covers both kinds of quotes around the language, a tag that merely begins with "comment", and
  // escaped characters.
  const std::string xml = "<comment xml:lang='fr'>fr</comment><commentary>no</commentary><comment>en</comment>"
                          "<comment xml:lang=\"de\">de &lt;1&gt;</comment>";
  EXPECT_EQ(MimeTypes::parseComment(xml, ""), "en");
  EXPECT_EQ(MimeTypes::parseComment(xml, "de"), "de <1>");
  // A language that is not there gives an empty text, not the comment without language.
  EXPECT_EQ(MimeTypes::parseComment(xml, "it"), "");
  EXPECT_EQ(MimeTypes::parseComment("<comment>open", ""), "");
}

TEST_F(IconLoaderTest, TheSharedListsTakeNewTypesAndTheGenericPicture) {
  const Ref<frm_ResourceFile> resources = frm_ResourceFile::current();
  resources->hFillFixedKeys();
  // Points the loader's picture hooks at the shared lists in place of the fixture's map, while
  // lookupType still answers from types. The view's hooks are copied again further down, so that
  // both keep asking the same place.
  resources->connect(loader);
  loader.libraryPicture = IconLoader().libraryPicture;
  files({"a.qq7", "b.txt"});
  // QQ7 has neither icon nor library picture and takes the generic one under its own key; TXT gets
  // its picture from the library. Both carry the type text as tag.
  types = {{"QQ7", {"", "Sieben", ""}}, {"TXT", {"", "Text", "Ico\\32\\Computer\\Files\\txt.ico"}}};
  view.hasPicture = loader.hasPicture;
  view.pictureTag = loader.pictureTag;
  list();
  runToEnd();
  ASSERT_TRUE(resources->img_Icon32().find("EXT.QQ7"));
  ASSERT_TRUE(resources->img_Icon16().find("EXT.QQ7"));
  EXPECT_EQ(resources->img_Icon16().find("EXT.QQ7")->Tag().toString(), "Sieben");
  ASSERT_TRUE(resources->img_Icon32().find("EXT.TXT"));
  EXPECT_EQ(resources->img_Icon32().find("EXT.TXT")->Tag().toString(), "Text");
  // hAddIcon: nothing for an empty path or one already there; the abort signs for a missing one.
  const int32_t small = resources->img_Icon16().count(), large = resources->img_Icon32().count();
  resources->hAddIcon("");
  resources->hAddIcon("FILE");
  EXPECT_EQ(resources->img_Icon16().count(), small);
  EXPECT_EQ(resources->img_Icon32().count(), large);
  resources->hAddIcon("Ico\\16\\No\\Such16\\x.ico");
  // The key is entered although there is no such file. Every 16 in the path becomes 32 for the
  // large list, so Such16 turns into Such32 as well.
  EXPECT_TRUE(resources->img_Icon16().find("Ico\\16\\No\\Such16\\x.ico"));
  EXPECT_TRUE(resources->img_Icon32().find("Ico\\32\\No\\Such32\\x.ico"));
}

}  // namespace
}  // namespace zrv::gorvan::test
