/*
 * Answers modal boxes from inside their own modal loops and checks what the blocking calls return,
 * then checks the key notation used to do so. MsgBox, InputBox and MessageBoxA come back only
 * after an answer, so a test first queues a step with a TestDriver and then makes the call; the
 * step runs once the named box is up and has to close it. What a step sees travels out through
 * captured locals. The window layer's presenter is shared state, so the tests that change it set
 * it back to null before they end.
 */
#include "platform/forms/MessageBox.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/App.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/MessageBox.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

using testing::FormTest;

// Runs `act` on the box named `formName` from inside its modal loop, once it is up.
void whenUp(const char* formName, std::function<void(Form&)> act) {
  // Static, so the queued step outlives this helper and is still waiting when the caller opens the
  // box. Steps may capture the caller's locals by reference only because the caller blocks in that
  // box while they run.
  static TestDriver driver;
  driver.whenModal(formName, std::move(act));
}

class MessageBoxTest : public FormTest {};

TEST_F(MessageBoxTest, KeysAndButtonsAnswerAsTheButtonSetSays) {
  struct Row {
    // A button set plus an optional icon and default button: vbYesNo + vbDefaultButton2 makes No
    // the default, so Enter answers vbNo.
    int32_t buttons;
    const char* keys;
    int16_t answer;
  } rows[] = {
      {vbOKOnly, "{ENTER}", vbOK},
      {vbOKOnly, "{ESC}", vbOK},
      {vbOKCancel, "{ESC}", vbCancel},
      {vbOKCancel + vbDefaultButton2, "{ENTER}", vbCancel},
      {vbYesNo + vbQuestion, "{ENTER}", vbYes},
      {vbYesNo + vbDefaultButton2, "{ENTER}", vbNo},
      {vbYesNoCancel + vbExclamation, "%n", vbNo},
      {vbYesNoCancel + vbDefaultButton3, "~", vbCancel},
      {vbAbortRetryIgnore + vbCritical, "{ESC}%i", vbIgnore},  // Esc does nothing without Cancel
      {vbRetryCancel + vbInformation, "{TAB}{ENTER}", vbCancel},  // Enter clicks the focused button
  };
  for (const Row& r : rows) {
    whenUp(kMessageBoxFormName, [&](Form&) { SendKeys(r.keys); });
    EXPECT_EQ(MsgBox("Continue?", r.buttons, "Test"), r.answer) << r.buttons << " " << r.keys;
    // A box left open here would still be the modal form when the next row queues its keys.
    EXPECT_EQ(modalForm(), nullptr);
  }
}

TEST_F(MessageBoxTest, TheCloseBoxAnswersCancelOrIsRefused) {
  whenUp(kMessageBoxFormName, [](Form& box) { user::SendMessageA(box.hWnd(), user::WM_CLOSE, 0, 0); });
  EXPECT_EQ(MsgBox("Close me", vbOKCancel), vbCancel);

  // Yes/No has no Cancel: the close is refused and the box stays until a button answers.
  whenUp(kMessageBoxFormName, [](Form& box) {
    // SendMessageA returns only after the close has been handled, so the next check already sees
    // the refusal. The keys after it are needed to end the modal loop.
    user::SendMessageA(box.hWnd(), user::WM_CLOSE, 0, 0);
    EXPECT_TRUE(box.loaded());
    SendKeys("%y");
  });
  EXPECT_EQ(MsgBox("Close me", vbYesNo), vbYes);
}

TEST_F(MessageBoxTest, TitlePromptAndBadArguments) {
  // Filled in by the step, because the box and its label can be read only while the box is up.
  std::string caption, prompt;
  whenUp(kMessageBoxFormName, [&](Form& box) {
    caption = box.Caption();
    prompt = box.control<Label>("lblPrompt").Caption();
    SendKeys("~");
  });
  // No title is passed, so the application's title is expected. CR LF and a lone CR must each
  // become a single LF in the label.
  MsgBox("first line\r\nsecond line\rthird", vbOKOnly);
  EXPECT_EQ(caption, ZRV_APP()->Title());
  EXPECT_EQ(prompt, "first line\nsecond line\nthird");

  // Gives the number of the Error that `f` throws, or 0 when it throws nothing, so a missing error
  // shows up as a plain mismatch.
  auto number = [](auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number([] { MsgBox("x", 6); }), err::InvalidCall);
  // The third button cannot be the default in a set of two. MsgBox refuses this, while MessageBoxA
  // falls back to the first button.
  EXPECT_EQ(number([] { MsgBox("x", vbOKCancel + vbDefaultButton3); }), err::InvalidCall);
  EXPECT_EQ(number([] { MsgBox("x", 80); }), err::InvalidCall);
  EXPECT_EQ(modalForm(), nullptr);
}

