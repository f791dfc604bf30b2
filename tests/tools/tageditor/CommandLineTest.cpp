// The editor's start: the command line cut into switches, file and folder, the steps in their
// fixed order, the ones that end the program, the help text and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/data/cls_Collection.h"
#include "platform/forms/Clipboard.h"
#include "tests/tools/tageditor/TagEditorSupport.h"
#include "tools/tageditor/TagCommandLine.h"

namespace zrv::prelton::test {
namespace {

// Each row pairs a command line with its expected parts. Switches lose their '-' or '/', become
// upper case and keep their order, and unknown ones or a bare '-' still count. The last argument
// that is no folder becomes the file, so "a.zrv-udt" followed by an empty "" stays "a.zrv-udt".
// Quotes are stripped, and a backslash before the closing quote does not escape it. Round brackets
// also hold an argument with a blank together but stay in the name.
TEST(TagCommandLine, SwitchesFileAndFolder) {
  // The folder check is passed in, so the table needs no real folders. One name ends in a
  // backslash and one does not, yet the folder in the result ends in one both times.
  const auto isFolder = [](const std::string& name) { return name == "C:\\Tags" || name == "C:\\My Tags\\"; };
  const struct {
    const char* command;
    std::vector<std::string> switches;
    const char* file;
    const char* folder;
  } cases[] = {
      {"", {}, "", ""},
      {"C:\\a.zrv-udt", {}, "C:\\a.zrv-udt", ""},
      {"-load /Build -quit", {"LOAD", "BUILD", "QUIT"}, "", ""},
      {"/quit \"C:\\My Files\\a b.zrv-udt\" /load", {"QUIT", "LOAD"}, "C:\\My Files\\a b.zrv-udt", ""},
      {"  (C:\\x y.xml)  /?", {"?"}, "(C:\\x y.xml)", ""},
      {"/XMLFOLDER C:\\Tags C:\\t.zrv-udt", {"XMLFOLDER"}, "C:\\t.zrv-udt", "C:\\Tags\\"},
      {"\"C:\\My Tags\\\" a.zrv-udt b.zrv-udt", {}, "b.zrv-udt", "C:\\My Tags\\"},
      {"/unknown a", {"UNKNOWN"}, "a", ""},
      {"a.zrv-udt \"\"  ", {}, "a.zrv-udt", ""},
      {"-", {""}, "", ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = readCommandLine(c.command, isFolder);
    EXPECT_EQ(line.switches, c.switches) << c.command;
    EXPECT_EQ(line.file, c.file) << c.command;
    EXPECT_EQ(line.folder, c.folder) << c.command;
  }
  // A host path names the same file as its Windows path.
  EXPECT_EQ(readCommandLine("/tmp/x.zrv-udt", nullptr).file, path::toWindows("/tmp/x.zrv-udt"));
}

TEST(TagCommandLine, TheHelpTextByteForByte) {
  // Lines end in a bare \r and umlauts are single bytes. The literal is split after \xE4 because a
  // hex escape takes in every hex digit that follows, and the 'd' of "dt" is one; \xF6 before 'r'
  // or 't' needs no split.
  const std::string expected =
      "/LOAD <Datei>        L\xE4" "dt die angegebene ZRV-UDT-Datei\r"
      "/CORE                Importiert die aktuelle Core-Version\r"
      "/EXE oder /DLL       Import die Versionsnummer der zugeh\xF6rigen EXE oder DLL\r"
      "/NEEDCORE            Aktualisiert die Versionsnummer der ben\xF6tigten Rivi Dadudavado\r"
      "/NEEDINTERFACE       Aktualisiert die Versionsnummer des ben\xF6tigten Interfaces\r"
      "/BUILD               Aktualisiert die Build-Nummer\r"
      "/COPYVERSION         Kopiert die komplette Versionsnummer in die Zwischenablage\r"
      "/EXPORTXML           Erstellt die XML-Datei neu\r"
      "/XMLFOLDER <Ordner>  Erzeugt zu allen EXE-Dateien in dem Ordner XML-Dateien\r"
      "/QUIT                Beendet das Programm nach dem Abarbeiten der Befehle\r"
      "/? oder /HELP        Dieser Bildschirm\r";
  EXPECT_EQ(helpText(), expected);
}

class StartTest : public TagEditorTest {
 protected:
  // A tag file with a formula, a related XML file and version 1.2.3.
  std::string tagFile(const std::string& name) {
    auto t = sampleTag();
    t->MAJOR = 1;
    t->MINOR = 2;
    t->REVISION = 3;
    t->BUILD = 5;
    // With version 1.2.3 the formula gives 1*100 + 2*10 + 3 = 123. The stored build is 5, so the
    // build number alone tells whether the formula has run.
    t->BUILDTERM = "major*100 + minor*10 + revision";
    t->RELATEDXML = win("out.xml");
    t->RELATEDEXE = "";
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot stand in
    // a function that returns a string.
    EXPECT_TRUE(t->SAVE(win(name)));
    // The tag is saved under the Windows path, but callers get the host path for the command line.
    return host(name);
  }
  // Needed for names with blanks such as "a b.zrv-udt", which would otherwise fall apart into two
  // arguments. Quotes inside the name are not escaped.
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
};

// The order of the switches on the line must not matter: "/QUIT /BUILD /LOAD" still loads, then
// computes 123, then saves and ends. A file without switches is loaded as if /LOAD were given, but
// once another switch stands there, /LOAD has to be explicit.
TEST_F(StartTest, TheStepsRunInTheirFixedOrder) {
  const std::string file = quoted(tagFile("a b.zrv-udt"));
  const struct {
    std::string command;
    bool loaded;       // the file's tag is in the window
    const char* build; // txt_Build afterwards
    bool ended;
    // -1 stands in the rows where the program keeps running; a row that ends expects 0 or, after a
    // failed step, 1.
    int code;
    bool xmlWritten;
    bool saved;  // the tag file rewritten with the new build
  } cases[] = {
      {file, true, "5", false, -1, false, false},
      {"-load " + file, true, "5", false, -1, false, false},
      {file + " /BUILD", false, "0", false, -1, false, false},  // no /LOAD: not loaded, no formula
      {"/QUIT /BUILD /LOAD " + file, true, "123", true, 0, false, true},
      {"/load /build /exportxml " + file, true, "123", false, -1, true, false},
      {"/EXPORTXML " + file, false, "0", true, 1, false, false},
      {"/exe", false, "0", true, 1, false, false},
      {"/XMLFOLDER", false, "0", true, 1, false, false},
      {"/QUIT /HELP /LOAD " + file, true, "5", true, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    resetDialogs();
    // Removes the export of an earlier row, which would otherwise pass for one written by this
    // row.
    fs::remove(host("out.xml"));
    // Writes the tag again with build 5, because the /QUIT row leaves 123 in the file. The name is
    // the same, so the quoted path in the table stays valid.
    tagFile("a b.zrv-udt");
    start(c.command);
    EXPECT_EQ(field("txt_Name"), c.loaded ? "Sample Tool" : "");
    EXPECT_EQ(field("txt_Build"), c.build);
    EXPECT_EQ(form->ended(), c.ended);
    EXPECT_EQ(exitCode, c.code);
    EXPECT_EQ(fs::exists(host("out.xml")), c.xmlWritten);
    if (c.xmlWritten) {
      auto written = make<stavik::cls_AppUpdateTag>();
      ASSERT_TRUE(written->LOAD(win("out.xml")));
      EXPECT_EQ(written->BUILD, 123);
      // The export must match the tag held by the window byte for byte, not merely load with the
      // right build.
      EXPECT_EQ(zrv::test::readFile(host("out.xml")), form->vTag->XMLDATA());
    }
    auto stored = make<stavik::cls_AppUpdateTag>();
    ASSERT_TRUE(stored->LOAD(win("a b.zrv-udt")));
    // Reads the tag file back from disk: /BUILD alone changes only the window, and 123 reaches the
    // file only together with /QUIT.
    EXPECT_EQ(stored->BUILD, c.saved ? 123 : 5);
    // A change counts only on a loaded tag whose build moved away from 5; the unloaded row shows
    // "0" and is still unchanged. The std::string makes this a comparison of text instead of
    // pointers.
    if (!c.ended) EXPECT_EQ(form->vChanged, c.build != std::string("5") && c.loaded);
  }
}

// A failing step reports twice, in a message window and on stderr, and ends with exit code 1. The
// last row passes a file where /XMLFOLDER wants a folder.
TEST_F(StartTest, MessagesOfTheStepsThatEndTheProgram) {
  const std::string file = quoted(tagFile("t.zrv-udt"));
  const struct {
    std::string command;
    std::string message;
  } cases[] = {
      {"/EXE", "Keine EXE/DLL-Datei angegeben!"},
      {"/EXPORTXML", "Kann nicht als XML exportieren: Keine Datei angegeben!"},
      {"/XMLFOLDER " + file, "F\xFCr /XMLFOLDER m\xFCssen Sie einen entsprechenden Ordner angeben!"},
  };
  for (const auto& c : cases) {
    resetDialogs();
    testing::internal::CaptureStderr();
    start(c.command);
    const std::string err = testing::internal::GetCapturedStderr();
    // ASSERT stops here if there is no message, since the next lines index the first one.
    ASSERT_EQ(messages().size(), 1u) << c.command;
    EXPECT_EQ(messages()[0], c.message);
    EXPECT_EQ(shown()[0].form, "frm_DialogMessage");
    // The window text has single-byte umlauts while stderr gets UTF-8, so the text is converted
    // before the search.
    EXPECT_NE(err.find(toUtf8(c.message)), std::string::npos) << err;
    EXPECT_EQ(exitCode, 1);
  }
  // A related executable that cannot be read.
  auto t = sampleTag();
  // No such file is created. /EXE takes the path from the tag, which is why the command below also
  // needs /LOAD.
  t->RELATEDEXE = win("gone.exe");
  ASSERT_TRUE(t->SAVE(win("e.zrv-udt")));
  resetDialogs();
  start("/LOAD /EXE " + quoted(host("e.zrv-udt")));
  EXPECT_EQ(messages(), std::vector<std::string>{"Die EXE/DLL-Datei konnte nicht eingelesen werden."});
  EXPECT_EQ(exitCode, 1);
  // An XML file that cannot be written.
  t->RELATEDEXE.clear();
  // The path is set but its folder is absent, so the step gets past the check for a missing name
  // and fails on the write itself.
  t->RELATEDXML = win("no-such-folder\\out.xml");
  ASSERT_TRUE(t->SAVE(win("x.zrv-udt")));
  resetDialogs();
  start("/LOAD /EXPORTXML " + quoted(host("x.zrv-udt")));
  EXPECT_EQ(messages(), std::vector<std::string>{"Die Datei konnte nicht als XML gespeichert werden!"});
  EXPECT_EQ(exitCode, 1);
}

TEST_F(StartTest, TheExecutableStepLaysTheVersionDataOverTheTag) {
  program("bin/tool.exe", "4.5.6");
  auto t = sampleTag();
  t->RELATEDEXE = win("bin\\tool.exe");
  ASSERT_TRUE(t->SAVE(win("t.zrv-udt")));
  start("/LOAD /EXE /COPYVERSION " + quoted(host("t.zrv-udt")));
  EXPECT_FALSE(form->ended());
  EXPECT_EQ(field("txt_Major"), "4");
  EXPECT_EQ(field("txt_Minor"), "5");
  EXPECT_EQ(field("txt_Revision"), "6");
  EXPECT_EQ(field("txt_Name"), "Sample Tool");  // the block names nothing
  // The three-part version 4.5.6 carries no build into the tag, so the sample's 33 stays.
  EXPECT_EQ(field("txt_Build"), "33");
  // The tag behind the fields must have taken the version too, not only the text boxes.
  EXPECT_EQ(form->vTag->MAJOR, 4);
  EXPECT_TRUE(form->vChanged);
  // Reads 4.5.6 only if /COPYVERSION runs after /EXE has laid its version over the tag.
  EXPECT_EQ(forms::Clipboard::instance()->GetText(), "4.5.6");
  EXPECT_TRUE(messages().empty());
}

TEST_F(StartTest, HelpEndsAfterTheLoadAndShowsTheText) {
  const std::string file = quoted(tagFile("t.zrv-udt"));
  // The switches are mixed up on purpose: the load runs first, then the help ends the program, so
  // neither /BUILD nor /QUIT takes effect.
  start("/BUILD /help /QUIT /load " + file);
  EXPECT_TRUE(form->ended());
  EXPECT_EQ(exitCode, 0);
  const auto s = shown();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].form, "frm_DialogText");
  EXPECT_EQ(s[0].title, "Hilfe:");
  EXPECT_EQ(s[0].text, helpText());
  EXPECT_EQ(field("txt_Build"), "5");  // /BUILD comes after the help
  // The menu item shows the same.
  resetDialogs();
  start();
  form->mnu_HelpCmdLine_Click();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, helpText());
}

TEST_F(StartTest, CopyVersionPutsTheFieldsOnTheClipboard) {
  const std::string file = quoted(tagFile("t.zrv-udt"));
  // A known old text, so that the check below cannot pass on something left on the clipboard
  // earlier.
  forms::Clipboard::instance()->SetText("old");
  start("/LOAD /COPYVERSION " + file);
  EXPECT_EQ(forms::Clipboard::instance()->GetText(), "1.2.3");
  EXPECT_FALSE(form->ended());
}

TEST_F(StartTest, QuitOnANewTagAsksForANameAndNeverAsksAboutChanges) {
  // Cancelled: the program ends without writing.
  cancelDialog();
  // /NEEDCORE changes a tag that has no file yet, so /QUIT must ask for a name. The answer is
  // queued beforehand because the dialog opens inside start.
  start("/NEEDCORE /QUIT");
  EXPECT_TRUE(form->ended());
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].form, "frm_DialogFile");
  EXPECT_EQ(shown()[0].title, "Update-Tag speichern");
  // The window ends without the question.
  form->unloadForm();
  EXPECT_FALSE(form->loaded());
  // Still only the file dialog: a question about unsaved changes would have been the second
  // window.
  EXPECT_EQ(shown().size(), 1u);

  // A name chosen: saved there.
  resetDialogs();
  chooseFile(win("new.zrv-udt"));
  start("/NEEDCORE /QUIT");
  auto stored = make<stavik::cls_AppUpdateTag>();
  ASSERT_TRUE(stored->LOAD(win("new.zrv-udt")));
  EXPECT_GT(stored->NEEDCORE, 0);
}

