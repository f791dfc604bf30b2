// The folder-view engine on temporary trees mapped as drives: the history (A, B, C and A, B, A),
// the virtual roots and their parents, the location box's entries and levels, the drive table's
// names, the rows of real folders (folders, files, dot-files, names without extension, programs
// with and without icons, a pipe named like a program), the count lines in both languages with
// the hidden-files link, the search, the desktop, the favourites and the not-ready road.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialogs/files/FolderView.h"
#include "dialogs/files/frm_ResourceFile.h"
#include "platform/forms/ImageList.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;

// Drives a FolderView by location texts and checks what it reports back: resolved folder, rows,
// count line, history and location box. The fixture maps drive D to a temporary tree and answers
// the view's hooks from its own members, so most tests need no form. A test builds files with
// dir() and touch(), calls hGoFolder() or hUpdateFolder(), and then reads the view. Files and
// drives must be in place before the call that lists them, because the results are compared right
// after it. The last test lets the thread's shared image lists answer the picture hooks instead.
void touch(const fs::path& file) { std::ofstream(file) << "x"; }

// The members stand behind the view's hooks: pictures says which image keys exist and which type
// text goes with them, while messages and previewClears record what the view asked for. A test
// changes pictures between two listings to steer the second one.
class FolderViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drive D is the temporary tree; C stays the host root of the default table.
    path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
    view.german = true;
    view.userFolder = "D:\\User\\";
    view.hasPicture = [this](const std::string& key) { return pictures.count(key) > 0; };
    // Indexing the map adds an empty entry for an unknown key, after which hasPicture would say
    // yes to it. So the tag is to be asked only for a key that hasPicture has confirmed.
    view.pictureTag = [this](const std::string& key) { return pictures[key]; };
    view.clearPreview = [this] { ++previewClears; };
    view.showMessage = [this](const std::string& m) { messages.push_back(m); };
  }
  // The drive map, the network root and the desktop override are set through namespace functions
  // and outlive the fixture. Left alone, they would hand the next test a drive D that still points
  // at this test's tree.
  void TearDown() override {
    path::resetDrives();
    path::setNetworkRoot("");
    folders::setHost(SpecialFolder::Desktop, "");
  }
  // Missing parents are made as well, so dir("Fav/Sub") yields both folders, and a folder that is
  // already there is accepted.
  fs::path dir(const std::string& relative) {
    const fs::path p = tmp.path() / relative;
    fs::create_directories(p);
    return p;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const FolderRow& r : view.rows()) out.push_back(r.text);
    return out;
  }
  // The pointer leads into the view's own rows, so fetch it again after any call that lists. A
  // null result means no row has exactly this text.
  const FolderRow* row(const std::string& text) const {
    for (const FolderRow& r : view.rows())
      if (r.text == text) return &r;
    return nullptr;
  }

  // Declared ahead of view, so it is destroyed after it: members go in reverse order.
  zrv::test::TempFolder tmp;
  FolderView view;
  std::map<std::string, std::string> pictures = {{"FILE", ""}, {"WAITLOAD", ""}, {"CLOSED", ""}};
  std::vector<std::string> messages;
  int previewClears = 0;
};

// Back takes the last location off the history, keeps it for Forward and lists the one that is now
// last: A, B, C becomes A, B with C waiting. Forward puts C back, which leaves the history whole
// and the forward list empty.
TEST_F(FolderViewTest, HistoryBackAndForward) {
  for (const char* name : {"A", "B", "C"}) dir(name);
  view.hGoFolder("D:\\A\\");
  view.hGoFolder("D:\\B\\");
  view.hGoFolder("D:\\C\\");
  view.hGoFolder("PREVIOUS:\\");
  EXPECT_EQ(view.folder(), "D:\\B\\");
  EXPECT_EQ(view.forward(), (std::vector<std::string>{"D:\\C\\"}));
  view.hGoFolder("NEXT:\\");
  EXPECT_EQ(view.folder(), "D:\\C\\");
  EXPECT_EQ(view.history(), (std::vector<std::string>{"D:\\A\\", "D:\\B\\", "D:\\C\\"}));
  EXPECT_TRUE(view.forward().empty());
  // Forward right after a navigation that was not Back does nothing.
  view.hGoFolder("PREVIOUS:\\");
  // Going somewhere new after Back drops C from the forward list, so the Forward below has no
  // target and the view stays at A.
  view.hGoFolder("D:\\A\\");
  EXPECT_TRUE(view.forward().empty());
  view.hGoFolder("NEXT:\\");
  EXPECT_EQ(view.folder(), "D:\\A\\");

  // A, B, A keeps each location once (case aside); Back then lists A and keeps B for Forward.
  FolderView other;
  other.hGoFolder("D:\\A\\");
  other.hGoFolder("D:\\B\\");
  // A is already first in the history, so the other spelling neither adds an entry nor moves A to
  // the end. That is why the next Back takes B off and lands on A, the folder the view is already
  // showing.
  other.hGoFolder("d:\\a\\");
  EXPECT_EQ(other.history(), (std::vector<std::string>{"D:\\A\\", "D:\\B\\"}));
  other.hGoFolder("PREVIOUS:\\");
  EXPECT_EQ(other.folder(), "D:\\A\\");
  EXPECT_EQ(other.forward(), (std::vector<std::string>{"D:\\B\\"}));
  // Back with one location left does not navigate but still clears the preview.
  const int listed = other.listings();
  other.hGoFolder("PREVIOUS:\\");
  EXPECT_EQ(other.listings(), listed);
  EXPECT_EQ(other.folder(), "D:\\A\\");
  // view still has two locations here: the first Back lists A, the second finds nothing to go back
  // to. Both clear the preview, once each, hence the 2.
  const int clears = previewClears;
  view.hGoFolder("PREVIOUS:\\");
  view.hGoFolder("PREVIOUS:\\");
  EXPECT_EQ(previewClears, clears + 2);
}