// The window layer's MessageBoxA shows this box once a form has loaded; headless, it waits only for
// a test driver that has steps queued, and falls back to the standard-error box otherwise.
TEST_F(MessageBoxTest, TheWindowLayersBoxIsThisBoxWhileADriverCanAnswerIt) {
  user::setMessageBoxPresenter(nullptr);
  {
    // The queued answer is vbNo but IDYES is expected, which proves the driver was not asked. The
    // block destroys this driver, unused answer included, before the next one is made.
    TestDriver d;
    d.answerMsgBox(vbNo);
    EXPECT_EQ(user::MessageBoxA(0, "Before any form", "Caption", user::MB_YESNO), user::IDYES)
        << "no form has loaded: the standard-error box answers";
  }
  auto f = make<Form>(std::string_view("ZRVFORM 1\nBegin Form frmAny\nEnd\n"));
  f->loadForm();

  TestDriver d;
  std::string caption;
  d.whenModal(kMessageBoxFormName, [&](Form& box) {
    caption = box.Caption();
    // Answer buttons are numbered from 0 in display order: Yes is 0, No is 1, Cancel is 2.
    // Clicking cmdAnswer1 therefore gives IDNO.
    d.click(std::string(kMessageBoxFormName) + ".cmdAnswer1");
  });
  EXPECT_EQ(user::MessageBoxA(0, "Save the file?", "Editor", user::MB_YESNOCANCEL | 0x20 | 0x2000), user::IDNO);
  EXPECT_EQ(caption, "Editor");
  d.answerMsgBox(vbRetry);
  EXPECT_EQ(user::MessageBoxA(0, "Disk busy", "", user::MB_RETRYCANCEL), user::IDRETRY);
  EXPECT_EQ(d.lastPrompt(), "Disk busy");
  EXPECT_TRUE(d.finished()) << d.failures();

  // Nobody to answer: no driver, or one whose steps wait for something else and give up.
  EXPECT_EQ(user::MessageBoxA(0, "Unanswered", "", user::MB_OKCANCEL), user::IDOK);
  // This step waits for a form that does not open here, so it cannot answer the box. Once it has
  // given up, the call must still end, with the default button Yes.
  d.whenModal("frmNever", [](Form&) {}, 20);
  EXPECT_EQ(user::MessageBoxA(0, "Unanswered too", "", user::MB_YESNO), user::IDYES);
  EXPECT_EQ(TestDriver::form(kMessageBoxFormName), nullptr) << "the box is gone";

  // A presenter installed by someone else stays.
  std::vector<std::string> shown;
  user::setMessageBoxPresenter([&](const std::string& text, const std::string&, gdi::UINT) {
    shown.push_back(text);
    return user::IDCANCEL;
  });
  make<Form>(std::string_view("ZRVFORM 1\nBegin Form frmOther\nEnd\n"))->loadForm();
  // The queued answer is OK while the custom presenter returns Cancel, so the result tells which
  // of the two replied.
  d.answerMsgBox(vbOK);
  EXPECT_EQ(user::MessageBoxA(0, "Recorded", "", user::MB_OKCANCEL), user::IDCANCEL);
  EXPECT_EQ(shown, (std::vector<std::string>{"Recorded"}));
  // The presenter holds a reference to `shown` and must be gone before that vector is destroyed.
  user::setMessageBoxPresenter(nullptr);
}

