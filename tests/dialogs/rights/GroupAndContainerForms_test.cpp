// The container dialog and the short group form, opened through their rights-system operations and
// answered through the test driver: what OK writes, what abort and the close box put back,
// and when the rights system counts as changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "classlib/rights/cls_RSContainer.h"
#include "classlib/rights/cls_RSGroup.h"
#include "dialogs/rights/frm_RSContainerProperties.h"
#include "dialogs/rights/frm_RSGroupRename.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/StdControls.h"
#include "platform/window/User.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// Opens the container dialog through EDIT and the short group form through RENAME, acts as the
// user from queued steps while those calls wait, and afterwards compares the objects with what was
// typed or with what was there before. Both calls return true after OK and false after abort or
// the close box. The changed flag is cleared once the data is set up, so its later value comes
// from the window alone: the container dialog sets it on OK, the group form leaves it unset.
// Values visible only in the open window are copied to locals and checked later.
class GroupAndContainerForms : public RightsWindowTest {};

// How the user ends the window.
enum class Ending { Ok, Abort, CloseBox };

// Only the close box uses pForm. The two keys are sent without naming a window, so the one to be
// ended must be the one receiving input.
void endWindow(const std::string& pForm, Ending pEnding) {
  switch (pEnding) {
    case Ending::Ok: rwu::press('o'); break;
    case Ending::Abort: rwu::press('a'); break;
    case Ending::CloseBox: forms::TestDriver::close(pForm); break;
  }
}

// Images count from 1 and those without a key are skipped. An empty result means that no image has
// a key, and the caller stops the test on it.
std::string firstContainerSymbol() {
  auto& list = rightsResources()->img_Containers();
  for (int32_t i = 1; i <= list.count(); ++i) {
    const std::string key = list.image(Variant(i))->Key();
    if (!key.empty()) return key;
  }
  return std::string();
}

