// The confirmation windows of both synchronisations: the rows of the eight lists in their order
// with keys, captions and tags, the write-back of unchecked rows (the last entry fills the hole),
// the question with and without its "NICHT" part, the error for a plan with nothing checked, the
// abort and close box that change nothing, the help text, the OK script in lower case, the
// descriptions' round trip and pictures of both windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/transfers/frm_DialogFileSyncConfirm.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/sync/SyncWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

using stavik::cls_Collection;

// Keeps the order given. The position matters, since the window numbers its rows by it: "u2" in
// {"u1", "u2"} gets the row key "UP|2" when the list holds the uploads.
Ref<cls_Collection> listOf(std::vector<std::string> pItems) {
  auto c = make<cls_Collection>();
  for (const auto& i : pItems) c->add(i);
  return c;
}

// The tests fill a window's lists before it loads, work on its rows by key, and then compare the
// lists and the OK field with what they expect. The profile chooses between the local and the FTP
// window, both of the same class.
class SyncConfirmWindow : public SyncWindowTest {
 protected:
  // Gives each of the eight lists its own empty collection, so a test can add to one directly or
  // replace it with listOf. The loop runs over the addresses of the members, because a loop over
  // copies would leave the window's own fields unset.
  Ref<frm_DialogFileSyncConfirm> window(const SyncConfirmProfile& pProfile = kLocalSyncConfirm) {
    auto w = make<frm_DialogFileSyncConfirm>(pProfile);
    for (auto* l : {&w->vLocalDeltree, &w->vRemoteDeltree, &w->vLocalDelete, &w->vRemoteDelete, &w->vLocalMake,
                    &w->vRemoteMake, &w->vDownloads, &w->vUploads})
      *l = make<cls_Collection>();
    return w;
  }
  // Flattens each row to one string of key, caption, path, "+" or "-" for the check mark, and the
  // tag if it has one, as in "UP|1 Datei hochladen same.txt + UP". One comparison then covers
  // order and content together. The list items count from 1.
  static std::vector<std::string> rows(frm_DialogFileSyncConfirm& w) {
    std::vector<std::string> out;
    const auto items = w.lst_Actions().ListItemsObject();
    for (int32_t i = 1; i <= items->Count(); ++i) {
      const auto item = items->Item(Variant(i));
      out.push_back(item->Key() + " " + item->Text() + " " + item->SubItems(1) + (item->Checked() ? " +" : " -") +
                    (item->Tag().isEmpty() ? "" : " " + item->Tag().toString()));
    }
    return out;
  }
  // Finds the row by its key and not by its place in the window, so "UP|2" is the second upload
  // however many rows of other lists stand above it.
  static void uncheck(frm_DialogFileSyncConfirm& w, const std::string& pKey) {
    w.lst_Actions().ListItemsObject()->Item(Variant(pKey))->setChecked(false);
  }
  // The user's answers, in order: nothing on the window itself, then each message box's button.
  static void answers(std::initializer_list<int32_t> pCodes) {
    zrv::test::DialogUser::answer([](forms::Form&, stavik::cls_Connect&) {});
    // The tests use 6 for Yes, 7 for No and 1 for OK. The codes are queued in the order in which
    // the boxes will appear.
    for (int32_t code : pCodes) zrv::test::DialogUser::choose(code);
  }
  // Used together with the message count: a driver step should go on only when the box has been
  // shown and is gone again.
  static bool noMessageOpen() { return forms::TestDriver::form("frm_DialogMessage") == nullptr; }
  // Presses a sidebar button by its access letter, as the user does.
  static void press(char pLetter) { forms::TestDriver::keys(std::string("%") + pLetter); }
};