TEST_F(StartTest, AnXmlFileIsWrittenBackAsXml) {
  auto t = sampleTag();
  // A value unlike the core's build, so /NEEDCORE has something to change in the file.
  t->NEEDCORE = 1;
  ASSERT_TRUE(t->SAVE(win("t.xml")));
  const std::string before = zrv::test::readFile(host("t.xml"));
  start("/LOAD /NEEDCORE /QUIT " + quoted(host("t.xml")));
  EXPECT_EQ(exitCode, 0);
  // Brings the local tag to the state the program should have written, so its XML serves as the
  // expected text.
  t->NEEDCORE = stavik::mdl_Global::hCore()->VERSION()->BUILD();
  EXPECT_EQ(zrv::test::readFile(host("t.xml")), t->XMLDATA());
  // Guards the comparison above: if the core's build were 1 as well, an untouched file would pass
  // it.
  EXPECT_NE(before, t->XMLDATA());
}

TEST_F(StartTest, AFileThatCannotBeLoadedIsNotWrittenOver) {
  zrv::test::writeFile(host("bad.zrv-udt"), "not a record");
  cancelDialog();  // Save asks for a name
  // The failed load leaves no file name behind, so /QUIT asks for one instead of writing over the
  // damaged file. The exit code stays 1 although /QUIT follows.
  start("/LOAD /QUIT " + quoted(host("bad.zrv-udt")));
  const auto said = messages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Die Datei '" + win("bad.zrv-udt") + "' konnte nicht geladen werden!");
  EXPECT_EQ(form->vFile, "");
  EXPECT_EQ(form->Caption(), std::string(kDesignedCaption) + " [Neu]");
  EXPECT_EQ(zrv::test::readFile(host("bad.zrv-udt")), "not a record");
  EXPECT_EQ(exitCode, 1);
}

TEST_F(StartTest, AFolderArgumentIsNotTheFile) {
  fs::create_directories(host("tree"));
  // A lone file argument would be loaded, so an empty vFile and no message show that the path was
  // taken as a folder. Without /XMLFOLDER it has no further effect here.
  start("\"" + host("tree") + "\"");
  EXPECT_EQ(form->vFile, "");
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(form->ended());
}

}  // namespace
}  // namespace zrv::prelton::test
