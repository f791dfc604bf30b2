// The designer program through its windows: the start with the file type and the command line,
// the main window's fields, file and member commands, the member dialog, and the three outputs.
// The dialog front's messages and its text window are the dialog library's forms, answered by the
// headless user; the file questions are answered through the designer's asker.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_SharedEvents.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"
#include "tests/tools/ToolFiles.h"
#include "tests/tools/designer/GeneratorDesigns.h"
#include "tools/designer/ClassSource.h"
#include "tools/designer/DesignerForms.h"

namespace zrv::oskaby::test {
namespace {

namespace fs = std::filesystem;
namespace user = zrv::test::DialogUser;
using zrv::test::readFile;
using zrv::test::writeFile;

// Lets the windows paint: the loop's turns and one pass of the library's event queue.
void paintNow() {
  // The loop turns on both sides of PROCESS, so that what windows queued gets handled first and
  // what PROCESS set off still reaches the screen. Twenty is a fixed number of turns, not a wait
  // until the loop is idle.
  for (int i = 0; i < 20; ++i) EventLoop::current().yield();
  stavik::mdl_Global::hSharedEvents()->PROCESS();
  for (int i = 0; i < 20; ++i) EventLoop::current().yield();
}

// Runs the main window with nobody at the screen. File questions are recorded in asked and
// answered from answers, messages go to the headless user, and the end code and opened addresses
// are caught by callbacks. A test first lays out its answers, then calls start or a command, then
// checks what was recorded.
class DesignerWindow : public DesignerTest {
 protected:
  void SetUp() override {
  user::reset();
    // Each question takes the front entry of answers. With none left the asker returns an empty
    // string, which the designer treats as a cancelled question, so a test that wants a cancel
    // just leaves the list empty.
    designer().askFile = [this](const FileQuestion& q) {
      asked.push_back(q);
      if (answers.empty()) return std::string();
      std::string a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
  }
  void TearDown() override {
    // A test may have unloaded the window itself, so only one that is still loaded is closed here.
    // vEnded has to be set before unloadForm, or a design left changed would raise the question
    // about losing changes.
    if (form && form->loaded()) {
      form->vEnded = true;  // no question at the end of a test
      form->unloadForm();
    }
  user::reset();
  }

  // Design files and COMPILED are handled in this Windows form, while readFile, fs calls and most
  // command lines here use the host path from folder_.file. Mixing the two makes comparisons of
  // captions and stored paths fail.
  std::string win(const std::string& name) { return path::toWindows(folder_.file(name)); }
  // Both folders lie inside the test's temporary folder, so registering the file type never
  // touches the desktop settings of the user who runs the tests.
  DesktopFolders desktop() {
    return DesktopFolders{(folder_.path() / "data").string(), (folder_.path() / "config").string()};
  }

  // One start with these arguments.
  frm_Main& start(const std::string& command) {
    // Each start is a new program: a fresh state, with the same asker.
    auto asker = designer().askFile;
    // The asker is part of the state that is reset here, so it is taken out before and put back
    // after. Anything else a test sets on designer() must be set after start(), or it is lost.
    resetDesigner();
    designer().askFile = asker;
    form = make<frm_Main>();
    // All inputs must be in place before form->start() below, which acts on them. The command may
    // well be empty, so a flag of its own says that it was given.
    form->vCommand = command;
    form->vCommandGiven = true;
    form->vProgramFolder = "C:\\Programme\\Talvor";
    form->vProgramName = "ZRV_Oskaby";
    form->vHostProgram = "/opt/talvor/bin/ZRV_Oskaby";
    form->vDesktop = desktop();
    form->vDesktopGiven = true;
    // Ending is only noted, so a test goes on after the program would have finished and can still
    // look at the form.
    form->onEnd = [this](int c) { code = c; };
    form->onOpenAddress = [this](const std::string& a) { opened.push_back(a); };
    form->start();
    return *form;
  }

  // The message forms shown: text and title.
  static std::vector<std::pair<std::string, std::string>> messages() {
    // The list grows over the whole test and is emptied only by user::reset(), so expected sizes
    // count every message since then. Other forms, such as the text window, are left out.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : user::shown())
      if (f.name == "frm_DialogMessage") out.emplace_back(f.block->TEXT()->TEXT, f.block->DIALOG()->TITLE);
    return out;
  }

  // A saved design with one member and a stored output path.
  Ref<cls_Class> savedDesign(const std::string& file, const std::string& compiled) {
    // The two paths play different parts: COMPILED is where the output was last written, FILENAME
    // is only the name proposed when a question is asked. The check on SAVE is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    auto d = plainDesign("cls_Order");
    d->COMPILED = compiled;
    d->FILENAME = "Order.cls";
    addAll(*d, {member("TOTAL", "Double")});
    EXPECT_TRUE(d->SAVE(file));
    return d;
  }

  Ref<frm_Main> form;
  // -1 means that the program has not ended. start() does not set it back, so after several starts
  // it holds the last code reported.
  int code = -1;
  std::vector<FileQuestion> asked;
  std::vector<std::string> answers;
  std::vector<std::string> opened;
};

TEST(DesignerCommandLine, PiecesQuotesAndTheLaterExistingFile) {
  // Only these two names exist, so the test needs neither files nor the fixture.
  auto exists = [](const std::string& p) { return p == "C:\\My Designs\\a.zrv-ctf" || p == "b.zrv-ctf"; };
  // The quoted path stays one piece in spite of its blank, and the two blanks before the switch do
  // not produce an empty piece between them.
  CommandLine line = readCommandLine("\"C:\\My Designs\\a.zrv-ctf\"  /compile", exists);
  EXPECT_EQ(line.pieces, (std::vector<std::string>{"C:\\My Designs\\a.zrv-ctf", "/compile"}));
  EXPECT_EQ(line.designFile, "C:\\My Designs\\a.zrv-ctf");
  // The first and third piece exist, the second does not. The third wins because it comes later,
  // not because the first is invalid.
  line = readCommandLine("\"C:\\My Designs\\a.zrv-ctf\" nothing b.zrv-ctf", exists);
  EXPECT_EQ(line.designFile, "b.zrv-ctf");
  // Quotes come off only a piece longer than two characters quoted at both ends.
  EXPECT_EQ(readCommandLine("\"\" \"x\" \"ab", exists).pieces, (std::vector<std::string>{"\"\"", "x", "\"ab"}));
  // An empty command line gives no pieces at all, not a single empty one.
  EXPECT_EQ(readCommandLine("", exists).pieces, std::vector<std::string>{});

  struct Case {
    const char* piece;
    // A switch needs a leading slash or hyphen and must match as a whole word in any letter case.
    // So COMPILE fails for want of the lead, and /compiled for its extra letter.
    CommandSwitch s;
  } const cases[] = {{"/?", CommandSwitch::Help},         {"-?", CommandSwitch::Help},
                     {"/COMPILE", CommandSwitch::Compile}, {"-compile", CommandSwitch::Compile},
                     {"/Compile", CommandSwitch::Compile}, {"COMPILE", CommandSwitch::None},
                     {"/compiled", CommandSwitch::None},   {"?", CommandSwitch::None}};
  for (const Case& c : cases) EXPECT_EQ(switchOf(c.piece), c.s) << c.piece;
  EXPECT_EQ(programPath("C:\\Tools", "ZRV_Oskaby"), "C:\\Tools\\ZRV_Oskaby.exe");
  // The ending .exe is not added here, since .EXE already occurs in the path, though only in the
  // folder and in capitals. The closing backslash of the folder is not doubled either.
  EXPECT_EQ(programPath("C:\\Tools.EXE\\", "x"), "C:\\Tools.EXE\\x");
}

TEST_F(DesignerWindow, TheStartRegistersTheFileTypeInTheRegistryAndOnTheDesktop) {
  start("");
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(form->Visible());
  auto read = stavik::mdl_Global::hReg()->READ();
  const std::string program = "C:\\Programme\\Talvor\\ZRV_Oskaby.exe";
  // Program and file are quoted separately, so a blank in either path does not split it when the
  // command line is read back. %1 is where the shell puts the file.
  const std::string command = "\"" + program + "\" \"%1\"";
  // A name that ends in a backslash reads the default value of that key; without it, the last part
  // is the value's name, as with BrowserFlags below. The last argument is a fallback that differs
  // from what is expected, so a missing entry fails the check.
  EXPECT_EQ(read->STRINGVAL(stavik::ID_RegKey_Root, ".zrv-ctf\\", "-"), "Talvor Class Template File");
  EXPECT_EQ(read->LONGVAL(stavik::ID_RegKey_Root, ".zrv-ctf\\BrowserFlags", 0), 8);
  EXPECT_EQ(read->LONGVAL(stavik::ID_RegKey_Root, ".zrv-ctf\\EditFlags", 0), 65536);
  EXPECT_EQ(read->STRINGVAL(stavik::ID_RegKey_Root, ".zrv-ctf\\DefaultIcon\\", "-"), program);
  // The literal is split after \xD6 because a hex escape takes in every hex digit that follows,
  // and the two letters f would become part of it. The byte is a capital O with umlaut in the
  // Windows code page.
  EXPECT_EQ(read->STRINGVAL(stavik::ID_RegKey_Root, ".zrv-ctf\\Shell\\", "-"), "\xD6" "ffnen");
  EXPECT_EQ(read->STRINGVAL(stavik::ID_RegKey_Root, ".zrv-ctf\\shell\\\xD6" "ffnen\\Command\\", "-"), command);
  EXPECT_EQ(read->STRINGVAL(stavik::ID_RegKey_Root, ".zrv-ctf\\shell\\Kompilieren\\Command\\", "-"),
            command + " /COMPILE");
  // The classes root is the machine hive's Software\Classes.
  reg::HKey key = 0;
  EXPECT_EQ(reg::openKey(reg::LocalMachine, "Software\\Classes\\.zrv-ctf\\DefaultIcon", key), reg::Success);
  reg::closeKey(key);
  std::cout << "file type values:\n";
  for (const char* k : {".zrv-ctf\\", ".zrv-ctf\\DefaultIcon\\", ".zrv-ctf\\Shell\\", ".zrv-ctf\\shell\\Kompilieren\\Command\\"})
    std::cout << "  " << k << " = " << read->STRINGVAL(stavik::ID_RegKey_Root, k, "-") << "\n";

  const fs::path data = desktop().data;
  const std::string entry = readFile(data / "applications" / kDesktopEntry);
  // The desktop entry names the host program, not the Windows path used in the registry. %f stands
  // for a single file, and the line breaks in the search text make sure that the whole line
  // matches.
  EXPECT_NE(entry.find("\nExec=\"/opt/talvor/bin/ZRV_Oskaby\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=\"/opt/talvor/bin/ZRV_Oskaby\" %f /COMPILE\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-zrv-ctf;\n"), std::string::npos);
  EXPECT_NE(readFile(data / "mime" / "packages" / "zrv-oskaby.xml").find("<glob pattern=\"*.zrv-ctf\"/>"),
            std::string::npos);
  // The file did not exist before, so its whole content is compared: one section with one line.
  EXPECT_EQ(readFile(fs::path(desktop().config) / "mimeapps.list"),
            "[Default Applications]\napplication/x-zrv-ctf=zrv-oskaby.desktop\n");

  // A second start writes nothing: every file holds what it should.
  const fs::path files[] = {data / "applications" / kDesktopEntry, data / "mime" / "packages" / "zrv-oskaby.xml",
                            fs::path(desktop().config) / "mimeapps.list"};
  // The files are dated two hours back so that any rewrite shows in the time stamp, however coarse
  // the file system's clock is.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const fs::path& f : files) fs::last_write_time(f, old);
  form->unloadForm();
  start("");
  for (const fs::path& f : files) EXPECT_EQ(fs::last_write_time(f), old) << f;
  // The function returns the files it had to write, so an empty result means that all three were
  // already right.
  EXPECT_TRUE(registerDesktopEntries("/opt/talvor/bin/ZRV_Oskaby", desktop()).empty());
  // Another program path rewrites the entry only; other lines of the user's list stay.
  writeFile(fs::path(desktop().config) / "mimeapps.list",
            "[Added Associations]\ntext/plain=x.desktop\n\n[Default Applications]\napplication/x-zrv-ctf=old.desktop\n"
            "text/html=b.desktop\n");
  // Two files are written: the entry, because the program path changed, and the user's list,
  // because it was just given another default. The type description does not contain the program
  // path and stays as it is.
  const auto written = registerDesktopEntries("/opt/other 100%/ZRV_Oskaby", desktop());
  EXPECT_EQ(written.size(), 2u);
  // The old default is replaced on its own line, so the foreign section and the text/html line
  // after it keep their places.
  EXPECT_EQ(readFile(fs::path(desktop().config) / "mimeapps.list"),
            "[Added Associations]\ntext/plain=x.desktop\n\n[Default Applications]\n"
            "application/x-zrv-ctf=zrv-oskaby.desktop\ntext/html=b.desktop\n");
  // A percent sign starts a placeholder in an Exec line, so the one in the folder name has to be
  // doubled: 100% becomes 100%%.
  EXPECT_NE(readFile(data / "applications" / kDesktopEntry).find("Exec=\"/opt/other 100%%/ZRV_Oskaby\" %f\n"),
            std::string::npos);
}

// The desktop's own tools read what the start wrote, as a file manager would.
TEST_F(DesignerWindow, TheDesktopToolsKnowTheType) {
  // The test itself calls only the first two tools. The third is required as well because it
  // builds the type database, without which a new type is not recognised.
  for (const char* tool : {"xdg-mime", "desktop-file-validate", "update-mime-database"})
    if (Process::findProgram(tool).empty()) GTEST_SKIP() << tool << " missing";
  start("");
  const fs::path design = folder_.path() / "Order.zrv-ctf";
  writeFile(design, "x");
  // Each argument is put in single quotes for the shell. The output goes through a file because
  // std::system returns nothing but the status.
  auto run = [&](const std::vector<std::string>& args) {
    const fs::path out = folder_.path() / "tool.out";
    std::string line;
    for (const std::string& a : args) line += "'" + a + "' ";
    // The tools are pointed at the test's own folders. The two empty desktop variables keep the
    // result from depending on the desktop the tests run under.
    const std::string env = "XDG_DATA_HOME='" + desktop().data + "' XDG_CONFIG_HOME='" + desktop().config +
                            "' XDG_CURRENT_DESKTOP= DE= ";
    const int rc = std::system((env + line + ">'" + out.string() + "' 2>&1").c_str());
    std::string text = readFile(out);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return std::make_pair(rc, text);
  };
  EXPECT_EQ(run({"xdg-mime", "query", "filetype", design.string()}).second, "application/x-zrv-ctf");
  EXPECT_EQ(run({"xdg-mime", "query", "default", "application/x-zrv-ctf"}).second, kDesktopEntry);
  const auto valid = run({"desktop-file-validate", (fs::path(desktop().data) / "applications" / kDesktopEntry).string()});
  EXPECT_EQ(valid.first, 0) << valid.second;
  // The output is checked besides the status, since the validator can print warnings and still
  // return zero.
  EXPECT_EQ(valid.second, "");
}

TEST_F(DesignerWindow, HelpOnTheCommandLineShowsTheSyntaxAndEnds) {
  for (const char* command : {"/?", "-?"}) {
  // Clears the message of the previous round, so that the count of one below belongs to this start
  // alone.
  user::reset();
    start(command);
    EXPECT_EQ(code, 0) << command;
    EXPECT_FALSE(form->Visible());
    const auto said = messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], std::make_pair(std::string("ZRV_OSKABY.EXE [<Datei>] [/COMPILE]"), std::string("Syntax")));
    form->unloadForm();
  }
}

TEST_F(DesignerWindow, CommandLinesOpenTheLaterExistingFileQuotesRemoved) {
  fs::create_directories(folder_.path() / "my designs");
  // This path contains a blank and therefore has to be quoted on the command line. It is kept in
  // host form there and turned into Windows form only for saving and for the caption.
  const std::string spaced = (folder_.path() / "my designs" / "a.zrv-ctf").string();
  auto a = plainDesign("cls_A");
  ASSERT_TRUE(a->SAVE(path::toWindows(spaced)));
  auto b = plainDesign("cls_B");
  ASSERT_TRUE(b->SAVE(win("b.zrv-ctf")));

  start("\"" + spaced + "\"");
  EXPECT_EQ(form->txt_Name().Text(), "cls_A");
  EXPECT_EQ(form->Caption(), std::string(kWindowTitle) + " [" + path::toWindows(spaced) + "]");
  // Loading fills the fields, and that must not count as an edit by the user.
  EXPECT_FALSE(designer().vChanged);
  form->unloadForm();

  // Of the four pieces the first and third exist. The third is loaded, and the two unknown names
  // cause neither a message nor an end.
  start("\"" + spaced + "\" missing.zrv-ctf " + folder_.file("b.zrv-ctf") + " other");
  EXPECT_EQ(form->txt_Name().Text(), "cls_B");
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(DesignerWindow, CompileWithAnExistingOutputRewritesItSilentlyAndOpensTheWindow) {
  const std::string file = win("order.zrv-ctf");
  // The file must exist beforehand, because that is what makes the run go without a question. Its
  // old content also shows that it really is replaced.
  writeFile(folder_.path() / "Order.cls", "old");
  savedDesign(file, win("Order.cls"));
  const std::string before = readFile(folder_.file("order.zrv-ctf"));
  start(folder_.file("order.zrv-ctf") + " -compile");
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(asked.empty());
  const std::string out = readFile(folder_.path() / "Order.cls");
  // The expected text is generated from the design the program loaded, with true for the form that
  // goes into a file. The next check looks for the member, so that two equally empty texts could
  // not pass.
  EXPECT_EQ(out, hCompile(designer().design(), true));
  EXPECT_NE(out.find("Public TOTAL As Double"), std::string::npos);
  EXPECT_EQ(readFile(folder_.file("order.zrv-ctf")), before);  // the design file is not written
}

TEST_F(DesignerWindow, CompileWithADeletedOutputAsksWritesSavesAndEnds) {
  const std::string file = win("order.zrv-ctf");
  // The design names an output in a folder that was never made. So a path is stored but no file is
  // there, which brings the message first and then the question.
  savedDesign(file, win("gone/Order.cls"));
  answers = {win("new.cls")};
  start(folder_.file("order.zrv-ctf") + " /COMPILE");
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(form->Visible());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].first, kOutputGone);
  EXPECT_EQ(messages()[0].second, "Error!");  // the empty title: the front's own
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Klasse erstellen");
  // The proposal joins the folder of the design file with FILENAME. The stored path in the missing
  // folder plays no part in it.
  EXPECT_EQ(asked[0].file, path::toWindows(folder_.path().string()) + "\\Order.cls");
  EXPECT_EQ(readFile(folder_.path() / "new.cls"), hCompile(designer().design(), true));
  // The design was saved with the new output path.
  auto again = make<cls_Class>();
  // The design is read from disk into a new object, since the one in memory would show the new
  // path even if nothing had been saved.
  ASSERT_TRUE(again->LOAD(file));
  EXPECT_EQ(again->COMPILED, win("new.cls"));
}