// The lists are filled in a different order from the expected rows: the upload is added first but
// comes fifth. Numbers restart at 1 in each list, and an empty list adds no row.
TEST_F(SyncConfirmWindow, TheRowsFollowTheEightListsInTheirOrderAllChecked) {
  auto w = window();
  w->vUploads->add("C:\\a\\up.txt");
  w->vLocalDelete->add("C:\\a\\x.txt");
  w->vLocalDelete->add("C:\\a\\y.txt");
  w->vRemoteMake->add("D:\\b\\neu\\");
  w->vDownloads->add("C:\\a\\down.txt");
  w->vLocalDeltree->add("C:\\a\\alt\\");
  w->loadForm();
  // The umlauts are written as single bytes, \xF6 for the o umlaut, and these rows end at "+"
  // because the local window leaves the tag empty.
  EXPECT_EQ(rows(*w), (std::vector<std::string>{
                          "DL|1 Lokale Datei l\xF6schen C:\\a\\x.txt +",
                          "DL|2 Lokale Datei l\xF6schen C:\\a\\y.txt +",
                          "DTL|1 Lokalen Ordner l\xF6schen C:\\a\\alt\\ +",
                          "MMR|1 Remote Ordner erstellen D:\\b\\neu\\ +",
                          "UP|1 Datei hochladen C:\\a\\up.txt +",
                          "DOWN|1 Datei herunterladen C:\\a\\down.txt +",
                      }));
  EXPECT_EQ(w->Caption(), "Geplante Aktionen best\xE4tigen");
  EXPECT_TRUE(w->lst_Actions().Checkboxes());
  w->unloadForm();

  // The FTP window tags each row with its code; the same text in two lists is two rows.
  auto f = window(kFtpSyncConfirm);
  f->vUploads->add("same.txt");
  f->vDownloads->add("same.txt");
  f->loadForm();
  // Both rows have number 1 and the same text, so only the prefix keeps their keys apart.
  EXPECT_EQ(rows(*f), (std::vector<std::string>{"UP|1 Datei hochladen same.txt + UP",
                                                "DOWN|1 Datei herunterladen same.txt + DOWN"}));
  EXPECT_EQ(f->Name(), "frm_InternetFTPConfirm");
  f->unloadForm();
}

// Removing "u2" from u1, u2, u3, u4 moves the last entry, "u4", into second place and shortens the
// list, which gives u1, u4, u3. The order of the remaining entries is therefore not kept.
TEST_F(SyncConfirmWindow, UncheckingTheSecondOfFourLeavesTheFirstTheFourthAndTheThird) {
  auto w = window();
  w->vUploads = listOf({"u1", "u2", "u3", "u4"});
  w->vLocalDelete = listOf({"d1"});
  answers({6});
  showModal<frm_DialogFileSyncConfirm>(*w, [&](frm_DialogFileSyncConfirm&) {
    uncheck(*w, "UP|2");
    press('o');
  });
  // The window has unloaded by now, but the Ref still holds the object, so its result and lists
  // can be read.
  EXPECT_TRUE(w->OK);
  EXPECT_FALSE(w->loaded());
  EXPECT_EQ(w->vUploads->items(), (std::vector<std::string>{"u1", "u4", "u3"}));
  EXPECT_EQ(w->vLocalDelete->items(), std::vector<std::string>{"d1"});
  ASSERT_EQ(messages().size(), 1u);
  // The counts run over all lists: four uploads and one deletion make five rows, of which one is
  // unchecked.
  EXPECT_EQ(messages()[0],
            "Beginnen?: Wenn Sie fortfahren werden 4 Aktionen ausgef\xFChrt und 1 Aktionen werden NICHT ausgef\xFChrt, "
            "da sie von Ihnen deselektiert wurden. Wollen Sie jetzt mit der Synchronisation beginnen?");
}

// Three uploads and one remote folder give the 4 in the question. With no row unchecked, no entry
// is moved, so the lists also keep their order.
TEST_F(SyncConfirmWindow, AllCheckedAsksWithoutTheNichtPartAndKeepsEveryList) {
  auto w = window(kFtpSyncConfirm);
  w->vUploads = listOf({"a", "b", "c"});
  w->vRemoteDeltree = listOf({"old/"});
  answers({6});
  showModal<frm_DialogFileSyncConfirm>(*w, [&](frm_DialogFileSyncConfirm&) { press('o'); });
  EXPECT_TRUE(w->OK);
  EXPECT_EQ(w->vUploads->items(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(w->vRemoteDeltree->items(), std::vector<std::string>{"old/"});
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0],
            "Beginnen?: Wenn Sie fortfahren werden 4 Aktionen ausgef\xFChrt. Wollen Sie jetzt mit der Synchronisation "
            "beginnen?");
}

