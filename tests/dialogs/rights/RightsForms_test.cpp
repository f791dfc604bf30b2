// The rights forms as the factory makes them: each description reads and writes back to the same
// text, the factory answers the real forms under their names, a rights system whose windows the
// library cannot give raises to the caller, and pictures of the window with both icon sizes and a
// context menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "classlib/tools/mdl_Dialog.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/rights/frm_RSContainerProperties.h"
#include "dialogs/rights/frm_RSContainerSelect.h"
#include "dialogs/rights/frm_RSGroupProperties.h"
#include "dialogs/rights/frm_RSGroupRename.h"
#include "dialogs/rights/frm_RSModuleProperties.h"
#include "dialogs/rights/frm_RSRights.h"
#include "dialogs/rights/frm_RSRightsView.h"
#include "dialogs/rights/frm_RSSelection.h"
#include "dialogs/rights/frm_RSUserClone.h"
#include "dialogs/rights/frm_RSUserProperties.h"
#include "dialogs/rights/frm_RSUserRename.h"
#include "dialogs/rights/frm_RSUserTimes.h"
#include "dialogs/rights/frm_RSValid.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/Menu.h"
#include "platform/window/User.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace zrv::gorvan::test {
namespace {

// Covers the rights dialogs at three depths: their description text alone, the forms loaded one by
// one without being shown, and the rights system window run modally. The class adds nothing to its
// base fixture, which resets the simulated user around each test. Form makers are kept under their
// names, so the test that swaps one puts the old one back before it goes on. In the picture test
// the steps are queued first and run later, while the window is up.
class RightsForms : public RightsWindowTest {};

TEST_F(RightsForms, EachDescriptionRoundTripsToTheSameText) {
  const std::pair<const char*, const char*> designs[] = {
      {"frm_RightSystem", frm_RightSystem::design()},
      {"frm_RSContainerSelect", frm_RSContainerSelect::design()},
      {"frm_RSSelection", frm_RSSelection::design()},
      {"frm_ResourceRightsystem", frm_ResourceRightsystem::design()},
      {"frm_RSContainerProperties", frm_RSContainerProperties::design()},
      {"frm_RSGroupRename", frm_RSGroupRename::design()},
      {"frm_RSGroupProperties", frm_RSGroupProperties::design()},
      {"frm_RSUserProperties", frm_RSUserProperties::design()},
      {"frm_RSModuleProperties", frm_RSModuleProperties::design()},
      {"frm_RSUserClone", frm_RSUserClone::design()},
      {"frm_RSUserRename", frm_RSUserRename::design()},
      {"frm_RSUserTimes", frm_RSUserTimes::design()},
      {"frm_RSValid", frm_RSValid::design()},
      {"frm_RSValidEdit", frm_RSValidEdit::design()},
      {"frm_RSRights", frm_RSRights::design()},
      {"frm_RSRightsView", frm_RSRightsView::design()},
  };
  for (const auto& [name, text] : designs) {
    SCOPED_TRACE(name);
    // The writer ends its lines with CR LF.
    std::string crlf;
    // The designs end their lines with a bare LF, so "a\nb" becomes "a\r\nb" before the
    // comparison. A CR already in a design would be kept and give CR CR LF.
    for (const char* c = text; *c != 0; ++c) crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    const std::string written = forms::writeFormDescription(forms::readFormDescription(text));
    EXPECT_EQ(written, crlf);
    // The second pass starts from the CR LF text, so the reader has to take both line ends and the
    // writer has to reproduce its own output.
    EXPECT_EQ(forms::writeFormDescription(forms::readFormDescription(written)), written);
  }
}

TEST_F(RightsForms, TheFactoryMakesTheRealFormsAndTheirLoadHasNoProblems) {
  auto factory = make<cls_CoreDialog>();
  // The editors need what they edit before they load.
  auto rs = make<stavik::cls_RightSystem>();
  // The container comes first because the group and the user are created under its ID.
  auto k = rs->CONTAINERS()->CREATE("K");
  auto g = rs->GROUPS()->CREATE(k->ID(), "G");
  auto u = rs->USERS()->CREATE(k->ID(), "anna", "pw");
  // The resource form and frm_RSValidEdit, whose descriptions are checked above, are not made
  // here.
  for (const char* name : {"frm_RightSystem", "frm_RSContainerSelect", "frm_RSSelection", "frm_RSContainerProperties",
                           "frm_RSGroupRename", "frm_RSGroupProperties", "frm_RSUserProperties",
                           "frm_RSModuleProperties", "frm_RSUserClone", "frm_RSUserRename", "frm_RSUserTimes",
                           "frm_RSValid", "frm_RSRights", "frm_RSRightsView"}) {
    SCOPED_TRACE(name);
    Variant made = factory->Create(name);
    ASSERT_TRUE(made.isObject());
    // A plain pointer into the object that made holds, so made must stay in scope until unloadForm
    // has run.
    auto* form = dynamic_cast<RightsForm*>(made.objectRef().get());
    ASSERT_NE(form, nullptr) << "the library's own form, not a stand-in";
    const std::string n = name;
    // The members are set by name because the loop knows each form only as a RightsForm.
    if (n == "frm_RSContainerProperties") dispatch::set(made.objectRef(), "vContainer", k);
    if (n == "frm_RSGroupRename" || n == "frm_RSGroupProperties") dispatch::set(made.objectRef(), "vGroup", g);
    if (n == "frm_RSGroupProperties") dispatch::set(made.objectRef(), "vRS", rs);
    // rfind with position 0 is a prefix test: it matches the Properties, Clone and Rename forms of
    // the user. frm_RSUserTimes has the prefix too but takes vTimes instead, and
    // frm_RSModuleProperties lacks it yet edits a user.
    if ((n.rfind("frm_RSUser", 0) == 0 && n != "frm_RSUserTimes") || n == "frm_RSModuleProperties") dispatch::set(made.objectRef(), "vUser", u);
    if (n == "frm_RSUserTimes") dispatch::set(made.objectRef(), "vTimes", u->ACCOUNT()->TIMES());
    form->loadForm();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(form->loadProblems().empty()) << form->loadProblems().front();
    form->unloadForm();
  }
}

// When the library gives no window, the bridge shows its message and the error of the first
// member assignment reaches the caller.
TEST_F(RightsForms, EditAndBrowseWithoutTheirWindowRaise) {
  auto rs = make<stavik::cls_RightSystem>();
  zrv::test::MessageBoxRecorder boxes;
  for (const char* name : {"frm_RightSystem", "frm_RSSelection"}) {
    SCOPED_TRACE(name);
    // Fetched before the swap, as it is needed to restore the registration; the assertion stops
    // the test before a null maker could be put back.
    const FormMaker maker = formMaker(name);
    ASSERT_NE(maker, nullptr);
    // This maker answers a null reference, which stands for a library that has no such window.
    registerForm(name, [] { return ObjectRef(); });
    // Both arms of the conditional must be void, hence the cast on BROWSE. EXPECT_THROW does not
    // leave the test on failure, so the maker below is restored either way.
    EXPECT_THROW(std::string(name) == "frm_RightSystem" ? rs->EDIT() : (void)rs->BROWSE(), Error);
    registerForm(name, maker);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Emptied so that the second name is again compared with one box and not two.
    boxes.boxes.clear();
  }
}

TEST_F(RightsForms, PicturesOfTheWindowWithBothIconSizesAndAContextMenu) {
  RightsBuilder b;
  // Names are looked up with ids.at, which throws for an unknown one, so a parent is built before
  // its children and the accounts before the group that lists them.
  b.container("Firma", "", "company");
  b.container("Vertrieb", "Firma", "users");
  b.container("Technik", "Firma", "options");
  b.container("Archiv", "", "save");
  b.user("anna", "Vertrieb", 0, "pw", "female");
  b.user("bert", "Vertrieb");
  b.user("SYSTEM", "Vertrieb", 3, "pw", "system");
  b.user("dienst", "Vertrieb", 1, "pw", "service");
  b.group("Team", "Vertrieb", {"anna", "bert"});
  // Declared outside the script because one step fills it and a later one checks it.
  std::string defaultItem;
  // The script itself only queues steps and returns before the window is shown. Its captures by
  // reference hold because inWindow comes back only after the steps have run.
  inWindow(b.rs, [&](Session& s) {
    s.clickNode(b.id("Firma"));
    s.clickNode(b.id("Vertrieb"));
    s.clickEntry(b.id("anna"));
    s.then([&] { shot(*s.f, "rights-window-report"); });
    s.then([&] {
      s.f->lst_Element().setView(forms::lvwIcon);
      s.f->lst_Element().Refresh();
      shot(*s.f, "rights-window-icons");
      s.f->lst_Element().setView(forms::lvwSmallIcon);
      s.f->lst_Element().Refresh();
      shot(*s.f, "rights-window-small-icons");
      // Back to the report view, so that the right click queued next meets the list as it was at
      // the start.
      s.f->lst_Element().setView(forms::lvwReport);
    });
    // The list's context menu, its Eigenschaften item the bold default.
    s.then([&] { rwu::clickEntry("frm_RightSystem", b.id("bert"), 1); });
    // "#32768" is the window class of Windows menus, so the step waits until the popup is really
    // on screen. It then runs while the menu is still open.
    s.d.when([] { return rwu::waited(user::FindWindowA("#32768", nullptr) != 0); }, [&] {
      const user::HMENU menu = s.f->menu("mnu_Element").popupHandle();
      // The 1 asks for a position instead of a command ID, and GetMenuItemInfoA below is told the
      // same with its own 1; the two must agree.
      const user::UINT at = user::GetMenuDefaultItem(menu, 1, 0);
      char text[64] = {};
      user::MENUITEMINFOA mi{};
      mi.fMask = user::MIIM_TYPE;
      mi.dwTypeData = text;
      // One less than the buffer, 63 of 64, so the zeroed last byte still ends a long text.
      mi.cch = sizeof text - 1;
      user::GetMenuItemInfoA(menu, at, 1, &mi);
      defaultItem = text;
      // The folder lies beside the test program, whatever the working directory is.
      const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
      std::filesystem::create_directories(dir);
      // The whole screen is saved because the menu is a window of its own and not part of the form
      // that shot takes.
      EXPECT_TRUE(user::saveScreenPng((dir / (user::backend().name() == "headless" ? "rights-window-context-menu.png" : "rights-window-context-menu-sdl.png")).string()));
      // Closes only the menu; the Escape that inWindow queues after the script closes the window.
      user::input::pressKey(user::VK_ESCAPE);
    });
    s.then([&] { EXPECT_EQ(defaultItem, "&Eigenschaften"); });
  });
}

}  // namespace
}  // namespace zrv::gorvan::test
