// The engine object under the names the program calls, its window drawn headless, its pictures,
// and the error policy through the dialog front's forms.
#include "update/cls_CoreUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/SzddPack.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/support/Minisign.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/update/Nginx.h"
#include "tests/update/TestFiles.h"
#include "tests/update/ServiceMarker.h"
#include "update/UpdateSettings.h"
#include "update/frm_DialogUpdate.h"
#include "update/frm_ResourceIcons.h"
#include "update/mdl_API.h"
#include "tests/support/DialogUser.h"

namespace zrv::pellor {
namespace {

namespace fs = std::filesystem;
using test_files::kMachine;
using test_files::put;
using test_files::slurp;

// The texts of the message boxes shown since the last reset.
std::vector<std::string> shownTexts() {
  std::vector<std::string> texts;
  for (const auto& f : zrv::test::DialogUser::shown()) texts.push_back(f.block->TEXT()->TEXT);
  return texts;
}

TEST(CoreUpdateIcons, KeysSizesAndTheOkRule) {
  auto icons = frm_ResourceIcons::current();
  // Case, folder, extension and a leading blank do not count in an icon name, and "OK" stands for
  // the key "yes". Sizes 0, 1 and 2 choose the lists of 16, 20 and 32 pixels, and the larger 7
  // falls to the last one too.
  struct Case {
    std::string icon;
    int16_t size;
    forms::ImageList* list;
    std::string key;  // "" for Nothing
  } cases[] = {
      {"OK", 2, &icons->img_Icons32(), "yes"},
      {"QUESTION", 0, &icons->img_Icons16(), ""},
      {"QUESTION", 1, &icons->img_Icons20(), "question"},
      {"Ico\\32\\Computer\\Signs\\Critical.ico", 2, &icons->img_Icons32(), "critical"},
      {" stop.ico", 0, &icons->img_Icons16(), "stop"},
      {"Ok.ico", 1, &icons->img_Icons20(), "yes"},
      {"lt", 7, &icons->img_Icons32(), "lt"},
      {"update", 0, &icons->img_Icons16(), ""},
      {"", 2, &icons->img_Icons32(), ""},
  };
  for (const Case& c : cases) {
    const Ref<draw::StdPicture> picture = mdl_API::hGetIcon(c.icon, c.size);
    if (c.key.empty()) {
      EXPECT_EQ(picture, nullptr) << c.icon;
      continue;
    }
    ASSERT_NE(picture, nullptr) << c.icon;
    // Compared as objects and not by their pixels: the icon handed out must be the very picture
    // the list holds.
    EXPECT_EQ(ObjectRef(picture), c.list->image(Variant(c.key))->Picture()) << c.icon;
  }
  // The smallest list holds far fewer pictures than the other two. A name can therefore have an
  // icon at size 1 and none at size 0, as QUESTION does above.
  EXPECT_EQ(icons->img_Icons16().count(), 6);
  EXPECT_EQ(icons->img_Icons20().count(), 30);
  EXPECT_EQ(icons->img_Icons32().count(), 30);
}

// Creates the engine object by its registered name, as a caller without the C++ type would, and
// collects exit codes and trace lines in the fixture.
class CoreUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
    // The cast gives null when the created object is of another class. The ASSERT then ends SetUp,
    // and the test body is not run.
    core = std::dynamic_pointer_cast<cls_CoreUpdate>(ClassRegistry::instance().create("ZRV_Pellor.cls_CoreUpdate"));
    ASSERT_NE(core, nullptr);
    core->onEnd = [this](int32_t code) { ended = code; };
    core->trace = [this](const std::string& line) { trace.push_back(line); };
  }
  void TearDown() override {
    // Released here, while the scratch registry and the members its handlers write to still exist.
    core.reset();
    zrv::test::DialogUser::reset();
  }
  std::string png(const std::string& name) {
    fs::create_directories(ZRV_UPDATE_SCREENSHOTS);
    return (fs::path(ZRV_UPDATE_SCREENSHOTS) / name).string();
  }

  test::ScratchRegistry registry;
  Ref<cls_CoreUpdate> core;
  int ended = -1;
  std::vector<std::string> trace;
};