TEST_F(DesignerWindow, CompileWithoutOutputAndACancelledQuestionSavesTheDesignOnly) {
  const std::string file = win("order.zrv-ctf");
  savedDesign(file, "");
  const auto stamp = fs::last_write_time(folder_.file("order.zrv-ctf"));
  // The stamp is moved back an hour so that the save shows clearly. Without this, a save within
  // the same clock step could look like no save.
  fs::last_write_time(folder_.file("order.zrv-ctf"), stamp - std::chrono::hours(1));
  start(folder_.file("order.zrv-ctf") + " /Compile");
  EXPECT_EQ(code, 0);
  // No message here, unlike with a deleted output: nothing was ever stored in COMPILED, so nothing
  // has gone. The cancel is no error either, hence the code 0.
  EXPECT_TRUE(messages().empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(fs::exists(folder_.path() / "Order.cls"));
  EXPECT_GT(fs::last_write_time(folder_.file("order.zrv-ctf")), stamp - std::chrono::hours(1));
}

TEST_F(DesignerWindow, CompileWithoutADesignFileEnds) {
  // A name that does not exist is not taken as the design file, so this counts as a compile run
  // without one and ends with 1.
  start("nothing.zrv-ctf /COMPILE");
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(form->Visible());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].first, kNeedFile);
}

