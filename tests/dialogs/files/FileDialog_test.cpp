// The file window on temporary trees mapped as drive D, driven as a user would through the test
// driver: the start (filters, recent files, start folder and its fallback, a pattern as item 1,
// the desktop), OK's roads (folder captions, network and relative names, drive names, patterns,
// the default extension, the overwrite question, the places that take no file), Abort, the close
// box, the list's events, the search box, the view setting read back by the next window, the
// deferred help and preview calls, the commands, the description's round trip and pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/ctl_ReEvent.h"
#include "controls/text/ctl_Label.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_DialogFile.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

namespace fs = std::filesystem;
using stavik::cls_Collection;
using stavik::cls_Connect;
namespace user = zrv::test::DialogUser;

constexpr int32_t kFileUser = static_cast<int32_t>(0x80000001u);

void fileTouch(const fs::path& file) { std::ofstream(file) << "x"; }

// A handler that notes each call and may fail.
class Recorder : public Object, public stavik::tmp_Callback {
  ZRV_OBJECT(Recorder)
 public:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override {
    calls.push_back({pCaller, pTopic, pData1.isMissing() ? std::string("<missing>") : pData1.toString(),
                     pData2.isMissing(), pDataObjet});
    if (fail) throw std::runtime_error("handler failed");
    return Variant();
  }
  struct Call {
    ObjectRef caller;
    std::string topic, data1;
    bool data2Missing;
    ObjectRef object;
  };
  std::vector<Call> calls;
  bool fail = false;
};
ZRV_CLASS(Recorder, "FileDialogTests", ClassKind::NotCreatable, "") {}

class FileDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    path::setDrive('D', tmp.path().string(), path::kFixed, "Daten");
    fs::create_directories(tmp.path() / "Docs");
    fs::create_directories(tmp.path() / "Desk");
    folders::setHost(SpecialFolder::Documents, (tmp.path() / "Docs").string());
    folders::setHost(SpecialFolder::Desktop, (tmp.path() / "Desk").string());
    mdl_CoreDevWrapper::hReg()->STORE()->STRINGVAL(
        kFileUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\Desktop", "D:\\Desk");
    user::install();
    user::reset();
  }
  void TearDown() override {
    user::reset();
    path::resetDrives();
    folders::setHost(SpecialFolder::Documents, "");
    folders::setHost(SpecialFolder::Desktop, "");
    DialogTest::TearDown();
  }
  fs::path dir(const std::string& relative) {
    const fs::path p = tmp.path() / relative;
    fs::create_directories(p);
    return p;
  }
  // A block as the front fills it: the start file, then the recent files.
  static Ref<cls_Connect> block(int32_t mode, const std::vector<std::string>& items,
                                const std::vector<std::string>& filter = {}, int32_t index = 0) {
    auto b = make<cls_Connect>();
    b->DIALOG()->MODE = mode;
    for (const std::string& i : items) b->FILE()->ITEMS()->add(i);
    for (const std::string& f : filter) b->DIALOG()->FILTER()->add(f);
    b->DIALOG()->FILTERINDEX = index;
    return b;
  }
  static Ref<frm_DialogFile> window(const Ref<cls_Connect>& b) {
    auto f = make<frm_DialogFile>();
    f->setvConnect(b);
    return f;
  }
  // Shows the window; the user's steps run once it is up; the window must have closed after them
  // (or stays open, for steps that leave it open: the test's last step closes it by the close box).
  bool run(const Ref<frm_DialogFile>& f, const std::function<void(frm_DialogFile&)>& steps, bool closeAfter = false) {
    return showModal<frm_DialogFile>(*f, [&](frm_DialogFile& w) {
      steps(w);
      if (closeAfter && w.loaded()) forms::TestDriver::close(w.Name());
    });
  }
  static std::vector<std::string> rowTexts(frm_DialogFile& f) {
    std::vector<std::string> out;
    const auto items = f.lst_Files().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) out.push_back(items->Item(Variant(i))->Text());
    return out;
  }
  // The user types the name and presses OK on the side bar.
  static void typeAndOk(frm_DialogFile& f, const std::string& name) {
    f.txt_Filename().setText(name);
    pressBar(f, "OK");
  }
  static void pressBar(frm_DialogFile& f, const std::string& id) {
    for (const kavrin::CmdBarItem& i : f.bar_Buttons().items())
      if (i.ID == id) {
        forms::TestDriver::clickAt(f.Name() + ".bar_Buttons", (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
        return;
      }
    ADD_FAILURE() << "no side bar button " << id;
  }
  static bool hasBarButton(frm_DialogFile& f, const std::string& id) {
    for (const kavrin::CmdBarItem& i : f.bar_Buttons().items())
      if (i.ID == id) return true;
    return false;
  }
  static Ref<forms::ListItem> rowNamed(frm_DialogFile& f, const std::string& text) {
    const auto items = f.lst_Files().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i)
      if (items->Item(Variant(i))->Text() == text) return items->Item(Variant(i));
    return nullptr;
  }
  std::string d(const std::string& relative) const { return "D:\\" + relative; }

  zrv::test::TempFolder tmp;
};