TEST_F(CoreUpdate, MembersByNameAndTheService) {
  ObjectRef o = core;
  // The packed name is the file name with its last character replaced by an underscore.
  EXPECT_EQ(dispatch::invoke(o, "hPackFile", "ZRV_Stavik.dll").toString(), "ZRV_Stavik.dl_");
  std::string data = "123456789";
  // Passed as a reference to the string, which therefore has to outlive the call.
  std::vector<Variant> args{Variant::ref(data)};
  // The nine digits are the customary check input for CRCs. 65256 is 0xFEE8 and fits in 16 bits,
  // so despite its name the method does not return the usual CRC-32.
  EXPECT_EQ(dispatch::call(o, "CRC32", CallKind::Method, args).toLong(), 65256);
  EXPECT_EQ(core->SERVICE->NAME(), "ZRV_PELLOR");
  EXPECT_EQ(core->SERVICE->DISPLAYNAME(), "Talvor Rivi Dadudavado Update");
  EXPECT_TRUE(core->SERVICE->INTERACTIVE());
  // Settings go through the machine hive on every get.
  EXPECT_EQ(dispatch::invoke(o, "MODE").toLong(), 0);
  // Nothing is stored yet, so these are the defaults.
  EXPECT_EQ(dispatch::invoke(o, "INTERVAL").toLong(), 60);
  EXPECT_TRUE(dispatch::invoke(o, "STARTCHECK").toBool());
  std::vector<Variant> two{Variant(int32_t{2})};
  dispatch::call(o, "MODE", CallKind::Let, two);
  // Set through the object and read through UpdateSettings, then the other way round below:
  // neither side may keep a value of its own.
  EXPECT_EQ(UpdateSettings::mode(), 2);
  UpdateSettings::letFolderUpdate("C:\\Share\\");
  EXPECT_EQ(dispatch::invoke(o, "FOLDERUPDATE").toString(), "C:\\Share\\");
  // The core folder defaults to the system folder, the resources to the class library's folder.
  const EngineFolders folders = core->targetFolders();
  // No path is stored at this point, so the core folder falls back to the system folder.
  EXPECT_EQ(folders.core, folders.system);
  EXPECT_EQ(folders.system.back(), '/');
  make<stavik::cls_RegistryStore>()->STRINGVAL(kMachine, "Software\\Talvor\\Core\\Path", "C:\\Core");
  make<stavik::cls_RegistryStore>()->STRINGVAL(kMachine, "Software\\Talvor\\Core\\PathResources", "C:\\Res\\");
  // The stored path has no closing backslash and gets one, while the resource path below already
  // ends in one and stays as it is. The folders are worked out anew at each call, so no new object
  // is needed.
  EXPECT_EQ(core->targetFolders().core, path::toHost("C:\\Core\\"));
  EXPECT_EQ(core->targetFolders().resource, path::toHost("C:\\Res\\"));
}

TEST_F(CoreUpdate, WindowFollowsTheGuiMethodsAndIsIdleWhileHidden) {
  core->GUISTEPS("A", "B", "", "");
  // Called before the window is shown: the calls are dropped and not saved for later, as the empty
  // caption shows. The steps have to be given again after GUISHOW.
  core->GUIPROGRESS("", 1, 2);
  EXPECT_EQ(core->form(), nullptr);
  EXPECT_EQ(core->window().rows()[0].caption, "");
  core->GUISHOW();
  ASSERT_NE(core->form(), nullptr);
  frm_DialogUpdate& f = *core->form();
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(f.Caption(), "Talvor Rivi Dadudavado Update");
  EXPECT_EQ(f.lab_Action().Caption(), "- - -");
  EXPECT_FALSE(f.bar_Checksum().Visible());
  core->GUISTEPS("A", "B", "", "");
  core->GUISTEPCUR(1);
  // Marks the earlier step as done after step 1 became current. Step 1 must keep its marker, so
  // the two calls do not depend on each other's order.
  core->GUISTEPOK(0);
  core->GUIACTION("Lade", false);
  // 5 of 3 is more than the whole and is cut to "3 von 3" with a full bar. The empty text makes
  // the window build the caption from the numbers.
  core->GUIPROGRESS("", 5, 3);
  EXPECT_EQ(f.lab_Step(0).Caption(), "A");
  EXPECT_TRUE(f.lab_Step(1).Visible());
  // Steps 2 and 3 were given empty captions, which hides their label and marker.
  EXPECT_FALSE(f.lab_Step(2).Visible());
  EXPECT_FALSE(f.shp_Step(3).Visible());
  EXPECT_TRUE(f.pic_StepOK(0).Visible());
  EXPECT_TRUE(f.pic_StepCur(1).Visible());
  EXPECT_FALSE(f.shp_Step(1).Visible());
  EXPECT_EQ(f.lab_Action().Caption(), "Lade");
  EXPECT_EQ(f.lab_Progress().Caption(), "3 von 3");
  EXPECT_EQ(f.bar_Progress().Value(), f.bar_Progress().Max());
  // -1 stands for the current step, here 1. Its failed picture takes the place of the current one.
  core->GUISTEPABORT(-1);
  EXPECT_TRUE(f.Image1(1).Visible());
  EXPECT_FALSE(f.pic_StepCur(1).Visible());
  core->GUIHIDE();
  // The form is let go when the window is hidden, so the reference f must not be used from here
  // on. The current step is kept outside the form and can still be read.
  EXPECT_EQ(core->form(), nullptr);
  EXPECT_EQ(core->window().current(), 1);
}

