// The update wizard against a loopback HTTP server: the search roads (current build, a failed
// fetch, the core needed and not offered), the steps numbered and stacked with the window's
// height, each refused download (size, checksum, signature missing, foreign or valid, names that
// could leave the folder), a taken name, installers ending 0 and 1, an unknown type, the abort
// while the server trickles, the close box while busy, the maker's page (only web addresses), the
// description written back unchanged and a picture of three steps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/app/cls_CoreVersion.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_FileTool.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/transfers/frm_DialogUpdate.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/dialogs/transfers/TransferFixture.h"
#include "tests/support/Minisign.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;
using stavik::cls_AppUpdateTag;
using zrv::test::DialogUser::answer;

// The texts are compared whole. The literal is split after \xF6 because a hex escape takes every
// hex digit that follows, and the two letters f of the next word would become part of it.
constexpr const char* kDownloadQuestion =
    "Das Update konnte nicht automatisch heruntergeladen werden. Soll jetzt die Website des Herstellers ge\xF6" "ffnet "
    "werden, so da\xDF Sie das Update manuell herunterladen k\xF6nnen?";
constexpr const char* kInstallQuestion =
    "Das Update konnte nicht installiert werden. Soll jetzt die Website des Herstellers ge\xF6" "ffnet werden, so "
    "da\xDF Sie das Update manuell herunterladen k\xF6nnen?";
constexpr const char* kInstalled =
    "Das Update wurde erfolgreich installiert! Sie m\xFCssen Ihren Rechner neu starten, damit die \xC4nderungen "
    "wirksam werden!";

// Creates the key if it is missing and writes one string. A failing ASSERT leaves only this
// helper, not the calling SetUp, but it still marks the test as failed.
void setMachine(const char* path, const char* name, const std::string& value) {
  reg::HKey key = 0;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, path, key), reg::Success);
  reg::setString(key, name, value);
  reg::closeKey(key);
}

