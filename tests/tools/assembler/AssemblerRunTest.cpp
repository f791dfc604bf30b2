// The archive assembler: its command line, batch and interactive runs through the window with the
// dialogs (the dialog library's folder, file, message and input forms),
// the archive read back with the archive class, failures and exit codes, and the desktop shortcut
// whose command line rebuilds the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_ArchiveHeader.h"
#include "classlib/system/ShellLinkFile.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFiles.h"
#include "tools/assembler/AssemblerForm.h"

namespace zrv::rastel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;
namespace dialogUser = zrv::test::DialogUser;

// Each row goes through readCommand and is compared field by field. After the table come the word
// counts that are refused, the blank command line, and the way back from settings to a shortcut's
// command line, which the same parser then reads again.
TEST(AssemblerCommand, WordsPasswordAndTheDeleteSwitch) {
  struct Case {
    const char* command;
    const char* source;
    const char* archive;
    const char* password;
    bool deleteFirst;
    bool askPassword;
  };
  // Quotes hold blanks together and drop out of the word, so p"w gives pw, while square brackets
  // hold blanks together and stay in the value. Extra blanks between and around the words do not
  // count. The switches ignore case and may stand before or after the password.
  const Case cases[] = {
      {"C:\\Src C:\\a.zrv-arc", "C:\\Src", "C:\\a.zrv-arc", "", false, false},
      {"  \"C:\\My Src\"   \"C:\\my a.zrv-arc\"  ", "C:\\My Src", "C:\\my a.zrv-arc", "", false, false},
      {"C:\\Src C:\\a.zrv-arc geheim", "C:\\Src", "C:\\a.zrv-arc", "geheim", false, false},
      {"C:\\Src C:\\a.zrv-arc -delete", "C:\\Src", "C:\\a.zrv-arc", "", true, false},
      {"C:\\Src C:\\a.zrv-arc /Delete", "C:\\Src", "C:\\a.zrv-arc", "", true, false},
      {"C:\\Src C:\\a.zrv-arc geheim -DELETE", "C:\\Src", "C:\\a.zrv-arc", "geheim", true, false},
      {"C:\\Src C:\\a.zrv-arc -DELETE geheim", "C:\\Src", "C:\\a.zrv-arc", "geheim", true, false},
      {"\"C:\\Src\" \"C:\\a.zrv-arc\"  -DELETE", "C:\\Src", "C:\\a.zrv-arc", "", true, false},
      {"\"C:\\Src\" \"C:\\a.zrv-arc\" -PASSWORD -DELETE", "C:\\Src", "C:\\a.zrv-arc", "", true, true},
      {"\"C:\\Src\" \"C:\\a.zrv-arc\" -password", "C:\\Src", "C:\\a.zrv-arc", "", false, true},
      {"[C:\\a b] C:\\x-deleted.zrv-arc", "[C:\\a b]", "C:\\x-deleted.zrv-arc", "", true, false},  // anywhere
      {"C:\\Src C:\\a.zrv-arc p\"w", "C:\\Src", "C:\\a.zrv-arc", "pw", false, false},
  };
  for (const Case& c : cases) {
    const RunSettings s = readCommand(c.command);
    EXPECT_FALSE(s.usageError) << c.command;
    EXPECT_TRUE(s.batch) << c.command;
    // In these rows the overwrite question is off with or without the delete switch, while the
    // password is asked for only where the line carries its switch.
    EXPECT_FALSE(s.askOverwrite) << c.command;
    EXPECT_EQ(s.source, c.source) << c.command;
    EXPECT_EQ(s.archive, c.archive) << c.command;
    EXPECT_EQ(s.password, c.password) << c.command;
    EXPECT_EQ(s.deleteFirst, c.deleteFirst) << c.command;
    EXPECT_EQ(s.askPassword, c.askPassword) << c.command;
  }
  // One word is too few and five are too many. The quoted text has three parts but counts as one
  // word, so it fails like the first.
  for (const char* wrong : {"C:\\Src", "a b c d e", "\"a b c\""}) EXPECT_TRUE(readCommand(wrong).usageError) << wrong;
  // Blanks alone count as no command line: no batch, and both the overwrite and the password
  // question are due.
  const RunSettings none = readCommand("   ");
  EXPECT_FALSE(none.batch);
  EXPECT_TRUE(none.askOverwrite);
  EXPECT_TRUE(none.askPassword);

  RunSettings shortcut;
  shortcut.source = "C:\\Src\\";
  shortcut.archive = "C:\\a.zrv-arc";
  shortcut.deleteFirst = true;
  EXPECT_EQ(shortcutArguments(shortcut), "\"C:\\Src\\\" \"C:\\a.zrv-arc\"  -DELETE");  // the empty password
  // With a password set, the switch -PASSWORD takes the place that stayed empty above, so the word
  // itself does not reach the command line. Reading the result back therefore gives askPassword
  // and an empty password.
  shortcut.password = "geheim";
  EXPECT_EQ(shortcutArguments(shortcut), "\"C:\\Src\\\" \"C:\\a.zrv-arc\" -PASSWORD -DELETE");
  const RunSettings again = readCommand(shortcutArguments(shortcut));
  EXPECT_TRUE(again.askPassword);
  EXPECT_TRUE(again.deleteFirst);
  EXPECT_EQ(again.password, "");
}