TEST_F(FolderViewTest, VirtualRootsResolveAndGetTheirParents) {
  dir("User");
  dir("Fav/Sub");
  view.samplesFolder = "D:\\Fav\\";
  struct Case {
    std::string go, folder, parent;
  } cases[] = {
      {"D:\\", "D:\\", "WORKSTATION:\\"},
      {"D:\\Fav\\Sub\\", "D:\\Fav\\Sub\\", "D:\\Fav\\"},
      {"USER:\\", "D:\\User\\", "DESKTOP:\\"},
      {"d:\\user\\", "d:\\user\\", "DESKTOP:\\"},
      {"SAMPLES:\\", "D:\\Fav\\", "D:\\"},
      {"WORKSTATION:\\", "WORKSTATION:\\", "DESKTOP:\\"},
      {"DESKTOP:\\", "DESKTOP:\\", ""},
      {"FAVORITES:\\", "FAVORITES:\\", "FAVORITES:\\"},
      {"FAVORITES:\\D:\\Fav\\Sub\\", "D:\\Fav\\Sub\\", "D:\\Fav\\"},
      {"NETHOOD:\\", "NETHOOD:\\", "DESKTOP:\\"},
      {"NETHOOD:\\WORKGROUP\\", "NETHOOD:\\WORKGROUP\\", "NETHOOD:\\"},
      {"NETHOOD:\\WORKGROUP\\PC\\", "NETHOOD:\\WORKGROUP\\PC\\", "NETHOOD:\\WORKGROUP\\"},
  };
  for (const Case& c : cases) {
    view.hGoFolder(c.go);
    EXPECT_EQ(view.folder(), c.folder) << c.go;
    EXPECT_EQ(view.parent(), c.parent) << c.go;
  }
  // The history keeps the texts as passed, so "USER:\" resolves again when it comes back.
  EXPECT_EQ(view.history()[2], "USER:\\");
  // The twelve texts differ even with case ignored, so none is merged and a history index equals
  // the index of its case: 2 is "USER:\", 8 the favourite with its prefix.
  EXPECT_EQ(view.history()[8], "FAVORITES:\\D:\\Fav\\Sub\\");
  // The lower-case prefix is not a favourite: it stays a (non-existent) location text.
  view.hGoFolder("favorites:\\D:\\Fav\\");
  EXPECT_NE(view.folder(), "D:\\Fav\\");
  EXPECT_EQ(view.history().back(), "favorites:\\D:\\Fav\\");
  // A root whose folder is not set leaves the view where it was.
  view.hGoFolder("D:\\");
  const int listed = view.listings();
  view.hGoFolder("SHARED:\\");
  // sharedFolder is not set in this test, so the text resolves to nothing and folder() turns
  // empty. The unchanged counter shows that no listing took place.
  EXPECT_EQ(view.folder(), "");
  EXPECT_EQ(view.listings(), listed);
}

