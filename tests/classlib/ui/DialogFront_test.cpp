// The dialog front through the dialog library's forms and the platform's own boxes:
// what each member puts into the form's parameter block, what it answers for each way the form
// closes, the platform test's thresholds and fallbacks, and the recent lists in the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogHelp.h"
#include "classlib/ui/frm_ResourceDialog.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

using forms::TestDriver;
namespace User = zrv::test::DialogUser;

class DialogFront : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::resetFormsForTests();
    zrv::test::DialogUser::reset();
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
    forms::resetFormsForTests();
  }
  static void setOverride(const char* key, int32_t value) {
    mdl_Global::hReg()->STORE()->LONGVAL(ID_RegKey_User, key, value);
  }
  static std::vector<std::string> recent(const std::string& key) {
    std::vector<std::string> out;
    if (const auto list = mdl_Global::hReg()->READ()->COLLECTION(ID_RegKey_User, key)) out = list->items();
    return out;
  }
  static void storeRecent(const std::string& key, const std::vector<std::string>& entries) {
    auto list = make<cls_Collection>();
    for (const auto& e : entries) list->add(e);
    mdl_Global::hReg()->STORE()->COLLECTION(ID_RegKey_User, key, list);
  }
  // The dialog part of the block of the last form of that name shown.
  static Ref<cls_ConnectDialog> dialogOf(const char* form) {
    const auto block = User::last(form);
    EXPECT_TRUE(block) << form << " was not shown";
    return block ? block->DIALOG() : make<cls_ConnectDialog>();
  }
  // The user answers the next message with the button of that code, 0 closing the window.
  static void answerWith(int32_t code) {
    if (code != 0) return User::choose(code);
    User::answer([](forms::Form& f, cls_Connect&) { TestDriver::close(f.Name()); });
  }

  test::ScratchRegistry registry;
  Ref<cls_Dialog> front = make<cls_Dialog>();
};

TEST_F(DialogFront, IsTheSharedDialogService) {
  EXPECT_TRUE(same(Services::get("DIALOG"), mdl_Global::hdialog()));
  EXPECT_FALSE(Services::isStandIn("DIALOG"));
}

TEST_F(DialogFront, MessageFillsTheFormAndAnswersItsChoiceWithThePointerRestored) {
  forms::screenObject()->setMousePointer(11);  // the hourglass
  int16_t pointerWhileShown = -1;
  User::answer([&](forms::Form& f, cls_Connect&) {
    pointerWhileShown = forms::screenObject()->MousePointer();
    User::chooseMessage(f, 7);
  });
  int32_t buttons = ID_Message_YesNo;
  std::string title = "Frage";
  Variant icon("Ico\\32\\Computer\\Signs\\Critical.ico");
  EXPECT_EQ(front->MESSAGE("Weiter?", buttons, title, icon), ID_MessageSel_No);
  const auto form = User::last("frm_DialogMessage");
  ASSERT_TRUE(form);
  const auto d = form->DIALOG();
  EXPECT_EQ(form->TEXT()->TEXT, "Weiter?");
  EXPECT_EQ(d->TITLE, "Frage");
  EXPECT_EQ(d->BUTTONS, ID_Message_YesNo);
  EXPECT_EQ(d->PARAMETER, "Ico\\32\\Computer\\Signs\\Critical.ico") << "a path goes to PARAMETER";
  EXPECT_TRUE(d->ICON.isEmpty());
  EXPECT_EQ(pointerWhileShown, 0) << "the default pointer while the form is up";
  EXPECT_EQ(forms::screenObject()->MousePointer(), 11) << "the hourglass again afterwards";
  EXPECT_EQ(buttons, ID_Message_YesNo);
  EXPECT_EQ(title, "Frage");

  // A picture (any object) goes to ICON and leaves PARAMETER empty; a closed form answers 0.
  answerWith(0);
  Variant picture(ObjectRef(make<cls_Collection>()));
  EXPECT_EQ(front->MESSAGE("x", buttons, title, picture), 0);
  EXPECT_TRUE(dialogOf("frm_DialogMessage")->ICON.isObject());
  EXPECT_EQ(dialogOf("frm_DialogMessage")->PARAMETER, "");
  forms::screenObject()->setMousePointer(0);
}

