// The component download window on a component folder of its own, with the packages in a source
// folder and on a loopback HTTP server: the four states, the filters, the count, the details with
// line breaks, the tick refusal, "Alle auswählen", the sort; the run in both modes with its exact
// texts (removal and fetch, a transfer failing once, a size mismatch keeping the old file,
// unsigned and foreign-signed packages, the file times placed), an abort in the middle, nothing
// to do, the loading failures, pictures of the window and of its progress panel.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/data/cls_XMLTag.h"
#include "classlib/system/cls_FileTool.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/transfers/frm_COMDownload.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/dialogs/transfers/TransferFixture.h"
#include "tests/support/Minisign.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;

// 1 << 22 is 4,194,304 turns, the patience given to driver steps that have to outlast server
// traffic or a whole run.
constexpr int kManyTurns = 1 << 22;

// Reads in binary mode, so line ends and signature bytes compare exactly as stored. A file that
// cannot be opened gives an empty string rather than an error, which is why the tests ask
// fs::exists when a file must be absent.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own component folder, package source, temporary folder, server and signing
// keys. A test describes packages with package(), installed() and index(), builds the form with
// window() and drives it inside open(), then checks the files and messages() once the window has
// closed.
class COMDownload : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    ASSERT_TRUE(trusted.ok()) << "minisign is needed (scripts/install-deps.sh)";
    const char* old = std::getenv("TMPDIR");
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned.
    oldTmp = old ? old : "";
    ::chmod(tmp.path().c_str(), 0700);
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    // Registers the public half of `trusted` before any window opens. Packages signed by that key
    // are then accepted, while a valid signature by `other` is still refused, as the refusal test
    // shows.
    reg::HKey key = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core\\Signature", key), reg::Success);
    reg::setString(key, "TrustedPublicKey", trusted.publicKeyLine());
    reg::closeKey(key);
    // The sub-folders "c" and "s" are the ones localFolder(), localFile() and sourceFolder() build
    // their paths on, so the names must change together.
    fs::create_directories(local.path() / "c");
    fs::create_directories(source.path() / "s");
    // Installed before any window is shown, since an unanswered modal box would hold the test.
    // Tests that reset DialogUser call this again.
    answerBoxes();
  }
  // Every message box is answered at once: by its button of code pCode when it has one (6 Yes),
  // else by its first button.
  void answerBoxes(int32_t pCode = 6) {
    // pCode is captured by value because the watcher is called long after this function has
    // returned.
    zrv::test::DialogUser::watch([pCode](forms::Form& f) {
      if (f.Name() != "frm_DialogMessage") return;
      int16_t chosen = -1;
      // The first visible button is taken as a fallback and replaced when a later visible one
      // carries the wanted tag. With tags 7 and 6 and pCode 6, chosen goes from 0 to 1; with tags
      // 6 and 7 it stays 0. If no button is visible, chosen stays -1 and nothing is clicked.
      for (int16_t i = 0; i < 3; ++i) {
        const forms::Control* b = f.findControl("but_Sel", i);
        if (b == nullptr || !b->Visible()) continue;
        if (chosen < 0 || b->Tag() == std::to_string(pCode)) chosen = i;
      }
      if (chosen >= 0) forms::TestDriver::click(f.Name() + ".but_Sel(" + std::to_string(chosen) + ")");
    });
  }
  // TMPDIR belongs to the whole process, so it is put back for the tests that follow; an empty
  // oldTmp stands for a variable that was not set.
  void TearDown() override {
    if (oldTmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", oldTmp.c_str(), 1);
    TransferTest::TearDown();
  }
  // The form works with Windows paths, and file names are appended to them directly, so the
  // trailing backslash is required: sourceFolder() + "index.xml" has to be a complete path.
  std::string localFolder() const { return path::toWindows((local.path() / "c").string()) + "\\"; }
  std::string sourceFolder() const { return path::toWindows((source.path() / "s").string()) + "\\"; }
  // The host's view of the same folder, for checks through std::filesystem. An empty name gives
  // the folder itself, which the two-mode test uses to clear it.
  fs::path localFile(const std::string& n) const { return local.path() / "c" / n; }

  // A package in the source folder and on the server, signed by pKey (none: unsigned).
  void package(const std::string& name, const std::string& content, const zrv::test::MinisignKey* pKey = nullptr) {
    const fs::path p = source.path() / "s" / name;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // sign() reads the file below.
    std::ofstream(p, std::ios::binary) << content;
    server.put("/pkg/" + name, content);
    // A null pKey means the package is signed by `trusted`. Unsigned packages are asked for with
    // &nobody, which is recognised by its address and returns before a signature is made, so
    // neither the folder nor the server gets a .minisig.
    const zrv::test::MinisignKey* key = pKey ? pKey : &trusted;
    if (key == &nobody) return;
    ASSERT_TRUE(key->sign(p.string()));
    // Serves the very signature file that lies in the source folder, so both modes check the same
    // bytes.
    server.put("/pkg/" + name + ".minisig", readAll(p.string() + ".minisig"));
  }
  // Puts a file in the component folder as an earlier installation would have left it, with the
  // current time as its file time.
  void installed(const std::string& name, const std::string& content) {
    std::ofstream(localFile(name), std::ios::binary) << content;
  }
  // Writes the same document to the folder and to the server, so a test can switch modes without
  // describing its packages twice. Each call replaces the index of the one before.
  void index(const std::string& entries) {
    const std::string doc = "<?xml version=\"1.0\"?>\r\n<directory source=\"x\">" + entries + "</directory>";
    std::ofstream(source.path() / "s" / "index.xml", std::ios::binary) << doc;
    server.put("/pkg/index.xml", doc);
  }
  // The usual four: one of each state.
  void fourStates() {
    package("new.dll", "new package");
    package("old.dll", "newer package");
    package("imp.dll", "impossible");
    package("inst.dll", "installed");
    // old.dll holds 5 bytes where the index says 13, and its index date of 2099 lies after the
    // file's. inst.dll agrees in size, 9 bytes, and its index date of 2001 lies before the file's.
    installed("old.dll", "older");
    installed("inst.dll", "installed");
    // Each SIZE is the true length of the content above, for example 11 for "new package", because
    // a wrong size makes the transfer fail. imp.dll asks for version 2.0 while window() offers
    // 1.5, which makes it impossible. other.exe does not match the extension dll and appears in no
    // list. TEXT carries a backslash and an n as two characters, not a line break.
    index("<file NAME=\"new.dll\" TITLE=\"Neues\" VERSION=\"1.0\" SIZE=\"11\" DESCRIPTION=\"brand new\" "
          "TEXT=\"first\\nsecond\" AUTHOR=\"Au\" DATE=\"2004-05-06\"/>"
          "<file NAME=\"old.dll\" TITLE=\"Altes\" VERSION=\"1.0\" SIZE=\"13\" DATE=\"2099-01-01\"/>"
          "<file NAME=\"imp.dll\" TITLE=\"Zukunft\" VERSION=\"2.0\" SIZE=\"10\"/>"
          "<file NAME=\"inst.dll\" TITLE=\"Da\" VERSION=\"1.0\" SIZE=\"9\" DATE=\"2001-01-01\"/>"
          "<file NAME=\"other.exe\"/>");
  }
  Ref<frm_COMDownload> window(bool internet) {
    // The index and the packages come from the same side, server or folder, while the target is
    // the local folder in both modes. A test may still change the fields afterwards, as long as it
    // does so before open().
    auto f = make<frm_COMDownload>();
    f->vXMLFile = internet ? server.url("/pkg/index.xml") : sourceFolder() + "index.xml";
    f->vBaseDownload = internet ? server.url("/pkg/") : sourceFolder();
    f->vBaseLocal = localFolder();
    f->vBaseExt = "dll";
    f->vBaseVersion = "1.5";
    f->vBaseIcon = "Ico\\20\\Computer\\Install\\Package Open.ico";
    return f;
  }
  // Shows the window; pUser runs once it is up.
  // The user's steps; a last step waits until they are done. Loading from the server and a run
  // turn the loop many times, so both steps wait for many turns (a fault still ends the test
  // at the program's time limit, not never).
  bool open(const Ref<frm_COMDownload>& f, const std::function<void(frm_COMDownload&)>& pUser) {
    // Returns true when the steps ran to their end and the form left vOK set. A false result can
    // therefore mean a cancelled window as well as a step that did not finish; the expectation
    // below reports the second case.
    forms::TestDriver d;
    bool done = false;
    // The steps are registered before SHOW, because the modal call comes back after the window has
    // closed and nothing could be queued in between.
    d.whenModal(f->Name(), [&](forms::Form&) {
      pump();
      pUser(*f);
      done = true;
    }, kManyTurns);
    // Its action is empty: the step exists so that d.finished() stays false until pUser has
    // returned.
    d.when([&done] { return done; }, [] {}, kManyTurns);
    dispatch::invoke(f->self(), "SHOW", int32_t{1});
    d.run(50);
    EXPECT_TRUE(d.finished() && d.failures().empty()) << d.failures();
    return d.finished() && f->vOK;
  }
  // Turns each row into "text|column|column|tick", for example "Neues|Neu|-/-|-" for an unticked
  // new package. The third part is "-/-" for the two packages without an installed file and empty
  // for the two that have one. List items count from 1.
  static std::vector<std::string> rows(frm_COMDownload& w) {
    std::vector<std::string> out;
    const auto items = w.lst_Packages().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) {
      const auto it = items->Item(Variant(i));
      out.push_back(it->Text() + "|" + it->SubItems(1) + "|" + it->SubItems(3) + "|" + (it->Checked() ? "x" : "-"));
    }
    return out;
  }
  // Finds a row by its shown text, which is the TITLE of the index entry, or its NAME when there
  // is no title, as with "a.dll". A missing row is recorded as a failure and gives null.
  static Ref<forms::ListItem> row(frm_COMDownload& w, const std::string& text) {
    const auto items = w.lst_Packages().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i)
      if (items->Item(Variant(i))->Text() == text) return items->Item(Variant(i));
    ADD_FAILURE() << "no row " << text;
    return nullptr;
  }
  // The user's clicks on the list: a row's check box, a row, a column's header.
  static void tick(frm_COMDownload& w, const Ref<forms::ListItem>& item) {
    // Clicks the middle of the check box, so the tick passes through the window's handling of a
    // user's click and can be refused there.
    const forms::RECT r = w.lst_Packages().checkRect(*item);
    forms::TestDriver::clickAt("frm_COMDownload.lst_Packages", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pump();
  }
  static void clickRow(frm_COMDownload& w, const Ref<forms::ListItem>& item) {
    // 60 pixels from the left edge is meant to land on the row's text instead of its check box, so
    // the row is chosen and its tick left alone.
    const forms::RECT r = w.lst_Packages().itemRect(*item);
    forms::TestDriver::clickAt("frm_COMDownload.lst_Packages", r.left + 60, (r.top + r.bottom) / 2);
    pump();
  }
  // Columns count from 1. The widths of the columns before the wanted one are added up, so column
  // 1 is clicked at x = 10 and column 2 at the first column's width plus 10.
  static void header(frm_COMDownload& w, int column) {
    int x = 0;
    const auto& columns = w.lst_Packages().columns();
    for (int i = 0; i + 1 < column; ++i) x += columns[static_cast<size_t>(i)]->widthPixels();
    forms::TestDriver::clickAt("frm_COMDownload.lst_Packages", x + 10, 8);  // inside the header row
    pump();
  }
  // The rows are refilled explicitly after the index is set, so they can be read as soon as this
  // returns. References to rows taken earlier should be fetched again with row().
  static void filter(frm_COMDownload& w, int16_t index) {
    w.lst_Filter().setListIndex(index);
    w.fillList();
  }
  // Lists the texts of the message boxes shown since the last reset, oldest first. The tests rely
  // on that order: back() is the summary of a run and the entry before it the confirmation.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& s : zrv::test::DialogUser::shown())
      if (s.name == "frm_DialogMessage") out.push_back(s.block->TEXT()->TEXT);
    return out;
  }

  testing::HttpServer server;
  // `keys` has to be declared before the three key pairs, because their initialisers ask it for
  // its path. Members are destroyed in reverse order, so the folder also outlives them.
  zrv::test::TempFolder tmp, local, source, keys;
  zrv::test::MinisignKey trusted{keys.path().string(), "trusted"};
  // A working key whose public half is not registered, for signatures that are valid but foreign.
  zrv::test::MinisignKey other{keys.path().string(), "other"};
  zrv::test::MinisignKey nobody{keys.path().string(), "nobody"};
  std::string oldTmp;
};