TEST_F(FolderViewTest, LocationBoxEntriesAndLevels) {
  dir("Work/Reports");
  // The label of a removable drive is not used, so "ignored" must not turn up below. F does show
  // its label, and G, which has none, gets the general word for a fixed disk.
  path::setDrive('A', tmp.path().string(), path::kRemovable, "ignored");
  path::setDrive('E', tmp.path().string(), path::kCdRom);
  path::setDrive('F', tmp.path().string(), path::kRamDisk, "Schnell");
  path::setDrive('G', tmp.path().string(), path::kFixed);
  using E = FolderBoxEntry;
  // Flattens each entry to key|text|image|level, so one comparison covers the content and the
  // order of the whole box.
  auto keys = [this] {
    std::vector<std::string> out;
    for (const E& e : view.box()) out.push_back(e.key + "|" + e.text + "|" + e.image + "|" + std::to_string(e.level));
    return out;
  };
  view.hGoFolder("D:\\Work\\Reports\\");
  // Level 0 is the desktop, 1 the fixed places, 2 the drives, 3 and deeper the folders of the
  // current path. The path goes in right below its own drive, ahead of E, with upper-case keys but
  // the names as spelled on disk. Its last folder has the OPEN picture, the one above it CLOSED.
  EXPECT_EQ(keys(), (std::vector<std::string>{
                        "DESKTOP:\\|Desktop|DESKTOP|0",
                        "USER:\\|Eigene Dateien|USER|1",
                        "WORKSTATION:\\|Arbeitsplatz|WORKSTATION|1",
                        "A:\\|Wechseldatentr\xE4ger (A:)|DRIVE.REMOVABLE|2",
                        "C:\\|Festplatte (C:)|DRIVE.HDD|2",
                        "D:\\|Daten (D:)|DRIVE.HDD|2",
                        "D:\\WORK\\|Work|CLOSED|3",
                        "D:\\WORK\\REPORTS\\|Reports|OPEN|4",
                        "E:\\|CD (E:)|DRIVE.CD|2",
                        "F:\\|Schnell (F:)|DRIVE.RAM|2",
                        "G:\\|Festplatte (G:)|DRIVE.HDD|2",
                        "NETHOOD:\\|Netzwerk|NETHOOD|1",
                    }));
  EXPECT_EQ(view.box()[view.boxSelected()].key, "D:\\WORK\\REPORTS\\");

  // Listing the same place again keeps the box; a folder right below the root has one entry.
  const int builds = view.boxBuilds();
  view.hUpdateFolder(false);
  EXPECT_EQ(view.boxBuilds(), builds);
  view.hGoFolder("D:\\Work\\");
  int pathEntries = 0;
  // The comparison adds 1 when true, so this counts entries. Drives sit on level 2, which leaves
  // just the path folders: one for D:\Work\, none for D:\.
  for (const E& e : view.box()) pathEntries += e.level >= 3;
  EXPECT_EQ(pathEntries, 1);
  EXPECT_EQ(view.box()[view.boxSelected()].image, "OPEN");
  view.hGoFolder("D:\\");
  pathEntries = 0;
  for (const E& e : view.box()) pathEntries += e.level >= 3;
  EXPECT_EQ(pathEntries, 0);
  EXPECT_EQ(view.box()[view.boxSelected()].key, "D:\\");

  // English, shared and samples set, favourites in both lists (the second of one folder left out).
  view.german = false;
  view.sharedFolder = "D:\\";
  view.samplesFolder = "D:\\Work\\";
  view.appFavorites = {{"D:\\Work\\", "Work", ""}};
  view.userFavorites = {{"D:\\Work\\", "Again", "Ico\\16\\X.ico"}, {"C:\\", "Root", "Ico\\16\\R.ico"}};
  std::vector<std::string> icons;
  view.addIcon = [&](const std::string& icon) { icons.push_back(icon); };
  view.hGoFolder("WORKSTATION:\\");
  const std::vector<std::string> got = keys();
  ASSERT_GE(got.size(), 8u);
  // Eight entries come ahead of the drives: the favourites root with two favourites, the desktop
  // and four places. Index 8 is therefore the first drive, A.
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 8),
            (std::vector<std::string>{
                "FAVORITES:\\|Favorites|FAVORITES|0",
                "FAVORITES:\\D:\\Work\\|Work|FAVORITE|1",
                "FAVORITES:\\C:\\|Root|Ico\\16\\R.ico|1",
                "DESKTOP:\\|Desktop|DESKTOP|0",
                "USER:\\|My files|USER|1",
                "SHARED:\\|Shared files|USERS|1",
                "SAMPLES:\\|Examples|SAMPLES|1",
                "WORKSTATION:\\|Workstation|WORKSTATION|1",
            }));
  EXPECT_EQ(got[8], "A:\\|Removeable drive (A:)|DRIVE.REMOVABLE|2");
  // Three calls, as many as both lists have entries together, although the box shows only two
  // favourites.
  EXPECT_EQ(icons.size(), 3u);
  EXPECT_EQ(view.box()[view.boxSelected()].key, "WORKSTATION:\\");
}

TEST_F(FolderViewTest, ComputerAndNetworkDrives) {
  path::setNetworkRoot((tmp.path() / "net").string());
  dir("net/srv/projects");
  path::setDrive('A', tmp.path().string(), path::kRemovable);
  // Z points below the network root, at net/srv/projects, so its name can be built from share and
  // server: "projects auf srv". Y is remote as well but maps outside that root and gets the
  // general word.
  path::setDrive('Z', (tmp.path() / "net/srv/projects").string(), path::kRemote);
  path::setDrive('Y', tmp.path().string(), path::kRemote);
  view.hGoFolder("WORKSTATION:\\");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Wechseldatentr\xE4ger (A:)", "Festplatte (C:)", "Daten (D:)",
                                               "Netzwerklaufwerk (Y:)", "projects auf srv (Z:)"}));
  EXPECT_EQ(view.countLine(), "5 Objekte im Arbeitsplatz");
  const FolderRow* z = row("projects auf srv (Z:)");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->key, "Z:\\");
  EXPECT_EQ(z->tag, "Z:\\");
  EXPECT_EQ(z->icon, "DRIVE.NET");
  // The fourth column starts with "A:" for drives and folders and with "B:" for files, so ordering
  // by this text keeps folders ahead of files.
  EXPECT_EQ(z->sub[3], "A:Z:");
  view.german = false;
  view.hUpdateFolder(false);
  // The drive rows have their own English wording for a removable drive, apart from the one in the
  // location box, so each place is compared with its own text.
  EXPECT_EQ(view.rows()[0].text, "Removable drive (A:)");
  EXPECT_EQ(view.countLine(), "5 Objects in my computer");
  // Q is not mapped, which gives 1 rather than a failure. The volume name below is found for a
  // lower-case letter without a backslash.
  EXPECT_EQ(FolderView::hDriveType('Q'), 1);
  EXPECT_EQ(FolderView::hVolumeName("d:"), "Daten");
}