TEST_F(DialogFront, PlatformTestPicksTheFormOrThePlainBox) {
  struct Case {
    int32_t ram;
    bool force95, forceNT;
    bool form;
  };
  const Case cases[] = {
      {64, false, false, true},   // exactly 64 MB carries the form
      {63, false, false, false},  // one less: the plain box
      {200, true, false, false},  // not NT
      {200, true, true, true},    // ForceNT wins over Force95
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ram << " MB, Force95 " << c.force95 << ", ForceNT " << c.forceNT);
    zrv::test::DialogUser::reset();
    setOverride(cls_APISystem::kRamKey, c.ram);
    setOverride(cls_APISystem::kForce95Key, c.force95 ? 1 : 0);
    setOverride(cls_APISystem::kForceNTKey, c.forceNT ? 1 : 0);
    TestDriver d;
    if (!c.form) d.answerMsgBox(forms::vbNo);
    if (c.form) User::choose(ID_MessageSel_Yes);
    int32_t buttons = ID_Message_YesNo;
    std::string title = "T";
    Variant icon;
    EXPECT_EQ(front->MESSAGE("Frage", buttons, title, icon), c.form ? ID_MessageSel_Yes : ID_MessageSel_No);
    EXPECT_TRUE(d.finished()) << d.failures();
    // The form is asked for on both paths, so a missing dialog library is reported either way.
    EXPECT_EQ(User::shown().size(), c.form ? 1u : 0u);
  }
}

TEST_F(DialogFront, PlainBoxShowsOkAloneForAnUnknownButtonSet) {
  setOverride(cls_APISystem::kRamKey, 32);
  TestDriver d;
  d.answerMsgBox(forms::vbOK);
  int32_t buttons = 9;
  std::string title = "Titel";
  Variant icon;
  EXPECT_EQ(front->MESSAGE("Nur OK", buttons, title, icon), ID_MessageSel_OK);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(d.lastPrompt(), "Nur OK");
}

TEST_F(DialogFront, MembersBuiltOnMessageUseTheirDefaultsIconsAndButtons) {
  const std::string critical = "Ico\\32\\Computer\\Signs\\Critical.ico";
  front->ERRMSG();
  auto d = dialogOf("frm_DialogMessage");
  EXPECT_EQ(User::last("frm_DialogMessage")->TEXT()->TEXT,
            cls_Dialog::localDefault("Es ist ein Fehler aufgetreten", "An error has occured"));
  EXPECT_EQ(d->TITLE, cls_Dialog::localDefault("Fehler!", "Error!"));
  EXPECT_EQ(d->PARAMETER, critical);
  EXPECT_EQ(d->BUTTONS, ID_Message_OK);

  // ERRHANDLER: Abort, Retry or Ignore as answered; a window closed otherwise 0.
  for (const auto& [answer, expected] : std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {4, 4}, {5, 5}, {0, 0}}) {
    answerWith(answer);
    EXPECT_EQ(front->ERRHANDLER("kaputt", "T"), expected) << answer;
  }
  EXPECT_EQ(dialogOf("frm_DialogMessage")->BUTTONS, ID_Message_AbortRetryIgnore);

  front->QUICKHELP("Hilfetext");
  EXPECT_EQ(dialogOf("frm_DialogMessage")->TITLE, cls_Dialog::localDefault("Hilfe", "Help"));
  EXPECT_EQ(dialogOf("frm_DialogMessage")->PARAMETER, "Ico\\32\\Computer\\Signs\\Help.ico");

  // CONFIRM keeps its question sign whatever icon the caller gives.
  User::choose(ID_MessageSel_No);
  EXPECT_EQ(front->CONFIRM("", "", Variant(critical)), ID_MessageSel_No);
  d = dialogOf("frm_DialogMessage");
  EXPECT_EQ(d->BUTTONS, ID_Message_YesNo);
  EXPECT_NE(d->PARAMETER, critical);
  EXPECT_EQ(d->TITLE, cls_Dialog::localDefault("Sicher?", "Sure?"));

  // QUIT is True for Yes only.
  for (const auto& [answer, expected] : std::vector<std::pair<int32_t, bool>>{{6, true}, {7, false}, {0, false}}) {
    answerWith(answer);
    EXPECT_EQ(front->QUIT(), expected) << answer;
  }
}