// The window layer's box with an owner: modal to the owner alone and centred on it; the flags of
// the window layer beyond MsgBox's.
TEST_F(MessageBoxTest, TheWindowLayersBoxHonoursItsOwnerAndEveryStyleFlag) {
  auto owner = make<Form>(std::string_view("ZRVFORM 1\nBegin Form frmOwner\n  Left = 1500\n  Top = 1500\n"
                                           "  Width = 6000\n  Height = 4500\n  StartUpPosition = 0\nEnd\n"));
  auto other = make<Form>(std::string_view("ZRVFORM 1\nBegin Form frmOther\nEnd\n"));
  owner->show();
  other->show();
  user::setMessageBoxPresenter(nullptr);
  installMessageBoxPresenter();
  int helps = 0;
  // Captured by reference because the old procedure is known only once SetWindowLongA has
  // installed the new one. The new one counts WM_HELP and passes every message on.
  user::WNDPROC previous = 0;
  user::WNDPROC counting = user::makeWindowProc([&](user::HWND h, user::UINT msg, user::WPARAM w, user::LPARAM l) {
    if (msg == user::WM_HELP) ++helps;
    return user::CallWindowProcA(previous, h, msg, w, l);
  });
  previous = user::SetWindowLongA(owner->window(), user::GWL_WNDPROC, counting);

  TestDriver d;
  std::vector<std::string> captions;
  // Each flag starts at the opposite of the value expected after the first box, so a step that
  // never ran fails the checks.
  bool ownerEnabled = true, otherEnabled = false, centred = false, topmost = false, defaultIsTry = false;
  d.whenModal(kMessageBoxFormName, [&](Form& box) {
    // Indexes 0 to 2 are the answer buttons and 3 is Help. A missing button is skipped here and
    // shows up later as a shorter caption list.
    for (int i = 0; i < 4; ++i)
      if (Control* c = box.findControl(i < 3 ? "cmdAnswer" + std::to_string(i) : "cmdHelp"))
        captions.push_back(dynamic_cast<CommandButton&>(*c).Caption());
    ownerEnabled = user::IsWindowEnabled(owner->window()) != 0;
    otherEnabled = user::IsWindowEnabled(other->window()) != 0;
    RECT o{}, b{};
    user::GetWindowRect(owner->window(), &o);
    user::GetWindowRect(box.window(), &b);
    // The sum of two opposite edges is twice the centre, so a difference of 2 allows the centres
    // to be one pixel apart. Edges 100 and 500 against 201 and 400 give 600 and 601, which passes.
    centred = std::abs((o.left + o.right) - (b.left + b.right)) <= 2 && std::abs((o.top + o.bottom) - (b.top + b.bottom)) <= 2;
    topmost = (user::GetWindowLongA(box.window(), user::GWL_EXSTYLE) & user::WS_EX_TOPMOST) != 0;
    defaultIsTry = dynamic_cast<CommandButton&>(*box.findControl("cmdAnswer1")).Default();
    d.click(std::string(kMessageBoxFormName) + ".cmdHelp");
    EXPECT_TRUE(box.loaded()) << "Help leaves the box open";
    // Help did not close the box, so Alt+T, the access key of "&Try Again", has to give the
    // answer.
    SendKeys("%t");
  });
  EXPECT_EQ(user::MessageBoxA(owner->window(), "Try it?", "Owner",
                              user::MB_CANCELTRYCONTINUE | user::MB_DEFBUTTON2 | user::MB_HELP | user::MB_TOPMOST),
            user::IDTRYAGAIN);
  EXPECT_TRUE(defaultIsTry) << "the second button is the default one";
  EXPECT_EQ(captions, (std::vector<std::string>{"Cancel", "&Try Again", "&Continue", "Help"}));
  EXPECT_FALSE(ownerEnabled) << "modal to its owner";
  EXPECT_TRUE(otherEnabled) << "and to nothing else";
  EXPECT_TRUE(centred);
  EXPECT_TRUE(topmost);
  EXPECT_EQ(helps, 1) << "Help asks the owner";
  EXPECT_NE(user::IsWindowEnabled(owner->window()), 0);

  // A task-modal box with an owner holds every form; the Help button can be the default one.
  d.whenModal(kMessageBoxFormName, [&](Form&) {
    otherEnabled = user::IsWindowEnabled(other->window()) != 0;
    // The buttons are OK, Cancel and Help, so MB_DEFBUTTON3 makes Help the default. Enter raises
    // `helps` from 1 to 2 and leaves the box open; Esc then answers Cancel.
    SendKeys("{ENTER}{ESC}");
  });
  EXPECT_EQ(user::MessageBoxA(owner->window(), "Stop?", "", user::MB_OKCANCEL | user::MB_HELP | user::MB_DEFBUTTON3 |
                                                              user::MB_TASKMODAL),
            user::IDCANCEL);
  EXPECT_FALSE(otherEnabled);
  EXPECT_EQ(helps, 2);
  EXPECT_TRUE(d.finished()) << d.failures();
  // The old procedure goes back before the counting one is released; otherwise the owner's window
  // would still point to a released procedure.
  user::SetWindowLongA(owner->window(), user::GWL_WNDPROC, previous);
  user::releaseProc(counting);
  user::setMessageBoxPresenter(nullptr);

  // Without a presenter the standard-error box answers the default button, as Enter would.
  EXPECT_EQ(user::MessageBoxA(0, "x", "", user::MB_YESNOCANCEL | user::MB_DEFBUTTON3), user::IDCANCEL);
  EXPECT_EQ(user::MessageBoxA(0, "x", "", user::MB_CANCELTRYCONTINUE | user::MB_DEFBUTTON3), user::IDCONTINUE);
  EXPECT_EQ(user::MessageBoxA(0, "x", "", user::MB_YESNO | user::MB_DEFBUTTON3), user::IDYES) << "no third button";
}