TEST_F(CoreUpdate, ChecksumBarFollowsEveryThousandBytes) {
  std::string data(4500, 'x');
  // Gives the reference value without a window, so the same call with the bar shown can be checked
  // for an unchanged result.
  EXPECT_EQ(core->CRC32(data), crc(data));  // hidden: no bar
  core->GUISHOW();
  std::vector<float> seen;
  bool shownWhileRunning = true;
  // The window's own pump is kept and called first, so the replacement only watches and the usual
  // work goes on.
  const auto inner = core->window().pump;
  core->window().pump = [&] {
    inner();
    if (!core->window().checksumVisible()) return;
    seen.push_back(core->form()->bar_Checksum().Value());
    // Joined with && over all rounds, so a single round with a hidden bar or a wrong maximum makes
    // the test fail.
    shownWhileRunning = shownWhileRunning && core->form()->bar_Checksum().Visible() &&
                        core->form()->bar_Checksum().Max() == 4500.0f;
  };
  EXPECT_EQ(core->CRC32(data), crc(data));
  // 4500 bytes give a step at each full thousand and a last one at the end, so the bar reaches its
  // maximum even when the length is no multiple of 1000.
  EXPECT_EQ(seen, (std::vector<float>{1000, 2000, 3000, 4000, 4500}));
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_FALSE(core->form()->bar_Checksum().Visible());
  EXPECT_EQ(core->form()->bar_Checksum().Value(), 0.0f);
}

// Every marker state (pending, current, done, failed) and both bars, drawn headless.
TEST_F(CoreUpdate, WindowInEveryMarkerStateToPng) {
  core->GUISHOW();
  core->GUISTEPS("Suche nach aktuelleren Dateien im Web", "Laden aktuellere Dateien herunter", "Installiere Dateien",
                 "Aufr\xE4umen");
  // Steps 0, 1 and 2 become done, current and failed. Step 3 is left untouched and stays pending,
  // so one picture holds all four markers.
  core->GUISTEPOK(0);
  core->GUISTEPCUR(1);
  core->GUISTEPABORT(2);
  core->GUIACTION("Lade ZRV_Stavik.dll herunter...", false);
  core->GUIPROGRESS("1,5 MB von 3 MB", 1.5, 3);
  // Stands at 400 of 1000 and is not finished, so the bar is still visible when the picture is
  // taken.
  core->window().checksumStart(1000);
  core->window().checksumAt(400);
  const std::string file = png("update-window-headless.png");
  ASSERT_TRUE(forms::TestDriver::snapshot("frm_DialogUpdate", file));
  // Only shows that a picture of some size was written; what it looks like is left to the eye.
  EXPECT_GT(fs::file_size(file), 1000u);
  std::cout << "update window: " << file << "\n";
}

