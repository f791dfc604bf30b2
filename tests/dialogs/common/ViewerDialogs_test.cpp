// The password change, the text viewer, the XML inspector and the help window: the password
// checks in their order with the messages, fields cleared and the focus; the viewer's toolbar by
// FLAGS; the inspector's tree, caption and resize rule; the help window's buttons page by page,
// commands handed back, the description in the bar, a second load and the close box; pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/cls_XMLTag.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/text/ctl_Editor.h"
#include "controls/text/ctl_Hypertext.h"
#include "dialogs/common/frm_DialogHelp.h"
#include "dialogs/common/frm_DialogPassword.h"
#include "dialogs/common/frm_DialogText.h"
#include "dialogs/common/frm_DialogXMLInspector.h"
#include "platform/Dispatch.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/TreeNodes.h"
#include "platform/forms/TreeView.h"
#include "platform/window/User.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

// The messages the forms show through the dialog front, each closed at once as it comes.
class ViewerDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    stavik::mdl_Dialog::hSetHeadlessUser([this](const ObjectRef& pForm) {
      auto* form = dynamic_cast<forms::Form*>(pForm.get());
      if (form == nullptr || form->Name() != "frm_DialogMessage") return;
      const auto block = std::dynamic_pointer_cast<stavik::cls_Connect>(dispatch::get(pForm, "CONNECT").toObject());
      messages.push_back(block ? block->TEXT()->TEXT : std::string("?"));
      form->unloadForm(forms::vbFormCode);
    });
  }
  void TearDown() override {
    stavik::mdl_Dialog::hSetHeadlessUser(nullptr);
    DialogTest::TearDown();
  }

  // Clicks the bar's button of that ID, as the user does.
  static void pressBar(forms::Form& f, const std::string& barName, kavrin::ctl_CmdBar& bar, const std::string& id) {
    for (const kavrin::CmdBarItem& i : bar.items()) {
      if (i.ID != id) continue;
      forms::TestDriver::clickAt(f.Name() + "." + barName, (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
      return;
    }
    ADD_FAILURE() << "no bar button " << id;
  }

  static Ref<frm_DialogPassword> password(const std::string& current) {
    auto f = make<frm_DialogPassword>();
    f->CONNECT()->DIALOG()->TITLE = "Kennwort";
    f->CONNECT()->TEXT()->TEXT = "Bitte \xE4ndern";
    f->CONNECT()->TEXT()->DEFAULT = current;
    f->CONNECT()->TEXT()->ENTERED = "vorher";
    return f;
  }
  static void fill(frm_DialogPassword& f, const std::string& old, const std::string& neu, const std::string& again) {
    f.txt_Old().setText(old);
    f.txt_New().setText(neu);
    f.txt_Retype().setText(again);
  }
  static std::string focused(forms::Form& f) {
    auto* c = dynamic_cast<forms::Control*>(f.ActiveControl().get());
    return c == nullptr ? std::string() : c->Name();
  }

  std::vector<std::string> messages;
};

constexpr const char* kWrongOld = "Sie haben nicht das richtige, alte Kennwort eingegeben!";
constexpr const char* kNoMatch = "Kennwort und Kennwortwiederholung stimmen nicht \xFC" "berein!";

TEST_F(ViewerDialogs, PasswordWithoutCurrentOneNeedsOnlyAgreeingFields) {
  auto f = password("");
  f->loadForm();
  EXPECT_EQ(f->Width(), 6375);
  EXPECT_EQ(f->Height(), 3105);
  EXPECT_EQ(f->Caption(), "Kennwort");
  EXPECT_EQ(f->lab_Description().Caption(), "Bitte \xE4ndern");
  EXPECT_FALSE(f->txt_Old().Enabled());
  EXPECT_EQ(f->txt_Old().BackColor(), f->BackColor());
  EXPECT_EQ(f->txt_Old().Top(), 1320);
  EXPECT_EQ(f->txt_Retype().Top(), 2220);
  for (forms::TextBox* t : {&f->txt_Old(), &f->txt_New(), &f->txt_Retype()}) {
    EXPECT_EQ(t->PasswordChar(), "h");
    EXPECT_EQ(t->FontName(), "Marlett");
  }
  ASSERT_TRUE(showModal<frm_DialogPassword>(*f, [&](frm_DialogPassword& p) {
    picture(p, "password.png");
    pressBar(p, "ctl_Sidebar", p.ctl_Sidebar(), "OK");
  }));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 1);
  EXPECT_EQ(f->CONNECT()->TEXT()->ENTERED, "") << "both new fields empty is a new password too";
}