// Runs the form on a source tree in a temporary folder, with scripted answers for its dialogs. A
// test queues the answers first and then calls run, because the whole build takes place inside
// loadForm; afterwards it looks at the exit code, the controls, the messages and the archive.
class AssemblerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scripted answers and the record of shown dialogs belong to a namespace and not to the
    // fixture, so they would carry over from one test to the next.
    dialogUser::reset();
    fs::create_directories(folder.path() / "src" / "sub" / "deep");
    fs::create_directories(folder.path() / "desktop");
    // The keys are the names the archive should list, relative and with backslashes, so the map
    // compares directly with entries(). The explicit length 4 keeps the bytes after the leading
    // zero, where a plain literal would end at once; the empty file covers a length of zero.
    tree = {{"a.txt", "alpha"},
            {"sub\\b.bin", std::string("\x00\x01\x02\xFF", 4) + std::string(300, 'b')},
            {"sub\\deep\\c.txt", "gamma"},
            {"sub\\empty.dat", ""}};
    for (const auto& [name, content] : tree) {
      std::string host = name;
      std::replace(host.begin(), host.end(), '\\', '/');
      writeFile(folder.path() / "src" / host, content);
    }
    reg::HKey key = 0;
    reg::createKey(reg::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", key);
    // Points the user's desktop into the temporary folder, where the shortcut test looks for its
    // link.
    reg::setString(key, "Desktop", path::toWindows((folder.path() / "desktop").string()) + "\\");
    reg::closeKey(key);
  }
  void TearDown() override {
    // Members are destroyed in reverse order, the folder and the registry before the form.
    // Unloading here closes the window while both still exist.
    unload();
    dialogUser::reset();
  }

  std::string win(const std::string& relative) const { return path::toWindows((folder.path() / relative).string()); }

  // One start; its exit code. The window stays loaded until the next start, so the test reads what
  // it shows at the end (reading a control of an unloaded form would load it again).
  int run(const std::string& command, const std::function<void(frm_Main&, int32_t)>& onFile = nullptr) {
    unload();
    form = make<frm_Main>();
    form->vCommand = command;
    form->vCommandGiven = true;
    form->vProgramFolder = "C:\\Programme\\Talvor";
    form->vProgramName = "ZRV_Rastel.exe";
    // Stays -1 if the form never reports an end, so a run that breaks off cannot pass for exit
    // code 0 or 1.
    code = -1;
    form->onEnd = [this](int c) { code = c; };
    // Wraps the test's callback so that it also gets the form; the number of the file counts from
    // 1. The hooks have to be in place before loadForm.
    if (onFile) form->onFile = [this, onFile](int32_t i) { onFile(*form, i); };
    form->loadForm();
    return code;
  }
  void unload() {
    if (form && form->loaded()) form->unloadForm();
    // The callback may hold references to locals of the test that passed it, so it is not left on
    // the old form.
    if (form) form->onFile = nullptr;
  }

  // The archive's entries and their contents, read back with the archive class.
  std::map<std::string, std::string> entries(const std::string& archive, const std::string& password = "") {
    std::map<std::string, std::string> out;
    auto a = make<stavik::cls_Archive>();
    a->OPENURL(archive, password);
    auto names = a->CONTENT("", false, true, true);
    // The list counts from 1. The entries share one host file for extraction, so each is read back
    // before the next overwrites it.
    for (int32_t i = 1; i <= names->count(); ++i) {
      const std::string name = names->ITEM(i);
      const std::string out_file = (folder.path() / "extracted").string();
      a->EXTRACT(name, path::toWindows(out_file));
      out[name] = readFile(out_file);
    }
    a->CLOSEURL();
    return out;
  }

  static std::vector<std::pair<std::string, std::string>> messages() {
    std::vector<std::pair<std::string, std::string>> out;
    // Text first, title second, and message forms only. An empty result means that no message was
    // shown, though input or file dialogs may have been.
    for (const auto& f : dialogUser::shown())
      if (f.name == "frm_DialogMessage") out.emplace_back(f.block->TEXT()->TEXT, f.block->DIALOG()->TITLE);
    return out;
  }

  // The input forms and the questions are the dialog library's own, answered as the user would.
  static void confirmWith(const std::string& text) { dialogUser::enter(text); }
  // The archive's save question (the library's file window).
  static void chooseArchive(const std::string& file) { dialogUser::chooseFile(file); }
  // The folder dialog: the user goes to the folder and confirms it.
  static void chooseFolder(const std::string& folder) {
    // The path is captured by value because the answer runs later, when the form opens, and the
    // argument is gone by then.
    dialogUser::answer([folder](forms::Form& f, stavik::cls_Connect&) { zrv::test::FolderUser::choose(f, folder); });
  }
  // 6 is yes and 7 is no, as with the Windows message box.
  static void reply(int32_t choice) { dialogUser::choose(choice); }

  std::map<std::string, std::string> tree;
  Ref<frm_Main> form;
  int code = -1;
  test::ScratchRegistry registry;
  test::TempFolder folder;
};