TEST_F(FolderViewTest, RowsOfARealFolder) {
  const fs::path d = dir("Mixed");
  dir("Mixed/Sub");
  dir("Mixed/.config");
  touch(d / "notes.txt");
  touch(d / "Makefile");
  touch(d / ".hidden");
  touch(d / "tool.exe");  // a program the icon counter says has icons
  touch(d / "bare.com");  // one without
  // Opening a named pipe for reading normally blocks until somebody writes to it. If the listing
  // looked for icons in this one because of its .exe name, the test would hang.
  ASSERT_EQ(::mkfifo((d / "pipe.exe").c_str(), 0600), 0);
  pictures["EXT.TXT"] = "Textdokument";
  std::vector<std::string> counted, own;
  // Reports two icons for tool.exe and none for other files. counted keeps the paths asked about,
  // in the order of the listing.
  view.iconCount = [&](const std::string& file) {
    counted.push_back(file);
    return file.find("tool") != std::string::npos ? 2 : 0;
  };
  // Entering the key in pictures makes hasPicture confirm it from then on, as it would for a
  // picture that was really added.
  view.addOwnIcon = [&](const std::string& key, const std::string&) {
    own.push_back(key);
    pictures[key] = "";
  };
  view.hGoFolder("D:\\Mixed\\");
  // Folders come first, then files, each group in name order with case ignored: Makefile stands
  // between bare.com and notes.txt, where plain byte order would put its capital M ahead of both.
  // Names with a leading dot are listed like the others.
  EXPECT_EQ(texts(), (std::vector<std::string>{".config", "Sub", ".hidden", "bare.com", "Makefile", "notes.txt",
                                               "pipe.exe", "tool.exe"}));
  const FolderRow* sub = row("Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->key, "D:\\MIXED\\SUB\\");
  EXPECT_EQ(sub->tag, "D:\\Mixed\\Sub\\");
  EXPECT_EQ(sub->icon, "CLOSED");
  // The columns are size, type, date and the ordering text. A folder has a dash for size and date,
  // which sets it apart from a file whose values are still empty.
  EXPECT_EQ((std::vector<std::string>(sub->sub, sub->sub + 4)),
            (std::vector<std::string>{"-", "Ordner", "-", "A:D:\\Mixed\\Sub\\"}));

  // A known extension key supplies the type word through its tag, as EXT.TXT does; .exe and .com
  // are programs without a lookup; the rest wait as Unbekannt. A program gets a picture of its own
  // only when icons were counted: tool.exe has 2, bare.com has 0, and the pipe is not asked.
  struct Case {
    const char* text;
    const char* icon;
    const char* type;
  } cases[] = {
      {"notes.txt", "EXT.TXT", "Textdokument"},
      {"Makefile", "WAITLOAD", "Unbekannt"},
      {".hidden", "WAITLOAD", "Unbekannt"},
      {"tool.exe", "OWN.D:\\MIXED\\TOOL.EXE", "Anwendung"},
      {"bare.com", "FILE", "Anwendung"},
      {"pipe.exe", "FILE", "Anwendung"},
  };
  for (const Case& c : cases) {
    const FolderRow* r = row(c.text);
    ASSERT_NE(r, nullptr) << c.text;
    EXPECT_EQ(r->icon, c.icon) << c.text;
    EXPECT_EQ(r->smallIcon, c.icon) << c.text;
    EXPECT_EQ(r->sub[1], c.type) << c.text;
    EXPECT_TRUE(r->tag.empty()) << c.text;
    // The listing leaves size and date of a file empty; the icon loader fills them in later.
    EXPECT_TRUE(r->sub[0].empty() && r->sub[2].empty()) << c.text;
    EXPECT_EQ(r->sub[3], "B:D:\\Mixed\\" + std::string(c.text)) << c.text;
    EXPECT_EQ(r->key, "D:\\MIXED\\" + upper(c.text)) << c.text;
  }
  // The pipe was never opened for its icons; the programs were.
  EXPECT_EQ(counted, (std::vector<std::string>{"D:\\Mixed\\bare.com", "D:\\Mixed\\tool.exe"}));
  EXPECT_EQ(own, (std::vector<std::string>{"OWN.D:\\MIXED\\TOOL.EXE"}));
  EXPECT_EQ(view.countLine(), "6 Dateien und 2 Ordner");
  // A name without extension is looked up under "EXT." alone.
  pictures["EXT."] = "Datei";
  view.hUpdateFolder(false);
  EXPECT_EQ(row("Makefile")->icon, "EXT.");
  EXPECT_EQ(row("Makefile")->sub[1], "Datei");
}

TEST_F(FolderViewTest, CountLines) {
  // files counts the .bin files with a leading dot, txt the files that fit the pattern. "*.txt"
  // hides the first kind and "*.*" shows it. With 3 and 1, one file is counted and the other three
  // go into the link.
  struct Case {
    int files, folders;
    const char* pattern;
    int txt;
    const char* german;
    const char* english;
  } cases[] = {
      {5, 2, "*.*", 0, "5 Dateien und 2 Ordner", "5 files and 2 folders"},
      {1, 1, "*.*", 0, "1 Datei und 1 Ordner", "1 file and 1 folders"},
      {0, 3, "*.*", 0, "3 Ordner", "3 folders"},
      {1, 0, "*.*", 0, "1 Datei", "1 file"},
      {2, 0, "*.*", 0, "2 Dateien", "2 files"},
      {0, 0, "*.*", 0, "0 Dateien", "0 files"},
      {3, 0, "*.txt", 1, "1 Datei, <A HREF='SHOWALL'>3 ausgeblendete Dateien</A>",
       "1 file, <A HREF='SHOWALL'>3 hidden files</A>"},
      {2, 0, "*.txt", 0, "0 Dateien, <A HREF='SHOWALL'>2 ausgeblendete Dateien</A>",
       "0 files, <A HREF='SHOWALL'>2 hidden files</A>"},
      {2, 1, "*.txt;*.dat", 2, "2 Dateien und 1 Ordner, <A HREF='SHOWALL'>2 ausgeblendete Dateien</A>",
       "2 files and 1 folders, <A HREF='SHOWALL'>2 hidden files</A>"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "count" + std::to_string(n++);
    const fs::path d = dir(name);
    for (int i = 0; i < c.files; ++i) touch(d / (".f" + std::to_string(i) + ".bin"));
    for (int i = 0; i < c.folders; ++i) dir(name + "/d" + std::to_string(i));
    // The extension alternates, t0.txt then t1.dat, so the last case reaches 2 only if both halves
    // of "*.txt;*.dat" are applied.
    for (int i = 0; i < c.txt; ++i) touch(d / ("t" + std::to_string(i) + (i % 2 ? ".dat" : ".txt")));
    // The previous folder's count line is never kept.
    view.hGoFolder("WORKSTATION:\\");
    view.filePattern = c.pattern;
    view.german = true;
    view.hGoFolder("D:\\" + name + "\\");
    EXPECT_EQ(view.countLine(), c.german) << name;
    // The third character is a star in "*.*" but a letter in the other patterns, so it tells
    // whether the .bin files are on view. For the last case this gives 1 folder + 2 matches + 0 =
    // 3 rows.
    EXPECT_EQ(view.rows().size(), static_cast<size_t>(c.folders + c.txt + (c.pattern[2] == '*' ? c.files : 0)))
        << name;
    view.german = false;
    view.hUpdateFolder(false);
    EXPECT_EQ(view.countLine(), c.english) << name;
    view.filePattern = "*.*";
  }
}

TEST_F(FolderViewTest, SearchFiltersAndRelists) {
  const fs::path d = dir("Search");
  // Sub2 is a file in spite of its name, and the one entry without an a. With the Almanac folder
  // there are 6 entries, of which "a" finds 5.
  for (const char* name : {"alpha.txt", "Alpine.doc", "beta.txt", "gamma.txt", "Sub2"}) touch(d / name);
  dir("Search/Almanac");
  int searchClears = 0;
  view.clearSearch = [&] { ++searchClears; };
  view.hGoFolder("D:\\Search\\");
  EXPECT_EQ(searchClears, 1);
  // The folder's own count line, kept to check later that emptying the search box brings it back.
  const std::string listed = view.countLine();
  const int listings = view.listings();

  view.search("a");
  EXPECT_EQ(view.listings(), listings);  // the first letter only filters
  EXPECT_EQ(view.rows().size(), 5u);     // Almanac, alpha, Alpine, beta, gamma
  // The line shows the pattern in use. A star is added at each end that lacks one: "a" becomes
  // "*a*", "*.doc" becomes "*.doc*", and "*" stays as it is.
  EXPECT_EQ(view.countLine(), "5 Treffer f\xFCr *a*");
  view.search("al");
  EXPECT_EQ(view.listings(), listings);  // a second letter filters what the first one left
  EXPECT_EQ(texts(), (std::vector<std::string>{"Almanac", "alpha.txt", "Alpine.doc"}));
  view.search("alp");
  EXPECT_EQ(texts(), (std::vector<std::string>{"alpha.txt", "Alpine.doc"}));
  view.search("al");  // deleting a letter lists the folder again
  EXPECT_EQ(view.listings(), listings + 1);
  EXPECT_EQ(view.rows().size(), 3u);
  EXPECT_EQ(searchClears, 1);  // relisting for the search keeps the search box
  view.search("ALP");          // case does not matter, but a changed text relists
  EXPECT_EQ(view.listings(), listings + 2);
  EXPECT_EQ(view.rows().size(), 2u);
  view.search("*");
  EXPECT_EQ(view.rows().size(), 6u);
  EXPECT_EQ(view.countLine(), "6 Treffer f\xFCr *");
  view.search("");  // emptying the box lists again and writes no hit count
  EXPECT_EQ(view.countLine(), listed);
  // Two stars find everything, as one does, but the count line is the folder's own and not a
  // number of hits.
  view.search("**");
  EXPECT_EQ(view.rows().size(), 6u);
  EXPECT_EQ(view.countLine(), listed);
  view.search("*.doc");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Alpine.doc"}));
  EXPECT_EQ(view.countLine(), "1 Treffer f\xFCr *.doc*");
  view.search("");
  EXPECT_EQ(view.rows().size(), 6u);
  EXPECT_EQ(view.countLine(), listed);
  view.search("zzz");
  EXPECT_TRUE(view.rows().empty());
  EXPECT_EQ(view.countLine(), "0 Treffer f\xFCr *zzz*");
}

TEST_F(FolderViewTest, DesktopAndFavourites) {
  const fs::path desk = dir("Desk");
  touch(desk / "a.txt");
  dir("Desk/Inbox");
  // Puts a folder of the tree in place of the host's desktop, so the rows do not depend on the
  // machine the test runs on.
  folders::setHost(SpecialFolder::Desktop, desk.string());
  view.hGoFolder("DESKTOP:\\");
  // The fixed places come first, then the real content of the desktop folder with folders ahead of
  // files.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Eigene Dateien", "Arbeitsplatz", "Netzwerkumgebung", "Inbox", "a.txt"}));
  EXPECT_EQ(view.rows()[0].key, "USER:\\");
  EXPECT_EQ(view.rows()[0].tag, "USER:\\");
  // Only the real content is counted, Inbox and a.txt; the three fixed places are left out.
  EXPECT_EQ(view.countLine(), "1 Datei und 1 Ordner");
  view.sharedFolder = "D:\\";
  view.samplesFolder = "D:\\";
  view.german = false;
  view.hUpdateFolder(false);
  const std::vector<std::string> all = texts();
  // Shared files and examples join the fixed places once their folders are set, which makes five.
  // The comparison stops there, before the desktop folder's own entries.
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 5),
            (std::vector<std::string>{"My files", "Shared files", "Examples", "Workstation", "Network"}));

  view.hGoFolder("FAVORITES:\\");
  EXPECT_TRUE(view.rows().empty());
  EXPECT_EQ(view.countLine(), "0 favorites");
  view.appFavorites = {{"D:\\Desk\\", "Desk", "Ico\\16\\Computer\\Folders\\Desktop.ico"}};
  view.userFavorites = {{"D:\\Desk\\", "Twice", ""}, {"C:\\", "Root", ""}};
  view.hUpdateFolder(false);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Desk", "Root"}));
  EXPECT_EQ(view.rows()[0].smallIcon, "Ico\\16\\Computer\\Folders\\Desktop.ico");
  // The favourite names a small picture only; the path of the large one comes from putting 32 in
  // place of 16.
  EXPECT_EQ(view.rows()[0].icon, "Ico\\32\\Computer\\Folders\\Desktop.ico");
  EXPECT_EQ(view.rows()[1].icon, "FAVORITE");
  EXPECT_TRUE(view.rows()[1].tag.empty());
  EXPECT_EQ(view.countLine(), "2 favorites");
}