TEST_F(DialogFront, LongTextAndSafetyQuestion) {
  dispatch::invoke(front, "TEXT", "Zeile 1\r\nZeile 2");
  const auto text = User::last("frm_DialogText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->TEXT()->TEXT, "Zeile 1\r\nZeile 2");
  EXPECT_EQ(text->DIALOG()->TITLE, "Info:");

  auto choices = make<cls_Collection>();
  choices->add("Behalten");
  choices->add("L\xF6schen");
  // What the form held while it showed: its members as the front set them. The form counts WAIT,
  // the seconds of its notice, down on a real timer while it shows, so a long notice is given and
  // a slow machine may have counted a few of its seconds off when the user reads it.
  int32_t wait = 0;
  std::string question, title;
  std::vector<std::string> given;
  int32_t icons = -1;
  User::answer([&](forms::Form& f, cls_Connect&) {
    wait = dispatch::get(f.self(), "WAIT").toLong();
    question = dispatch::get(f.self(), "TEXT").toString();
    title = dispatch::get(f.self(), "TITLE").toString();
    const auto list = std::dynamic_pointer_cast<cls_Collection>(dispatch::get(f.self(), "CHOICES").toObject());
    if (list) given = list->items();
    const auto pictures = std::dynamic_pointer_cast<cls_Collection>(dispatch::get(f.self(), "ICONS").toObject());
    if (pictures) icons = pictures->count();
    // The user's confirmation of the right slot.
    dispatch::let(f.self(), "RESULT", Variant(int32_t{2}));
    dispatch::let(f.self(), "OK", Variant(true));
    f.unloadForm();
  });
  EXPECT_EQ(front->CRITICAL("Wirklich?", "Achtung", choices, nullptr, 600), 2);
  EXPECT_GT(wait, 540);
  EXPECT_LE(wait, 600);
  EXPECT_EQ(question, "Wirklich?");
  EXPECT_EQ(title, "Achtung");
  EXPECT_EQ(given, choices->items());
  EXPECT_EQ(icons, 0);
  // Not confirmed: -1, whatever the form's RESULT shows.
  User::answer([](forms::Form& f, cls_Connect&) {
    dispatch::let(f.self(), "RESULT", Variant(int32_t{1}));
    f.unloadForm();
  });
  EXPECT_EQ(front->CRITICAL("Wirklich?"), -1);
}

TEST_F(DialogFront, TextInputsAnswerWhatWasEnteredOnlyWhenConfirmed) {
  // The input forms answer through the user; vPW is read off the form while it shows.
  bool masked = true;
  auto confirmWith = [&masked](std::string text) {
    User::answer([text, &masked](forms::Form& f, cls_Connect&) {
      masked = dispatch::get(f.self(), "vPW").toBool();
      User::enterText(f, text);
    });
  };
  confirmWith("Anna");
  EXPECT_EQ(front->INPBOX("Name?", "", "Bert", Variant(int32_t{7})), "Anna");
  auto form = User::last("frm_DialogInput");
  EXPECT_FALSE(masked);
  EXPECT_EQ(form->TEXT()->TEXT, "Name?");
  EXPECT_EQ(form->DIALOG()->TITLE, cls_Dialog::localDefault("Eingabe", "Input"));
  EXPECT_EQ(form->DIALOG()->ICON.toLong(), 7) << "a whole number goes to ICON";

  // Cancelled: empty even with a preset answer.
  User::press('A');
  EXPECT_EQ(front->INPBOX("Name?", "", "Bert"), "");
  EXPECT_EQ(User::last("frm_DialogInput")->TEXT()->ENTERED, "Bert");

  confirmWith("geheim");
  EXPECT_EQ(front->PASSWORD(), "geheim");
  form = User::last("frm_DialogInput");
  EXPECT_TRUE(masked);
  EXPECT_EQ(form->TEXT()->TEXT,
            cls_Dialog::localDefault("Bitte geben Sie das Passwort ein:", "Please enter the password:"));

  confirmWith("a\r\nb");
  EXPECT_EQ(front->INPUTMULTI("Text", "T", "", Variant("Ico\\32\\x.ico")), "a\r\nb");
  EXPECT_EQ(User::last("frm_DialogInputMulti")->DIALOG()->PARAMETER, "Ico\\32\\x.ico");

  // The password change: the old password preset in DEFAULT, answered back when not confirmed.
  User::answer([](forms::Form& f, cls_Connect&) {
    f.control<forms::TextBox>("txt_Old").setText("alt");
    f.control<forms::TextBox>("txt_New").setText("neu");
    f.control<forms::TextBox>("txt_Retype").setText("neu");
    User::pressSidebar(f, 'O');
  });
  EXPECT_EQ(front->PASSWORDCHANGE("", "", "alt"), "neu");
  EXPECT_EQ(User::last("frm_DialogPassword")->TEXT()->DEFAULT, "alt");
  EXPECT_EQ(front->PASSWORDCHANGE("", "", "alt"), "alt");
}

TEST_F(DialogFront, InputBoxOnASmallMachineIsThePlatformsOwn) {
  setOverride(cls_APISystem::kRamKey, 32);
  TestDriver d;
  d.answerInputBox("getippt");
  EXPECT_EQ(front->INPBOX("Wert?", "Titel", "vorgabe"), "getippt");
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(User::shown().empty());
}

TEST_F(DialogFront, TwoFieldInputAnswersTwoTrimmedEntriesOrNone) {
  User::press('O');  // the presets, as shown
  auto both = front->INPUTDOUBLE("Eins", "Zwei", "T", "  a ", "");
  EXPECT_EQ(both->items(), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(front->INPUTDOUBLE("Eins", "Zwei", "T", "a", "b")->count(), 0) << "closed without OK";
}

TEST_F(DialogFront, RecentListsUnderTheCallersKey) {
  const std::string key = "Software\\Talvor\\Test\\Recent";
  // "A" is the first stored entry already: no second one.
  storeRecent(key, {"a", "b", "c"});
  std::vector<std::string> proposed;
  // The dialog library's file window: the user looks at what it was given and leaves it.
  const auto look = [&](forms::Form& f, cls_Connect& b) {
    proposed = b.FILE()->ITEMS()->items();
    User::abortFile(f);
  };
  User::answerFile(look);
  EXPECT_EQ(front->FILELOAD("A", "", "All|*.*", 1, key), "");
  EXPECT_EQ(proposed, (std::vector<std::string>{"a", "b", "c"}));
  User::answerFile(look);
  front->FILELOAD("d", "", "All|*.*", 1, key);
  EXPECT_EQ(proposed, (std::vector<std::string>{"d", "a", "b", "c"}));
  EXPECT_EQ(recent(key), (std::vector<std::string>{"a", "b", "c"})) << "a cancel stores nothing";

  // 25 stored: all proposed; cut to 20 only after a confirmed choice.
  std::vector<std::string> many;
  for (int i = 1; i <= 25; ++i) many.push_back("f" + std::to_string(i));
  storeRecent(key, many);
  User::answerFile(look);
  front->FILESAVE("", "", "All|*.*", 1, "", false, key);
  EXPECT_EQ(proposed.size(), 25u);
  EXPECT_EQ(recent(key).size(), 25u);
  const std::string chosen = mdl_Global::hAPI()->FOLDER()->MYFILES() + "neu.txt";
  User::chooseFile(chosen);
  EXPECT_EQ(front->FILESAVE("", "Speichern", "Text|*.txt|All|*.*", 2, "txt", true, key), chosen);
  const auto stored = recent(key);
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored.front(), chosen);
  EXPECT_EQ(stored.back(), "f19");
  const auto save = User::last("frm_DialogFile");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->DIALOG()->MODE, ID_DialogMode_Save);
  EXPECT_TRUE(save->DIALOG()->WARNING);
  EXPECT_EQ(save->DIALOG()->TITLE, "Speichern");
  EXPECT_EQ(save->DIALOG()->FILTER()->items(), (std::vector<std::string>{"Text", "*.txt", "All", "*.*"}));
  EXPECT_EQ(save->DIALOG()->FILTERINDEX, 2);
  EXPECT_EQ(save->FILE()->DEFEXT, "txt");
}