TEST_F(AssemblerRun, ABatchPacksTheTreeUnderRelativeNames) {
  // Both are overwritten at each file, so after the run they hold what the window showed at the
  // last of the four: 100% and a bar value of 4.
  std::string lastCaption;
  float lastValue = -1;
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + win("out.zrv-arc") + "\" geheim",
                [&](frm_Main& f, int32_t) {
                  lastCaption = f.Caption();
                  lastValue = f.bar_Process().Value();
                }),
            0);
  // Whole maps are compared, so a missing entry, an extra one, an absolute name or a changed byte
  // fails.
  EXPECT_EQ(entries(win("out.zrv-arc"), "geheim"), tree);
  EXPECT_EQ(lastCaption, "QV Archive Assembler [100%]");
  EXPECT_EQ(lastValue, 4.0f);
  EXPECT_EQ(form->lab_Entries().Caption(), "4");
  EXPECT_EQ(form->lab_Path().Caption(), win("src") + "\\");
  EXPECT_TRUE(messages().empty());
  // The password protects it.
  auto a = make<stavik::cls_Archive>();
  // A wrong password is refused on opening, before an entry is asked for.
  EXPECT_THROW(a->OPENURL(win("out.zrv-arc"), "falsch"), Error);
}

TEST_F(AssemblerRun, UsageMessageForOneAndFiveWords) {
  for (const std::string& command : {std::string("\"") + win("src") + "\"", std::string("a b c d e")}) {
    // Forgets the previous round's message, so that the count of one holds for each command.
    dialogUser::reset();
    EXPECT_EQ(run(command), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].first,
              "Die Befehlszeilenparameter sind ung\xFCltig. Verwenden Sie die Syntax \"Quellverzeichnis\" "
              "\"Zielarchiv.zrv-arc\" [-delete]");
    EXPECT_FALSE(form->Visible());
  }
}

TEST_F(AssemblerRun, AppendKeepsTheOldEntriesAndTheDeleteSwitchInLowerCaseReplaces) {
  const std::string arc = win("out.zrv-arc");
  fs::create_directories(folder.path() / "old");
  writeFile(folder.path() / "old" / "old.txt", std::string(3000, 'o'));
  EXPECT_EQ(run("\"" + win("old") + "\" \"" + arc + "\""), 0);
  int32_t oldSize = 0;
  {
    auto a = make<stavik::cls_Archive>();
    a->OPENURL(arc);
    a->HEADERLOAD();
    oldSize = a->HEADER()->SIZE;
    a->CLOSEURL();
  }
  ASSERT_GT(oldSize, 0);

  // Interactive, "No" to the overwrite question: appended, the size counted on from the old one.
  chooseFolder(win("src"));
  // The answers follow the order of the questions: folder, archive file, empty password,
  // overwrite, shortcut.
  chooseArchive(arc);
  confirmWith("");
  reply(7);  // append
  reply(7);  // no shortcut
  std::string firstSize;
  std::string firstFile;
  EXPECT_EQ(run("",
                [&](frm_Main& f, int32_t i) {
                  // The size shown grows with each file, so only the value at the first one can be
                  // worked out from the old size and a single file.
                  if (i != 1) return;
                  firstSize = f.lab_Size().Caption();
                  firstFile = f.lab_File().Caption();
                }),
            0);
  auto all = entries(arc);
  // One old entry and the four files of the tree.
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(all["old.txt"], std::string(3000, 'o'));
  auto files = stavik::mdl_Global::hFile();
  // The label shows the name relative to the source folder, so the folder is put back in front to
  // measure the file.
  const std::string firstHost = win("src") + "\\" + firstFile;
  EXPECT_EQ(firstSize, files->SIZEFORMAT(oldSize + files->SIZE(firstHost))) << firstFile;

  // A batch with "-delete" in lower case starts a new archive.
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + arc + "\" -delete"), 0);
  EXPECT_EQ(entries(arc), tree);
}