TEST_F(DesignerWindow, AnErrorInACompileRunIsShownAndEndsWithOne) {
  const std::string file = win("order.zrv-ctf");
  savedDesign(file, "");
  // A plain file stands where the output path needs a folder, so writing fails whatever rights the
  // test user has. Taking away write rights would not stop an administrator.
  writeFile(folder_.path() / "plain", "a file, no folder");
  answers = {win("plain/Order.cls")};
  start(folder_.file("order.zrv-ctf") + " /COMPILE");
  EXPECT_EQ(code, 1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_FALSE(messages()[0].first.empty());
}

TEST_F(DesignerWindow, FillAndReadTheWindowAndTheNameToFileRule) {
  start("");
  // A new design: the creation values.
  EXPECT_EQ(form->txt_Name().Text(), "cls_NoName");
  EXPECT_EQ(form->opt_DatabaseAdvanced().Value(), 1);
  EXPECT_EQ(form->Caption(), kWindowTitle);
  // The start fills the fields, and the changes this causes must not mark the new design.
  EXPECT_FALSE(designer().vChanged);

  // Typing a class name rewrites the file field.
  forms::TestDriver::type("frm_Main.txt_Name", "cls_Shop");
  EXPECT_EQ(form->txt_Name().Text(), "cls_Shop");
  EXPECT_EQ(form->txt_File().Text(), "cls_Shop.cls");
  EXPECT_TRUE(designer().vChanged);

  // Filling keeps the stored file name and the change flag.
  auto d = plainDesign("cls_Shop");
  d->FILENAME = "Kept.cls";
  d->CUSTOM = "  ' mine";
  d->DATABASE_TYPE = "cls_Item";
  d->DATA_EDITOR = true;
  d->DATABASE_LOCK = true;
  designer().setDesign(d);
  designer().vChanged = true;
  // setDesign alone does not touch the fields, so the window has to be filled explicitly. The flag
  // is tried once set and once clear, because filling must neither clear it nor set it.
  form->hFillWindow();
  EXPECT_TRUE(designer().vChanged);
  designer().vChanged = false;
  form->hFillWindow();
  EXPECT_FALSE(designer().vChanged);
  // The class name is filled in too, and the rule for typed names would have turned this into
  // cls_Shop.cls. Filling must not trigger that rule.
  EXPECT_EQ(form->txt_File().Text(), "Kept.cls");
  EXPECT_EQ(form->txt_Custom().Text(), "  ' mine");
  EXPECT_EQ(form->opt_DataEditor().Value(), 1);
  EXPECT_EQ(form->opt_DatabaseLock().Value(), 1);
  EXPECT_EQ(form->opt_DataLock().Value(), 0);

  // Every field marks the design changed, the custom text and every check box too.
  for (const char* box : {"opt_DatabaseAdvanced", "opt_DatabaseLock", "opt_DataParent", "opt_DataEditor",
                          "opt_DataLock", "opt_DataLoadSave"}) {
    // The flag is cleared in each round, so every box has to set it by itself.
    designer().vChanged = false;
    forms::TestDriver::click(std::string("frm_Main.") + box);
    EXPECT_TRUE(designer().vChanged) << box;
  }
  designer().vChanged = false;
  forms::TestDriver::type("frm_Main.txt_Custom", "x");
  EXPECT_TRUE(designer().vChanged);

  // Reading copies every field back.
  form->txt_Project().setText("Other");
  form->txt_DatabaseType().setText(" cls_Line ");
  // The window is read into the design object that d refers to, so the checks below look at d
  // directly. Blanks around the type stay as typed.
  form->hReadWindow();
  EXPECT_EQ(d->PROJECT, "Other");
  EXPECT_EQ(d->DATABASE_TYPE, " cls_Line ");
  // Where the typed x lands in the text is left open, so the old content and the new letter are
  // looked for separately.
  EXPECT_NE(d->CUSTOM.find("  ' mine"), std::string::npos);
  EXPECT_NE(d->CUSTOM.find('x'), std::string::npos);
  EXPECT_FALSE(d->DATABASE_ADVANCED);  // clicked off above
  EXPECT_TRUE(d->DATA_LOADSAVE);
  // The generator reads the window first: unsaved edits reach the output.
  form->txt_Description().setText("Typed only");
  // The form's hCompile reads the fields first, while the free function of that name works on the
  // design as it stands. Here only the field holds the new text.
  EXPECT_NE(form->hCompile(false).find("Description : Typed only"), std::string::npos);
}

TEST_F(DesignerWindow, TheGuardBeforeNewOpenAndClosing) {
  start("");
  auto d = plainDesign("cls_Shop");
  d->PROJECT = "Shop";
  d->AUTHOR = "ann";
  d->COPYRIGHT = "(C) ann";
  addAll(*d, {member("A")});
  designer().setDesign(d);
  designer().vDesignFile = win("shop.zrv-ctf");
  form->hFillWindow();
  designer().vChanged = true;

  // No: nothing happens.
  user::answerMessages(7);
  form->hFileNew();
  form->hFileOpen();
  EXPECT_EQ(designer().design(), d);
  EXPECT_TRUE(designer().vChanged);
  // The question about losing changes comes before the file question, so a No must keep the file
  // question from appearing at all.
  EXPECT_TRUE(asked.empty());
  forms::TestDriver::close("frm_Main");
  EXPECT_TRUE(form->loaded());
  // One question each for New, Open and the close box.
  ASSERT_EQ(messages().size(), 3u);
  for (const auto& m : messages()) EXPECT_EQ(m, std::make_pair(std::string(kLoseChanges), std::string("Sure?")));

  // Yes: a new design keeps project, author and copyright, nothing else.
  user::answerMessages(6);
  form->hFileNew();
  // The test still holds the old design through d, so the new one cannot have the same address by
  // chance and the comparison can be relied on.
  EXPECT_NE(designer().design(), d);
  EXPECT_EQ(designer().design()->PROJECT, "Shop");
  EXPECT_EQ(designer().design()->AUTHOR, "ann");
  EXPECT_EQ(designer().design()->COPYRIGHT, "(C) ann");
  EXPECT_EQ(designer().design()->CLASSNAME, "cls_NoName");
  EXPECT_EQ(designer().design()->MEMBERS()->COUNT(), 0);
  EXPECT_EQ(form->lst_Members().ListItemsObject()->Count(), 0);
  EXPECT_EQ(designer().vDesignFile, "");
  EXPECT_FALSE(designer().vChanged);

  // Without changes there is no question; closing ends the window.
  const size_t before = messages().size();
  forms::TestDriver::close("frm_Main");
  EXPECT_FALSE(form->loaded());
  EXPECT_EQ(messages().size(), before);
}

TEST_F(DesignerWindow, OpenSaveAndSaveAs) {
  start("");
  const std::string file = win("shop.zrv-ctf");
  // Save without a file behaves as Save as.
  answers = {file};
  form->txt_Name().setText("cls_Shop");
  // No design file is set yet, so this asks once and takes the prepared answer. The path is then
  // kept, which is why the next save asks nothing.
  form->hFileSave();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(designer().vDesignFile, file);
  EXPECT_EQ(form->Caption(), std::string(kWindowTitle) + " [" + file + "]");
  EXPECT_FALSE(designer().vChanged);
  // Now it saves without asking, reading the window first.
  form->txt_Author().setText("bob");
  form->hFileSave();
  EXPECT_EQ(asked.size(), 1u);
  auto stored = make<cls_Class>();
  ASSERT_TRUE(stored->LOAD(file));
  EXPECT_EQ(stored->AUTHOR, "bob");
  // A design file that has gone makes Save ask again.
  fs::remove(folder_.file("shop.zrv-ctf"));
  // With no answer left the repeated question counts as cancelled. What matters here is only that
  // it was asked.
  answers = {};
  form->hFileSave();
  EXPECT_EQ(asked.size(), 2u);
  // Open: a cancelled question loads nothing.
  form->hFileOpen();
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_FALSE(asked[2].save);
  EXPECT_EQ(form->txt_Name().Text(), "cls_Shop");
}

TEST_F(DesignerWindow, MembersAddedEditedAndRemovedThroughTheDialog) {
  start("");
  forms::TestDriver driver;
  // The handler must be set up before the command that opens the dialog, since a modal dialog
  // holds that command until it is closed. The handler captures by value because it runs after
  // this helper has returned.
  auto fillDialog = [&](const char* name, const char* type, const char* button) {
    driver.whenModal("frm_Member", [=](forms::Form& f) {
      auto& dialog = dynamic_cast<frm_Member&>(f);
      dialog.txt_Name().setText(name);
      dialog.txt_Type().setText(type);
      dialog.hButton(button);
    });
  };
  // Added through the button, the menu and its shortcut key.
  fillDialog("A", "Long", "OK");
  forms::TestDriver::click("frm_Main.but_Add");
  fillDialog("B", "cls_Part", "ok");
  driver.chooseMenu("frm_Main.mnu_Member.mnu_MemberAdd");
  fillDialog("C", "String", "OK");
  forms::TestDriver::get("frm_Main.txt_Name").SetFocus();
  forms::TestDriver::keys("^h");
  // Cancelled: the new member is dropped. (Away from the first click's spot: a second click this
  // soon on the same spot would be a double click.)
  fillDialog("D", "String", "ABORT");
  forms::TestDriver::clickAt("frm_Main.but_Add", 8, 8);
  EXPECT_TRUE(driver.run()) << driver.failures();
  EXPECT_TRUE(designer().vChanged);

  const Ref<cls_Members> list = designer().design()->MEMBERS();
  ASSERT_EQ(list->COUNT(), 3);
  forms::ListViewItems& rows = *form->lst_Members().ListItemsObject();
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.Item(Variant(2))->Text(), "B");
  EXPECT_EQ(rows.Item(Variant(2))->SubItems(1), "cls_Part");
  EXPECT_EQ(rows.Item(Variant(2))->SubItems(2), "True");
  // The tag holds the member's position in the design, counted from 1 like the rows.
  EXPECT_EQ(rows.Item(Variant(3))->Tag().toString(), "3");

  // Edit and remove need a selected row.
  user::reset();
  form->hMemberEdit();
  form->hMemberRemove();
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0], std::make_pair(std::string(kSelectMember), std::string("Error!")));

  // Editing the second row changes the stored member in place.
  form->lst_Members().setSelectedItem(rows.Item(Variant(2)));
  // Cleared after the additions, which had set it, so that the check below shows the effect of the
  // edit alone.
  designer().vChanged = false;
  fillDialog("B2", "cls_Part", "OK");
  forms::TestDriver::click("frm_Main.but_Edit");
  EXPECT_TRUE(driver.run()) << driver.failures();
  EXPECT_EQ(list->ITEM(Variant(2), true)->MNAME, "B2");
  EXPECT_TRUE(designer().vChanged);

  // Removing: No keeps it; Yes removes it and the tags are renumbered.
  form->lst_Members().setSelectedItem(form->lst_Members().ListItemsObject()->Item(Variant(2)));
  user::answerMessages(7);
  form->hMemberRemove();
  EXPECT_EQ(list->COUNT(), 3);
  user::answerMessages(6);
  designer().vChanged = false;
  form->hMemberRemove();
  EXPECT_TRUE(designer().vChanged);
  ASSERT_EQ(list->COUNT(), 2);
  forms::ListViewItems& after = *form->lst_Members().ListItemsObject();
  ASSERT_EQ(after.Count(), 2);
  EXPECT_EQ(after.Item(Variant(1))->Tag().toString(), "1");
  // C had the tag 3 before the removal. Left as it was, it would point past the end of a list that
  // now has two members.
  EXPECT_EQ(after.Item(Variant(2))->Tag().toString(), "2");
  // The last member took the removed one's place.
  EXPECT_EQ(after.Item(Variant(2))->Text(), "C");
}