TEST_F(ViewerDialogs, PasswordChecksOldThenRepetition) {
  auto f = password("Alt1");
  f->loadForm();
  EXPECT_TRUE(f->txt_Old().Enabled());
  EXPECT_EQ(f->txt_Old().BackColor(), f->txt_New().BackColor());
  ASSERT_TRUE(showModal<frm_DialogPassword>(*f, [&](frm_DialogPassword& p) {
    // Wrong, and differing only in letter case: the old field cleared and focused, the others kept.
    for (const char* wrong : {"falsch", "alt1"}) {
      fill(p, wrong, "Neu", "Neu");
      pressBar(p, "ctl_Sidebar", p.ctl_Sidebar(), "OK");
      EXPECT_EQ(p.txt_Old().Text(), "") << wrong;
      EXPECT_EQ(p.txt_New().Text(), "Neu");
      EXPECT_EQ(p.txt_Retype().Text(), "Neu");
      EXPECT_EQ(focused(p), "txt_Old");
    }
    // Right, repetition different: both new fields cleared, the focus in the new one.
    fill(p, "Alt1", "Neu", "neu");
    pressBar(p, "ctl_Sidebar", p.ctl_Sidebar(), "OK");
    EXPECT_EQ(p.txt_Old().Text(), "Alt1");
    EXPECT_EQ(p.txt_New().Text(), "");
    EXPECT_EQ(p.txt_Retype().Text(), "");
    EXPECT_EQ(focused(p), "txt_New");
    EXPECT_TRUE(p.loaded());
    EXPECT_EQ(p.CONNECT()->TEXT()->ENTERED, "vorher");
    // The new one may equal the old one.
    fill(p, "Alt1", "Alt1", "Alt1");
    pressBar(p, "ctl_Sidebar", p.ctl_Sidebar(), "OK");
  }));
  EXPECT_EQ(messages, (std::vector<std::string>{kWrongOld, kWrongOld, kNoMatch}));
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 1);
  EXPECT_EQ(f->CONNECT()->TEXT()->ENTERED, "Alt1");
}

TEST_F(ViewerDialogs, PasswordAbortAndHelpAfterAFailedCheck) {
  for (const auto& [button, code] : std::vector<std::pair<std::string, int32_t>>{{"ABORT", 2}, {"HELP", 5}}) {
    const std::string id = button;
    auto f = password("alt");
    ASSERT_TRUE(showModal<frm_DialogPassword>(*f, [&](frm_DialogPassword& p) {
      fill(p, "x", "a", "a");
      pressBar(p, "ctl_Sidebar", p.ctl_Sidebar(), "OK");
      pressBar(p, "ctl_Sidebar", p.ctl_Sidebar(), id);
    }));
    EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, code) << id;
    EXPECT_EQ(f->CONNECT()->TEXT()->ENTERED, "vorher") << id;
  }
}

TEST_F(ViewerDialogs, TextViewerShowsTheTextAndTheToolbarByFlags) {
  for (int32_t flags : {0, 1}) {
    auto f = make<frm_DialogText>();
    f->CONNECT()->DIALOG()->TITLE = flags == 0 ? "" : "Protokoll";
    f->CONNECT()->DIALOG()->FLAGS = flags;
    f->CONNECT()->TEXT()->TEXT = "Zeile 1\r\nZeile 2 \xFC";
    f->CONNECT()->DIALOG()->CHOICE = 7;
    ASSERT_TRUE(showModal<frm_DialogText>(*f, [&](frm_DialogText& t) {
      EXPECT_EQ(t.Caption(), flags == 0 ? "" : "Protokoll");
      EXPECT_EQ(t.txt_Editor().ToolbarShow(), flags != 0);
      EXPECT_NE(t.txt_Editor().TEXT().find("Zeile 2 \xFC"), std::string::npos);
      EXPECT_EQ(t.bar_Sidebar().butOk(), true);
      EXPECT_FALSE(t.bar_Sidebar().butAbort() || t.bar_Sidebar().butHelp());
      picture(t, flags == 0 ? "text.png" : "text_toolbar.png");
      pressBar(t, "bar_Sidebar", t.bar_Sidebar(), "OK");
    }));
    EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 7) << "nothing answered";
  }
}