TEST_F(DialogFront, CallersBlockKeepsTheResults) {
  zrv::test::TempFolder tree;
  std::filesystem::create_directories(tree.path() / "Daten");
  path::setDrive('D', tree.path().string(), path::kFixed, "");
  auto block = make<cls_Connect>();
  block->POSITION()->MODE = ID_ConPos_Manual;
  // The folder dialog itself, a user going to the folder and confirming it.
  User::answer([](forms::Form& f, cls_Connect&) { zrv::test::FolderUser::choose(f, "D:\\Daten\\"); });
  EXPECT_EQ(front->FOLDER("Ordner", "D:\\", "", Variant(), "", true, nullptr, block), "D:\\Daten\\");
  path::resetDrives();
  EXPECT_TRUE(same(User::last("frm_DialogFolder"), block));
  EXPECT_EQ(block->FILE()->ITEMS()->items(), (std::vector<std::string>{"D:\\Daten\\", "D:\\"}));
  EXPECT_EQ(block->DIALOG()->CHOICE, ID_DialogChoice_OK);
  EXPECT_EQ(block->DIALOG()->MODE, ID_DialogMode_Load);
}

TEST_F(DialogFront, CommonDialogPathPresetsTheSecondEntryAndADotExtension) {
  setOverride(cls_APISystem::kRamKey, 127);  // not above 127: the platform's dialog
  auto block = make<cls_Connect>();
  for (const char* e : {"C:\\eins\\d.txt", "C:\\zwei\\a.txt", "C:\\drei\\b.txt"}) block->FILE()->ITEMS()->add(e);
  TestDriver d;
  std::string fileName, initDir, defaultExt;
  d.whenModal(forms::kCommonDialogFormName, [&](forms::Form&) {
    const auto& common = frm_ResourceDialog::current()->ctl_Dialog();
    fileName = common.FileName();
    initDir = common.InitDir();
    defaultExt = common.DefaultExt();
    TestDriver::close(forms::kCommonDialogFormName);
  });
  EXPECT_EQ(front->FILESAVE("", "", "All|*.*", 1, "", false, "", nullptr, nullptr, block), "") << "cancelled";
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(fileName, "C:\\zwei\\a.txt");
  EXPECT_EQ(initDir, "C:\\zwei\\");
  EXPECT_EQ(defaultExt, ".");
  EXPECT_EQ(block->FILE()->DEFEXT, ".");
  EXPECT_EQ(block->FILE()->ITEMS()->count(), 3);
}