TEST_F(SyncConfirmWindow, NothingCheckedIsRefusedUntilOneRowIsCheckedAgain) {
  auto w = window();
  w->vLocalMake = listOf({"m1", "m2"});
  w->vRemoteDelete = listOf({"r1"});
  // The first code closes the error box for a plan with nothing checked, the second answers Yes to
  // the question after the second OK.
  answers({1, 6});
  forms::TestDriver d;
  d.whenModal("frm_DialogFileSyncConfirm", [&](forms::Form&) {
    for (const char* key : {"MKL|1", "MKL|2", "DR|1"}) uncheck(*w, key);
    press('o');
  });
  // Waits until the error box is gone while the window is still loaded, which shows that the
  // refusal did not close it.
  d.when([&] { return w->loaded() && messages().size() == 1 && noMessageOpen(); },
         [&] {
           pump();
           EXPECT_TRUE(w->Visible());
           // The space bar on the selected row checks it again.
           forms::ListView& list = w->lst_Actions();
           list.SetFocus();
           list.ListItemsObject()->Item(Variant(std::string("MKL|2")))->setSelected(true);
           forms::TestDriver::keys(" ");
           press('o');
         });
  d.when([&] { return !w->loaded(); }, [] {}, 200);
  w->SHOW(Variant(int16_t{1}), Variant::missing());
  d.run(50);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(w->OK);
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Sie m\xFCssen zumindest eine Aktion ausf\xFChren lassen!"), std::string::npos) << shown[0];
  // Of the three rows only "MKL|2" is checked again, hence 1 and 2.
  EXPECT_NE(shown[1].find("werden 1 Aktionen ausgef\xFChrt und 2 Aktionen werden NICHT"), std::string::npos) << shown[1];
  EXPECT_EQ(w->vLocalMake->items(), std::vector<std::string>{"m2"});
  // A list whose rows are all unchecked ends up empty, but the collection itself is still there.
  EXPECT_EQ(w->vRemoteDelete->count(), 0);
}

// Unchecked rows are taken out of the lists only after Yes. Here "UP|1" is unchecked and OK
// pressed, yet "u1" must still be there after No and the abort.
TEST_F(SyncConfirmWindow, TheQuestionAnsweredNoAbortAndTheCloseBoxLeaveTheListsAsTheyWere) {
  auto w = window();
  w->vUploads = listOf({"u1", "u2", "u3"});
  forms::TestDriver d;
  answers({7});
  d.whenModal("frm_DialogFileSyncConfirm", [&](forms::Form&) {
    uncheck(*w, "UP|1");
    press('o');
  });
  // No leaves the window open, so it takes a second step to abort it. The step waits for the box
  // to go, so that the key is meant for the window.
  d.when([&] { return w->loaded() && messages().size() == 1 && noMessageOpen(); }, [&] { press('a'); });
  d.when([&] { return !w->loaded(); }, [] {}, 200);
  w->SHOW(Variant(int16_t{1}), Variant::missing());
  d.run(50);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_FALSE(w->OK);
  EXPECT_EQ(w->vUploads->items(), (std::vector<std::string>{"u1", "u2", "u3"}));

  auto c = window();
  c->vDownloads = listOf({"x", "y"});
  // No answers are queued for this window, and the row unchecked before closing must stay in its
  // list.
  showModal<frm_DialogFileSyncConfirm>(*c, [&](frm_DialogFileSyncConfirm&) {
    uncheck(*c, "DOWN|1");
    forms::TestDriver::close("frm_DialogFileSyncConfirm");
  });
  EXPECT_FALSE(c->OK);
  EXPECT_EQ(c->vDownloads->items(), (std::vector<std::string>{"x", "y"}));
}

