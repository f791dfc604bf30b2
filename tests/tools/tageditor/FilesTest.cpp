// The editor's files: new, open, save and save as with the question, the recent list in the
// registry and its menu, the update test, the imports and exports with their dialogs, and the
// folder export.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/PublishedUpdate.h"
#include "tests/tools/tageditor/TagEditorSupport.h"

namespace zrv::prelton::test {
namespace {

using stavik::ID_RegKey_User;

Ref<stavik::cls_Collection> recentList() {
  return stavik::mdl_Global::hReg()->READ()->COLLECTION(ID_RegKey_User, kLoadMRUKey, nullptr);
}

void storeRecent(const std::vector<std::string>& files) {
  auto list = make<stavik::cls_Collection>();
  for (const auto& f : files) list->add(f);
  stavik::mdl_Global::hReg()->STORE()->COLLECTION(ID_RegKey_User, kLoadMRUKey, list, true);
}

std::vector<std::string> itemsOf(const Ref<stavik::cls_Collection>& list) {
  return list ? list->items() : std::vector<std::string>{};
}

class FilesTest : public TagEditorTest {
 protected:
  // The recent-files items the menu shows, in order.
  std::vector<std::string> menuShows() {
    std::vector<std::string> out;
    for (int16_t i = 0; form->findControl("mnu_FileMRU", i) != nullptr; ++i)
      if (form->mnu("mnu_FileMRU", i).Visible()) out.push_back(form->mnu("mnu_FileMRU", i).Caption());
    return out;
  }
};

TEST_F(FilesTest, TheRecentListAndItsMenu) {
  start();
  EXPECT_FALSE(form->mnu("mnu_FileMRUSep").Visible());
  EXPECT_TRUE(menuShows().empty());

  for (const char* name : {"a.zrv-udt", "b.zrv-udt", "c.zrv-udt"}) {
    auto t = sampleTag();
    t->NAME = name;
    ASSERT_TRUE(t->SAVE(win(name)));
  }
  storeRecent({win("a.zrv-udt"), win("b.zrv-udt"), win("c.zrv-udt")});
  start();
  EXPECT_TRUE(form->mnu("mnu_FileMRUSep").Visible());
  EXPECT_EQ(menuShows(), (std::vector<std::string>{win("a.zrv-udt"), win("b.zrv-udt"), win("c.zrv-udt")}));
  EXPECT_EQ(form->mnu("mnu_FileMRU", 2).Tag(), win("b.zrv-udt"));

  // Opening an entry moves it up; the others keep their order.
  form->mnu_FileMRU_Click(3);
  EXPECT_EQ(field("txt_Name"), "c.zrv-udt");
  EXPECT_EQ(form->vFile, win("c.zrv-udt"));
  EXPECT_FALSE(form->vChanged);
  EXPECT_EQ(itemsOf(recentList()), (std::vector<std::string>{win("c.zrv-udt"), win("a.zrv-udt"), win("b.zrv-udt")}));
  EXPECT_EQ(menuShows(), itemsOf(recentList()));

  // A deleted file is dropped and reported; the window and the menu stay.
  fs::remove(host("a.zrv-udt"));
  form->mnu_FileMRU_Click(2);
  EXPECT_EQ(messages(), std::vector<std::string>{"Die Datei '" + win("a.zrv-udt") + "' wurde nicht gefunden"});
  EXPECT_EQ(itemsOf(recentList()), (std::vector<std::string>{win("c.zrv-udt"), win("b.zrv-udt")}));
  EXPECT_EQ(menuShows().size(), 3u);
  EXPECT_EQ(form->vFile, win("c.zrv-udt"));
  EXPECT_EQ(field("txt_Name"), "c.zrv-udt");
  form->hMRUUpdate();
  EXPECT_EQ(menuShows(), itemsOf(recentList()));
}

TEST_F(FilesTest, NewOpenSaveAndSaveAs) {
  sampleTag()->SAVE(win("a.zrv-udt"));
  start();
  // Open: the dialog, the file read, the list of the dialog in the registry.
  chooseFile(win("a.zrv-udt"));
  form->mnu_FileOpen_Click();
  const auto s = shown();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].title, "Update-Tag laden");
  EXPECT_EQ(field("txt_Name"), "Sample Tool");
  EXPECT_EQ(form->Caption(), std::string(kDesignedCaption) + " [" + win("a.zrv-udt") + "]");
  // The dialog front keeps the list: the chosen file first.
  ASSERT_TRUE(recentList());
  EXPECT_EQ(recentList()->ITEM(1), win("a.zrv-udt"));
  EXPECT_EQ(menuShows(), itemsOf(recentList()));