TEST_F(DialogFront, OlderPathFormUsesThePlainRegistryValue) {
  setOverride(cls_APISystem::kRamKey, 100);
  zrv::test::TempFolder tree;
  std::filesystem::create_directories(tree.path() / "alt" / "neu");
  path::setDrive('D', tree.path().string());
  const std::string key = "Software\\Talvor\\Test\\LastFolder";
  mdl_Global::hReg()->STORE()->STRINGVAL(ID_RegKey_User, key, "D:\\alt\\");
  std::string start;
  // The user opens the first folder below the start with Space and confirms with OK's access key.
  User::answer([&](forms::Form& f, cls_Connect& block) {
    start = block.FILE()->PATH;
    f.findControl("list_Dir")->SetFocus();
    TestDriver::keys("{DOWN}");
    TestDriver::type(f.Name() + ".list_Dir", " ");
    TestDriver::keys("%o");
  });
  const std::string chosen = front->FOLDER("", "C:\\", "", Variant(), key);
  path::resetDrives();
  EXPECT_EQ(chosen, "D:\\alt\\neu\\");
  EXPECT_EQ(start, "D:\\alt\\");
  EXPECT_EQ(dialogOf("frm_DialogPath")->TITLE, cls_Dialog::localDefault("Pfad ausw\xE4hlen", "Path selection"));
  EXPECT_EQ(mdl_Global::hReg()->READ()->STRINGVAL(ID_RegKey_User, key), "D:\\alt\\neu\\");
  EXPECT_FALSE(mdl_Global::hReg()->READ()->EXISTS(ID_RegKey_User, key + ".COUNT")) << "never the recent list";
}

TEST_F(DialogFront, HelpOpensThePageNamedByANumber) {
  const auto help = front->HELP(Variant(int32_t{3}), "Handbuch.hlp");
  ASSERT_TRUE(help);
  const auto window = User::lastWindow("frm_DialogHelp");
  ASSERT_TRUE(window);
  const auto block = std::dynamic_pointer_cast<cls_Connect>(dispatch::get(window, "CONNECT").toObject());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->DIALOG()->MESSAGE, "3");
  EXPECT_EQ(block->FILE()->NAME, "Handbuch.hlp");
  help->DONE();
}

}  // namespace
}  // namespace zrv::stavik