TEST_F(DesignerWindow, TheMemberDialogsFlagRulesAndButtons) {
  // Opening applies the rules as the boxes are filled: the later box wins.
  struct Open {
    // In the first row Public is filled first and Array after it, which clears Public: 0, 1. In
    // the last row DataID comes after Array and clears it. Public and DataID do not exclude each
    // other, as the third row shows.
    bool pub, array, dataId, notBound;
    int16_t expect[4];  // Public, Array, DataID, NotBound
  } const opens[] = {
      {true, true, false, false, {0, 1, 0, 0}},
      {false, false, true, false, {0, 0, 0, 0}},
      {true, false, true, true, {1, 0, 1, 1}},
      {false, true, true, true, {0, 0, 1, 1}},
  };
  for (const Open& o : opens) {
    auto m = member("X");
    m->MPUBLIC = o.pub;
    m->MARRAY = o.array;
    m->MDATAID = o.dataId;
    m->MNOTBOUND = o.notBound;
    auto dialog = make<frm_Member>();
    dialog->vMember = m;
    // Loading alone fills the boxes and applies the rules, so these cases need no visible dialog.
    dialog->loadForm();
    EXPECT_EQ(dialog->opt_Public().Value(), o.expect[0]);
    EXPECT_EQ(dialog->opt_Array().Value(), o.expect[1]);
    EXPECT_EQ(dialog->opt_DataID().Value(), o.expect[2]);
    EXPECT_EQ(dialog->opt_NotBound().Value(), o.expect[3]);
    dialog->unloadForm();
  }

  auto m = member("Old", "Long");
  m->MPUBLIC = false;
  auto dialog = make<frm_Member>();
  dialog->vMember = m;
  dialog->show();
  // The list offers six types but does not limit the field: further down a type that is not among
  // them is stored.
  EXPECT_EQ(dialog->txt_Type().ListCount(), 6);
  EXPECT_EQ(dialog->txt_Type().List(0), "Long");
  EXPECT_EQ(dialog->txt_Type().List(5), "Date");
  // Clicks as the user makes them.
  forms::TestDriver::click("frm_Member.opt_DataID");
  EXPECT_EQ(dialog->opt_NotBound().Value(), 1);
  EXPECT_EQ(dialog->opt_Array().Value(), 0);
  // The click on DataID had switched NotBound on, so this one switches it off, and DataID goes
  // with it because it cannot stand without NotBound.
  forms::TestDriver::click("frm_Member.opt_NotBound");
  EXPECT_EQ(dialog->opt_DataID().Value(), 0);
  // Array and Public exclude each other in both directions: this click clears Public, and the
  // click on Public after it clears Array again.
  forms::TestDriver::click("frm_Member.opt_Array");
  EXPECT_EQ(dialog->opt_Public().Value(), 0);
  forms::TestDriver::click("frm_Member.opt_Public");
  EXPECT_EQ(dialog->opt_Array().Value(), 0);
  forms::TestDriver::click("frm_Member.opt_Child");
  EXPECT_EQ(dialog->opt_Public().Value(), 1);

  // Blanks count as empty; nothing is written.
  dialog->txt_Name().setText("   ");
  // A refused OK leaves the dialog open and the member untouched, so the user can correct the
  // entry.
  dialog->hButton("OK");
  EXPECT_TRUE(dialog->loaded());
  EXPECT_EQ(m->MNAME, "Old");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].first, kNeedNameAndType);
  // Help stays open.
  dialog->hButton("Help");
  EXPECT_TRUE(dialog->loaded());
  ASSERT_FALSE(user::shown().empty());
  EXPECT_EQ(user::shown().back().name, "frm_DialogMessage");
  EXPECT_NE(messages().back().first.find("Eigenschaften des Mitglieds"), std::string::npos);
  // OK stores the texts untrimmed and a freely typed type.
  designer().vChanged = false;
  dialog->txt_Name().setText("vName  ");
  dialog->txt_Type().setText("cls_Anything");
  // A button name the dialog does not know is ignored. The known ones are compared without regard
  // to letter case, as the next OK shows.
  dialog->hButton("other");
  EXPECT_TRUE(dialog->loaded());
  dialog->hButton("oK");
  EXPECT_FALSE(dialog->loaded());
  // Trimming serves only the test for an empty field; the stored name keeps its two trailing
  // blanks.
  EXPECT_EQ(m->MNAME, "vName  ");
  EXPECT_EQ(m->MTYPE, "cls_Anything");
  EXPECT_TRUE(m->MPUBLIC);
  EXPECT_TRUE(m->MCHILD);
  EXPECT_FALSE(m->MDATAID);
  EXPECT_TRUE(designer().vChanged);

  // Abort and the close box leave the member alone; OK unchanged still marks the design.
  for (int way = 0; way < 3; ++way) {
    // Way 0 is the abort button, way 1 the close box, and way 2 an OK after the old name was put
    // back.
    designer().vChanged = false;
    auto again = make<frm_Member>();
    again->vMember = m;
    again->show();
    again->txt_Name().setText("Changed");
    if (way == 0) again->hButton("ABORT");
    if (way == 1) forms::TestDriver::close("frm_Member");
    if (way == 2) {
      again->txt_Name().setText("vName  ");
      again->hButton("OK");
    }
    EXPECT_FALSE(again->loaded()) << way;
    EXPECT_EQ(m->MNAME, "vName  ") << way;
    EXPECT_EQ(designer().vChanged, way == 2) << way;
  }
}