TEST_F(COMDownload, StatesFiltersCountDetailsAndSort) {
  fourStates();
  auto f = window(false);
  const bool ok = open(f, [&](frm_COMDownload& w) {
    EXPECT_EQ(w.Caption(), "Pakete von Datentr\xE4ger installieren");
    // Without touching the filter, the window offers what can be installed: the new package and
    // the newer version. The impossible and the installed one are hidden.
    EXPECT_EQ(rows(w), (std::vector<std::string>{"Neues|Neu|-/-|-", "Altes|Neue Version!||-"}));
    EXPECT_EQ(w.label("lab_Count").Caption(), "Gefundene Pakete: 2");
    // Filter 1 shows new packages, 2 newer versions, 3 all four and 4 the two that the opening
    // view leaves out. Only the installed package starts with a tick.
    const struct {
      int16_t filter;
      std::vector<std::string> rows;
    } filters[] = {
        {1, {"Neues|Neu|-/-|-"}},
        {2, {"Altes|Neue Version!||-"}},
        {3, {"Neues|Neu|-/-|-", "Altes|Neue Version!||-", "Zukunft|Nicht m\xF6glich|-/-|-", "Da|Installiert||x"}},
        {4, {"Zukunft|Nicht m\xF6glich|-/-|-", "Da|Installiert||x"}},
    };
    for (const auto& c : filters) {
      filter(w, c.filter);
      EXPECT_EQ(rows(w), c.rows) << "filter " << c.filter;
    }
    filter(w, 3);
    picture(w, "com-download-states.png");
    // The impossible one refuses its tick.
    std::vector<std::string> refused;
    // Prepared before the click, since the refusal box opens and has to be answered while tick()
    // is still running.
    answerMessage(refused);
    const auto impossible = row(w, "Zukunft");
    EXPECT_TRUE(impossible->Ghosted());
    tick(w, impossible);
    EXPECT_FALSE(impossible->Checked());
    EXPECT_EQ(refused, (std::vector<std::string>{"Dieses Paket kann nicht installiert werden, da es eine neuere "
                                                 "Version des Programms erfordert, als bei Ihnen installiert ist!"}));
    // Sort: the first click on the first column reverses it, another column sorts ascending.
    header(w, 1);
    EXPECT_EQ(rows(w).front().substr(0, 7), "Zukunft");
    // Ascending by state the order is "Installiert", "Neu", "Neue Version!", "Nicht m\xF6glich",
    // which puts the installed package "Da" on top.
    header(w, 2);
    EXPECT_EQ(rows(w).front().substr(0, 2), "Da");
    press(w, "bar_Buttons", "ABORT");
  });
  // Leaving through ABORT keeps vOK false, although every step ran.
  EXPECT_FALSE(ok);
}