  // Save writes the file.
  form->txt("txt_Name").setText("Renamed");
  EXPECT_TRUE(form->vChanged);
  form->mnu_FileSave_Click();
  EXPECT_FALSE(form->vChanged);
  auto stored = make<stavik::cls_AppUpdateTag>();
  ASSERT_TRUE(stored->LOAD(win("a.zrv-udt")));
  EXPECT_EQ(stored->NAME, "Renamed");

  // New asks first: Yes with the Save As dialog cancelled keeps the tag.
  form->txt("txt_Name").setText("Again");
  form->vFile.clear();
  resetDialogs();
  answerMessage(6);
  cancelDialog();
  form->mnu_FileNew_Click();
  EXPECT_EQ(field("txt_Name"), "Again");
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0].text,
            "Der aktuelle Update-Tag wurde ge\xE4ndert. Wollen Sie die \xC4nderungen speichern, bevor Sie einen "
            "neuen Tag anlegen?");
  EXPECT_EQ(shown()[1].title, "Update-Tag speichern");
  // No: a new tag.
  answerMessage(7);
  form->mnu_FileNew_Click();
  EXPECT_EQ(field("txt_Name"), "");
  EXPECT_EQ(form->Caption(), std::string(kDesignedCaption) + " [Neu]");
  EXPECT_FALSE(form->vChanged);

  // Save As to ".xml" and ".ini" stores those forms.
  form->txt("txt_Name").setText("As XML");
  chooseFile(win("b.xml"));
  form->mnu_FileSaveAs_Click();
  EXPECT_EQ(form->vFile, win("b.xml"));
  EXPECT_FALSE(form->vChanged);
  EXPECT_EQ(zrv::test::readFile(host("b.xml")), form->vTag->XMLDATA());
  chooseFile(win("b.ini"));
  form->mnu_FileSaveAs_Click();
  EXPECT_EQ(zrv::test::readFile(host("b.ini")), form->vTag->iniText());
  // A name the tag cannot be saved under: the message, the file name kept.
  resetDialogs();
  form->txt("txt_Name").setText("x");
  chooseFile(win("b.txt"));
  form->mnu_FileSaveAs_Click();
  EXPECT_EQ(messages(), std::vector<std::string>{"Die Datei '" + win("b.txt") + "' konnte nicht gespeichert werden!"});
  EXPECT_EQ(form->vFile, win("b.ini"));
  EXPECT_TRUE(form->vChanged);

  // Open of a damaged file: the message, and the window takes it for a new tag.
  zrv::test::writeFile(host("bad.zrv-udt"), "damaged");
  resetDialogs();
  answerMessage(7);
  chooseFile(win("bad.zrv-udt"));
  form->mnu_FileOpen_Click();
  EXPECT_EQ(messages().back(), "Die Datei '" + win("bad.zrv-udt") + "' konnte nicht geladen werden!");
  EXPECT_EQ(form->vFile, "");
  EXPECT_EQ(form->Caption(), std::string(kDesignedCaption) + " [Neu]");
  EXPECT_FALSE(form->vChanged);
}

TEST_F(FilesTest, TheUpdateTestAndTheAboutNote) {
  start();
  // The tag of the fields goes to the dialog library's update window, which installs the newer
  // published build as the user asks.
  zrv::test::PublishedUpdate published(11);
  ASSERT_TRUE(published.ready()) << "minisign is needed (scripts/install-deps.sh)";
  form->txt("txt_Name").setText("Tested");
  form->txt("txt_Build").setText("10");
  form->txt("txt_UpdateTagURL").setText(published.tagUrl());
  zrv::test::PublishedUpdate::install();
  form->mnu_ExtraUpdate_Click();
  EXPECT_EQ(messages().back(), "Update wird ausgef\xFChrt");
  EXPECT_EQ(form->vTag->NAME, "Tested");
  EXPECT_EQ(published.ran(), 1);
  resetDialogs();
  form->mnu_ExtraUpdate_Click();  // closed by the user without searching
  EXPECT_EQ(messages(), std::vector<std::string>{"Update abgebrochen / nicht n\xF6tig"});

  resetDialogs();
  form->vAboutText = "Notiz";
  form->mnu_HelpAbout_Click();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "Notiz");
  EXPECT_EQ(shown()[0].title, "Info \xFC" "ber Talvor Core Update Tag");
}