// The checksum bar comes and goes beside the progress bar: afterwards the window looks as before.
TEST_F(CoreUpdate, HidingTheChecksumBarLeavesTheWindowAsItWas) {
  core->GUISHOW();
  core->GUIPROGRESS("", 1, 3);
  // Lets the loop finish painting before it reads the pixels. It uses EXPECT because ASSERT cannot
  // be used in a function that returns a value.
  auto picture = [&] {
    for (int i = 0; i < 10; ++i) EventLoop::current().yield();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(user::captureWindow(core->form()->window(), pixels, width, height));
    return pixels;
  };
  const std::vector<uint32_t> before = picture();
  // 3000 bytes are enough for the bar to appear and advance. All pixels are compared, so anything
  // it left behind would be noticed.
  std::string data(3000, 'c');
  core->CRC32(data);
  EXPECT_EQ(picture(), before);
}

TEST_F(CoreUpdate, ErrorMessagePolicyThroughTheDialogFront) {
  // The texts are the full list of dialogs expected, so an empty list means that none may appear.
  // An ended of -1 means the program goes on.
  struct Case {
    bool manual, isService, silent;
    std::vector<std::string> texts;
    int ended;
  } cases[] = {
      {true, false, false, {"kaputt", "Das Update wurde abgebrochen."}, 1},
      // Headless, a service never has a desktop: it retries quietly, silent or not.
      {false, true, false, {}, -1},
      {false, true, true, {}, -1},
      // A run that is neither manual nor the service (a script) ends at once, without dialogs.
      {false, false, false, {}, 1},
  };
  for (const Case& c : cases) {
    // The same engine object serves all rows, so shown dialogs, exit code and the three flags are
    // set afresh each time.
    zrv::test::DialogUser::reset();
    ended = -1;
    core->MANUAL = c.manual;
    markAsService(*core, c.isService);
    core->letSILENT(c.silent);
    core->ERRORMSG("kaputt");
    EXPECT_EQ(shownTexts(), c.texts) << c.manual << c.isService << c.silent;
    EXPECT_EQ(ended, c.ended) << c.manual << c.isService << c.silent;
  }
}

// Adds a local web server with signed update files and empty target folders, so that a whole run
// can go from listing to installed file.
class CoreUpdateServer : public CoreUpdate {
 protected:
  void SetUp() override {
    CoreUpdate::SetUp();
    key_ = std::make_unique<test::MinisignKey>(keys_.path().string(), "maker");
    ASSERT_TRUE(key_->ok());
    // Makes the key created for this test the trusted one, so the signatures written by publish
    // are accepted.
    make<stavik::cls_RegistryStore>()->STRINGVAL(kMachine, "Software\\Talvor\\Core\\Signature\\TrustedPublicKey",
                                                  key_->publicKeyLine());
    server_ = std::make_unique<test::Nginx>(www_.path().string());
    ASSERT_TRUE(server_->running());
    for (const char* f : {"system", "core", "resource"}) fs::create_directories(root_.path() / f);
    // The folders end in a slash, like those targetFolders returns. They replace the real ones, so
    // the run writes only below the temporary folder.
    core->folders = EngineFolders{root_.file("system/"), root_.file("core/"), root_.file("resource/")};
    UpdateSettings::letServer(server_->base());
  }
  // Puts one file on the server and returns its line for the listing. notes.txt becomes
  // corert/notes.tx_ beside corert/notes.txt.minisig, both in lower case, while the listing keeps
  // the name as given.
  std::string publish(const std::string& name, const std::string& data) {
    std::string lower = name;
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    put(www_.file("corert/" + packedName(lower)), stavik::szdd::pack(data, 'x'));
    put(sign_.file(name), data);
    // The signature covers the unpacked data, and so do SIZE and CRC in the returned line. The
    // packed file's own size is not listed.
    EXPECT_TRUE(key_->sign(sign_.file(name)));
    fs::copy_file(sign_.file(name) + ".minisig", www_.file("corert/" + lower + ".minisig"),
                  fs::copy_options::overwrite_existing);
    return "<FILE SRC=\"" + name + "\" PRODUCTVERSION=\"1.0.0\" DATE=\"2026-01-01\" SIZE=\"" +
           std::to_string(data.size()) + "\" CRC=\"" + std::to_string(crc(data)) + "\"/>";
  }

  // Members are destroyed in reverse order, so the server declared last stops before the folder it
  // serves is removed.
  test::TempFolder keys_, www_, sign_, root_;
  std::unique_ptr<test::MinisignKey> key_;
  std::unique_ptr<test::Nginx> server_;
};

