// The MDI tab list as a table of lookups (free slots, reuse, positions and handles, the most
// recent window with an injected clock), and the tab strip on an MDI form with document windows
// tagged "TOP", "NO", "BORDER" and plain: take-over, fitting, painting order, clicks, the cross,
// drags, windows that vanish, the strip window's activation and re-entry during ADDCHILD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classlib/resources/cls_Resource.h"
#include "classlib/ui/cls_StepTab.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/text/cls_MDITabsChildren.h"
#include "controls/text/ctl_MDITabs.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/Form.h"
#include "platform/forms/MdiForm.h"
#include "platform/window/Constants.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {

// The host's global object: Forms is the thread's loaded forms, less the ones a test made vanish
// (a window gone without its Unload).
class MdiTabsHost : public Object {
  ZRV_OBJECT(MdiTabsHost)
 public:
  ObjectRef Forms();
  std::vector<ObjectRef> gone;
};

// The collection that Forms() hands out. Item counts from 0, so the last valid Index is Count - 1;
// at() throws for anything beyond it, and for a negative Index too, because the cast turns that
// into a huge one.
class MdiTabsHostForms : public Object {
  ZRV_OBJECT(MdiTabsHostForms)
 public:
  std::vector<ObjectRef> forms;
  int32_t Count() const { return static_cast<int32_t>(forms.size()); }
  ObjectRef Item(int32_t Index) const { return forms.at(static_cast<size_t>(Index)); }
};

// Builds a new list at each call, in the order of loadedForms(), so a caller holds a snapshot: a
// window put into gone afterwards drops out only at the next call. The form itself stays loaded,
// and no Unload runs for it.
ObjectRef MdiTabsHost::Forms() {
  auto list = make<MdiTabsHostForms>();
  for (forms::Form* f : forms::loadedForms()) {
    const ObjectRef o = f->self();
    if (std::none_of(gone.begin(), gone.end(), [&](const ObjectRef& g) { return same(g, o); })) list->forms.push_back(o);
  }
  return list;
}

// The host's type exists only in this test, so the strip can reach Forms, Count and Item only
// through the names registered here. Renaming one in these tables cuts the strip off from it.
ZRV_CLASS(MdiTabsHost, "ZRV_KavrinTest", ClassKind::Creatable, "") { c.get("Forms", &MdiTabsHost::Forms); }
ZRV_CLASS(MdiTabsHostForms, "ZRV_KavrinTest", ClassKind::Creatable, "") {
  c.get("Count", &MdiTabsHostForms::Count);
  c.method("Item", &MdiTabsHostForms::Item, {"Index"});
}

namespace {

// Joins the form's description as text. The name, tag and caption go in exactly as given, the last
// two between quotes, and extra lands just before End, so it must bring its own line breaks. The
// form is only created; the caller loads or shows it.
Ref<forms::Form> mdiDoc(const std::string& name, const std::string& tag, const std::string& caption,
                        const std::string& extra = "") {
  return make<forms::Form>("ZRVFORM 1\nBegin Form " + name + "\n  Caption = \"" + caption +
                           "\"\n  MDIChild = True\n  Tag = \"" + tag + "\"\n  Width = 4500\n  Height = 3000\n" + extra +
                           "End\n");
}

// ---- the list -----------------------------------------------------------------------------------

class MdiTabEntries : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The lambda reads now at each clock call, so a test moves time by assigning to the field,
    // with no new source.
    clock::setSource({[this] { return Date{now}; }, {}});
  }
  void TearDown() override {
    // The source holds this, so it has to go before the fixture is destroyed; a later clock read
    // would otherwise reach a dead object.
    clock::resetSource();
    ControlTest::TearDown();
  }
  // Plain forms, loaded, named one to three.
  Ref<forms::Form> plain(const std::string& name) {
    // Loaded but not shown, so a window counts as never activated until the test calls show().
    auto f = make<forms::Form>("ZRVFORM 1\nBegin Form " + name + "\n  Caption = \"" + name + "\"\nEnd\n");
    f->loadForm();
    return f;
  }
  // A date serial in days: .5 is noon, and adding 1.0 / 86400 moves the clock on by one second.
  double now = 46000.5;
};