TEST_F(FilesTest, TheImportAndExportDialogs) {
  start();
  form->hTagToForm(sampleTag(), false, true);
  const struct {
    void (frm_AppMain::*command)();
    const char* title;
    std::string preset;
    std::vector<std::string> filter;
    const char* defaultExtension;
    const char* key;
  } cases[] = {
      {&frm_AppMain::mnu_ImportEXE_Click, "EXE/DLL-Informationen importieren", "C:\\bin\\sample.exe",
       {"EXE/DLL", "*.EXE;*.DLL"}, "", "ImportEXEMRU"},
      {&frm_AppMain::mnu_ImportXML_Click, "XML-Informationen importieren", "*.xml", {"XML", "*.xml;*.DLL"}, "",
       "ImportXMLMRU"},
      {&frm_AppMain::mnu_ImportINI_Click, "INI-Informationen importieren", "*.ini", {"INI", "*.ini;*.DLL"}, "",
       "ImportINIMRU"},
      {&frm_AppMain::mnu_ImportPackage_Click, "Installationspaket importieren", "C:\\pkg\\sample.zip",
       {"Installationspaket", "*.EXE;*.MSI;*.ZIP"}, "", "ImportPackage"},
      {&frm_AppMain::mnu_ImportInterface_Click, "Interface Update Tag importieren", "C:\\tags\\iface.zrv-udt",
       {"Update Tag", "*.zrv-udt;*.xml"}, "", "ImportInterfaceUDT"},
      {&frm_AppMain::mnu_ExportXML_Click, "XML-Datei erstellen", "C:\\tags\\sample.xml", {"XML", "*.xml"}, "xml",
       "ExportXMLMRU"},
      {&frm_AppMain::mnu_ExportINI_Click, "INI-Datei erstellen", "*.ini", {"INI", "*.ini"}, "ini", "ExportINIMRU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    resetDialogs();
    const std::string before = form->vTag->XMLDATA();
    std::vector<std::string> filter;
    std::string preset, extension;
    dialogUser::answerFile([&](forms::Form& f, stavik::cls_Connect& b) {
      filter = b.DIALOG()->FILTER()->items();
      preset = b.FILE()->ITEMS()->ITEM(1);
      extension = b.FILE()->DEFEXT;
      dialogUser::abortFile(f);
    });
    (form.get()->*c.command)();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].form, "frm_DialogFile");
    EXPECT_EQ(shown()[0].title, c.title);
    EXPECT_EQ(preset, c.preset);
    EXPECT_EQ(filter, c.filter);
    EXPECT_EQ(extension, c.defaultExtension);
    // Cancelled: nothing visible changed.
    EXPECT_EQ(field("txt_Name"), "Sample Tool");
    EXPECT_EQ(field("txt_RelatedXML"), "C:\\tags\\sample.xml");
    // A choice goes into the dialog's own recent list.
    resetDialogs();
    chooseFile(win("never.zrv-udt"));
    // A message that may follow closes with its first button.
    form->hTagToForm(sampleTag(), false, true);
    (form.get()->*c.command)();
    auto list = stavik::mdl_Global::hReg()->READ()->COLLECTION(ID_RegKey_User, std::string(kToolKey) + "\\" + c.key);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ITEM(1), win("never.zrv-udt"));
    form->hTagToForm(sampleTag(), false, true);
  }
}