TEST_F(DesignerWindow, TheOutputFileItsProposalAndItsBytes) {
  start("");
  form->txt_Name().setText("cls_Price");
  // Never saved, no design folder: just the field "Datei".
  answers = {win("out/Price.cls")};
  // The target folder is made first so that the write can succeed.
  fs::create_directories(folder_.path() / "out");
  designer().vChanged = false;
  EXPECT_TRUE(form->hCreateFile());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].file, "cls_Price.cls");
  EXPECT_EQ(asked[0].filter, "Klasse|*.cls");
  EXPECT_EQ(asked[0].defaultExt, ".cls");
  EXPECT_FALSE(asked[0].overwriteWarning);
  // The file is compared byte by byte with the generated text, so a change of line ends or of
  // encoding on writing would show.
  const std::string bytes = readFile(folder_.path() / "out" / "Price.cls");
  EXPECT_EQ(bytes, hCompile(designer().design(), true));
  EXPECT_NE(bytes.find('\x80'), std::string::npos);
  // The 19 characters are the leading line break of two and the 17 of the version line.
  EXPECT_EQ(bytes.substr(0, 19), "\r\nVERSION 1.0 CLASS");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");  // the gap, no line end added
  EXPECT_EQ(designer().design()->COMPILED, win("out/Price.cls"));
  // Noting the new output path in the design does not count as a change, so it causes no question
  // on closing.
  EXPECT_FALSE(designer().vChanged);

  // A saved design proposes its own folder, whatever COMPILED names; an existing file is replaced.
  designer().vDesignFile = win("designs/shop.zrv-ctf");
  form->txt_File().setText("Shop.cls");
  answers = {win("out/Price.cls")};
  EXPECT_TRUE(form->hCreateFile());
  EXPECT_EQ(asked[1].file, win("designs") + "\\Shop.cls");
  // Without a design file, the design folder with the class name.
  designer().vDesignFile.clear();
  designer().vDesignFolder = "C:\\Designs\\";
  // The last answer was used up by the call before, so the empty string of the asker cancels this
  // one.
  EXPECT_FALSE(form->hCreateFile());  // cancelled: nothing changes
  // The design folder already ends in a backslash, and no second one is put before the file name.
  EXPECT_EQ(asked[2].file, "C:\\Designs\\Shop.cls");
  EXPECT_EQ(designer().design()->COMPILED, win("out/Price.cls"));
}