TEST_F(ViewerDialogs, InspectorDrawsTheTagsAndKeepsItsMargins) {
  auto tags = make<stavik::cls_XMLTag>();
  tags->PARSE("<a x=\"1\"><b/></a>");
  auto following = make<stavik::cls_XMLTag>();
  following->PARSE("<c/>");
  tags->setNEXTTAG(following);
  auto f = make<frm_DialogXMLInspector>();
  f->setXML(tags);
  f->TITLE = "";
  f->loadForm();
  f->Show(Variant::missing(), Variant::missing());
  EXPECT_EQ(f->Caption(), "XML-Struktur");
  forms::TreeView& tree = f->tvw_XML();
  EXPECT_EQ(f->img_XML().count(), 4);
  for (const char* key : {"tag.closed", "tag.open", "property", "lt"}) EXPECT_NE(f->img_XML().find(key), nullptr) << key;
  EXPECT_EQ(tree.count(), 4) << "a with its property and b, then c as a root";

  // The tree fills the room left of the bar and above the status strip with its margins.
  f->setWidth(7000);
  f->setHeight(6000);
  EXPECT_FLOAT_EQ(tree.Width(), f->bar_Buttons().Left() - 240);
  EXPECT_FLOAT_EQ(tree.Height(), f->bar_Status().Top() - 240);
  const float width = tree.Width(), height = tree.Height();
  f->setWidth(1500);
  f->setHeight(600);
  EXPECT_FLOAT_EQ(tree.Width(), width) << "too small: the tree stays";
  EXPECT_FLOAT_EQ(tree.Height(), height);
  f->unloadForm();

  // A single tag, a title; Help shows the note and OK closes.
  auto single = make<stavik::cls_XMLTag>();
  single->PARSE("<nur/>");
  auto g = make<frm_DialogXMLInspector>();
  g->setXML(single);
  g->TITLE = "Meine Struktur";
  ASSERT_TRUE(showModal<frm_DialogXMLInspector>(*g, [&](frm_DialogXMLInspector& i) {
    EXPECT_EQ(i.Caption(), "Meine Struktur");
    EXPECT_EQ(i.tvw_XML().count(), 1);
    picture(i, "inspector.png");
    i.barExecute("dialog.help();");
    EXPECT_TRUE(i.loaded());
    i.barExecute("DIALOG.OK();");
  }));
  EXPECT_FALSE(g->loaded());
}

// A help file of three pages; "zwei" links to "drei" through a command the control leaves to its
// window.
class HelpWindow : public ViewerDialogs {
 protected:
  std::string helpFile() {
    const std::string path = (temp.path() / "hilfe.tht").string();
    std::ofstream out(path, std::ios::binary);
    auto page = [](const std::string& id, const std::string& body) {
      return "PAGE " + id + " " + id + " {HIDE+} {HIDE- \"}" + body + "{HIDE- \"};";
    };
    out << page("eins", "Erste Seite") << page("zwei", "Zweite Seite") << page("drei", "Dritte Seite");
    return path;
  }
  Ref<frm_DialogHelp> open(const std::string& file, const std::string& page) {
    auto f = make<frm_DialogHelp>();
    f->CONNECT()->FILE()->NAME = file;
    f->CONNECT()->DIALOG()->MODE = 1;
    f->CONNECT()->DIALOG()->MESSAGE = page;
    f->SHOW(Variant::missing(), Variant::missing());
    dispatch::invoke(f->self(), "Form_Load");
    pump();
    return f;
  }
  static bool backShown(frm_DialogHelp& f) { return f.but_Nav(0).Visible(); }
  static bool nextShown(frm_DialogHelp& f) { return f.but_Nav(2).Visible(); }
  zrv::test::TempFolder temp;
};