TEST_F(AssemblerRun, AnEmptyFolderAndTheArchiveInsideItsOwnFolder) {
  fs::create_directories(folder.path() / "empty");
  float max = -1;
  EXPECT_EQ(run("\"" + win("empty") + "\" \"" + win("empty.zrv-arc") + "\""), 0);
  max = form->bar_Process().Max();
  // Without files the bar's range is empty. The run still succeeds and leaves an archive that
  // opens and lists nothing.
  EXPECT_EQ(max, 0.0f);
  EXPECT_TRUE(entries(win("empty.zrv-arc")).empty());
  EXPECT_EQ(form->lab_File().Caption(), "-");

  // Built twice inside the folder it packs: never part of itself.
  const std::string inside = win("src") + "\\self.zrv-arc";
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + inside + "\""), 0);
  // The first build has left self.zrv-arc in the source folder, so this run meets it there as a
  // file. Were it not passed over, the archive would hold five entries instead of the four in the
  // tree.
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + inside + "\" -DELETE"), 0);
  EXPECT_EQ(entries(inside), tree);
  // The upper-case path names the same archive, so the comparison that leaves it out has to ignore
  // case.
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + upper(inside) + "\" -DELETE"), 0);  // another spelling
  EXPECT_EQ(entries(inside), tree);
}

TEST_F(AssemblerRun, FilesThatCannotBeAddedAreListedAndTheExitCodeIsOne) {
  // The files vanish after the list was made: every one after the first fails.
  testing::internal::CaptureStderr();
  const int code = run("\"" + win("src") + "\" \"" + win("out.zrv-arc") + "\"", [&](frm_Main&, int32_t i) {
    // The callback for file 1 comes when that file is already in the archive. Removing the folder
    // then makes files 2 to 4 fail, which gives the three failures and the single entry below.
    if (i == 1) fs::remove_all(folder.path() / "src");
  });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(form->vFailures.size(), 3u);
  // A batch reports on the error stream, with the program's name in front, instead of opening a
  // window.
  EXPECT_NE(said.find("ZRV_Rastel: "), std::string::npos) << said;
  EXPECT_EQ(entries(win("out.zrv-arc")).size(), 1u);  // the one added is there, the archive closed

  // Interactive: the list in a text window at the end.
  fs::create_directories(folder.path() / "src");
  // The folder was removed above. Two files are enough here: the first goes in, the second is gone
  // when its turn comes and ends up in the list.
  writeFile(folder.path() / "src" / "x.txt", "x");
  writeFile(folder.path() / "src" / "y.txt", "y");
  chooseFolder(win("src"));
  chooseArchive(win("out2.zrv-arc"));
  confirmWith("");
  reply(6);
  EXPECT_EQ(run("", [&](frm_Main&, int32_t i) {
              if (i == 1) fs::remove_all(folder.path() / "src");
            }),
            1);
  auto text = zrv::test::DialogUser::last("frm_DialogText");
  ASSERT_TRUE(text);
  // A line of the list gives the file's name, a colon and the reason.
  EXPECT_NE(text->TEXT()->TEXT.find(".txt: "), std::string::npos);
}

TEST_F(AssemblerRun, AWrongPasswordWritesNothing) {
  const std::string arc = win("out.zrv-arc");
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + arc + "\" eins"), 0);
  // The bytes are kept from before the second run. Comparing the whole file afterwards shows that
  // opening it with the other password has not altered even a header.
  const std::string before = readFile(folder.path() / "out.zrv-arc");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + arc + "\" zwei"), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("out.zrv-arc"), std::string::npos) << said;
  EXPECT_EQ(readFile(folder.path() / "out.zrv-arc"), before);
  EXPECT_FALSE(form->Visible());
}