// An entry has a slot and a position, and the two part once a window goes. Unloading docTwo leaves
// slot 2 in place but inactive, so docThree stays in slot 3 while its position falls from 3 to 2.
// COUNT and CHILDINDEX go by position; slot() and the result of FIND go by slot.
TEST_F(MdiTabEntries, FreeSlotsAreSkippedAndReused) {
  auto list = make<cls_MDITabsChildren>();
  EXPECT_EQ(list->COUNT(), 0);
  EXPECT_FALSE(list->CHILDINDEX(1));
  EXPECT_FALSE(list->MOSTRECENT());
  EXPECT_EQ(list->FREECHILD(), 1);
  // Starts again with a new list, so that nothing FREECHILD did to the first one can shift the
  // slot numbers checked below.
  list = make<cls_MDITabsChildren>();

  std::vector<Ref<forms::Form>> forms{plain("docOne"), plain("docTwo"), plain("docThree")};
  const ObjectRef icon = mdl_GlobalExtern::hResource()->ITEM("Ico\\32\\Computer\\Signs\\OK.ico", 0, true, true).toObject();
  forms[1]->setIcon(icon);
  for (auto& f : forms) list->Create(f->self());
  ASSERT_EQ(list->COUNT(), 3);
  ASSERT_TRUE(list->slot(2)->ICONPIC) << "the window's icon is copied";
  EXPECT_FALSE(same(list->slot(2)->ICONPIC, icon)) << "into a picture of its own";
  EXPECT_EQ(list->slot(2)->CAPTION, "docTwo");
  EXPECT_EQ(list->slot(2)->NAME, "docTwo");
  EXPECT_EQ(list->slot(2)->hwnd, forms[1]->hWnd());
  EXPECT_EQ(list->slot(2)->TYPENAME, forms[1]->typeName());
  EXPECT_EQ(list->slot(2)->ICON, "");
  // Read while the window is still open, so that the table below can look up a handle that was
  // once valid and must now give 0.
  const int32_t goneHandle = forms[1]->hWnd();
  forms[1]->unloadForm();
  EXPECT_TRUE(list->slot(2)->INACTIVE) << "the window's Unload frees its entry";
  EXPECT_FALSE(list->slot(2)->WINDOW());

  // The kind of key decides the match: a number is a handle or a position, a string is a name in
  // which case counts, an object is the window itself. With docTwo gone, position 2 gives slot 3,
  // and position 3 is past COUNT and gives 0. Slot 0 stands for not found, and EXISTS and CHILD
  // have to agree with it.
  struct Lookup {
    Variant key;
    int32_t slot;
  } lookups[] = {
      {Variant(forms[2]->hWnd()), 3}, {Variant(int32_t{2}), 3},  {Variant(int32_t{1}), 1},
      {Variant(goneHandle), 0},       {Variant("docTwo"), 0},    {Variant(ObjectRef(forms[1]->self())), 0},
      {Variant("docthree"), 0},       {Variant("docThree"), 3},  {Variant(ObjectRef(forms[0]->self())), 1},
      {Variant(int32_t{3}), 0},
  };
  EXPECT_EQ(list->COUNT(), 2);
  EXPECT_TRUE(same(list->CHILDINDEX(2), list->slot(3)));
  for (const Lookup& l : lookups) {
    EXPECT_EQ(list->FIND(l.key), l.slot) << l.key.toString();
    EXPECT_EQ(list->EXISTS(l.key), l.slot != 0) << l.key.toString();
    EXPECT_EQ(same(list->CHILD(l.key), l.slot ? list->slot(l.slot) : nullptr), true) << l.key.toString();
  }

  // The next window takes the free slot: its tab is the second, and it keeps the old time.
  list->slot(2)->LASTACTIVATED = Date{1234};
  auto fourth = plain("docFour");
  list->Create(fourth->self());
  // upperBound counts slots, used or free: docFour went into slot 2, so it stays at 3 instead of
  // growing to 4.
  EXPECT_EQ(list->upperBound(), 3);
  EXPECT_EQ(list->FIND(Variant("docFour")), 2);
  EXPECT_EQ(list->slot(2)->LASTACTIVATED.serial, 1234);
  EXPECT_FALSE(list->Create(fourth->self())) << "Create answers Nothing";
}