TEST_F(FilesTest, ImportsFillTheFields) {
  program("tool.exe", "3.4.5");
  auto iniTag = sampleTag();
  iniTag->NAME = "From INI";
  ASSERT_TRUE(iniTag->SAVE(win("t.ini")));
  auto iface = make<stavik::cls_AppUpdateTag>();
  iface->BUILD = 91;
  ASSERT_TRUE(iface->SAVE(win("iface.xml")));
  zrv::test::writeFile(host("pkg.zip"), std::string(1234, 'p'));
  start();
  form->hTagToForm(sampleTag(), false, true);

  // EXE/DLL: the related field set, version, date and size taken, the rest kept.
  chooseFile(win("tool.exe"));
  form->mnu_ImportEXE_Click();
  EXPECT_EQ(field("txt_RelatedEXE"), win("tool.exe"));
  EXPECT_EQ(field("txt_Major"), "3");
  EXPECT_EQ(field("txt_Revision"), "5");
  EXPECT_EQ(field("txt_Size"), std::to_string(fs::file_size(host("tool.exe"))));
  EXPECT_EQ(field("txt_Name"), "Sample Tool");
  EXPECT_EQ(field("txt_Build"), "33");
  EXPECT_EQ(field("txt_BuildTerm"), "MAJOR*100+MINOR");
  EXPECT_TRUE(messages().empty());

  // INI: every field replaced, the related files and the formula emptied.
  chooseFile(win("t.ini"));
  form->mnu_ImportINI_Click();
  EXPECT_EQ(field("txt_Name"), "From INI");
  EXPECT_EQ(field("txt_BuildTerm"), "");
  EXPECT_EQ(field("txt_RelatedEXE"), "");

  // XML import of a DLL: read by its version block.
  form->hTagToForm(sampleTag(), false, true);
  program("lib.dll", "6.0.1");
  chooseFile(win("lib.dll"));
  form->mnu_ImportXML_Click();
  EXPECT_EQ(field("txt_Major"), "6");
  EXPECT_EQ(field("txt_Name"), "");
  EXPECT_EQ(field("txt_RelatedXML"), "");

  // A file that cannot be read: the message, and the fields come from the cleared tag.
  zrv::test::writeFile(host("bad.ini"), "DATETIME = not a date\r\n");
  chooseFile(win("bad.ini"));
  form->mnu_ImportINI_Click();
  EXPECT_EQ(messages(), std::vector<std::string>{"Die Datei konnte nicht eingelesen werden."});

  // Interface: the build required, the source remembered.
  form->hTagToForm(sampleTag(), false, true);
  chooseFile(win("iface.xml"));
  form->mnu_ImportInterface_Click();
  EXPECT_EQ(field("txt_NeedInterface"), "91");
  EXPECT_EQ(field("txt_RelatedInterface"), win("iface.xml"));
  resetDialogs();
  chooseFile(win("pkg.zip"));
  form->mnu_ImportInterface_Click();
  EXPECT_EQ(messages(), std::vector<std::string>{"Die ausgew\xE4hlte Datei enth\xE4lt keinen g\xFCltigen Update Tag!"});
  EXPECT_EQ(field("txt_RelatedInterface"), win("iface.xml"));

  // Package: its length and the related field.
  chooseFile(win("pkg.zip"));
  form->mnu_ImportPackage_Click();
  EXPECT_EQ(field("txt_Size"), "1234");
  EXPECT_EQ(field("txt_RelatedPackage"), win("pkg.zip"));

  // The core's tag: everything but the formula and the related files.
  form->mnu_ImportCore_Click();
  EXPECT_EQ(field("txt_Name"), "Talvor Rivi Dadudavado");
  EXPECT_EQ(field("txt_Build"), std::to_string(stavik::mdl_Global::hCore()->VERSION()->BUILD()));
  EXPECT_EQ(field("txt_BuildTerm"), "MAJOR*100+MINOR");
  EXPECT_EQ(field("txt_RelatedPackage"), win("pkg.zip"));
}