TEST_F(MessageBoxTest, InputBoxAnswersTheTextOrEmptyOnCancel) {
  struct Row {
    const char* preset;
    // "{END}{BS 3}" drops the selection, then deletes three characters from the end, so "preset"
    // becomes "pre". In "+hello" Shift covers only the h.
    const char* keys;
    const char* answer;
  } rows[] = {
      {"preset", "{ENTER}", "preset"},
      {"preset", "new text~", "new text"},  // the preset starts selected: typing replaces it
      {"preset", "{END}{BS 3}{ENTER}", "pre"},
      {"preset", "abc{ESC}", ""},
      {"", "+hello{ENTER}", "Hello"},
  };
  for (const Row& r : rows) {
    whenUp(kInputBoxFormName, [&](Form&) { SendKeys(r.keys); });
    // Cancel and an empty entry both return an empty string, so a caller cannot tell them apart.
    EXPECT_EQ(InputBox("Name?", "Ask", r.preset), r.answer) << r.keys;
  }
  // Cancel by the close box, and a position given in twips.
  whenUp(kInputBoxFormName, [](Form& box) {
    EXPECT_FLOAT_EQ(box.Left(), 1500);
    EXPECT_FLOAT_EQ(box.Top(), 3000);
    user::SendMessageA(box.hWnd(), user::WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(InputBox("Name?", "Ask", "x", Variant(1500), Variant(3000)), "");
}

TEST(SendKeysNotation, ParsesKeysModifiersGroupsAndRepeats) {
  using K = KeyStroke;
  struct Row {
    const char* text;
    // As the rows show, a KeyStroke holds the key, its character, then Shift, Ctrl and Alt. Braced
    // punctuation such as "{+}" has key 0 and only a character.
    std::vector<KeyStroke> keys;
  } rows[] = {
      {"aB1", {K{'A', 'a'}, K{'B', 'B', true}, K{'1', '1'}}},
      {"^z", {K{'Z', 'z', false, true}}},
      {"+(ab)c", {K{'A', 'A', true}, K{'B', 'B', true}, K{'C', 'c'}}},
      {"%{F4}", {K{user::VK_F1 + 3, 0, false, false, true}}},
      {"{TAB 3}", {K{user::VK_TAB, '\t'}, K{user::VK_TAB, '\t'}, K{user::VK_TAB, '\t'}}},
      {"~{enter}", {K{user::VK_RETURN, '\r'}, K{user::VK_RETURN, '\r'}}},
      {"{+}{}}{{}{(}", {K{0, '+'}, K{0, '}'}, K{0, '{'}, K{0, '('}}},
      {"{x 2}", {K{'X', 'x'}, K{'X', 'x'}}},
      {"", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(parseSendKeys(r.text), r.keys) << r.text;

  // Covers unclosed and empty braces, unknown names, unbalanced groups, a modifier with no key,
  // and repeat counts that are not numbers or too large. Each must throw rather than yield a
  // partial list.
  for (const char* bad : {"{", "{}", "{NOSUCHKEY}", "(ab", "ab)", "+", "{TAB x}", "{TAB 10001}", "]", "{F17}"}) {
    try {
      parseSendKeys(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::InvalidCall) << bad;
    }
  }
}

class SendKeysTest : public FormTest {};

TEST_F(SendKeysTest, KeysReachTheFocusedControlAsEvents) {
  auto form = make<Form>();
  form->loadForm();
  TextBox& box = dynamic_cast<TextBox&>(form->addControl("TextBox", "txt"));
  box.setVisible(true);
  box.setText("");
  form->show();
  box.SetFocus();
  std::string seen;
  // The handler gets the character by reference, and setting it to 0 keeps it out of the text.
  box.KeyPress.connect([&](int16_t& ascii) {
    seen += static_cast<char>(ascii);
    if (ascii == 'q') ascii = 0;  // swallowed
  });
  // "ab" is typed and q is swallowed; Left puts the caret between a and b, Backspace deletes the
  // a, and X goes in front, giving "Xb". Left raises no KeyPress, but Backspace does, as \b.
  SendKeys("abq{LEFT}{BS}X", true);
  EXPECT_EQ(box.Text(), "Xb");
  EXPECT_EQ(seen, std::string("abq\bX"));
}

}  // namespace
}  // namespace zrv::forms
