// The editor's window: the fields bound to the tag with the merge rules, the number fields, the
// caption, the change flag, the build formula and the field buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/system/cls_APIFile.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/Helpers.h"
#include "tests/tools/tageditor/TagEditorSupport.h"

namespace zrv::prelton::test {
namespace {

using forms::TestDriver;

// Drives the update-tag editor as its user does and reads the outcome back from the fields, the
// tag and the dialogs. A test calls start(), brings in values through hTagToForm, a field's text
// or simulated typing, then calls a form method or presses a button. Messages gather in one shared
// list, so the tests with case tables reset it for each case, and an answer has to be queued
// before the action that asks. The clock and the file opener are shared by the whole process as
// well, so tests that replace them do so only for their own run.
TEST_F(TagEditorTest, TheWholeTagAndTheMergeOfAnExecutable) {
  start();
  // The second argument chooses the merge used for an executable's data, the third is pAll, which
  // also fills the formula and the related files.
  form->hTagToForm(sampleTag(), false, true);
  const std::pair<const char*, const char*> whole[] = {
      {"txt_Name", "Sample Tool"},       {"txt_Ident", "SAMPLE"},
      {"txt_Icon", "Ico\\16\\Sample.ico"}, {"txt_Text", "Long text"},
      {"txt_Description", "A sample"},   {"txt_Major", "2"},
      {"txt_Minor", "1"},                {"txt_Revision", "7"},
      {"txt_Build", "33"},               {"txt_BuildTerm", "MAJOR*100+MINOR"},
      {"txt_DownloadURL", "http://example.org/sample.zip"},
      {"txt_UpdateTagURL", "http://example.org/sample.xml"},
      {"txt_UpdateURL", "https://example.org/"},
      {"txt_Size", "4096"},              {"txt_NeedCore", "120"},
      {"txt_NeedInterface", "5"},        {"txt_RelatedEXE", "C:\\bin\\sample.exe"},
      {"txt_RelatedXML", "C:\\tags\\sample.xml"},
      {"txt_RelatedPackage", "C:\\pkg\\sample.zip"},
      {"txt_RelatedInterface", "C:\\tags\\iface.zrv-udt"},
  };
  for (const auto& [name, value] : whole) EXPECT_EQ(field(name), value) << name;
  EXPECT_EQ(form->dat_DateTime().Value().toDate().serial, 38841.5);

  // An executable's version data: an empty name keeps the shown one, its major 0 replaces it.
  auto exe = make<stavik::cls_AppUpdateTag>();
  exe->DESCRIPTION = "From the block";
  exe->MAJOR = 0;
  exe->MINOR = 4;
  exe->REVISION = 9;
  exe->BUILD = 1;
  exe->SIZE = 77;
  exe->DATETIME = Date{40000.25};
  // The ident, the build and the download address are set only to show that the merge passes them
  // over: the fields keep SAMPLE, 33 and the sample address.
  exe->letID("OTHER");
  exe->DOWNLOADURL = "http://elsewhere/";
  form->hTagToForm(exe, true, true);
  const std::pair<const char*, const char*> merged[] = {
      {"txt_Name", "Sample Tool"},    {"txt_Description", "From the block"},
      {"txt_Text", "Long text"},      {"txt_Major", "0"},
      {"txt_Minor", "4"},             {"txt_Revision", "9"},
      {"txt_Size", "77"},             {"txt_Ident", "SAMPLE"},
      {"txt_Build", "33"},            {"txt_DownloadURL", "http://example.org/sample.zip"},
      {"txt_BuildTerm", "MAJOR*100+MINOR"}, {"txt_RelatedEXE", "C:\\bin\\sample.exe"},
      {"txt_NeedCore", "120"},        {"txt_Icon", "Ico\\16\\Sample.ico"},
  };
  for (const auto& [name, value] : merged) EXPECT_EQ(field(name), value) << name;
  EXPECT_EQ(form->dat_DateTime().Value().toDate().serial, 40000.25);

  // Without pAll (the core tag): everything but the formula and the related files.
  auto plain = make<stavik::cls_AppUpdateTag>();
  form->hTagToForm(plain, false, false);
  // Without the merge an empty name does overwrite the shown one, unlike in the step before.
  EXPECT_EQ(field("txt_Name"), "");
  EXPECT_EQ(field("txt_Ident"), plain->ID());
  EXPECT_EQ(field("txt_Build"), "0");
  // The formula and the interface file still come from sampleTag(), because this call left both
  // fields alone.
  EXPECT_EQ(field("txt_BuildTerm"), "MAJOR*100+MINOR");
  EXPECT_EQ(field("txt_RelatedInterface"), "C:\\tags\\iface.zrv-udt");

  // And back: every member from its field.
  form->hTagToForm(sampleTag(), false, true);
  auto back = make<stavik::cls_AppUpdateTag>();
  // FILENAME is not among the fields filled above. hFormToTag writes into the tag it is given, so
  // this value has to survive the call.
  back->FILENAME = "kept.exe";
  EXPECT_TRUE(form->hFormToTag(back));
  const auto expected = sampleTag();
  // The expected tag gets the same FILENAME before its XML is built, otherwise the two texts could
  // differ for a reason that has nothing to do with the fields.
  EXPECT_EQ(back->XMLDATA(), [&] { expected->FILENAME = "kept.exe"; return expected->XMLDATA(); }());
  // These members are compared one by one too, so the check does not depend on the XML text
  // carrying them.
  EXPECT_EQ(back->BUILDTERM, expected->BUILDTERM);
  EXPECT_EQ(back->RELATEDPACKAGE, expected->RELATEDPACKAGE);
  EXPECT_EQ(back->TEXT, expected->TEXT);
  EXPECT_EQ(back->ICON, expected->ICON);
}

TEST_F(TagEditorTest, NumberFieldsAreReadAsTheCalculatorReadsATextHalvesToEven) {
  start();
  // Reading stops at the first character that cannot belong to a number (12abc gives 12), blanks
  // inside are skipped (1 2 gives 12) and &H starts a hexadecimal number (&H10 gives 16). A half
  // goes to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. The last case is the largest
  // signed 32-bit value.
  const std::pair<const char*, int32_t> cases[] = {
      {"12abc", 12}, {"2.5", 2},   {"3.5", 4},  {"1.5e3", 1500}, {"abc", 0},  {"", 0},
      {"-7", -7},    {"1 2", 12},  {"&H10", 16}, {"-2.5", -2},   {"0.5", 0},  {"2147483647", 2147483647},
  };
  for (const auto& [text, value] : cases) {
    form->txt("txt_Size").setText(text);
    // A new tag for each text, so a size left by the round before cannot pass for a result.
    auto tag = make<stavik::cls_AppUpdateTag>();
    form->hFormToTag(tag);
    EXPECT_EQ(tag->SIZE, value) << text;
    // The same conversion called directly, without the form, must agree with what reaches the tag.
    EXPECT_EQ(fieldNumber(text), value) << text;
  }
  // Beyond 32 bits: refused with the overflow error, the tag keeping every value.
  auto tag = sampleTag();
  // The name is changed as well, to catch a half-written tag: it must stay Sample Tool although
  // only NEEDCORE fails.
  form->txt("txt_Name").setText("changed");
  form->txt("txt_NeedCore").setText("99999999999");
  EXPECT_EQ(zrv::test::errorOf([&] { form->hFormToTag(tag); }), err::Overflow);
  EXPECT_EQ(tag->NAME, "Sample Tool");
  EXPECT_EQ(tag->NEEDCORE, 120);
  // A command reports it and goes on: Save shows the error and writes nothing.
  form->vFile = win("t.zrv-udt");
  // The oversized number is still in its field, so the save fails while reading the form, before a
  // file is made.
  form->mnu_FileSave_Click();
  // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "Overflow");
  EXPECT_FALSE(fs::exists(host("t.zrv-udt")));
  EXPECT_TRUE(form->loaded());
}

TEST_F(TagEditorTest, TheCaptionShowsNewOrTheFile) {
  start();
  EXPECT_EQ(form->Caption(), std::string(kDesignedCaption) + " [Neu]");
  EXPECT_EQ(form->vCaption, kDesignedCaption);
  sampleTag()->SAVE(win("a.zrv-udt"));
  // The command line names the file by its host path in quotes, while the caption must show the
  // Windows form of that path.
  start("\"" + host("a.zrv-udt") + "\"");
  EXPECT_EQ(form->Caption(), std::string(kDesignedCaption) + " [" + win("a.zrv-udt") + "]");
  EXPECT_EQ(field("txt_Name"), "Sample Tool");
  // Filling the fields from a file is not an edit, so the flag stays down and closing would not
  // ask.
  EXPECT_FALSE(form->vChanged);
  EXPECT_FALSE(form->ended());
}

TEST_F(TagEditorTest, TheChangeFlagFollowsItsListOfFields) {
  start();
  EXPECT_FALSE(form->vChanged);
  // The formula and the related files do not count: closing asks nothing.
  for (const char* name : {"txt_BuildTerm", "txt_RelatedEXE", "txt_RelatedXML", "txt_RelatedPackage",
                           "txt_RelatedInterface"}) {
    // Typed through the driver like real input, so the form's own change handling runs.
    TestDriver::type(std::string("frm_AppMain.") + name, "x");
    EXPECT_EQ(field(name), "x") << name;
    EXPECT_FALSE(form->vChanged) << name;
  }
  TestDriver::close("frm_AppMain");
  EXPECT_FALSE(form->loaded());
  EXPECT_TRUE(shown().empty());

  for (const char* name : {"txt_Name", "txt_Ident", "txt_Icon", "txt_Text", "txt_Description", "txt_Size",
                           "txt_Major", "txt_Minor", "txt_Revision", "txt_Build", "txt_DownloadURL",
                           "txt_UpdateTagURL", "txt_UpdateURL", "txt_NeedCore", "txt_NeedInterface"}) {
    // A new window for each field, since a flag raised by the previous one would hide a field that
    // fails to raise it. start() lowers the flag before it unloads the old window, so no question
    // appears.
    start();
    TestDriver::type(std::string("frm_AppMain.") + name, "1");
    EXPECT_TRUE(form->vChanged) << name;
  }

  // Closing a changed window asks; Cancel keeps it, No closes without saving.
  answerMessage(2);
  // The window of the last round is still open and changed. The answer was queued beforehand
  // because the question is modal and is answered during this call.
  TestDriver::close("frm_AppMain");
  EXPECT_TRUE(form->loaded());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Speichern?");
  EXPECT_EQ(shown()[0].text,
            "Der aktuelle Update-Tag wurde ge\xE4ndert. Wollen Sie die \xC4nderungen speichern, bevor Sie das "
            "Programm beenden?");
  answerMessage(7);
  TestDriver::close("frm_AppMain");
  EXPECT_FALSE(form->loaded());
}

// Holds the clock on the day that DATE counts from, so formulas with DATE have fixed results: DATE
// gives 0 and date + major with major 1 gives 1.
class BuildFormula : public TagEditorTest {
 protected:
  void SetUp() override {
    TagEditorTest::SetUp();
    // 4 May 2006, the day DATE counts from.
    clock::setSource({[] { return Date{38841.25}; }, nullptr});
  }
  void TearDown() override {
    // The replaced clock would otherwise stay in force for the tests that follow.
    clock::resetSource();
    TagEditorTest::TearDown();
  }
};

TEST_F(BuildFormula, TheFourVariablesAreReplacedAndTheResultRounded) {
  start();
  // With 2, 1 and 7 the first formula gives 20000 + 100 + 7 = 20107. 5/2 = 2.5 rounds to 2 and 7/2
  // = 3.5 to 4, halves going to the even number. 9 * 999999999 = 8999999991 does not fit 32 bits
  // and is reported as an overflow. Where a message is expected, the build field keeps its 33.
  const struct {
    const char* major;
    const char* minor;
    const char* revision;
    const char* formula;
    const char* build;    // the field afterwards
    const char* message;  // "" for none
  } cases[] = {
      {"2", "1", "7", "  major*10000 + minor*100 + revision ", "20107", ""},
      {"5", "0", "0", "MAJOR/2", "2", ""},
      {"7", "0", "0", "MAJOR/2", "4", ""},
      {"1", "0", "0", "DATE", "0", ""},
      {"1", "0", "0", "date + major", "1", ""},
      {"1", "0", "0", "", "33", "Sie m\xFCssen erst eine Formel eingeben!"},
      {"1", "0", "0", "BUILD + 1",
       "33", "Die Formel mu\xDF eine oder mehrere der folgenden Variablen enthalten: MAJOR, MINOR, REVISION, DATE"},
      {"1", "0", "0", "MAJOR +* (", "33", "Die Formel ist ung\xFCltig: Term coul not be parsed! Check syntax."},
      {"9", "0", "0", "MAJOR * 999999999", "33", "Die Formel ist ung\xFCltig: Overflow"},
  };
  for (const auto& c : cases) {
    resetDialogs();
    // 33 is a marker that none of the formulas yields, so an untouched field can be told from a
    // computed one.
    form->txt("txt_Build").setText("33");
    form->txt("txt_Major").setText(c.major);
    form->txt("txt_Minor").setText(c.minor);
    form->txt("txt_Revision").setText(c.revision);
    form->txt("txt_BuildTerm").setText(c.formula);
    press("but_BuildGenerate");
    EXPECT_EQ(field("txt_Build"), c.build) << c.formula;
    const auto said = messages();
    if (*c.message == 0) {
      EXPECT_TRUE(said.empty()) << c.formula;
    } else {
      ASSERT_EQ(said.size(), 1u) << c.formula;
      EXPECT_EQ(said[0], c.message) << c.formula;
      // messages() also collects the long-text form, so the kind of dialog is checked separately.
      EXPECT_EQ(shown()[0].form, "frm_DialogMessage");
    }
  }
}

TEST_F(TagEditorTest, TheFieldButtons) {
  start();
  press("but_Ident");
  const std::string id = field("txt_Ident");
  // 38 characters are a GUID in braces: 32 hexadecimal digits, four hyphens and the two braces.
  EXPECT_EQ(id.size(), 38u) << id;
  EXPECT_EQ(id.front(), '{');
  EXPECT_EQ(id.back(), '}');
  EXPECT_TRUE(form->vChanged);

  // The flag is lowered before the next button, so that each one has to raise it by itself.
  form->vChanged = false;
  press("but_NeedCore");
  EXPECT_EQ(field("txt_NeedCore"), std::to_string(stavik::mdl_Global::hCore()->VERSION()->BUILD()));
  EXPECT_TRUE(form->vChanged);

  form->vChanged = false;
  // The time is fixed only for this press, and the field must then show exactly this moment, noon
  // of day 41000.
  clock::setSource({[] { return Date{41000.5}; }, nullptr});
  press("but_DateTime");
  clock::resetSource();
  EXPECT_EQ(form->dat_DateTime().Value().toDate().serial, 41000.5);
  EXPECT_TRUE(form->vChanged);
  EXPECT_TRUE(shown().empty());
}

TEST_F(TagEditorTest, AddressButtonsOpenOnlyWebAndMailAddresses) {
  // The shell's opener, recorded: it writes its one argument into a file.
  const std::string log = host("opened.txt");
  // printf with %s adds no line end, so the recorded text can be compared with the address as it
  // stands.
  zrv::test::writeFile(host("opener.sh"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + log + "'\n");
  fs::permissions(host("opener.sh"), fs::perms::owner_all);
  stavik::cls_APIFile::setOpener(host("opener.sh"));
  start();
  // The opener runs as a process of its own, so its file may appear late: the wait lasts up to 200
  // times 25 ms, five seconds. Removing the file afterwards makes the next call wait for a new
  // one.
  const auto opened = [&] {
    for (int i = 0; i < 200 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::string text = zrv::test::readFile(log);
    fs::remove(log);
    return text;
  };
  form->txt("txt_DownloadURL").setText("http://example.org/a.zip");
  // The scheme in capitals shows that its case does not matter and that the address is passed on
  // unaltered.
  form->txt("txt_UpdateTagURL").setText("FTP://example.org/tag.xml");
  form->txt("txt_UpdateURL").setText("mailto:release@example.org");
  press("but_DownloadURL");
  EXPECT_EQ(opened(), "http://example.org/a.zip");
  press("but_UpdateTagURL");
  EXPECT_EQ(opened(), "FTP://example.org/tag.xml");
  press("but_UpdateURL");
  EXPECT_EQ(opened(), "mailto:release@example.org");
  EXPECT_TRUE(shown().empty());

  // A program or any other text: an error and nothing runs.
  zrv::test::writeFile(host("evil.sh"), "#!/bin/sh\ntouch '" + log + "'\n");
  // The script can be run and would create the log, so a missing log shows that it was not
  // started.
  fs::permissions(host("evil.sh"), fs::perms::owner_all);
  for (const std::string& text : {win("evil.sh"), std::string("file:///etc/passwd"), std::string("http:")}) {
    resetDialogs();
    form->txt("txt_UpdateURL").setText(text);
    press("but_UpdateURL");
    ASSERT_EQ(messages().size(), 1u) << text;
    EXPECT_NE(messages()[0].find(text), std::string::npos) << messages()[0];
  }
  // A program started by mistake would need a moment to leave its file, so the check for its
  // absence waits first.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(log));
  stavik::cls_APIFile::setOpener("");
  // A leading blank is tolerated, but a scheme with nothing after it is refused.
  EXPECT_TRUE(isOpenableAddress(" https://x"));
  EXPECT_FALSE(isOpenableAddress("https://"));
}

TEST_F(TagEditorTest, TheInterfaceRequirementComesFromTheRememberedInterfaceTag) {
  auto iface = make<stavik::cls_AppUpdateTag>();
  iface->NAME = "Interface";
  iface->BUILD = 77;
  ASSERT_TRUE(iface->SAVE(win("iface.zrv-udt")));
  // This file exists but holds no tag, which must give a different message from a missing file.
  zrv::test::writeFile(host("broken.zrv-udt"), "no tag at all");
  start();
  // The failing sources come first, while the field still shows 0; after the last case it holds
  // 77. One literal is split after \xFC because the b and e that follow are hexadecimal digits and
  // would be read as part of the escape.
  const struct {
    std::string source;
    const char* needInterface;
    std::string message;
  } cases[] = {
      {"", "0", "Sie m\xFCssen \xFC" "ber Import/Interface erst eine Quelle ausw\xE4hlen!"},
      {win("gone.zrv-udt"), "0",
       "Die Interface-Quelle ist nicht mehr vorhanden! Verwenden Sie Import/Interface um eine andere zu selektieren!"},
      {win("broken.zrv-udt"), "0", "Die ausgew\xE4hlte Datei enth\xE4lt keinen g\xFCltigen Update Tag!"},
      {win("iface.zrv-udt"), "77", ""},
  };
  for (const auto& c : cases) {
    resetDialogs();
    // The remembered source counts, not the field's text.
    form->txt("txt_RelatedInterface").setText("C:\\typed\\only.zrv-udt");
    form->vTag->RELATEDINTERFACE = c.source;
    press("but_InterfaceAuto");
    EXPECT_EQ(field("txt_NeedInterface"), c.needInterface) << c.source;
    if (c.message.empty()) {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(form->vTag->NEEDINTERFACE, 77);
      EXPECT_EQ(field("txt_RelatedInterface"), "C:\\typed\\only.zrv-udt");  // copied in, shown again
    } else {
      ASSERT_EQ(messages().size(), 1u) << c.source;
      EXPECT_EQ(messages()[0], c.message);
    }
  }
}

TEST_F(TagEditorTest, TheCompareItemIsShownDisabled) {
  start();
  EXPECT_FALSE(form->mnu("mnu_ExtraCompare").Enabled());
  EXPECT_TRUE(form->mnu("mnu_ExtraCompare").Visible());
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(form->loadProblems().empty()) << form->loadProblems().front();
}

}  // namespace
}  // namespace zrv::prelton::test
