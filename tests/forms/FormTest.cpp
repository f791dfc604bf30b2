/*
 * Checks how a form is built from its description, turns window messages into events, and goes
 * through load, show, unload and modal display. Most tests use a sample form that logs its events
 * and whose keepOpen flag makes it refuse to unload. Touching a property already loads a form, so
 * the tests look at the log before such a read or clear it once the setup is done. A modal show
 * returns only when its form is hidden or unloaded, so whatever ends it must be posted, timed or
 * connected beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "tests/forms/FormFixture.h"
#include "tests/forms/SampleForm.h"

namespace zrv::forms {

ZRV_CLASS(frmSample, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

TEST_F(FormTest, DescriptionBuildsControlsThroughTheirMemberTables) {
  auto f = make<frmSample>();
  EXPECT_TRUE(f->log.empty()) << "nothing loads before the form is touched";
  // This read is what loads the form, so the check for an empty log has to come before it.
  EXPECT_EQ(f->Caption(), "Sample");
  EXPECT_EQ(f->log, (std::vector<std::string>{"Initialize", "Load:start"}))
      << "reading a property loads the form; the controls exist before Load";
  EXPECT_EQ(f->typeName(), "frmSample");

  std::vector<std::string> names;
  for (const Ref<Control>& c : f->controls()) names.push_back(c->Name() + ":" + c->typeName());
  EXPECT_EQ(names, (std::vector<std::string>{"lblName:Label", "txtName:TextBox", "cmdCancel:CommandButton",
                                             "cmdOK:CommandButton", "txtItem:TextBox", "txtItem:TextBox"}))
      << "Controls keep the description order";

  // The tab order differs from the description order: cmdCancel is described before cmdOK but
  // comes after it here. Index is negative for a control outside a control array, so a number is
  // appended just for txtItem, whose elements 0 and 2 show that an array may have gaps.
  std::vector<std::string> tab;
  for (Control* c : f->tabOrder()) tab.push_back(c->Name() + (c->Index() >= 0 ? std::to_string(c->Index()) : ""));
  EXPECT_EQ(tab, (std::vector<std::string>{"lblName", "txtName", "cmdOK", "cmdCancel", "txtItem0", "txtItem2"}));
  EXPECT_EQ(f->cmdOK().TabIndex(), 2);

  // Late-bound reads see what the description set.
  ObjectRef txt = f->Controls()->Item(Variant("txtName"));
  EXPECT_EQ(dispatch::get(txt, "Text").toString(), "start");
  EXPECT_EQ(dispatch::get(txt, "MaxLength").toLong(), 8);
  EXPECT_FLOAT_EQ(static_cast<float>(dispatch::get(txt, "Left").toDouble()), 1200.0f);
  EXPECT_TRUE(same(dispatch::get(txt, "Parent").toObject(), f));
  EXPECT_TRUE(same(dispatch::get(txt, "Container").toObject(), f));
  EXPECT_TRUE(f->cmdOK().Default());
  EXPECT_EQ(f->control<TextBox>("txtItem", 2).Index(), 2);

  // A design-time-only property refuses code, a windowless control has no window.
  try {
    // The call has to throw; ADD_FAILURE after it reports the case where it returns normally. The
    // blocks below work the same way.
    dispatch::let(txt, "MultiLine", Variant(true));
    ADD_FAILURE() << "MultiLine is read-only at run time";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::PropertyReadOnly);
  }
  try {
    dispatch::get(f->Controls()->Item(Variant("lblName")), "hWnd");
    ADD_FAILURE() << "a label has no hWnd";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::NoMember);
  }
  try {
    f->Container();
    ADD_FAILURE() << "a form has no container";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::NoMember);
  }
  // The control's window is a child of the form's, where the twips put it (15 per pixel).
  RECT r{};
  // GetWindowRect answers in screen coordinates, so the screen position of the form's client
  // corner is subtracted. Left 1200 / 15 gives the 80 pixels.
  GetWindowRect(f->txtName().window(), &r);
  POINT origin{0, 0};
  ClientToScreen(f->window(), &origin);
  EXPECT_EQ(r.left - origin.x, 80);
  EXPECT_EQ(r.top - origin.y, 8);
  EXPECT_EQ(r.right - r.left, 160);
}

TEST_F(FormTest, MessagesToAControlsWindowRaiseItsEvents) {
  auto f = make<frmSample>();
  f->show();
  f->log.clear();
  HWND ok = f->cmdOK().window();

  // BM_CLICK and a mouse press with release take different ways into the button, and each must
  // raise one Click.
  SendMessageA(ok, BM_CLICK, 0, 0);
  clickWindow(ok);
  EXPECT_EQ(f->log, (std::vector<std::string>{"cmdOK_Click", "cmdOK_Click"}));

  // A press that ends outside is no click.
  f->log.clear();
  SendMessageA(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // The release is sent to the button's own window but lies at x = 500, beyond its edge, and that
  // decides against a click.
  SendMessageA(ok, WM_LBUTTONUP, 0, MAKELPARAM(500, 3));
  EXPECT_TRUE(f->log.empty());

  // The enabled rule: a disabled control raises nothing for input sent to it.
  f->cmdOK().setEnabled(false);
  SendMessageA(ok, BM_CLICK, 0, 0);
  clickWindow(ok);
  EXPECT_TRUE(f->log.empty());
  f->cmdOK().setEnabled(true);

  // Key events with by-reference codes: KeyAscii replaced, and 0 swallows the character.
  TextBox& txt = f->txtName();
  txt.setText("");
  // Cleared after setText, so that nothing logged by emptying the box is counted with the typed
  // characters.
  f->log.clear();
  ScopedConnection upper = txt.KeyPress.connect([](int16_t& k) {
    // Lower and upper case letters lie 32 apart: a is 97 and becomes 65, which is A.
    if (k >= 'a' && k <= 'z') k = static_cast<int16_t>(k - 32);
    if (k == '!') k = 0;
  });
  // The cast through uint8_t keeps a character above 127 from being sign-extended into a huge
  // WPARAM.
  for (char ch : std::string("ab!c")) SendMessageA(txt.window(), WM_CHAR, static_cast<uint8_t>(ch), 0);
  EXPECT_EQ(txt.Text(), "ABC");
  // Of the four characters sent, the ! is set to 0 and changes nothing, which leaves three.
  EXPECT_EQ(f->log.size(), 3u) << "one Change per accepted character";
  EXPECT_EQ(f->log.back(), "txtName_Change");
}

}  // namespace
}  // namespace zrv::forms

namespace zrv::forms {
namespace {

using testing::FormTest;
using namespace user;

// ---- life cycle -------------------------------------------------------------------------------

TEST_F(FormTest, UnloadKeepsTheObjectAndAShowLoadsItAgain) {
  auto f = make<frmSample>();
  f->show();
  EXPECT_EQ(f->log, (std::vector<std::string>{"Initialize", "Load:start", "Resize", "Activate"}));
  EXPECT_EQ(formsObject()->Count(), 1);
  // This text does not survive the unload: the second Load again reports start, the text from the
  // description.
  f->txtName().setText("typed");
  f->log.clear();

  EXPECT_TRUE(f->unloadForm());
  // The number after QueryUnload is the reason for the unload. These tests see 1 for a call from
  // code, 0 for closing the window, 2 for the end of the session and 5 for an owner that is
  // unloading.
  EXPECT_EQ(f->log, (std::vector<std::string>{"QueryUnload:1", "Unload"}));
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(formsObject()->Count(), 0);
  EXPECT_EQ(f->log.size(), 2u) << "the object and its public members live on";

  f->log.clear();
  f->show();
  EXPECT_EQ(f->log, (std::vector<std::string>{"Load:start", "Resize", "Activate"}))
      << "a new Show loads again from the description (Initialize only once)";
}

TEST_F(FormTest, ClosingTheWindowAsksQueryUnloadWhichMayKeepTheForm) {
  auto f = make<frmSample>();
  f->show();
  // Makes the form's own QueryUnload handler refuse, so the close stops there and Unload is never
  // raised.
  f->keepOpen = true;
  f->log.clear();
  SendMessageA(f->window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(f->log, (std::vector<std::string>{"QueryUnload:0"}));
  EXPECT_TRUE(f->loaded());
  EXPECT_TRUE(f->Visible());

  // An Unload holder may cancel as well, through the by-reference Cancel.
  f->keepOpen = false;
  ScopedConnection veto = f->Unload.connect([](int16_t& cancel) { cancel = 1; });
  EXPECT_FALSE(f->unloadForm());
  EXPECT_TRUE(f->loaded());
  // The veto must go before the next close, which is expected to succeed.
  veto.disconnect();

  // Unloading from inside QueryUnload is refused.
  ScopedConnection nested = f->QueryUnload.connect([&](int16_t&, int16_t) {
    // The inner call throws and the error is caught here, so the outer close carries on and ends
    // with Unload.
    try {
      f->unloadForm();
      ADD_FAILURE() << "unload inside QueryUnload";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::CannotUnloadHere);
    }
  });
  SendMessageA(f->window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(f->log.back(), "Unload");
  nested.disconnect();

  // The session ending asks with its own reason, and the answer says whether it may end.
  f->show();
  f->keepOpen = true;
  f->log.clear();
  // The result 0 forbids the end of the session and 1 allows it. A form that agrees is unloaded by
  // the question itself, hence the Unload after the second QueryUnload.
  EXPECT_EQ(SendMessageA(f->window(), WM_QUERYENDSESSION, 0, 0), 0);
  f->keepOpen = false;
  EXPECT_EQ(SendMessageA(f->window(), WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(f->log, (std::vector<std::string>{"QueryUnload:2", "QueryUnload:2", "Unload"}));
}

TEST_F(FormTest, AFormUnloadsItselfFromItsControlsHandlerAndLivesWhileLoaded) {
  // A plain pointer, because a counted reference held by the button's handler would keep the form
  // alive through its own control. It is good only while the form is loaded.
  frmSample* raw = nullptr;
  {
    auto f = make<frmSample>();
    raw = f.get();
    f->show();
    // Unload Me from a button's Click: the button's window goes while its message is handled.
    f->cmdOK().Click.connect([raw] { raw->unloadForm(); });
  }
  // ASSERT stops the test here, because raw would dangle in the next lines if the form had not
  // outlived the block.
  ASSERT_EQ(loadedForms().size(), 1u) << "a shown form lives without references from its code";
  // The handle is read before the click, since raw must not be used once the form has unloaded.
  HWND ok = raw->cmdOK().window();
  clickWindow(ok);
  EXPECT_TRUE(loadedForms().empty());
  EXPECT_FALSE(IsWindow(ok));
}

TEST_F(FormTest, UnloadingAnOwnerUnloadsTheFormsItOwnsFirst) {
  auto owner = make<frmSample>();
  auto owned = make<frmSample>();
  owner->show();
  // The second argument makes owner the owner of this form; that link is what the unload below
  // follows.
  owned->Show(Variant(int16_t{vbModeless}), Variant(ObjectRef(owner)));
  owner->log.clear();
  owned->log.clear();
  owned->keepOpen = true;
  EXPECT_FALSE(owner->unloadForm()) << "an owned form that stays keeps its owner";
  EXPECT_EQ(owned->log, std::vector<std::string>{"QueryUnload:5"});
  // The owned form is asked first, and its refusal ends the matter before the owner gets its own
  // QueryUnload.
  EXPECT_TRUE(owner->log.empty());
  owned->keepOpen = false;
  EXPECT_TRUE(owner->unloadForm());
  EXPECT_FALSE(owned->loaded());
  EXPECT_EQ(owned->log.back(), "Unload");
}

TEST_F(FormTest, StartUpPositionPlacesTheFormWhenItLoads) {
  auto f = make<Form>(std::string_view(
      "ZRVFORM 1\nBegin Form frmC\n  StartUpPosition = 2\n  Left = 0\n  Top = 0\n  Width = 3000\n"
      "  Height = 1500\nEnd\n"));
  // The headless screen: 1024 x 768 with a 30-pixel task bar.
  EXPECT_FLOAT_EQ(f->Left(), (1024 - 200) / 2 * 15.0f);
  EXPECT_FLOAT_EQ(f->Top(), (738 - 100) / 2 * 15.0f);
  f->setLeft(300);
  RECT r{};
  GetWindowRect(f->window(), &r);
  EXPECT_EQ(r.left, 20) << "code moves it afterwards";
  EXPECT_EQ(r.right - r.left, 200);
  // A user's resize is what Width then reads.
  MoveWindow(f->window(), 20, 30, 300, 150, 1);
  // The new 300 pixels read as 300 x 15 = 4500 twips, and the top at 30 as 450.
  EXPECT_FLOAT_EQ(f->Width(), 4500.0f);
  EXPECT_FLOAT_EQ(f->Top(), 450.0f);
}

// ---- modal forms ------------------------------------------------------------------------------

TEST_F(FormTest, ModalShowWaitsUntilHiddenAndDisablesTheOtherForms) {
  auto owner = make<frmSample>();
  owner->show();
  auto dialog = make<frmSample>();
  dialog->Caption();  // loaded, not shown
  bool ownerEnabledMeanwhile = true;
  int errorNumber = 0;
  // Must be posted before the modal show, which blocks this function; the task then runs inside
  // the dialog's own message loop, where the owner's state and the refusals can be seen.
  EventLoop::current().post([&] {
    ownerEnabledMeanwhile = IsWindowEnabled(owner->window()) != 0;
    try {
      owner->show();
    } catch (const Error& e) {
      errorNumber = e.number();
    }
    try {
      dialog->show(true);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::AlreadyShown);
    }
    // Ends the modal loop: the click runs the handler connected below, which hides the dialog.
    // Without it show(true) would not return.
    SendMessageA(dialog->cmdOK().window(), BM_CLICK, 0, 0);
  });
  dialog->cmdOK().Click.connect([&] { dialog->hide(); });
  dialog->show(true);
  EXPECT_FALSE(ownerEnabledMeanwhile);
  EXPECT_EQ(errorNumber, err::ModelessWhileModal);
  EXPECT_TRUE(IsWindowEnabled(owner->window())) << "the owner is enabled again";
  EXPECT_TRUE(dialog->loaded()) << "hidden, not unloaded";
  EXPECT_FALSE(dialog->Visible());
}

TEST_F(FormTest, ModalFormsNestAndCloseInOrderWhileTimersTick) {
  auto first = make<frmSample>();
  auto second = make<frmSample>();
  std::vector<std::string> order;
  int ticks = 0;
  // A timer ticking in the inner modal loop closes the inner form after a few ticks.
  Timer closer(std::chrono::milliseconds(5), [&] {
    // Ticks count only while the second form is modal. The third one closes it, and later ticks
    // return here, so the count stays at 3.
    if (!second->shownModally()) return;
    if (++ticks == 3) {
      order.push_back("close second");
      SendMessageA(second->window(), WM_CLOSE, 0, 0);
    }
  });
  Timer opener(std::chrono::milliseconds(5), [&] {
    // This timer can go on ticking inside the loop that its own callback starts; the check for a
    // loaded second form keeps it from opening that form again.
    if (!first->shownModally() || second->loaded()) return;
    order.push_back("open second");
    // Blocks inside the timer's callback until the second form closes. Then unloading the first
    // form ends the outer show, which gives the nested order expected below.
    second->show(true);
    order.push_back("second returned");
    first->unloadForm();
  });
  first->show(true);
  order.push_back("first returned");
  EXPECT_EQ(order, (std::vector<std::string>{"open second", "close second", "second returned", "first returned"}));
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(first->loaded());
  EXPECT_FALSE(second->loaded());
  EXPECT_EQ(modalForm(), nullptr);
}

}  // namespace
}  // namespace zrv::forms
