#include "platform/forms/MessageBox.h"

#include <functional>

#include "platform/forms/App.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/MessageBox.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

using testing::FormTest;

// Runs `act` on the box named `formName` from inside its modal loop, once it is up.
void whenUp(const char* formName, std::function<void(Form&)> act) {
  static TestDriver driver;
  driver.whenModal(formName, std::move(act));
}

class MessageBoxTest : public FormTest {};

TEST_F(MessageBoxTest, KeysAndButtonsAnswerAsTheButtonSetSays) {
  struct Row {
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
    EXPECT_EQ(modalForm(), nullptr);
  }
}

TEST_F(MessageBoxTest, TheCloseBoxAnswersCancelOrIsRefused) {
  whenUp(kMessageBoxFormName, [](Form& box) { user::SendMessageA(box.hWnd(), user::WM_CLOSE, 0, 0); });
  EXPECT_EQ(MsgBox("Close me", vbOKCancel), vbCancel);

  // Yes/No has no Cancel: the close is refused and the box stays until a button answers.
  whenUp(kMessageBoxFormName, [](Form& box) {
    user::SendMessageA(box.hWnd(), user::WM_CLOSE, 0, 0);
    EXPECT_TRUE(box.loaded());
    SendKeys("%y");
  });
  EXPECT_EQ(MsgBox("Close me", vbYesNo), vbYes);
}

TEST_F(MessageBoxTest, TitlePromptAndBadArguments) {
  std::string caption, prompt;
  whenUp(kMessageBoxFormName, [&](Form& box) {
    caption = box.Caption();
    prompt = box.control<Label>("lblPrompt").Caption();
    SendKeys("~");
  });
  MsgBox("first line\r\nsecond line\rthird", vbOKOnly);
  EXPECT_EQ(caption, ZRV_APP()->Title());
  EXPECT_EQ(prompt, "first line\nsecond line\nthird");

  auto number = [](auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number([] { MsgBox("x", 6); }), err::InvalidCall);
  EXPECT_EQ(number([] { MsgBox("x", vbOKCancel + vbDefaultButton3); }), err::InvalidCall);
  EXPECT_EQ(number([] { MsgBox("x", 80); }), err::InvalidCall);
  EXPECT_EQ(modalForm(), nullptr);
}

// The window layer's MessageBoxA shows this box once a form has loaded; headless, it waits only for
// a test driver that has steps queued, and falls back to the standard-error box otherwise.
TEST_F(MessageBoxTest, TheWindowLayersBoxIsThisBoxWhileADriverCanAnswerIt) {
  user::setMessageBoxPresenter(nullptr);
  {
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
  d.answerMsgBox(vbOK);
  EXPECT_EQ(user::MessageBoxA(0, "Recorded", "", user::MB_OKCANCEL), user::IDCANCEL);
  EXPECT_EQ(shown, (std::vector<std::string>{"Recorded"}));
  user::setMessageBoxPresenter(nullptr);
}

TEST_F(MessageBoxTest, InputBoxAnswersTheTextOrEmptyOnCancel) {
  struct Row {
    const char* preset;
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
  box.KeyPress.connect([&](int16_t& ascii) {
    seen += static_cast<char>(ascii);
    if (ascii == 'q') ascii = 0;  // swallowed
  });
  SendKeys("abq{LEFT}{BS}X", true);
  EXPECT_EQ(box.Text(), "Xb");
  EXPECT_EQ(seen, std::string("abq\bX"));
}

}  // namespace
}  // namespace zrv::forms