TEST_F(FolderViewTest, ShowAllFolderUpAndCreateFolder) {
  const fs::path d = dir("Cmd");
  // d is a file without extension. "*.txt" shows a.txt and hides the other three, which is the 3
  // in the link.
  for (const char* name : {"a.txt", "b.doc", "c.doc", "d"}) touch(d / name);
  view.filePattern = "*.txt";
  view.hGoFolder("D:\\Cmd\\");
  EXPECT_EQ(view.countLine(), "1 Datei, <A HREF='SHOWALL'>3 ausgeblendete Dateien</A>");
  view.hShowAll();
  EXPECT_EQ(view.rows().size(), 4u);
  EXPECT_EQ(view.countLine(), "4 Dateien");
  view.hFolderUp();
  EXPECT_EQ(view.folder(), "D:\\");
  view.hFolderUp();
  // The second step up from D:\: the first reached the workstation, this one reaches the desktop,
  // whose parent is empty.
  view.hFolderUp();
  EXPECT_EQ(view.folder(), "DESKTOP:\\");
  const int listed = view.listings();
  view.hFolderUp();  // the top: nothing happens
  EXPECT_EQ(view.listings(), listed);

  std::string answer;
  std::vector<std::string> asked;
  // answer is captured by reference, so each case below decides what gets typed. asked stays empty
  // as long as no prompt has come up.
  view.askText = [&](const std::string& prompt, const std::string& title, const std::string& preset) {
    asked = {prompt, title, preset};
    return answer;
  };
  const std::string refused = "Hier k\xF6nnen Sie keine Ordner anlegen!";
  view.hGoFolder("WORKSTATION:\\");
  view.hCreateFolder();
  EXPECT_EQ(messages, (std::vector<std::string>{refused}));
  EXPECT_TRUE(asked.empty());

  dir("User");
  // The name has to be one plain folder name: a backslash, a slash or ".." is refused with a
  // message. For "USER:\" the new folder is made in the real folder behind the root.
  struct Case {
    const char* where;
    const char* name;
    const char* made;  // relative to the tree, or "" for refused
  } cases[] = {
      {"D:\\Cmd\\", "Neu", "Cmd/Neu"},
      {"D:\\Cmd\\", "Neu", "Cmd/Neu"},  // exists already: gone to without a message
      {"USER:\\", "Mine", "User/Mine"},
      {"D:\\Cmd\\", "..\\..\\Out", ""},
      {"D:\\Cmd\\", "a/b", ""},
      {"D:\\Cmd\\", "..", ""},
  };
  for (const Case& c : cases) {
    messages.clear();
    answer = c.name;
    view.hGoFolder(c.where);
    view.hCreateFolder();
    EXPECT_EQ(asked[2], "Neuer Ordner");
    if (*c.made) {
      EXPECT_TRUE(fs::is_directory(tmp.path() / c.made)) << c.name;
      EXPECT_TRUE(messages.empty()) << c.name;
      EXPECT_EQ(upper(view.folder()), upper(std::string(c.where == std::string("USER:\\") ? "D:\\User\\" : c.where) +
                                            c.name + "\\"));
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.name;
      // Searching backwards from position 0 gives 0 only if the message starts with this sentence;
      // what follows it is left open.
      EXPECT_EQ(messages[0].rfind("Der Ordner konnte nicht angelegt werden.", 0), 0u) << c.name;
      EXPECT_EQ(view.folder(), c.where) << c.name;
    }
  }
  EXPECT_FALSE(fs::exists(tmp.path().parent_path() / "Out"));
  answer.clear();  // no answer: nothing happens
  messages.clear();
  view.hCreateFolder();
  EXPECT_TRUE(messages.empty());
}