TEST_F(MdiTabEntries, TheMostRecentWindowTiesToTheLowerSlot) {
  auto list = make<cls_MDITabsChildren>();
  std::vector<Ref<forms::Form>> forms{plain("docOne"), plain("docTwo"), plain("docThree")};
  for (auto& f : forms) list->Create(f->self());
  EXPECT_TRUE(same(list->MOSTRECENT(), list->slot(1))) << "never activated: the first";
  // Activations within one second tie; a later second wins.
  now = 46000.5;
  // Both windows are shown at the same clock value, so slots 2 and 3 carry equal times. Slot 1 was
  // never shown and stays behind both.
  forms[2]->show();
  forms[1]->show();
  EXPECT_EQ(list->slot(2)->LASTACTIVATED.serial, list->slot(3)->LASTACTIVATED.serial);
  EXPECT_TRUE(same(list->MOSTRECENT(), list->slot(2)));
  now += 1.0 / 86400;
  // Hiding and showing docThree activates it again, now one second later, which is enough for slot
  // 3 to pass slot 2.
  forms[2]->Hide();
  forms[2]->show();
  EXPECT_TRUE(same(list->MOSTRECENT(), list->slot(3)));
  // The comparison with 0 is exact, so the stored serial times 86400 must come out as a whole
  // number, here 46000.5 * 86400 + 1 = 3974443201.
  EXPECT_EQ(std::fmod(list->slot(3)->LASTACTIVATED.serial * 86400, 1.0), 0) << "whole seconds";
}

// The same object meets two rules: the entry's setter refuses what is not a form with error 13,
// while Create goes on without an error and keeps an entry that has a type name but no window.
TEST_F(MdiTabEntries, AWindowIsAFormAndCreateSkipsWhatAnObjectLacks) {
  auto entry = make<cls_MDITabsChild>();
  try {
    entry->setWINDOW(make<stavik::cls_StepTab>());
    // FAIL() returns from the test and throws nothing by default, so the handler below sees only
    // the setter's error.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 13);
  }
  auto list = make<cls_MDITabsChildren>();
  list->Create(make<stavik::cls_StepTab>());
  ASSERT_EQ(list->COUNT(), 1);
  EXPECT_FALSE(list->slot(1)->WINDOW());
  EXPECT_EQ(list->slot(1)->TYPENAME, "cls_StepTab");
}

// ---- the strip ----------------------------------------------------------------------------------

constexpr const char* kMdiFrame = R"(ZRVFORM 1
Begin MDIForm frmMdi
  Caption = "Dokumente"
  Width = 9000
  Height = 6750
  Begin ZRV_Kavrin.ctl_MDITabs tabs_Docs
    Align = 1
    Height = 450
  End
End
)";

// Each test starts with a shown MDI form that carries the strip and has no document windows. The
// host is made but not handed over, because the strip leaves the windows alone until setMDIGLOBAL;
// a test can therefore open its windows first. docs holds a reference to every window opened
// through open().
class MdiTabsStrip : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    host = make<MdiTabsHost>();
    frame = make<forms::MDIForm>(std::string(kMdiFrame));
    frame->show();
    pump();
  }
  void TearDown() override {
    // A test may have changed the frame's state, and an Error from unloading it must not keep the
    // base class's TearDown from running.
    try {
      frame->unloadForm();
    } catch (const Error&) {
    }
    ControlTest::TearDown();
  }
  ctl_MDITabs& tabs() { return frame->control<ctl_MDITabs>("tabs_Docs"); }
  Ref<forms::Form> open(const std::string& name, const std::string& tag, const std::string& caption) {
    auto f = mdiDoc(name, tag, caption);
    f->show();
    pump();
    docs.push_back(f);
    return f;
  }
  // The centre of the link with that target, in the strip's pixels.
  std::pair<float, float> at(const std::string& target) {
    // A tab's Target is its window's handle as text, and its cross has the same text after
    // "close:". The height is fixed at 10 pixels, below the tabs' upper edges at 3 and 5. A
    // missing target records a failure and gives 0, 0, and the test runs on.
    for (const LinkArea& l : tabs().links())
      if (l.Target == target) return {static_cast<float>(l.StartX + l.EndX) / 2, 10.0f};
    ADD_FAILURE() << "no link " << target;
    return {0, 0};
  }
  // Looks the link up afresh for each press, since a repaint can move the tabs, and pumps
  // afterwards so that queued work is done before the test checks the result.
  void press(const std::string& target) {
    const auto [x, y] = at(target);
    tabs().UserControl_MouseDown(1, 0, x, y);
    pump();
  }
  std::string activeName() {
    const ObjectRef a = frame->ActiveForm();
    // With no active document there is no object to ask for a name, so a marker text is given that
    // matches no window used here.
    return a ? dispatch::get(a, "Name").toString() : std::string("-none-");
  }

  Ref<MdiTabsHost> host;
  Ref<forms::MDIForm> frame;
  std::vector<Ref<forms::Form>> docs;
};