TEST_F(COMDownload, DetailsShowTheTextWithLineBreaks) {
  fourStates();
  std::string info, name, file, date;
  open(window(false), [&](frm_COMDownload& w) {
    const auto fresh = row(w, "Neues");
    clickRow(w, fresh);
    // The values are copied while the window is up and compared after it has closed.
    info = w.txt_Info().Text();
    name = w.label("lab_Name").Caption();
    file = w.label("lab_File").Caption();
    date = w.label("lab_Date").Caption();
    press(w, "bar_Buttons", "ABORT");
  });
  // The two characters backslash and n from the index arrive in the text box as a carriage return
  // and line feed.
  EXPECT_EQ(info, "first\r\nsecond");
  EXPECT_EQ(name, "Neues");
  EXPECT_EQ(file, "new.dll");
  EXPECT_EQ(date, "2004-05-06");
}

TEST_F(COMDownload, ARunInEachModeRemovesFetchesAndSaysSoExactly) {
  for (const bool internet : {false, true}) {
    SCOPED_TRACE(internet ? "internet" : "folder");
    // The first pass deletes inst.dll and places new.dll, so the folder is emptied for
    // fourStates() to build the same start for the second mode.
    fs::remove_all(localFile(""));
    fs::create_directories(localFile(""));
    // Forgets the boxes of the previous pass, so the counts and positions in messages() below
    // belong to this one; the answers are then set up again.
    zrv::test::DialogUser::reset();
    answerBoxes();
    fourStates();
    auto f = window(internet);
    const bool ok = open(f, [&](frm_COMDownload& w) {
      filter(w, 3);
      // Taking the tick from an installed package orders its removal, and ticking a new one orders
      // its transfer. old.dll keeps its state and must not be touched.
      row(w, "Da")->setChecked(false);
      row(w, "Neues")->setChecked(true);
      press(w, "bar_Buttons", "OK");
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(fs::exists(localFile("inst.dll")));
    EXPECT_EQ(readAll(localFile("new.dll")), "new package");
    EXPECT_TRUE(fs::exists(localFile("new.dll.minisig"))) << "the signature lies beside its package";
    EXPECT_EQ(readAll(localFile("old.dll")), "older") << "an old package left unticked stays";
    const std::vector<std::string> said = messages();
    ASSERT_GE(said.size(), 2u);
    // The confirmation is the last box but one. Its size is 11 bytes, that of the single package
    // to fetch. The literal is split after \xDF because a hex escape swallows every hex digit that
    // follows, and the "e" of the word would be read as one.
    EXPECT_EQ(said[said.size() - 2],
              std::string("Sie wollen 1 bereits installierte Pakete entfernen und 1 Pakete mit einer Gesamtgr\xF6\xDF" "e von ") +
                  mdl_CoreDevWrapper::hFile()->SIZEFORMAT(11) +
                  (internet ? " aus dem Internet herunterladen." : " neu installieren.") + " Fortfahren?");
    EXPECT_EQ(said.back(), "1 Pakete wurden entfernt.\r\n1 Pakete wurden heruntergeladen.\r\n\r\nAlle Aufgaben ausgef\xFChrt.");
  }
}

TEST_F(COMDownload, RefusedPackagesKeepTheOldFileAndTheSummarySaysSo) {
  package("size.dll", "twelve bytes");
  package("unsigned.dll", "unsigned", &nobody);
  package("foreign.dll", "foreign", &other);
  package("good.dll", "good one");
  // The package holds 12 bytes but its index entry says 3, so the transfer is refused after
  // fetching and this content has to survive.
  installed("size.dll", "old size");
  // Times to give the placed file.
  const fs::path ref = keys.path() / "ref.txt";
  // Kept in the key folder, because the temporary folder is searched for leftovers at the end of
  // the test.
  std::ofstream(ref) << "r";
  // 3000 days back, far outside the 5 seconds allowed below, so a placed file that merely kept its
  // time of writing would fail the check.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 3000);
  fs::last_write_time(ref, old);
  // The same text form of the file times that an index carries; it is escaped below because it
  // goes into an attribute.
  const std::string times = mdl_CoreDevWrapper::hFile()->TIMEINFO(path::toWindows(ref.string()));
  index("<file NAME=\"size.dll\" SIZE=\"3\" VERSION=\"1.0\" DATE=\"2099-01-01\"/><file NAME=\"unsigned.dll\"/>"
        "<file NAME=\"foreign.dll\"/><file NAME=\"good.dll\" TIMEINFO=\"" + stavik::cls_XMLTag::escaped(times) + "\"/>");
  EXPECT_TRUE(open(window(false), [&](frm_COMDownload& w) {
    forms::TestDriver::clickAt("frm_COMDownload.but_CheckAll", 40, 12);
    press(w, "bar_Buttons", "OK");
  }));
  EXPECT_EQ(readAll(localFile("size.dll")), "old size");
  EXPECT_FALSE(fs::exists(localFile("unsigned.dll")));
  EXPECT_FALSE(fs::exists(localFile("foreign.dll")));
  EXPECT_EQ(readAll(localFile("good.dll")), "good one");
  EXPECT_LT(std::chrono::abs(fs::last_write_time(localFile("good.dll")) - old), std::chrono::seconds(5));
  // One package is placed and three are refused: the wrong size, the missing signature and the
  // foreign one. A refusal does not stop the packages after it.
  EXPECT_EQ(messages().back(), "1 Pakete wurden heruntergeladen.\r\n3 Pakete konnten NICHT heruntergeladen werden!\r\n"
                               "\r\nEs sind Fehler aufgetreten!");
  const auto last = zrv::test::DialogUser::last("frm_DialogMessage");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->DIALOG()->TITLE, "Fehler");
  // Nothing is left in the temporary folder.
  for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
    if (e.is_regular_file()) EXPECT_EQ(e.path().filename().string().rfind("zrv-resource-cache", 0), 0u) << e.path();
}

TEST_F(COMDownload, ATransferFailingOnceIsTriedAgain) {
  server.put("/pkg/flaky.minisig", "");
  // The flaky route truncates every odd answer: the first try fails, the second gets it whole.
  const std::string body = testing::HttpServer::flakyBody();
  // The server produces the /flaky body itself. The copy written here serves to be signed, and its
  // signature is then published beside that route.
  const fs::path p = source.path() / "s" / "flaky";
  std::ofstream(p, std::ios::binary) << body;
  ASSERT_TRUE(trusted.sign(p.string()));
  server.put("/flaky.minisig", readAll(p.string() + ".minisig"));
  // NAME is what is fetched and FILENAME what the file is called locally, so /flaky ends up as
  // flaky.dll.
  index("<file NAME=\"flaky\" FILENAME=\"flaky.dll\"/>");
  auto f = window(true);
  // The flaky route lies at the root of the server while the index stays under /pkg/, so the two
  // addresses are set apart.
  f->vBaseDownload = server.url("/");
  f->vXMLFile = server.url("/pkg/index.xml");
  EXPECT_TRUE(open(f, [&](frm_COMDownload& w) {
    row(w, "flaky")->setChecked(true);
    press(w, "bar_Buttons", "OK");
  }));
  EXPECT_EQ(readAll(localFile("flaky.dll")), body);
  // One cut answer and one whole one. The failed try does not show in the summary, which counts a
  // single package.
  EXPECT_EQ(server.hits("/flaky"), 2);
  EXPECT_EQ(messages().back(), "1 Pakete wurden heruntergeladen.\r\n\r\nAlle Aufgaben ausgef\xFChrt.");
}

TEST_F(COMDownload, AnImpossibleTickThroughCheckAllBlocksTheRunAndNothingToDoClosesUnconfirmed) {
  fourStates();
  bool stillOpen = false;
  std::vector<std::string> said;
  auto f = window(false);
  open(f, [&](frm_COMDownload& w) {
    // The impossible package has to be listed, or the button that ticks everything would not reach
    // it.
    filter(w, 3);
    forms::TestDriver::clickAt("frm_COMDownload.but_CheckAll", 40, 12);
    answerMessage(said);
    press(w, "bar_Buttons", "OK");
    // The refusal must leave the window up with no run begun, so the user can correct the choice.
    stillOpen = w.loaded() && !w.running();
    press(w, "bar_Buttons", "ABORT");
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(said, (std::vector<std::string>{"Sie haben 1 Pakete ausgew\xE4hlt, die nicht installiert werden k\xF6nnen"}));
  EXPECT_FALSE(f->vOK);

  // Nothing changed: the window closes, no file touched, vOK False.
  zrv::test::DialogUser::reset();
  answerBoxes();
  auto g = window(false);
  // The ticks are left as they were loaded, so there is nothing to remove or fetch, and OK closes
  // without a confirmation or a summary.
  open(g, [&](frm_COMDownload& w) { press(w, "bar_Buttons", "OK"); });
  EXPECT_FALSE(g->vOK);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(readAll(localFile("inst.dll")), "installed");
  EXPECT_EQ(readAll(localFile("old.dll")), "older");
}

TEST_F(COMDownload, AbortInTheMiddleOfARun) {
  package("a.dll", "first");
  package("c.dll", "third");
  // The middle entry is the one the abort waits for, with one package finished before it and one
  // still to come.
  index("<file NAME=\"a.dll\"/><file NAME=\"trickle\" FILENAME=\"b.dll\"/><file NAME=\"c.dll\"/>");
  auto f = window(true);
  f->vBaseDownload = server.url("/pkg/");
  bool panel = false;
  // Lives outside the callback, because its step fires during the run that the press of OK starts.
  forms::TestDriver d;
  // vOK is true even though the run is aborted; the outcome is told by the message alone.
  EXPECT_TRUE(open(f, [&](frm_COMDownload& w) {
    forms::TestDriver::clickAt("frm_COMDownload.but_CheckAll", 40, 12);
    // Registered before OK is pressed. It waits until the progress panel names the second package,
    // so a.dll is already in place when the abort arrives.
    d.when([&] { return w.running() && w.label("lab_ProcFile").Caption().find("trickle") != std::string::npos; },
           [&] {
             panel = w.frm_Download().Visible();
             picture(w, "com-download-progress.png");
             w.command("DIALOG.ABORT();");
           },
           kManyTurns);
    press(w, "bar_Buttons", "OK");
  }));
  (void)panel;
  EXPECT_EQ(messages().back(), "Der Vorgang wurde durch Sie abgebrochen.\r\nEs sind Fehler aufgetreten!");
  // Packages completed before the abort stay installed; nothing is rolled back.
  EXPECT_TRUE(fs::exists(localFile("a.dll")));
  EXPECT_FALSE(fs::exists(localFile("b.dll")));
  EXPECT_FALSE(fs::exists(localFile("c.dll"))) << "the flag stays set: later transfers end at once";
}

TEST_F(COMDownload, LoadingFailuresCloseTheWindowWithTheirMessage) {
  // An empty index text stands for a missing description, and any other text is written out as the
  // broken document.
  const struct {
    const char* what;
    bool internet;
    std::string index;
    const char* message;
  } cases[] = {
      {"missing in the folder", false, "", "In dem gew\xE4hlten Ordner wurde keine Inhaltsbeschreibung gefunden."},
      {"unreadable in the folder", false, "<a><b>", "Die Liste mit Updates ist fehlerhaft."},
      {"not on the server", true, "", "Die Verbindung zum Update-Server ist fehlgeschlagen."},
      {"unreadable from the server", true, "<a x=\"1>", "Die empfangene Liste mit Updates ist fehlerhaft."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zrv::test::DialogUser::reset();
    answerBoxes();
    auto f = window(c.internet);
    if (!c.index.empty()) {
      std::ofstream(source.path() / "s" / "index.xml") << c.index;
      server.put("/pkg/index.xml", c.index);
    } else {
      // The address is pointed at a name that was not provided on either side, besides removing
      // the index a previous case left in the folder.
      fs::remove(source.path() / "s" / "index.xml");
      f->vXMLFile = c.internet ? server.url("/pkg/none.xml") : sourceFolder() + "none.xml";
    }
    // Shown directly instead of through open(), whose steps wait for a window that does not come
    // up here: SHOW returns with the form unloaded.
    dispatch::invoke(f->self(), "SHOW", int32_t{1});
    EXPECT_FALSE(f->loaded());
    EXPECT_FALSE(f->vOK);
    ASSERT_FALSE(messages().empty());
    // Compares the beginning of the message, which leaves room for details after it.
    EXPECT_EQ(messages().back().rfind(c.message, 0), 0u) << messages().back();
  }
}

TEST_F(COMDownload, PackagePicturesAreComposedOncePerPositionAndState) {
  index("<file NAME=\"a.dll\" ICON=\"Ico\\20\\Computer\\Signs\\OK.ico\"/>"
        "<file NAME=\"b.dll\" ICON=\"Ico\\20\\Computer\\Signs\\Help.ico\"/><file NAME=\"c.dll\"/>");
  std::vector<std::string> keys;
  int32_t images = 0, imagesAfterRefill = 0;
  open(window(false), [&](frm_COMDownload& w) {
    for (const char* t : {"a.dll", "b.dll", "c.dll"}) keys.push_back(row(w, t)->Icon().toString());
    const ObjectRef list = dispatch::get(w.control<forms::Control>("img_Packages").self(), "ListImages").toObject();
    images = static_cast<int32_t>(dispatch::get(list, "Count").toLong());
    filter(w, 3);
    imagesAfterRefill = static_cast<int32_t>(dispatch::get(list, "Count").toLong());
    press(w, "bar_Buttons", "ABORT");
  });
  // The two packages with a picture of their own get keys numbered by position, while c.dll,
  // without one, uses the shared picture of its state.
  EXPECT_EQ(keys, (std::vector<std::string>{"K1NEWNEW", "K2NEWNEW", "NEW"}));
  // Two packages with their own picture times two images makes 4, on top of the 4 shared ones.
  EXPECT_EQ(images, 4 + 4) << "the four states and two pictures for each package with its own";
  EXPECT_EQ(imagesAfterRefill, images) << "a refill reuses them";
}

TEST_F(COMDownload, TheDescriptionIsWrittenBackUnchanged) {
  const std::string d = frm_COMDownload::description();
  // Reads the form description and writes it again; a property lost or reordered on the way would
  // show as a difference.
  EXPECT_EQ(rewritten(d), d);
}

}  // namespace
}  // namespace zrv::gorvan::test