TEST_F(FolderViewTest, NotReadyGoesToTheComputer) {
  dir("Cd");
  path::setDrive('E', (tmp.path() / "Cd").string(), path::kCdRom);
  for (int error : {ENOMEDIUM, EIO, ENOTCONN, EACCES, ETIMEDOUT}) {
    messages.clear();
    // The hook answers with an error number in place of the real state, so each failure can be
    // played through on a folder that is readable.
    view.probe = [error](const std::string&) { return error; };
    view.hGoFolder("E:\\");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Das ausgew\xE4hlte Laufwerk ist nicht bereit: " + FolderView::hErrorText(error));
    EXPECT_EQ(view.folder(), "WORKSTATION:\\");
    // Cuts off the number at the first blank, so the check does not depend on how many drives are
    // mapped.
    EXPECT_EQ(view.countLine().substr(view.countLine().find(' ')), " Objekte im Arbeitsplatz");
    // The detour adds "WORKSTATION:\" as the last entry, which puts the failing folder one before
    // it. Repeating the round changes nothing, since each location is kept once.
    EXPECT_EQ(view.history()[view.history().size() - 2], "E:\\");  // the failing folder stays
  }
  // A missing folder is no error: it lists nothing.
  view.probe = nullptr;
  messages.clear();
  view.hGoFolder("D:\\Nowhere\\");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(view.countLine(), "0 Dateien");
  // Neither a drive nor a network path: never read against the host's current folder.
  for (const char* typed : {"..\\", "\\tmp\\", "x>\\..\\."}) {
    view.hGoFolder(typed);
    EXPECT_TRUE(view.rows().empty()) << typed;
    EXPECT_EQ(view.countLine(), "0 Dateien") << typed;
  }
  EXPECT_TRUE(messages.empty());
  // A network folder that no network root reaches, and a drive that is not mapped.
  view.german = false;
  view.hGoFolder("\\\\srv\\pub\\");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("The selected drive is not ready: ", 0), 0u);
  EXPECT_EQ(view.folder(), "WORKSTATION:\\");
  view.hGoFolder("Q:\\");
  // messages is not cleared between these steps, so the unmapped drive brings it to 2, and it must
  // stay at 2 when the share lists further down.
  EXPECT_EQ(messages.size(), 2u);
  // Where the network root puts the share, it lists.
  path::setNetworkRoot((tmp.path() / "net").string());
  // Server and share become folders below the network root, so "\\srv\pub\" is read from
  // net/srv/pub.
  touch(dir("net/srv/pub") / "x.txt");
  view.hGoFolder("\\\\srv\\pub\\");
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(texts(), (std::vector<std::string>{"x.txt"}));
}