TEST_F(DesignerWindow, ClipboardAndViewCarryTheTextWithoutAttributes) {
  start("");
  form->txt_Name().setText("cls_Price");
  forms::Clipboard::instance()->Clear();
  forms::TestDriver driver;
  driver.chooseMenu("frm_Main.mnu_File.mnu_FileCreate.mnu_FileCreateClipboard");
  // Generated only after the command has run, because the command first reads the window into the
  // design. Before that, the design would not yet have the name cls_Price.
  const std::string expected = hCompile(designer().design(), false);
  EXPECT_EQ(forms::Clipboard::instance()->GetText(), expected);
  EXPECT_EQ(expected.substr(0, 2), "'\x80");
  EXPECT_TRUE(user::shown().empty());

  // "Ansehen": onto the clipboard and into the text window titled with the class name.
  forms::Clipboard::instance()->Clear();
  forms::TestDriver::get("frm_Main.txt_Name").SetFocus();
  forms::TestDriver::keys("{F7}");
  EXPECT_EQ(forms::Clipboard::instance()->GetText(), expected);
  auto text = user::last("frm_DialogText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->TEXT()->TEXT, expected);
  EXPECT_EQ(text->DIALOG()->TITLE, "cls_Price");
}

TEST_F(DesignerWindow, AnErrorInAWindowCommandIsShownAndTheWindowStays) {
  start("");
  writeFile(folder_.path() / "plain", "a file, no folder");
  answers = {win("plain/Out.cls")};
  forms::TestDriver::get("frm_Main.txt_Name").SetFocus();
  forms::TestDriver::keys("{F5}");
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_FALSE(messages()[0].first.empty());
  // The same failure ends a compile run with 1. From a window command it is only shown, and the
  // program goes on.
  EXPECT_TRUE(form->loaded());
  EXPECT_EQ(code, -1);
}

TEST_F(DesignerWindow, HelpAndTheMakersAddress) {
  start("");
  form->hHelpAbout();
  form->hHelpVersion();
  ASSERT_EQ(messages().size(), 2u);
  // Searching backwards from position 0 can only match at the start, so this checks the beginning
  // of the text and leaves the rest open.
  EXPECT_EQ(messages()[0].first.rfind(std::string(kWindowTitle) + ". ", 0), 0u);
  EXPECT_EQ(messages()[1].first, "Version 1.4");

  // Without a setting, or with an address that is not http or https, nothing is opened.
  form->hHelpInternet("");
  reg::HKey key = 0;
  reg::createKey(reg::CurrentUser, kSettingsKey, key);
  // A setting that is present but has another scheme must be refused, even when a path is added to
  // it.
  reg::setString(key, "WebSite", "file:///etc/passwd");
  form->hHelpInternet("/jump/toolbox.htm");
  EXPECT_TRUE(opened.empty());
  // The address ends in a slash and the path for the toolbox begins with one; the expected result
  // has just one between them.
  reg::setString(key, "WebSite", "https://talvor.example/");
  reg::closeKey(key);
  forms::TestDriver driver;
  driver.chooseMenu("frm_Main.mnu_Help.mnu_HelpINet.mnu_HelpINetZRV");
  driver.chooseMenu("frm_Main.mnu_Help.mnu_HelpINet.mnu_HelpINetToolbox");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://talvor.example/", "https://talvor.example/jump/toolbox.htm"}));
}

TEST_F(DesignerWindow, BothWindowsAsPictures) {
  start("");
  auto d = plainDesign("cls_Order");
  d->DATABASE_TYPE = "cls_Line";
  d->CUSTOM = "' Eigene Zeilen";
  // The three members give the list different rows: a typed public one, one with the default type,
  // and a private array.
  addAll(*d, {member("TOTAL", "Double"), member("NOTE"), with(member("vLines", "cls_Line"), [](cls_Member& m) {
                m.MPUBLIC = false;
                m.MARRAY = true;
              })});
  designer().setDesign(d);
  designer().vDesignFile = "C:\\Designs\\order.zrv-ctf";
  form->hFillWindow();
  // The pictures go next to the test program and not into the temporary folder, so they can be
  // looked at after the run. The path is read from the Linux process folder.
  const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "pictures";
  fs::create_directories(dir);
  const std::string mainPng = (dir / "designer-main.png").string();
  // The windows need their turns before each snapshot, or the picture could be taken before the
  // fields are drawn.
  paintNow();
  ASSERT_TRUE(forms::TestDriver::snapshot("frm_Main", mainPng));
  auto dialog = make<frm_Member>();
  dialog->vMember = d->MEMBERS()->ITEM(Variant(1), true);
  dialog->show();
  const std::string memberPng = (dir / "designer-member.png").string();
  paintNow();
  ASSERT_TRUE(forms::TestDriver::snapshot("frm_Member", memberPng));
  dialog->unloadForm();
  // A lower bound for the file size only rules out an empty picture; what it shows is not
  // compared.
  EXPECT_GT(fs::file_size(mainPng), 2000u);
  std::cout << "designer windows: " << mainPng << " " << memberPng << "\n";
}

}  // namespace
}  // namespace zrv::oskaby::test