// Builds a closed world for the wizard: a loopback server offers tags, installers and signatures,
// the machine settings point to it, and scripts note in files what was run or opened. Tests
// publish content, call run with the user's clicks, then compare the result of run with messages,
// runs and pagesOpened.
class UpdateWizard : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    ASSERT_TRUE(trusted.ok()) << "minisign is needed (scripts/install-deps.sh)";
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv. An
    // unset variable and an empty one are both kept as "", and TearDown unsets the variable in
    // either case.
    oldTmp = old ? old : "";
    ::chmod(tmp.path().c_str(), 0700);
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    // Only this key is trusted by the machine; the second key of the fixture makes signatures that
    // are well formed but foreign.
    setMachine("Software\\Talvor\\Core\\Signature", "TrustedPublicKey", trusted.publicKeyLine());
    setMachine("Software\\Talvor\\Core\\Update", "TagURL", server.url("/tags/core.xml"));
    setMachine("Software\\Talvor\\Core\\Update", "UpdateURL", "");
    // The core tags of the tests are given relative to the build really installed, so they stay
    // newer or older as intended when that build changes.
    coreBuild = make<stavik::cls_CoreVersion>()->BUILD();
    opened = work.file("opened.txt");
    const std::string opener = work.file("opener.sh");
    // Stands in for the browser: it appends its first argument to a file, one line per page
    // opened. The temporary stream is closed at the end of the statement, so the script is
    // complete before it is used.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    ::chmod(opener.c_str(), 0700);
    stavik::cls_APIFile::setOpener(opener);
    zrv::test::DialogUser::answerMessages(7);  // questions answered No unless a test says otherwise
    installed = make<cls_AppUpdateTag>();
    installed->NAME = "Viewer";
    // The measure for all published builds: 10 is current, 11 is an update.
    installed->BUILD = 10;
    installed->TAGURL = server.url("/tags/app.xml");
    installed->UPDATEURL = "http://maker.invalid/viewer";
  }
  void TearDown() override {
    // The opener is set on the class, not on an object, so it would outlast this test if it were
    // not reset here.
    stavik::cls_APIFile::setOpener("");
    if (oldTmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", oldTmp.c_str(), 1);
    TransferTest::TearDown();
  }

  // A tag as published: the newest build, what it needs and where its installer lies.
  Ref<cls_AppUpdateTag> publish(const std::string& path, const std::string& name, int32_t build,
                                const std::string& download = "", int32_t needCore = 0, int32_t needInterface = -1) {
    // The server gets the tag's text as it is at this moment. A test that changes the returned tag
    // afterwards must put its XMLDATA again, or the server keeps handing out the old values.
    auto t = make<cls_AppUpdateTag>();
    t->NAME = name;
    t->BUILD = build;
    t->NEEDCORE = needCore;
    t->NEEDINTERFACE = needInterface;
    t->DOWNLOADURL = download;
    t->UPDATEURL = "http://maker.invalid/" + name;
    server.put(path, t->XMLDATA());
    return t;
  }
  // An installer served at path: a script ending with pExit, signed by pKey (none: unsigned).
  std::string installer(const std::string& path, int pExit, const zrv::test::MinisignKey* pKey) {
    // The counter gives each installer a source file of its own, so a second one for the same
    // server path does not overwrite the first or its signature file.
    const std::string file = work.file("src-" + std::to_string(++made));
    // Each run of the script adds one line to ran.txt in the work folder, which runs counts; the
    // exit code is the installer's verdict.
    std::ofstream(file) << "#!/bin/sh\necho ran >> '" << work.file("ran.txt") << "'\nexit " << pExit << "\n";
    std::string body;
    {
      std::ifstream in(file);
      std::stringstream s;
      s << in.rdbuf();
      body = s.str();
    }
    server.put(path, body);
    // Without a key nothing is put at the .minisig path, so the wizard finds an installer whose
    // signature is missing.
    if (pKey != nullptr) {
      EXPECT_TRUE(pKey->sign(file));
      std::ifstream in(file + ".minisig");
      std::stringstream s;
      s << in.rdbuf();
      server.put(path + ".minisig", s.str());
    }
    return body;
  }
  // A file that does not exist yet gives a stream without lines, so the count is 0 before anything
  // has run.
  int runs() const {
    std::ifstream in(work.file("ran.txt"));
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  }
  std::vector<std::string> pagesOpened() {
    // The opener runs on its own; give it a moment when something was asked to open.
    std::vector<std::string> out;
    // Looks up to 20 times with 50 ms between, so a test expecting no page spends a full second
    // here before the empty list is believed.
    for (int i = 0; i < 20; ++i) {
      std::ifstream in(opened);
      // Each round reads the file from its start, so the lines of an earlier round must go first.
      out.clear();
      for (std::string l; std::getline(in, l);) out.push_back(l);
      if (!out.empty()) break;
      EventLoop::current().waitFor(std::chrono::milliseconds(50));
    }
    return out;
  }
  // Keeps only message boxes, in the order shown; the wizard's own window is left out by its name.
  // Tests with several roads call reset between them so that the list starts afresh.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& s : zrv::test::DialogUser::shown())
      if (s.name == "frm_DialogMessage") out.push_back(s.block->TEXT()->TEXT);
    return out;
  }

  // Shows the wizard; pUser runs once it is up. Answers OK.
  bool run(const std::function<void(frm_DialogUpdate&)>& pUser, const ObjectRef& interfaceTag = nullptr) {
    // The tags are set before SHOW, and the user's actions are registered before it too, because
    // the call comes back only once the window has closed. What it returns tells whether the
    // update was carried through.
    auto f = make<frm_DialogUpdate>();
    f->setUPDATETAG(installed);
    if (interfaceTag) f->setINTERFACETAG(interfaceTag);
    answer([&pUser](forms::Form& form, stavik::cls_Connect&) { pUser(dynamic_cast<frm_DialogUpdate&>(form)); });
    dispatch::invoke(f->self(), "SHOW", int32_t{1});
    EXPECT_FALSE(f->loaded());
    last = f;
    return f->OK;
  }
  static void click(frm_DialogUpdate&, const char* name) {
    forms::TestDriver::click(std::string("frm_DialogUpdate.") + name);
    pump();
  }
  // Search, then the steps' buttons in order.
  static std::function<void(frm_DialogUpdate&)> steps(std::vector<const char*> buttons) {
    // The list is captured by value because the returned function runs after the parameter is
    // gone.
    return [buttons](frm_DialogUpdate& w) {
      click(w, "but_Search");
      for (const char* b : buttons) {
        // A step may close the window, for example the last successful one, and a click on a
        // button of a closed window would fail.
        if (!w.loaded()) return;
        click(w, b);
      }
      // If the steps left the window open, for example after a refused download, it is aborted
      // here so that SHOW can return.
      if (w.loaded()) press(w, "bar_Buttons", "ABORT");
    };
  }

  testing::HttpServer server;
  zrv::test::TempFolder tmp;
  zrv::test::TempFolder work;
  // The keys are made in the work folder while the fixture is being constructed, so work must stay
  // declared above them. SetUp then only asks whether that succeeded.
  zrv::test::MinisignKey trusted{work.path().string(), "trusted"};
  zrv::test::MinisignKey other{work.path().string(), "other"};
  std::string oldTmp, opened;
  int32_t coreBuild = 0;
  int made = 0;
  Ref<cls_AppUpdateTag> installed;
  Ref<frm_DialogUpdate> last;
};