TEST_F(MdiTabsStrip, NothingHappensBeforeTheGlobalObjectIsKnown) {
  auto a = open("docA", "", "Eins");
  tabs().UPDATE();
  EXPECT_EQ(tabs().CHILDREN()->COUNT(), 0);
  EXPECT_EQ(a->Caption(), "Eins");
  EXPECT_TRUE(same(tabs().MDIPARENT(), frame->self())) << "the strip's own MDI form";
  try {
    tabs().setMDIPARENT(a->self());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 13) << "a document window is no MDI form";
  }
}

// The tag decides how far a window is taken over. TOP makes it the strip window, placed at 0, 0
// across the frame without a tab; NO leaves it alone; BORDER gives it a tab but keeps its caption
// and place. A window with no tag, or a foreign one such as "andere", gives up its caption and
// fills the area under the strip.
TEST_F(MdiTabsStrip, WindowsAreTakenOverByTheirTags) {
  auto top = open("docTop", "MDITABS:TOP", "Leiste");
  auto no = open("docNo", "MDITABS:NO", "Frei");
  auto border = open("docBorder", "MDITABS:BORDER", "Mit Rahmen");
  auto plainA = open("docA", "", "Eins");
  auto plainB = open("docB", "andere", "Zwei");
  // This height is what the documents have to clear: further down they stand at Top 600 with the
  // frame's ScaleHeight less 600.
  top->setHeight(600);
  // Taken before the host is set, so the later comparisons show that the pass did not move these
  // two windows.
  const float noLeft = no->Left(), noTop = no->Top(), borderLeft = border->Left();
  tabs().setMDIGLOBAL(host);
  tabs().UPDATE();
  pump();
  tabs().UPDATE();  // the strip window found later in the first pass sets the top for the next
  pump();
  auto& list = *tabs().CHILDREN();
  ASSERT_EQ(list.COUNT(), 3) << "no tab for the strip window and the free one";
  EXPECT_FALSE(list.EXISTS(Variant("docTop")));
  EXPECT_FALSE(list.EXISTS(Variant("docNo")));
  EXPECT_EQ(tabs().stripHeight(), 600);
  EXPECT_EQ(top->Left(), 0);
  EXPECT_EQ(top->Top(), 0);
  EXPECT_EQ(top->Width(), frame->ScaleWidth());

  EXPECT_EQ(no->Caption(), "Frei");
  EXPECT_EQ(no->Left(), noLeft);
  EXPECT_EQ(no->Top(), noTop);
  EXPECT_EQ(border->Caption(), "Mit Rahmen") << "a bordered window keeps its caption";
  EXPECT_EQ(list.CHILD(Variant("docBorder"))->CAPTION, "Mit Rahmen");
  EXPECT_EQ(border->Left(), borderLeft);
  for (auto* f : {plainA.get(), plainB.get()}) {
    SCOPED_TRACE(f->Name());
    EXPECT_EQ(f->Caption(), "") << "the caption moved into the tab";
    // The complete style words are compared, so a single bit more or less fails the test.
    EXPECT_EQ(user::GetWindowLongA(static_cast<user::HWND>(f->hWnd()), user::GWL_STYLE), 0x56870000);
    EXPECT_EQ(user::GetWindowLongA(static_cast<user::HWND>(f->hWnd()), user::GWL_EXSTYLE), 0x40140);
    EXPECT_EQ(f->Left(), 0);
    EXPECT_EQ(f->Top(), 600);
    EXPECT_EQ(f->Width(), frame->ScaleWidth());
    EXPECT_EQ(f->Height(), frame->ScaleHeight() - 600);
  }
  EXPECT_EQ(list.CHILD(Variant("docA"))->CAPTION, "Eins");
  EXPECT_EQ(list.CHILD(Variant("docB"))->CAPTION, "Zwei");
  // Three tabs with a body and a cross each make 6, and the unused entry 0 makes 7.
  EXPECT_EQ(tabs().links().size(), 7u) << "two links per tab after the empty first";

  // A caption set later moves into the tab on the next pass.
  plainA->setCaption("Neu");
  tabs().UPDATE();
  EXPECT_EQ(list.CHILD(Variant("docA"))->CAPTION, "Neu");
  EXPECT_EQ(plainA->Caption(), "");
  // A maximised window is not fitted again.
  plainB->setWindowState(forms::vbMaximized);
  pump();
  const float maxTop = plainB->Top(), maxHeight = plainB->Height();
  tabs().UPDATE();
  EXPECT_EQ(plainB->WindowState(), forms::vbMaximized);
  EXPECT_EQ(plainB->Top(), maxTop);
  EXPECT_EQ(plainB->Height(), maxHeight);
}