// Calls the scripts directly instead of pressing buttons. Help and NEXT must leave the window
// loaded, while OK in lower case must close it with a result of True.
TEST_F(SyncConfirmWindow, TheScriptsInAnyCaseAndTheHelpTexts) {
  auto w = window();
  w->vUploads = listOf({"u1"});
  w->show(false);
  w->command("dialog.help();");
  w->command("DIALOG.NEXT();");
  EXPECT_TRUE(w->loaded());
  w->command("dialog.ok();");
  EXPECT_TRUE(w->OK);
  EXPECT_FALSE(w->loaded());
  const auto& shown = zrv::test::DialogUser::shown();
  ASSERT_GE(shown.size(), 1u);
  // The quick help comes first, with the window's text; the help form is the dialog front's.
  std::string help;
  // Not every form shown need have a block, so it is checked before its text is read. If several
  // texts match, the last one is kept.
  for (const auto& s : shown)
    if (s.block && s.block->TEXT()->TEXT.find("abzugleichen") != std::string::npos) help = s.block->TEXT()->TEXT;
  EXPECT_NE(help.find("die beiden Ordner abzugleichen"), std::string::npos) << help;
  // A find result of 0 means that the text begins with this sentence. The FTP text is read from
  // the profile, without opening a window.
  EXPECT_EQ(std::string(kFtpSyncConfirm.help).find("Das Programm hat festgestellt, welche Aktionen notwendig sind um "
                                                   "den FTP-Server mit dem lokalen Ordner abzugleichen."),
            0u);
}

TEST_F(SyncConfirmWindow, TheDescriptionsRoundTripAndBothWindowsArePictured) {
  for (const SyncConfirmProfile* p : {&kLocalSyncConfirm, &kFtpSyncConfirm}) {
    const std::string written = forms::writeFormDescription(forms::readFormDescription(hSyncConfirmDesign(*p)));
    // Compares the first writing with a second one made from it, not with the design text, so a
    // mere difference in layout from the design does not fail the test.
    EXPECT_EQ(forms::writeFormDescription(forms::readFormDescription(written)), written) << p->name;
    // Creates the window by its name, so both profile names must lead to the same class. This path
    // does not go through window(), so the lists are set here.
    const ObjectRef made = make<cls_CoreDialog>()->Create(p->name).toObject();
    auto* w = dynamic_cast<frm_DialogFileSyncConfirm*>(made.get());
    ASSERT_NE(w, nullptr) << p->name;
    for (auto* l : {&w->vLocalDeltree, &w->vRemoteDeltree, &w->vLocalDelete, &w->vRemoteDelete, &w->vLocalMake,
                    &w->vRemoteMake, &w->vDownloads, &w->vUploads})
      *l = make<cls_Collection>();
    w->vLocalDelete->add("C:\\Daten\\alt.txt");
    w->vRemoteMake->add("D:\\Sicherung\\Neu\\");
    w->vUploads->add("C:\\Daten\\Bericht.doc");
    w->vUploads->add("C:\\Daten\\Tabelle.xls");
    w->show(false);
    // One row is unchecked so that the picture shows both states of the check box.
    w->lst_Actions().ListItemsObject()->Item(Variant(std::string("UP|2")))->setChecked(false);
    EXPECT_EQ(w->ScaleWidth(), 10050);
    EXPECT_EQ(w->ScaleHeight(), 5460);
    EXPECT_TRUE(w->bar_Buttons().butOk() && w->bar_Buttons().butAbort() && w->bar_Buttons().butHelp());
    EXPECT_EQ(w->control<forms::Label>("Label1").Caption(), p->explanation);
    pump();
    picture(*w, std::string(p->name) + ".png");
    // Unloads the window before the next profile's window is made.
    w->unloadForm();
  }
}

}  // namespace
}  // namespace zrv::gorvan::test