TEST_F(UpdateWizard, TheSearchRoads) {
  // The same build: current, no step.
  publish("/tags/app.xml", "Viewer", 10);
  EXPECT_FALSE(run(steps({})));
  EXPECT_EQ(messages(), std::vector<std::string>{"Ihre Version ist aktuell. Es ist keine neuere Version verf\xFC" "gbar."});

  // Nothing published: the error, then the maker's page declined, and the search offered again.
  zrv::test::DialogUser::reset();
  zrv::test::DialogUser::answerMessages(7);
  // Nothing is put at this path, so fetching the tag fails.
  installed->TAGURL = server.url("/tags/none.xml");
  bool searchAgain = false;
  EXPECT_FALSE(run([&](frm_DialogUpdate& w) {
    click(w, "but_Search");
    // Noted before ABORT: after a failed search the button must be back and the window no longer
    // busy, so the user can try again.
    searchAgain = w.button("but_Search").Visible() && !w.busy();
    press(w, "bar_Buttons", "ABORT");
  }));
  EXPECT_TRUE(searchAgain);
  ASSERT_EQ(messages().size(), 2u);
  // Compares only the beginning, since rfind with position 0 can match nowhere but at the start;
  // the rest of the message is left open.
  EXPECT_EQ(messages()[0].rfind("Es konnten keine Update-Informationen aus dem Internet empfangen werden!", 0), 0u);
  EXPECT_EQ(messages()[1],
            "Wollen Sie jetzt die Website des Herstellers besuchen um das Update eventuell manuell herunterzuladen?");
  // The question was answered with No, so no page may have been opened.
  EXPECT_TRUE(pagesOpened().empty());

  // The core needed and not offered yet.
  zrv::test::DialogUser::reset();
  installed->TAGURL = server.url("/tags/app.xml");
  // The update asks for the installed core build plus 5, while the core tag offers only plus 4:
  // one short, so the search ends with a message instead of a step.
  publish("/tags/app.xml", "Viewer", 11, "", coreBuild + 5);
  publish("/tags/core.xml", "Talvor Rivi Dadudavado", coreBuild + 4);
  EXPECT_FALSE(run(steps({})));
  EXPECT_EQ(messages(), std::vector<std::string>{"Die Version der Talvor Rivi Dadudavado die f\xFCr das Update "
                                                 "ben\xF6tigt werden ist noch nicht offiziell im Internet freigegeben. "
                                                 "Versuchen Sie es in ein paar Tagen erneut!"});
}