TEST_F(MdiTabsStrip, TheActiveTabIsPaintedLastOverItsNeighbours) {
  auto a = open("docA", "", "Eins");
  auto b = open("docB", "", "Zwei");
  auto c = open("docC", "", "Drei");
  tabs().setMDIGLOBAL(host);
  tabs().UPDATE();
  pump();
  press(std::to_string(b->hWnd()));
  EXPECT_EQ(activeName(), "docB") << "a click on a tab activates its window";
  tabs().REDRAW();
  // Each tab paints its body and then its cross, so three tabs give six entries. The tabs stand as
  // C, B, A: p[0] and p[1] are the left neighbour, p[2] and p[3] the right one, and the active
  // docB in the middle comes last as p[4] and p[5].
  const auto& p = tabs().painted();
  ASSERT_EQ(p.size(), 6u);
  const std::string hb = std::to_string(b->hWnd());
  EXPECT_EQ(p[4].Target, hb) << "inactive tabs first, the active one over them";
  EXPECT_EQ(p[5].Target, "close:" + hb);
  // The active tab begins 2 pixels higher than the others, at 3 instead of 5.
  EXPECT_EQ(p[4].Top, 3);
  EXPECT_EQ(p[0].Top, 5);
  // Neighbours overlap by 2 pixels on each side of the active tab.
  EXPECT_EQ(p[4].Left, p[0].Left + p[0].Width - 2);
  EXPECT_EQ(p[2].Left, p[4].Left + p[4].Width - 2);
  EXPECT_EQ(p[5].Width, 16) << "the active cross";
  EXPECT_EQ(p[1].Width, 14);
  EXPECT_EQ(tabs().activeHandle(), b->hWnd());

  // The cross of an inactive tab unloads that window, not the active one.
  press("close:" + std::to_string(c->hWnd()));
  EXPECT_FALSE(c->loaded());
  EXPECT_TRUE(b->loaded());
  EXPECT_EQ(tabs().CHILDREN()->COUNT(), 2);
  // Data dragged over a tab brings its window forward; over a cross it does nothing.
  auto data = make<forms::DataObject>();
  int32_t effect = 0;
  // Looked up only now, because closing docC can shift the tabs that remain.
  const auto [ax, ay] = at(std::to_string(a->hWnd()));
  // Raising the strip's own event by hand takes the place of a real drag. The data object stays
  // empty; the two calls differ only in the position.
  tabs().OLEDragOver.raise(data, effect, 1, 0, ax, ay, 2);
  pump();
  EXPECT_EQ(activeName(), "docA");
  const auto [bx, by] = at("close:" + std::to_string(b->hWnd()));
  tabs().OLEDragOver.raise(data, effect, 1, 0, bx, by, 2);
  pump();
  EXPECT_EQ(activeName(), "docA");
  // The hand over a tab, the default pointer elsewhere.
  tabs().UserControl_MouseMove(0, 0, ax, ay);
  EXPECT_EQ(tabs().MousePointer(), 99);
  tabs().UserControl_MouseMove(0, 0, 5000, 5);
  EXPECT_EQ(tabs().MousePointer(), 0);
}

TEST_F(MdiTabsStrip, AVanishedWindowLosesItsTabAndTheNextKeepsItsOwn) {
  auto a = open("docA", "", "Eins");
  auto b = open("docB", "", "Zwei");
  auto c = open("docC", "", "Drei");
  tabs().setMDIGLOBAL(host);
  tabs().UPDATE();
  pump();
  auto& list = *tabs().CHILDREN();
  ASSERT_EQ(list.COUNT(), 3);
  // The tabs stand in the order the windows were found, topmost first: C, B, A.
  ASSERT_EQ(list.CHILDINDEX(2)->NAME, "docB");
  // docB is still loaded and sends no Unload, so the strip can notice the loss only by comparing
  // its entries with the host's Forms while it redraws.
  host->gone.push_back(b->self());
  tabs().REDRAW();
  EXPECT_EQ(list.COUNT(), 2);
  EXPECT_EQ(list.CHILDINDEX(2)->NAME, "docA");
  EXPECT_TRUE(same(list.CHILDINDEX(2)->WINDOW(), a->self())) << "and its events";
  // docA has moved from position 3 to 2. Its Unload has to reach the moved entry, or the tab would
  // stay behind with a closed window.
  a->unloadForm();
  pump();
  EXPECT_EQ(list.COUNT(), 1) << "the next window's Unload still frees its tab";
  EXPECT_FALSE(list.EXISTS(Variant("docA"))) << "and the closing window is not taken for a new one";
  // Lets Forms() list docB again, so the host matches the loaded windows when TearDown unloads the
  // frame.
  host->gone.clear();
}