TEST_F(GroupAndContainerForms, TheContainerDialogWritesOnOkOnlyAndTakesTheAbortRoadOtherwise) {
  const std::string first = firstContainerSymbol();
  ASSERT_FALSE(first.empty());
  struct Case {
    const char* what;
    // The first three cases start with the lower case "users" while the list shows "USERS"; abort
    // has to leave the stored spelling as it was.
    std::string symbol;  // the container's SYMBOL at opening
    bool edit;           // the user types both texts and picks the second symbol
    Ending ending;
    bool ok;
    std::string name, description, storedSymbol, shownSymbol;
  };
  const std::string firstUpper = upper(first);
  // In the OK case with edits the stored symbol is left empty because the expected key is only
  // known once the second entry has been picked. In the last two cases OK without any input still
  // replaces "" and "nope" by the first symbol.
  const Case cases[] = {
      {"abort after changing all three", "users", true, Ending::Abort, false, "Vertrieb", "Verkauf", "users", "USERS"},
      {"close box", "users", true, Ending::CloseBox, false, "Vertrieb", "Verkauf", "users", "USERS"},
      {"OK keeps the typed texts, the symbol upper case", "users", true, Ending::Ok, true, "", "Neu \xFC", "", "USERS"},
      {"an empty symbol shows the first", "", false, Ending::Ok, true, "Vertrieb", "Verkauf", firstUpper, firstUpper},
      {"an unknown symbol shows the first", "nope", false, Ending::Ok, true, "Vertrieb", "Verkauf", firstUpper,
       firstUpper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RightsBuilder b;
    b.container("Vertrieb", "", c.symbol);
    auto container = b.rs->CONTAINERS()->ITEM(Variant(b.id("Vertrieb")), false);
    container->DESCRIPTION = "Verkauf";
    // Comes after the builder calls and the description, so that a true flag at the end can only
    // stem from the dialog.
    b.rs->letCHANGED(false);
    std::string shown, caption, title, second;
    forms::TestDriver d;
    d.whenModal("frm_RSContainerProperties", [&](forms::Form& f) {
      caption = f.Caption();
      auto& combo = f.control<forms::ImageCombo>("lst_Symbol");
      // Without a chosen entry shown stays empty, and the comparison with the expected symbol
      // fails.
      if (auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(combo.SelectedItem())) shown = chosen->Key();
      EXPECT_EQ(f.control<forms::TextBox>("txt_Name").Text(), "Vertrieb");
      EXPECT_EQ(f.control<forms::TextBox>("txt_Description").Text(), "Verkauf");
      if (c.edit) {
        f.control<forms::TextBox>("txt_Name").setText("");
        f.control<forms::TextBox>("txt_Description").setText("Neu \xFC");
        // Both the selection and the key read below need a second entry, so the step stops here if
        // there is none.
        ASSERT_GE(combo.count(), 2);
        combo.item(Variant(int32_t{2}))->setSelected(true);
        second = combo.item(Variant(int32_t{2}))->Key();
      }
      endWindow("frm_RSContainerProperties", c.ending);
    });
    EXPECT_EQ(container->EDIT(), c.ok);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(caption, "Container bearbeiten");
    EXPECT_EQ(shown, c.shownSymbol);
    EXPECT_EQ(container->NAME, c.name);
    EXPECT_EQ(container->DESCRIPTION, c.description);
    // After an edit ended with OK the container holds the key of the picked entry, otherwise the
    // symbol named in the case.
    EXPECT_EQ(container->SYMBOL, c.edit && c.ok ? second : c.storedSymbol);
    if (c.edit && c.ok) EXPECT_EQ(second, upper(second)) << "entry keys are upper case";
    EXPECT_EQ(b.rs->CHANGED(), c.ok) << "marked changed after OK only";
    EXPECT_EQ(forms::TestDriver::form("frm_RSContainerProperties"), nullptr) << "unloaded";
  }
}

TEST_F(GroupAndContainerForms, HelpLeavesEitherWindowOpenAndUnchanged) {
  RightsBuilder b;
  b.container("Firma");
  const std::string gid = b.group("Team", "Firma");
  auto group = b.rs->GROUPS()->ITEM(Variant(gid), false);
  auto container = b.rs->CONTAINERS()->ITEM(Variant(b.id("Firma")), false);
  for (const char* form : {"frm_RSContainerProperties", "frm_RSGroupRename"}) {
    SCOPED_TRACE(form);
    forms::TestDriver d;
    bool stillOpen = false;
    d.whenModal(form, [](forms::Form&) { rwu::press('h'); });
    // Looks one step after the help key, when a window closed by it would be gone or hidden, and
    // then ends the window with OK.
    d.when([] { return true; },
           [&, form] {
             forms::Form* f = forms::TestDriver::form(form);
             stillOpen = f != nullptr && f->loaded() && f->Visible();
             rwu::press('o');
           });
    // The operation has to match the form the steps wait for; with the wrong one they would never
    // run.
    EXPECT_TRUE(std::string(form) == "frm_RSGroupRename" ? group->RENAME() : container->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(stillOpen);
  }
  EXPECT_EQ(group->NAME, "Team");
  EXPECT_EQ(container->NAME, "Firma");
}

TEST_F(GroupAndContainerForms, TheShortGroupFormWritesNameAndDescriptionOnOkOnly) {
  struct Case {
    Ending ending;
    bool ok;
  };
  for (const Case& c : {Case{Ending::Ok, true}, Case{Ending::Abort, false}, Case{Ending::CloseBox, false}}) {
    SCOPED_TRACE(static_cast<int>(c.ending));
    RightsBuilder b;
    b.container("Firma");
    b.user("anna", "Firma");
    const std::string gid = b.group("Team", "Firma", {"anna"});
    auto group = b.rs->GROUPS()->ITEM(Variant(gid), false);
    group->DESCRIPTION = "alt";
    // Without this, the check at the end could not tell a mark made while building from one made
    // by the form.
    b.rs->letCHANGED(false);
    std::string caption, shownName, shownDescription;
    forms::TestDriver d;
    d.whenModal("frm_RSGroupRename", [&](forms::Form& f) {
      caption = f.Caption();
      shownName = f.control<forms::TextBox>("txt_Name").Text();
      shownDescription = f.control<forms::TextBox>("txt_Description").Text();
      // Members changed behind the form's back go back on abort too: the whole group is restored.
      group->MEMBERS()->CLEAR();
      // The blanks around the name are expected back unchanged, so the form must not trim it.
      f.control<forms::TextBox>("txt_Name").setText(" Neu ");
      f.control<forms::TextBox>("txt_Description").setText("");
      endWindow("frm_RSGroupRename", c.ending);
    });
    EXPECT_EQ(group->RENAME(), c.ok);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(caption, "Gruppe umbenennen");
    EXPECT_EQ(shownName, "Team");
    EXPECT_EQ(shownDescription, "alt");
    EXPECT_EQ(group->NAME, c.ok ? " Neu " : "Team");
    EXPECT_EQ(group->DESCRIPTION, c.ok ? "" : "alt");
    // Starting from one member, anna, the cleared list is kept after OK, while abort and the close
    // box bring her back.
    EXPECT_EQ(group->MEMBERS()->count(), c.ok ? 0 : 1);
    EXPECT_FALSE(b.rs->CHANGED()) << "the short form marks nothing";
  }
}

TEST_F(GroupAndContainerForms, PicturesOfTheContainerDialogWithItsSymbolsOpenAndOfTheShortGroupForm) {
  RightsBuilder b;
  b.container("Vertrieb", "", "users");
  const std::string gid = b.group("Team", "Vertrieb");
  {
    forms::TestDriver d;
    // Taken a loop turn after the window came up, once its text boxes have painted.
    d.whenModal("frm_RSContainerProperties", [](forms::Form&) {});
    d.when([] { return true; },
           [] {
             forms::Form& f = *forms::TestDriver::form("frm_RSContainerProperties");
             shot(f, "rights-container-dialog");
             // Opened in this step and photographed in the next, which gives the list time to
             // appear on the screen.
             f.control<forms::ImageCombo>("lst_Symbol").comboEngine().showDropDown(true);
           });
    // The open list is a window of its own: the screen is taken.
    d.when([] { return true; },
           [&] {
             // The pictures go into a folder beside the test program, found through Linux's /proc,
             // whatever the working directory is.
             const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
             std::filesystem::create_directories(dir);
             // Each kind of window system gets a file name of its own, so one run does not
             // overwrite the other's picture.
             const bool headless = user::backend().name() == "headless";
             EXPECT_TRUE(user::saveScreenPng(
                 (dir / (headless ? "rights-container-dialog-symbols.png" : "rights-container-dialog-symbols-sdl.png"))
                     .string()));
             // The list is closed before the abort key is pressed, so that the key is meant for
             // the dialog.
             forms::TestDriver::form("frm_RSContainerProperties")
                 ->control<forms::ImageCombo>("lst_Symbol")
                 .comboEngine()
                 .showDropDown(false);
             rwu::press('a');
           });
    EXPECT_FALSE(b.rs->CONTAINERS()->ITEM(Variant(b.id("Vertrieb")), false)->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  // The first driver ended with its block, so the group form starts with an empty queue.
  forms::TestDriver d;
  d.whenModal("frm_RSGroupRename", [](forms::Form&) {});
  d.when([] { return true; },
         [] {
           shot(*forms::TestDriver::form("frm_RSGroupRename"), "rights-group-rename");
           rwu::press('a');
         });
  EXPECT_FALSE(b.rs->GROUPS()->ITEM(Variant(gid), false)->RENAME());
  EXPECT_TRUE(d.finished()) << d.failures();
}

}  // namespace
}  // namespace zrv::gorvan::test