TEST_F(UpdateWizard, ThreeStepsNumberedStackedAndInstalledInTurn) {
  // The installed host has build 3 and the application update asks for 4, which the host's tag
  // offers. That makes the interface a step of its own, and this in turn brings in the core.
  auto interfaceTag = make<cls_AppUpdateTag>();
  interfaceTag->NAME = "Host";
  interfaceTag->BUILD = 3;
  interfaceTag->TAGURL = server.url("/tags/host.xml");
  publish("/tags/app.xml", "Viewer", 11, server.url("/files/viewer-setup.exe"), 0, 4);
  // The core is needed by the interface application only.
  publish("/tags/host.xml", "Host", 4, server.url("/files/host_setup.exe"), coreBuild + 1);
  // Offers plus 2 where plus 1 is needed, so the two values can be told apart in the window: the
  // label for the needed core must show the lower one.
  publish("/tags/core.xml", "Talvor Rivi Dadudavado", coreBuild + 2, server.url("/files/core.exe"));
  for (const char* f : {"/files/viewer-setup.exe", "/files/host_setup.exe", "/files/core.exe"}) installer(f, 0, &trusted);
  struct Seen {
    std::string text;
    float top, height;
  };
  std::vector<Seen> frames;
  float searchBottom = 0, heightBefore = 0, heightAfter = 0;
  std::vector<bool> buttonsShown;
  const bool ok = run([&](frm_DialogUpdate& w) {
    // The height is taken before and after the search, because the window grows only once the
    // steps are known.
    heightBefore = w.Height();
    click(w, "but_Search");
    heightAfter = w.Height();
    searchBottom = w.frame("frm_Search").Top() + w.frame("frm_Search").Height();
    for (const char* f : {"frm_Core", "frm_Interface", "frm_Update"})
      frames.push_back({w.frame(f).TEXT(), w.frame(f).Top(), w.frame(f).Height()});
    // Only the first step can be started at this point; each finished step brings up the button of
    // the next, which keeps core, interface and application in that order.
    buttonsShown = {w.button("but_Core").Visible(), w.button("but_Interface").Visible(), w.button("but_Update").Visible()};
    EXPECT_EQ(w.value("lab_CoreNeeded").Caption(), std::to_string(coreBuild + 1));
    EXPECT_EQ(w.value("lab_InterfaceName").Caption(), "Host");
    EXPECT_EQ(w.value("lab_UpdateAvailable").Caption(), "11");
    EXPECT_EQ(w.value("lab_UpdateVersion").Caption(), "10");
    picture(w, "update-three-steps.png");
    click(w, "but_Core");
    EXPECT_TRUE(w.image("img_CoreDone").Visible());
    EXPECT_TRUE(w.button("but_Interface").Visible());
    click(w, "but_Interface");
    EXPECT_TRUE(w.button("but_Update").Visible());
    // The last step also closes the window: there is no ABORT in this function, yet run expects
    // the window to be unloaded.
    click(w, "but_Update");
  }, interfaceTag);
  EXPECT_TRUE(ok);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].text, "2. Talvor Rivi Dadudavado aktualisieren");
  EXPECT_EQ(frames[1].text, "3. Host aktualisieren");
  EXPECT_EQ(frames[2].text, "4. Viewer aktualisieren");
  // Five pixels in twips, at 15 twips to the pixel: 75.
  const float gap = 5 * 15;
  EXPECT_FLOAT_EQ(frames[0].top, searchBottom + gap);
  EXPECT_FLOAT_EQ(frames[1].top, frames[0].top + frames[0].height + gap);
  EXPECT_FLOAT_EQ(frames[2].top, frames[1].top + frames[1].height + gap);
  // The window grows by the distance from the bottom of the search frame to the bottom of the
  // third step, so the three gaps are part of it.
  EXPECT_FLOAT_EQ(heightAfter - heightBefore, frames[2].top + frames[2].height - searchBottom);
  EXPECT_EQ(buttonsShown, (std::vector<bool>{true, false, false}));
  // One line for each of the three installers, so none was skipped or started twice.
  EXPECT_EQ(runs(), 3);
  EXPECT_EQ(messages().back(), kInstalled);
}