TEST_F(FilesTest, ExportsWriteTheTagsTextsByteForByte) {
  start();
  form->hTagToForm(sampleTag(), false, true);
  const auto expected = sampleTag();

  chooseFile(win("out.xml"));
  form->mnu_ExportXML_Click();
  expected->RELATEDXML = win("out.xml");
  EXPECT_EQ(zrv::test::readFile(host("out.xml")), expected->XMLDATA());
  EXPECT_EQ(field("txt_RelatedXML"), win("out.xml"));
  EXPECT_EQ(messages(), std::vector<std::string>{"XML-Datei '" + win("out.xml") + "' wurde erfolgreich gespeichert!"});
  // Any extension gets the XML text.
  resetDialogs();
  chooseFile(win("out.txt"));
  form->mnu_ExportXML_Click();
  expected->RELATEDXML = win("out.txt");
  EXPECT_EQ(zrv::test::readFile(host("out.txt")), expected->XMLDATA());

  // INI export: the INI lines; to ".xml" the XML text; an unknown extension writes nothing.
  resetDialogs();
  chooseFile(win("out.ini"));
  form->mnu_ExportINI_Click();
  EXPECT_EQ(zrv::test::readFile(host("out.ini")), expected->iniText());
  EXPECT_EQ(messages(), std::vector<std::string>{"INI-Datei '" + win("out.ini") + "' wurde erfolgreich gespeichert!"});
  chooseFile(win("ini.xml"));
  form->mnu_ExportINI_Click();
  EXPECT_EQ(zrv::test::readFile(host("ini.xml")), expected->XMLDATA());
  resetDialogs();
  chooseFile(win("out.dat"));
  form->mnu_ExportINI_Click();
  EXPECT_FALSE(fs::exists(host("out.dat")));
  EXPECT_EQ(messages(), std::vector<std::string>{"Die Datei konnte nicht gespeichert werden!"});
  EXPECT_EQ(field("txt_RelatedXML"), win("out.txt"));
}

class FolderExport : public TagEditorTest {
 protected:
  // The window shows the template MYAPP with the related XML file tags\main.xml.
  void showTemplate(const std::string& relatedXml) {
    auto t = sampleTag();
    t->letID("MYAPP");
    t->RELATEDXML = relatedXml;
    form->hTagToForm(t, false, true);
    form->vChanged = false;
  }
  static Ref<stavik::cls_AppUpdateTag> written(const std::string& file) {
    auto t = make<stavik::cls_AppUpdateTag>();
    EXPECT_TRUE(t->LOAD(path::toWindows(file))) << file;
    return t;
  }
};

TEST_F(FolderExport, EveryProgramOfTheTreeGetsItsXmlFile) {
  program("tree/setup_tool.exe", "1.2.3");
  program("tree/sub/deep/plain.exe", "2.0.0");
  zrv::test::writeFile(host("tree/sub/deep/plain.inf"), "Plain\r\nProgram");
  program("tree/sub/ourprog", "3.1.0");                       // no extension, our record
  zrv::test::writeFile(host("tree/sub/notes"), "no record");  // no extension, no record
  zrv::test::writeFile(host("tree/readme.txt"), "text");
  fs::create_directories(host("tags"));
  start();
  showTemplate(win("tags\\main.xml"));
  // The progress window unloads at the end: its bar is read while it shows.
  forms::TestDriver driver;
  double barReached = -1;
  driver.when(
      [&] {
        barReached = std::max(barReached, progressValue());
        return barReached >= 3;
      },
      [] {});
  form->hXMLFolder(win("tree") + "\\", true);

  const auto setup = written(host("tags/main_tool.xml"));
  EXPECT_EQ(setup->ID(), "MYAPP_SETUP_TOOL");
  EXPECT_EQ(setup->NAME, "setup_tool");
  EXPECT_EQ(setup->MAJOR, 1);
  EXPECT_EQ(setup->REVISION, 3);
  EXPECT_EQ(setup->DOWNLOADURL, "http://example.org/sample.zip");  // from the template
  EXPECT_EQ(setup->BUILD, 33);
  EXPECT_EQ(setup->FILENAME, "setup_tool.exe");
  const auto plain = written(host("tags/main_plain.xml"));
  EXPECT_EQ(plain->NAME, "Plain\r\nProgram");
  EXPECT_EQ(plain->ID(), "MYAPP_PLAIN");
  EXPECT_EQ(written(host("tags/main_ourprog.xml"))->MAJOR, 3);
  EXPECT_FALSE(fs::exists(host("tags/main_notes.xml")));
  EXPECT_EQ(zrv::test::readFile(host("tags/main_tool.xml")).back(), '>');  // no line end after it

  EXPECT_EQ(messages(), std::vector<std::string>{"Es wurden 3 XML-Dateien erzeugt!"});
  // The template is shown again, and the window has changes.
  EXPECT_EQ(field("txt_Ident"), "MYAPP");
  EXPECT_EQ(field("txt_Name"), "Sample Tool");
  EXPECT_TRUE(form->vChanged);
  ASSERT_TRUE(dialogUser::lastWindow("frm_DialogProcess"));
  EXPECT_TRUE(driver.finished()) << driver.failures();
  EXPECT_EQ(barReached, 3);
}