TEST_F(MdiTabsStrip, RedrawsDuringADDCHILDDoNothing) {
  auto a = open("docA", "", "Eins");
  tabs().setMDIGLOBAL(host);
  tabs().UPDATE();
  pump();
  auto b = mdiDoc("docB", "", "Zwei");
  int32_t nested = 0, calls = 0;
  bool adding = false;
  // Calls back into the strip from the middle of ADDCHILD, whose fitting resizes the window. The
  // adding flag leaves out every resize outside that call, and the difference in paints() shows
  // whether a nested call painted anything.
  ScopedConnection resized = b->Resize.connect([&] {
    if (!adding) return;
    ++calls;
    const int32_t before = tabs().paints();
    tabs().UPDATE();
    tabs().REDRAW();
    nested += tabs().paints() - before;
  });
  b->loadForm();
  adding = true;
  tabs().ADDCHILD(b->self(), false);
  adding = false;
  // Without this check the test would also pass if the handler had never run, as nested would then
  // be 0 as well.
  EXPECT_GT(calls, 0) << "the fitting resized the window";
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(tabs().CHILDREN()->COUNT(), 2);
  EXPECT_EQ(tabs().CHILDREN()->CHILD(Variant("docB"))->CAPTION, "Zwei");
  // The window was only loaded before, so it is ADDCHILD that made it visible.
  EXPECT_TRUE(b->Visible());
}

// Here the strip sits in a document window tagged TOP, not on the MDI form itself. It then finds
// no MDI parent of its own and has to be given one. Activating that window must pass the
// activation on to the document used last.
TEST_F(MdiTabsStrip, ActivatingTheStripWindowGoesBackToTheLastDocument) {
  // The fixture's frame carries a strip of its own, so it is replaced by a bare one and docStrip's
  // strip is the only one at work.
  frame->unloadForm();
  frame = make<forms::MDIForm>(std::string("ZRVFORM 1\nBegin MDIForm frmMdi\n  Width = 9000\n  Height = 6750\nEnd\n"));
  frame->show();
  clock::setSource({[] { return Date{46000}; }, {}});
  auto strip = make<forms::Form>(std::string(
      "ZRVFORM 1\nBegin Form docStrip\n  MDIChild = True\n  Tag = \"MDITABS:TOP\"\n  BorderStyle = 0\n  Width = 9000\n"
      "  Height = 600\n  Begin ZRV_Kavrin.ctl_MDITabs tabs_Docs\n    Left = 0\n    Top = 0\n    Width = 8000\n"
      "    Height = 450\n  End\nEnd\n"));
  strip->show();
  auto a = open("docA", "", "Eins");
  auto b = open("docB", "", "Zwei");
  auto& t = strip->control<ctl_MDITabs>("tabs_Docs");
  EXPECT_FALSE(t.MDIPARENT()) << "the strip window is no MDI form";
  t.setMDIGLOBAL(host);
  t.setMDIPARENT(frame->self());
  // No UPDATE is called: once host and parent are set, running the queue is enough for both
  // documents to get their tabs.
  pump();
  ASSERT_EQ(t.CHILDREN()->COUNT(), 2);
  frame->activateChild(b.get());
  pump();
  // Activation times are kept in whole seconds. Without this step docA and docB would tie, and the
  // lower slot would win instead of the later window.
  clock::setSource({[] { return Date{46000 + 1.0 / 86400}; }, {}});
  frame->activateChild(a.get());
  pump();
  frame->activateChild(strip.get());
  pump();
  // This fixture's own TearDown does not reset the clock, unlike that of MdiTabEntries, so the
  // test does it here.
  clock::resetSource();
  EXPECT_EQ(activeName(), "docA");
}

}  // namespace
}  // namespace zrv::kavrin::test