// The search is step 1 and steps that are not needed take no number, so the application's frame
// moves up from 4 to 2.
TEST_F(UpdateWizard, WithoutCoreOrInterfaceTheApplicationIsStepTwo) {
  publish("/tags/app.xml", "Viewer", 11, server.url("/files/setup.exe"));
  installer("/files/setup.exe", 0, &trusted);
  std::string text;
  EXPECT_TRUE(run([&](frm_DialogUpdate& w) {
    click(w, "but_Search");
    text = w.frame("frm_Update").TEXT();
    EXPECT_FALSE(w.frame("frm_Core").Visible());
    EXPECT_FALSE(w.frame("frm_Interface").Visible());
    click(w, "but_Update");
  }));
  EXPECT_EQ(text, "2. Viewer aktualisieren");
  EXPECT_EQ(runs(), 1);
}

// Each row breaks one rule and keeps the others, so the refusal can have only one cause: the rows
// for size, checksum and names carry a good signature, and the first two rows fail by signature
// alone. A size of 3 is far below the length of the script.
TEST_F(UpdateWizard, RefusedDownloadsAreRemovedAndNeverStarted) {
  const struct {
    const char* what;
    std::string address;
    int32_t size, crc;
    const zrv::test::MinisignKey* key;
  } cases[] = {
      {"unsigned", "/files/setup.exe", 0, 0, nullptr},
      {"foreign key", "/files/setup.exe", 0, 0, &other},
      {"size", "/files/setup.exe", 3, 0, &trusted},
      {"crc", "/files/setup.exe", 0, 12345, &trusted},
      {"404", "/files/missing.exe", 0, 0, &trusted},
      {"dots", "/files/a..exe", 0, 0, &trusted},
      {"backslash", "/files/a\\b.exe", 0, 0, &trusted},
      {"quote", "/files/a\"b.exe", 0, 0, &trusted},
      {"trailing slash", "/files/", 0, 0, &trusted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zrv::test::DialogUser::reset();
    zrv::test::DialogUser::answerMessages(7);
    auto t = publish("/tags/app.xml", "Viewer", 11, server.url(c.address));
    // The 404 row puts no file on the server, so the download itself fails.
    if (std::string(c.what) != "404") installer(c.address, 0, c.key);
    t->SIZE = c.size;
    t->CRC = c.crc;
    // Size and checksum were set after publish had sent the tag, so it has to be sent again.
    server.put("/tags/app.xml", t->XMLDATA());
    EXPECT_FALSE(run(steps({"but_Update"})));
    // It is the download question, not the install one: the refusal comes before anything is
    // started, which the run count of 0 confirms.
    EXPECT_EQ(messages(), std::vector<std::string>{kDownloadQuestion});
    EXPECT_EQ(runs(), 0);
  }
  // The temporary folder keeps nothing of them.
  std::vector<std::string> left;
  // Searches subfolders too, because TMPDIR points here and a download may have been put in a
  // folder of its own. Only regular files count, so an empty folder left behind does not fail the
  // test.
  for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
    if (e.is_regular_file() && e.path().filename().string().rfind("zrv-resource-cache", 0) != 0)
      left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(UpdateWizard, InstallerVerdictsATakenNameAndTheMakersPage) {
  // A name taken by what cannot be removed: the next free name, still started by its type.
  fs::create_directories(tmp.path() / "setup.exe" / "busy");
  // The download would like to be called setup.exe, but that name is now a folder with content,
  // which deleting a file cannot clear away.
  publish("/tags/app.xml", "Viewer", 11, server.url("/files/setup.exe"));
  installer("/files/setup.exe", 0, &trusted);
  EXPECT_TRUE(run(steps({"but_Update"})));
  EXPECT_EQ(runs(), 1);

  // Exit code 1: not installed; Yes opens the maker's page, a web address.
  zrv::test::DialogUser::reset();
  zrv::test::DialogUser::answerMessages(6);
  // Replaces the script and its signature at the same path; the tag is unchanged, so only the exit
  // code differs from the run before.
  installer("/files/setup.exe", 1, &trusted);
  EXPECT_FALSE(run(steps({"but_Update"})));
  EXPECT_EQ(messages(), std::vector<std::string>{kInstallQuestion});
  // The capital V shows where the page comes from: the published tag ends in /Viewer, the
  // installed one in /viewer.
  EXPECT_EQ(pagesOpened(), std::vector<std::string>{"http://maker.invalid/Viewer"});
  // The count goes on through the whole test: one run from the first part and one here, since an
  // installer ending with 1 has still been started.
  EXPECT_EQ(runs(), 2);

  // An unknown type is not started and does not count as installed; a page that is no web
  // address opens nothing.
  zrv::test::DialogUser::reset();
  zrv::test::DialogUser::answerMessages(6);
  // Without this, pagesOpened would find the page from the part before and the last check would
  // fail.
  fs::remove(opened);
  auto t = publish("/tags/app.xml", "Viewer", 11, server.url("/files/setup.msi"));
  t->UPDATEURL = "file:///etc/passwd";
  server.put("/tags/app.xml", t->XMLDATA());
  // Signed with the trusted key, so the file passes the download checks and only its type stands
  // in the way; hence the install question, and a run count that stays at 2.
  installer("/files/setup.msi", 0, &trusted);
  EXPECT_FALSE(run(steps({"but_Update"})));
  EXPECT_EQ(messages(), std::vector<std::string>{kInstallQuestion});
  EXPECT_EQ(runs(), 2);
  EXPECT_TRUE(pagesOpened().empty());
}

// Runs twice, once with the abort button and once with the close box, since both must stop a
// running download in the same way: the window stays until the download has returned, then closes
// without a question.
TEST_F(UpdateWizard, AbortWhileTheServerTricklesAndTheCloseBoxWhileBusy) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "abort");
    zrv::test::DialogUser::reset();
    zrv::test::DialogUser::answerMessages(6);
    publish("/tags/app.xml", "Viewer", 11, server.url("/trickle"));
    bool stayedWhileBusy = false;
    forms::TestDriver d;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run([&](frm_DialogUpdate& w) {
      click(w, "but_Search");
      // Registered before the click on the update button, because that click does not return while
      // the download runs. The driver acts from within it, as soon as the window is busy and the
      // panel is visible.
      d.when([&] { return w.busy() && w.downloadPanel(2).Visible(); },
             [&] {
               if (closeBox) w.unloadForm(forms::vbFormControlMenu);
               else press(w, "bar_Buttons", "ABORT");
               // Read right after the abort, while the download is still on the stack; unloading
               // the window at this point would pull it away from under the running call.
               stayedWhileBusy = w.loaded();
             },
             1 << 22);
      click(w, "but_Update");
    }));
    // Shows that the condition was met and the action ran; otherwise the abort might never have
    // been tried.
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(stayedWhileBusy) << "the window waits for the download to return";
    // The time limit is what proves that the abort cuts the transfer short and does not just take
    // effect at its end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "the trickle is not waited out";
    EXPECT_EQ(messages(), std::vector<std::string>{}) << "no question after an abort";
    EXPECT_EQ(runs(), 0);
  }
}

TEST_F(UpdateWizard, TheDescriptionIsWrittenBackUnchanged) {
  // The description is static, so this needs no window; the text must equal what the platform's
  // writer makes of it.
  const std::string d = frm_DialogUpdate::description();
  EXPECT_EQ(rewritten(d), d);
}

}  // namespace
}  // namespace zrv::gorvan::test