TEST(FolderViewHelpers, QuickInfoAndNameBox) {
  FolderRow folderRow;
  folderRow.tag = "D:\\A\\";
  folderRow.sub[0] = "-";
  folderRow.sub[1] = "Ordner";
  folderRow.sub[2] = "-";
  // A folder row gives its type alone; the dashes for size and date are not repeated in the text.
  EXPECT_EQ(FolderView::hQuickInfo(folderRow), "Typ: Ordner");
  EXPECT_FALSE(FolderView::hNamesFile(folderRow));
  FolderRow waiting;  // a file the icon loader has not reached yet
  waiting.sub[1] = "Unbekannt";
  // The literal is split after \xDF because a hex escape swallows every hex digit that follows,
  // and the e of the word is one. Size and date keep their labels even while they are empty.
  EXPECT_EQ(FolderView::hQuickInfo(waiting), "Typ: Unbekannt, Gr\xF6\xDF" "e: , Letzte \xC4nderung: ");
  EXPECT_TRUE(FolderView::hNamesFile(waiting));
  waiting.sub[0] = "12 KB";
  waiting.sub[2] = "01.02.2026";
  EXPECT_EQ(FolderView::hQuickInfo(waiting), "Typ: Unbekannt, Gr\xF6\xDF" "e: 12 KB, Letzte \xC4nderung: 01.02.2026");
  FolderRow favourite;
  favourite.tag = "";
  // A favourite has no tag, just like a file, and so counts as naming one; the folder row above
  // carries its path there.
  EXPECT_TRUE(FolderView::hNamesFile(favourite));
}