TEST_F(HelpWindow, ButtonsFollowThePageAndCommandsComeBack) {
  const std::string file = helpFile();
  auto f = open(file, "eins");
  ASSERT_TRUE(f->loaded());
  EXPECT_FALSE(f->shownModally()) << "the caller runs on";
  EXPECT_TRUE(f->vVisible);
  EXPECT_NE(static_cast<uint32_t>(user::GetWindowLongA(f->hWnd(), user::GWL_EXSTYLE)) & user::WS_EX_TOPMOST, 0u);
  EXPECT_NE(f->Icon(), nullptr);
  auto& h = f->cHyper();
  EXPECT_EQ(h.HYPERTEXT()->ID(), "eins");
  EXPECT_TRUE(same(dispatch::get(f->self(), "cHyper").toObject(), h.self()));
  EXPECT_FALSE(backShown(*f));
  EXPECT_FALSE(nextShown(*f));
  EXPECT_TRUE(f->but_Nav(1).Visible() && f->but_Nav(3).Visible());
  EXPECT_EQ(f->but_Nav(0).Tag(), "NAV.BACK");
  EXPECT_EQ(f->but_Nav(3).TEXT(), "&Index");

  // Right-aligned, 5 pixels apart and from the edge.
  const float gap = DialogForm::pixelsX(5);
  EXPECT_FLOAT_EQ(f->but_Nav(3).Left() + f->but_Nav(3).Width(), f->ScaleWidth() - gap);
  EXPECT_FLOAT_EQ(f->but_Nav(2).Left() + f->but_Nav(2).Width(), f->but_Nav(3).Left() - gap);
  EXPECT_FLOAT_EQ(h.Width(), f->ScaleWidth() - 120);
  EXPECT_FLOAT_EQ(h.Height(), f->ScaleHeight() - f->bar_Buttons().Height() - 120);

  // Two pages on, then back to the middle: both arrows.
  h.letPAGE("zwei");
  // A command the control does not carry out comes back through the window and is run.
  h.HYPERTEXT()->ExecuteEvent.raise("GOTO drei");
  EXPECT_EQ(h.HYPERTEXT()->ID(), "drei");
  EXPECT_TRUE(backShown(*f));
  EXPECT_FALSE(nextShown(*f)) << "the last page";
  forms::TestDriver::click(f->Name() + ".but_Nav(0)");
  EXPECT_EQ(h.HYPERTEXT()->ID(), "zwei");
  EXPECT_TRUE(backShown(*f));
  EXPECT_TRUE(nextShown(*f));
  picture(*f, "help.png");
  // A "NAV." command stays with the control.
  h.HYPERTEXT()->ExecuteEvent.raise("nav.back");
  EXPECT_EQ(h.HYPERTEXT()->ID(), "eins");
  EXPECT_FALSE(backShown(*f));

  // A link's description shows in the bar after one blank.
  h.HYPERTEXT()->DESCRIPTION.raise("Zur zweiten Seite");
  EXPECT_EQ(f->bar_Buttons().TEXT(), " Zur zweiten Seite");

  // A second load with the same file keeps the page.
  h.letPAGE("drei");
  f->Form_Load();
  EXPECT_EQ(h.HYPERTEXT()->ID(), "drei");

  // The close box ends it; the object stays readable.
  forms::TestDriver::close(f->Name());
  EXPECT_FALSE(f->loaded());
  EXPECT_FALSE(f->vVisible);
}

TEST_F(HelpWindow, TheBarsOkAndAbortCloseIt) {
  const std::string file = helpFile();
  for (const char* id : {"OK", "ABORT", "HELP"}) {
    auto f = open(file, "eins");
    pressBar(*f, "bar_Buttons(0)", f->bar_Buttons(), id);
    EXPECT_EQ(f->loaded(), std::string(id) == "HELP") << id;
    EXPECT_EQ(f->vVisible, std::string(id) == "HELP") << id;
    if (f->loaded()) f->unloadForm();
  }
}

}  // namespace
}  // namespace zrv::gorvan::test