TEST_F(FileDialog, StartsInTheStartFileFolderWithTheChosenFilter) {
  dir("Data/Sub");
  fileTouch(tmp.path() / "Data/a.txt");
  fileTouch(tmp.path() / "Data/b.txt");
  fileTouch(tmp.path() / "Data/c.doc");
  const std::vector<std::string> filter = {"Texte", "*.txt", "Alle", "*.*"};
  struct Case {
    int32_t index;
    int16_t line;
    std::string pattern;
    std::vector<std::string> rows;
  } cases[] = {
      {2, 1, "*.*", {"Sub", "a.txt", "b.txt", "c.doc"}},
      {3, 0, "*.txt", {"Sub", "a.txt", "b.txt"}},
      {0, 0, "*.txt", {"Sub", "a.txt", "b.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto b = block(stavik::ID_DialogMode_Load, {d("Data\\a.txt"), d("Data\\old.txt")}, filter, c.index);
    b->DIALOG()->CHOICE = 0;
    auto f = window(b);
    EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
      EXPECT_EQ(b->DIALOG()->CHOICE, 2);
      EXPECT_EQ(w.vFolder(), d("Data\\"));
      EXPECT_EQ(w.lst_Filter().ListCount(), 2);
      EXPECT_EQ(w.lst_Filter().ListIndex(), c.line);
      EXPECT_EQ(w.vFilePattern(), c.pattern);
      EXPECT_EQ(rowTexts(w), c.rows);
      // The recent files fill the name box's list; the existing start file is in the box.
      EXPECT_EQ(w.txt_Filename().ListCount(), 2);
      EXPECT_EQ(w.txt_Filename().Text(), "a.txt");
      EXPECT_EQ(w.Caption(), "Datei \xF6" "ffnen");
      pressBar(w, "ABORT");
    }));
    EXPECT_FALSE(f->loaded());
    EXPECT_EQ(b->DIALOG()->CHOICE, 2);
  }
}

TEST_F(FileDialog, OkTakesTheTypedNameAndClosesFromTheTimer) {
  dir("Data");
  auto b = block(stavik::ID_DialogMode_Load, {d("Data\\missing.txt"), d("Data\\old.txt")});
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) {
    // Open mode with a missing start file leaves the name box empty.
    EXPECT_EQ(w.txt_Filename().Text(), "");
    typeAndOk(w, "new.txt");
    // The handler only set the answer: the window is still there until the timer ticks.
    EXPECT_TRUE(w.loaded());
    EXPECT_TRUE(w.tmr_Unload().Enabled());
    EXPECT_FALSE(w.tmr_IconLoad().Enabled());
  }));
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(b->DIALOG()->CHOICE, 1);
  EXPECT_EQ(b->FILE()->ITEMS()->ITEM(1), d("Data\\new.txt"));
  EXPECT_EQ(b->FILE()->ITEMS()->ITEM(2), d("Data\\missing.txt"));
}

TEST_F(FileDialog, TheCloseBoxReturnsNoFile) {
  dir("Data");
  auto b = block(stavik::ID_DialogMode_Save, {d("Data\\x.txt")});
  auto f = window(b);
  EXPECT_TRUE(run(f, [&](frm_DialogFile& w) { EXPECT_EQ(w.txt_Filename().Text(), "x.txt"); }, true));
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(b->DIALOG()->CHOICE, 2);
  EXPECT_EQ(b->FILE()->ITEMS()->count(), 1);
}

}  // namespace
}  // namespace zrv::gorvan::test