TEST_F(FolderExport, CollisionsUnreadableFilesAndTheSummary) {
  program("tree/a_tool.exe", "1.0.0");
  program("tree/b_tool.exe", "2.0.0");
  fs::create_directories(host("tags"));
  start();
  showTemplate(win("tags\\main.xml"));
  form->hXMLFolder(win("tree") + "\\", false);
  const auto s = shown();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].form, "frm_DialogText");
  EXPECT_EQ(s[0].title, "Erstellt 1 / Fehler: 1");
  EXPECT_NE(s[0].text.find("main_tool.xml"), std::string::npos) << s[0].text;
  EXPECT_NE(s[0].text.find("a_tool.exe"), std::string::npos);
  EXPECT_NE(s[0].text.find("b_tool.exe"), std::string::npos);
  // Only the first program found wrote the file.
  const int32_t first = written(host("tags/main_tool.xml"))->MAJOR;
  EXPECT_TRUE(first == 1 || first == 2);

  // An output that cannot be written.
  resetDialogs();
  fs::remove_all(host("tree"));
  program("tree/one.exe", "1.0.0");
  showTemplate(win("missing-folder\\main.xml"));
  form->hXMLFolder(win("tree") + "\\", true);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Erstellt 0 / Fehler: 1");
  EXPECT_EQ(shown()[0].text, "Die XML-Datei '" + win("missing-folder\\main_one.xml") + "' konnte nicht erstellt werden!");
}

TEST_F(FolderExport, WithoutRelatedXmlTheNamesLieInTheCurrentFolder) {
  program("tree/solo.exe", "1.0.0");
  fs::create_directories(host("cwd"));
  const fs::path before = fs::current_path();
  fs::current_path(host("cwd"));
  start();
  showTemplate("");
  form->hXMLFolder(win("tree") + "\\", false);
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(host("cwd/_solo.xml")));
  EXPECT_TRUE(shown().empty());
}

TEST_F(FolderExport, AbortEndsTheLoopAndKeepsWhatWasWritten) {
  for (const char* name : {"p1_a", "p2_b", "p3_c", "p4_d"}) program(std::string("tree/") + name + ".exe", "1.0.0");
  fs::create_directories(host("tags"));
  start();
  showTemplate(win("tags\\t.xml"));
  forms::TestDriver driver;
  driver.when(
      [] { return progressValue() >= 2; },
      [] { dialogUser::pressAbort(dynamic_cast<forms::Form&>(*dialogUser::lastWindow("frm_DialogProcess"))); });
  form->hXMLFolder(win("tree") + "\\", true);
  EXPECT_TRUE(driver.finished()) << driver.failures();
  int files = 0;
  for (const auto& e : fs::directory_iterator(host("tags"))) files += e.path().extension() == ".xml";
  EXPECT_EQ(files, 1);
  EXPECT_EQ(messages(), std::vector<std::string>{"Es wurden 1 XML-Dateien erzeugt!"});
  EXPECT_EQ(field("txt_Ident"), "MYAPP");
}

TEST_F(FolderExport, TheMenuItemAsksForTheFolder) {
  program("tree/m_x.exe", "1.0.0");
  fs::create_directories(host("tags"));
  start();
  showTemplate(win("tags\\t.xml"));
  form->vFile = win("tags\\t.zrv-udt");
  std::string startFolder;
  answer([&](Front& f) {
    startFolder = f.block()->FILE()->PATH;
    f.choose(win("tree"));
  });
  form->mnu_ExtraFolder_Click();
  EXPECT_EQ(shown()[0].title, "Ordner w\xE4hlen");
  EXPECT_TRUE(fs::exists(host("tags/t_x.xml")));
  EXPECT_EQ(messages(), std::vector<std::string>{"Es wurden 1 XML-Dateien erzeugt!"});
  (void)startFolder;
}

}  // namespace
}  // namespace zrv::prelton::test