TEST_F(AssemblerRun, TheShortcutRebuildsTheArchiveAfterThePasswordQuestion) {
  const std::string arc = win("out.zrv-arc");
  std::string saveTitle;
  // These answers capture by reference, which works because run() uses them up while the locals
  // are alive. They also check the dialog titles, which would be lost once the form is closed.
  dialogUser::answer([&](forms::Form& f, stavik::cls_Connect& block) {
    EXPECT_EQ(block.DIALOG()->TITLE, "Pfad w\xE4hlen");
    zrv::test::FolderUser::choose(f, win("src"));
  });
  dialogUser::answerFile([&](forms::Form& f, stavik::cls_Connect& b) {
    saveTitle = b.DIALOG()->TITLE;
    dialogUser::pickFile(f, arc);
  });
  // Input forms are answered in turn: this text is the password, the later one the name of the
  // shortcut, which becomes the file name before .LNK.
  confirmWith("geheim");
  reply(6);  // overwrite
  reply(6);  // a shortcut
  confirmWith("Archiv erstellen - Test");
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(saveTitle, "Archiv speichern");
  EXPECT_EQ(entries(arc, "geheim"), tree);

  const std::string linkText = readFile(folder.path() / "desktop" / "Archiv erstellen - Test.LNK");
  const auto link = stavik::mdl_Shell::hParseLink(linkText);
  ASSERT_TRUE(link) << linkText;
  // The target is the program folder and the program name without its .exe ending.
  EXPECT_EQ(link->target, "C:\\Programme\\Talvor\\ZRV_Rastel");
  // The source has gained a closing backslash, -PASSWORD stands in for the password, and -DELETE
  // repeats the yes to overwriting, so a later start replaces the archive without asking.
  EXPECT_EQ(link->arguments, "\"" + win("src") + "\\\" \"" + arc + "\" -PASSWORD -DELETE");
  EXPECT_EQ(link->arguments.find("geheim"), std::string::npos);

  // The shortcut's command line: the password asked, the archive rebuilt.
  writeFile(folder.path() / "src" / "new.txt", "neu");
  // Clears the record as well as the answers, so that the count below covers this run only: a
  // single dialog, the password input.
  dialogUser::reset();
  confirmWith("geheim");
  EXPECT_EQ(run(link->arguments), 0);
  auto rebuilt = entries(arc, "geheim");
  // The four files of the tree and new.txt.
  EXPECT_EQ(rebuilt.size(), 5u);
  EXPECT_EQ(rebuilt["new.txt"], "neu");
  ASSERT_EQ(dialogUser::shown().size(), 1u);
  EXPECT_EQ(dialogUser::shown()[0].name, "frm_DialogInput");
  EXPECT_EQ(dialogUser::shown()[0].block->DIALOG()->TITLE, "Passwort?");
}

TEST_F(AssemblerRun, ClosingTheWindowAsksAndAConfirmedCloseStopsAfterTheFile) {
  const std::string arc = win("out.zrv-arc");
  // No: the build goes on.
  reply(7);
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + arc + "\"",
                [&](frm_Main&, int32_t i) {
                  // The close request arrives in the middle of the build, from within the
                  // callback, as if the user had clicked while files were being added.
                  if (i == 1) forms::TestDriver::close("frm_Main");
                }),
            0);
  EXPECT_EQ(entries(arc).size(), 4u);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].second, "ACHTUNG");
  // Yes: stops after the current file; what was added is a readable archive.
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + arc + "\" -DELETE",
                [&](frm_Main&, int32_t i) {
                  // Files 1 and 2 are in, 3 and 4 are left out. -DELETE matters here: without it
                  // the four entries of the first build would still be counted. A confirmed stop
                  // ends with exit code 0 as well.
                  if (i == 2) forms::TestDriver::close("frm_Main");
                }),
            0);
  EXPECT_EQ(entries(arc).size(), 2u);
}

TEST_F(AssemblerRun, HeadlessPictureDuringTheBuild) {
  fs::create_directories(ZRV_ASSEMBLER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_ASSEMBLER_SCREENSHOTS) / "assembler-headless.png").string();
  bool pictured = false;
  EXPECT_EQ(run("\"" + win("src") + "\" \"" + win("out.zrv-arc") + "\"",
                [&](frm_Main&, int32_t i) {
                  // Taken at the second of four files, so the window is pictured with work still
                  // to come. The flag stays false if the callback is never reached.
                  if (i == 2) pictured = forms::TestDriver::snapshot("frm_Main", png);
                }),
            0);
  EXPECT_TRUE(pictured);
  std::cout << "assembler window: " << png << "\n";
}

}  // namespace
}  // namespace zrv::rastel