TEST_F(CoreUpdateServer, ManualRunShowsTheWindowAsksAndInstalls) {
  const std::string data(30000, 'd');
  put(www_.file("corert/corert.xml"), "<CORERT>" + publish("notes.txt", data) + "</CORERT>");
  bool checksumShown = false;
  bool hourglassWhileChecking = false;
  bool downloadStep = false;
  const auto inner = core->window().pump;
  core->window().pump = [&] {
    inner();
    frm_DialogUpdate& f = *core->form();
    // The window is gone once CHECK returns, so what it showed has to be noted while the run
    // pumps. Once true, this flag stays true.
    checksumShown = checksumShown || f.bar_Checksum().Visible();
    if (f.bar_Checksum().Visible()) hourglassWhileChecking = forms::screenObject()->MousePointer() == 11;
    downloadStep = downloadStep || (f.pic_StepOK(0).Visible() && f.pic_StepCur(1).Visible());
  };
  // The question is answered with its first button (Yes); the pointer it showed is kept.
  int16_t pointerWhileAsked = -1;
  zrv::test::DialogUser::answer(
      [&](forms::Form&, stavik::cls_Connect&) { pointerWhileAsked = forms::screenObject()->MousePointer(); });
  // Runs from the search to the closing message before it returns, so the dialog handler and the
  // pump above must already be set.
  core->CHECK(true);
  EXPECT_EQ(core->lastResult(), RunResult::Updated);
  EXPECT_EQ(slurp(root_.file("core/notes.txt")), data);
  EXPECT_TRUE(checksumShown);
  EXPECT_TRUE(downloadStep);
  EXPECT_EQ(core->form(), nullptr);
  // Without a packed size in the listing a file counts as half its size, before and after it arrived.
  EXPECT_EQ(core->DOWNLOADTOTAL, 15000);
  EXPECT_EQ(core->DOWNLOADCURRENT, core->DOWNLOADTOTAL);
  const std::vector<std::string> texts = shownTexts();
  ASSERT_EQ(texts.size(), 3u);
  // rfind with position 0 tests whether the text begins with the sentence; what follows it is not
  // compared.
  EXPECT_EQ(texts[0].rfind("Es wurde ein Update der Talvor Rivi Dadudavado gefunden.", 0), 0u) << texts[0];
  EXPECT_EQ(texts[2], "Rivi Dadudavado wurden aktualisiert");
  // The hourglass while the run works, the default pointer while it asks and afterwards.
  EXPECT_EQ(pointerWhileAsked, 0);
  EXPECT_EQ(hourglassWhileChecking, true);
  EXPECT_EQ(forms::screenObject()->MousePointer(), 0);
  // A successful run does not end the program.
  EXPECT_EQ(ended, -1);
  // A tampered file: the failed mark, the error, "abgebrochen" and the end with code 1.
  fs::last_write_time(root_.file("core/notes.txt"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  // Writing renews the file's time, which is why it is set back again on the next line.
  put(root_.file("core/notes.txt"), "old");
  fs::last_write_time(root_.file("core/notes.txt"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  // Same length as before but different content, while listing and signature still describe the
  // old data. The size alone would not give the change away.
  put(www_.file("corert/notes.tx_"), stavik::szdd::pack(std::string(30000, 'e'), 'x'));
  zrv::test::DialogUser::reset();
  bool failedShown = false;
  // 6 is the Windows code for Yes and answers the question whether to update. The handler after it
  // is for the next dialog, the error message.
  zrv::test::DialogUser::choose(6);
  zrv::test::DialogUser::answer([&](forms::Form&, stavik::cls_Connect&) {
    // Checked while the error is on screen, since the window goes away with the end of the run.
    // The mark is on step 1, the download.
    failedShown = core->form() && core->form()->Image1(1).Visible();
    for (int i = 0; i < 10; ++i) EventLoop::current().yield();
    forms::TestDriver::snapshot("frm_DialogUpdate", png("update-window-failed-headless.png"));
  });
  core->CHECK(true);
  EXPECT_EQ(core->lastResult(), RunResult::Failed);
  EXPECT_TRUE(failedShown);
  EXPECT_EQ(ended, 1);
  // The installed file still holds its old content: the rejected download did not replace it.
  EXPECT_EQ(slurp(root_.file("core/notes.txt")), "old");
}

}  // namespace
}  // namespace zrv::pellor
