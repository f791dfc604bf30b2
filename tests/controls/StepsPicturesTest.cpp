// Pictures of the tab and step controls for a person to look at (written beside the test program,
// in pictures/): the side bar with a selected, an unselected and a separator slot; the step tabs
// with their highlight on a wizard form; the MDI strip with an active and inactive tabs and their
// crosses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/text/ctl_MDITabs.h"
#include "controls/text/ctl_StepTabs.h"
#include "controls/text/ctl_Steps.h"
#include "platform/forms/Form.h"
#include "platform/forms/MdiForm.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {

// The host's global object for the MDI strip: the thread's forms.
class StepsPicturesHost : public Object {
  ZRV_OBJECT(StepsPicturesHost)
 public:
  ObjectRef Forms() { return forms::formsObject(); }
};
// Registers Forms by name, so the strip can reach it on a plain object reference without knowing
// this class.
ZRV_CLASS(StepsPicturesHost, "ZRV_KavrinTest", ClassKind::Creatable, "") { c.get("Forms", &StepsPicturesHost::Forms); }

namespace {

// Follows the Linux link to the running program, so the folder does not depend on the working
// directory. An existing folder is fine; a failure to read the link or create the folder throws
// and fails the test.
std::string stepsPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class StepsPictures : public ControlTest {
 protected:
  // Takes the picture after pending work is done: the first pump handles what the test caused, the
  // tick lets timed work run, the second pump handles what that tick queued.
  void snap(const std::string& formName, const std::string& file) {
    pump();
    tick();
    pump();
    const std::string path = stepsPictureFolder() + file;
    // A failed assertion leaves this helper but not the calling test. Nothing compares the image;
    // the size check just catches a file that is nearly empty.
    ASSERT_TRUE(forms::TestDriver::snapshot(formName, path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
};

TEST_F(StepsPictures, TheSideBarWithItsThreeKindsOfSlot) {
  auto f = make<forms::Form>(std::string(R"(ZRVFORM 1
Begin Form frmSideBar
  Width = 5400
  Height = 5400
  Begin ZRV_Kavrin.ctl_Steps cat_Folder
    Width = 1500
  End
End
)"));
  f->show();
  auto& bar = f->control<ctl_Steps>("cat_Folder");
  bar.Categories()->CREATE("DESKTOP:\\", "Desktop", "Ico\\20\\Computer\\Signs\\New.ico", "Der Desktop");
  // The separator is an entry like the others and counts in the numbering, so the 3 passed to
  // CatChange below means "Favoriten".
  bar.Categories()->CREATE("", "-");
  bar.Categories()->CREATE("FAVORITES:\\", "Favoriten", "Ico\\20\\Computer\\Signs\\Ok.ico", "Favoriten");
  bar.Categories()->CREATE("USER:\\", "Eigene Dateien", "Ico\\20\\Computer\\Signs\\Help.ico", "Eigene Dateien");
  // The buttons are built from the list first; the selection then applies to the finished slots.
  bar.CatUpdate();
  bar.CatChange(3);
  snap("frmSideBar", "sidebar.png");
}

TEST_F(StepsPictures, StepTabsWithTheHighlightOnAWizard) {
  auto f = make<forms::Form>(std::string(R"(ZRVFORM 1
Begin Form frmStepWizard
  Width = 8400
  Height = 5400
  Begin ZRV_Kavrin.ctl_StepTabs tab_Steps
    Left = 0
    Top = 0
    Width = 2400
    Height = 4800
  End
  Begin ZRV_Kavrin.ctl_Header ctl_CatHeader
    Left = 2400
    Top = 0
    Width = 5800
    Height = 1155
  End
  Begin Frame frm_Cat(1)
    Caption = "Seite 1"
  End
  Begin Frame frm_Cat(2)
    Caption = "Seite 2"
  End
  Begin Frame frm_Cat(3)
    Caption = "Seite 3"
  End
End
)"));
  f->show();
  auto& tabs = f->control<ctl_StepTabs>("tab_Steps");
  tabs.TABS()->CREATE("Start", "", "Willkommen", "Was der Assistent tut", "Ico\\20\\Computer\\Signs\\Help.ico");
  tabs.TABS()->CREATE("Wahl", "", "Auswahl", "Was eingerichtet wird", "Ico\\20\\Computer\\Signs\\Ok.ico");
  tabs.TABS()->CREATE("Ende", "", "Fertig", "Zusammenfassung", "Ico\\20\\Computer\\Signs\\Next.ico");
  tabs.UPDATE();
  // The rebuild selects step 1, so the middle step is chosen to show the highlight with an
  // unselected row above and below it.
  tabs.SELECTION(Variant(int32_t{2}));
  snap("frmStepWizard", "steptabs.png");
}

TEST_F(StepsPictures, TheMdiStripWithActiveAndInactiveTabs) {
  auto frame = make<forms::MDIForm>(std::string(R"(ZRVFORM 1
Begin MDIForm frmMdiPicture
  Caption = "Dokumente"
  Width = 9000
  Height = 5400
  Begin ZRV_Kavrin.ctl_MDITabs tabs_Docs
    Align = 1
    Height = 450
  End
End
)"));
  frame->show();
  // Holds a reference to each document until the test ends, beyond the loop variable that created
  // it.
  std::vector<Ref<forms::Form>> docs;
  for (const char* caption : {"Brief an Anna", "Rechnung 2026", "Notizen"}) {
    auto d = make<forms::Form>("ZRVFORM 1\nBegin Form docPicture\n  Caption = \"" + std::string(caption) +
                               "\"\n  MDIChild = True\n  Width = 4500\n  Height = 3000\nEnd\n");
    d->show();
    docs.push_back(d);
  }
  auto& tabs = frame->control<ctl_MDITabs>("tabs_Docs");
  // The strip learns of the open documents through this object, so it must be set before UPDATE
  // builds the list of children.
  tabs.setMDIGLOBAL(make<StepsPicturesHost>());
  tabs.UPDATE();
  pump();
  // The children count from 1. The second gets a different icon, so that the tabs can be told
  // apart in the picture.
  for (int32_t i = 1; i <= tabs.CHILDREN()->COUNT(); ++i)
    tabs.CHILDREN()->CHILDINDEX(i)->ICON = i == 2 ? "Ico\\20\\Computer\\Signs\\Help.ico" : "Ico\\20\\Computer\\Signs\\Ok.ico";
  // Index 1 is the second document here, since the vector counts from 0.
  frame->activateChild(docs[1].get());
  pump();
  // The icons were changed after UPDATE, so the strip is drawn again before the snapshot.
  tabs.REDRAW();
  snap("frmMdiPicture", "mditabs.png");
  // Closed explicitly while docs still holds the child forms.
  frame->unloadForm();
}

}  // namespace
}  // namespace zrv::kavrin::test