TEST(FolderViewHelpers, HasWildcard) {
  EXPECT_TRUE(FolderView::hHasWildcard("a*"));
  EXPECT_TRUE(FolderView::hHasWildcard("?b"));
  EXPECT_FALSE(FolderView::hHasWildcard(""));
  EXPECT_FALSE(FolderView::hHasWildcard("plain.txt"));
}

// The thread's shared image lists: one form, the fixed keys in their order (the large list takes
// "FILE" before "WAITLOAD" and "NONE"), filled once, and asked by a folder view for its pictures.
class SharedImages : public DialogTest {};

TEST_F(SharedImages, FixedKeysOncePerThreadAndAskedByTheListing) {
  const Ref<frm_ResourceFile> form = frm_ResourceFile::current();
  EXPECT_EQ(form, frm_ResourceFile::current());
  EXPECT_EQ(form->Caption(), "FILE ICON RESOURCE");
  form->hFillFixedKeys();
  auto keys = [](forms::ImageList& list) {
    std::vector<std::string> out;
    // Positions in these lists start at 1, so the loop has to include count() itself.
    for (int32_t i = 1; i <= list.count(); ++i) out.push_back(list.image(Variant(i))->Key());
    return out;
  };
  const std::vector<std::string> small = keys(form->img_Icon16());
  const std::vector<std::string> large = keys(form->img_Icon32());
  ASSERT_EQ(small.size(), 19u);
  ASSERT_EQ(large.size(), 19u);
  EXPECT_EQ(small.front(), "FAVORITES");
  EXPECT_EQ(std::vector<std::string>(small.end() - 3, small.end()),
            (std::vector<std::string>{"WAITLOAD", "NONE", "FILE"}));
  EXPECT_EQ(std::vector<std::string>(large.end() - 3, large.end()),
            (std::vector<std::string>{"FILE", "WAITLOAD", "NONE"}));
  // The pictures are the library's own, not its default icon for all of them.
  EXPECT_NE(form->img_Icon32().pixels(form->img_Icon32().find("DESKTOP")->Index()).pixels,
            form->img_Icon32().pixels(form->img_Icon32().find("DRIVE.HDD")->Index()).pixels);
  EXPECT_NE(form->img_Icon16().pixels(form->img_Icon16().find("OPEN")->Index()).pixels,
            form->img_Icon16().pixels(form->img_Icon16().find("CLOSED")->Index()).pixels);
  form->hFillFixedKeys();  // a later dialog of the thread finds them there
  // Still 19: a second filling adds no key twice.
  EXPECT_EQ(form->img_Icon16().count(), 19);

  zrv::test::TempFolder tmp;
  std::filesystem::create_directories(tmp.path() / "Sub");
  touch(tmp.path() / "a.txt");
  path::setDrive('D', tmp.path().string());
  FolderView view;
  // From here the shared lists answer the view's picture questions. They hold CLOSED for the
  // folder but no EXT.TXT, so a.txt gets the waiting picture.
  form->connect(view);
  view.hGoFolder("D:\\");
  ASSERT_EQ(view.rows().size(), 2u);
  EXPECT_EQ(view.rows()[0].icon, "CLOSED");
  EXPECT_EQ(view.rows()[1].icon, "WAITLOAD");
  path::resetDrives();
}

}  // namespace
}  // namespace zrv::gorvan::test
