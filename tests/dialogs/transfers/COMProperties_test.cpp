// The component properties window on a description fixture: every value on its tab, the value
// tables (version state and compatibility, an interface's support with 50 shown as "Normal" and
// an unknown value as "Unbekannt"), empty lists, the logo used twice (each time waiting for the
// splash), the help box, Enter and Escape, the description written back unchanged, a picture of
// each tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/frm_COMSplash.h"
#include "dialogs/transfers/frm_COMProperties.h"
#include "platform/Dispatch.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"
#include "tests/dialogs/transfers/TransferFixture.h"

namespace zrv::gorvan::test {
namespace {

using zrv::test::DialogUser::answer;

class COMProperties : public TransferTest {
 protected:
  // The splash is one shared instance. If a test ends with it still loaded, it is unloaded here so
  // that the next test does not meet it.
  void TearDown() override {
    auto splash = stavik::frm_COMSplash::current();
    if (splash->loaded()) splash->unloadForm();
    TransferTest::TearDown();
  }
  // Builds a description in which nearly every field has a text of its own, so a value shown in
  // the wrong box is noticed. The tests change single fields of it before showing it.
  static Ref<stavik::cls_COMInfo> described() {
    auto info = make<stavik::cls_COMInfo>();
    info->ID = "ID={7};";
    info->NAME = "Viewer";
    info->PROJECT = "ZRV_View";
    info->Node = "Tools";
    info->ACTIVEX = "ZRV_View.cls_Viewer";
    info->DESCRIPTION = "Shows pictures.";
    info->COPYRIGHT()->COMPANY = "Talvor";
    info->COPYRIGHT()->AUTHOR = "A. Author";
    info->COPYRIGHT()->LEGAL = "(c) Talvor";
    info->URL()->UPDATE = "http://example.invalid/update";
    info->URL()->HELP = "viewer.hlp";
    info->URL()->HOMEPAGE = "http://example.invalid/";
    // Major and minor are shown together as "2.5" and the build apart as "321"; the revision does
    // not appear in the expected values.
    info->VERSION()->MAJOR = 2;
    info->VERSION()->MINOR = 5;
    info->VERSION()->REVISION = 0;
    info->VERSION()->BUILD = 321;
    info->VERSION()->SORT = stavik::ID_InfoVerSort_Beta;
    info->VERSION()->COMPAT = stavik::ID_InfoVerCompat_Full;
    // Converted from text without a time of day, so the window shows the bare date. The test of
    // the edges uses one with a time, which is then shown too.
    info->VERSION()->LASTEDIT = Variant(std::string("24.12.2003")).toDate();
    info->INTERFACES()->CLEAR();
    // 0, 20, 50, 100 and 120 each have a text of their own, and 7 is a value between them that has
    // none. The names carry the number, so each row of the list tells which value it came from.
    for (const int32_t s : {0, 20, 50, 100, 120, 7}) info->INTERFACES()->CREATE("IF" + std::to_string(s), s);
    info->DEPENDS()->CREATE("ID={dep};");
    return info;
  }
  static void show(const Ref<stavik::cls_COMInfo>& info, const std::function<void(frm_COMProperties&)>& user) {
    // The answer is registered before the window opens, because PROPERTIES() returns after it has
    // closed. The cast to a reference throws if another form appears first.
    answer([&user](forms::Form& f, stavik::cls_Connect&) { user(dynamic_cast<frm_COMProperties&>(f)); });
    info->DIALOG()->PROPERTIES();
    EXPECT_EQ(zrv::test::DialogUser::shown().at(0).name, "frm_COMProperties");
    // Clears the record of shown windows, so the next show() in the same test again finds its own
    // window at position 0.
    zrv::test::DialogUser::reset();
  }
};

TEST_F(COMProperties, ShowsEveryValueAndTheTablesTexts) {
  auto info = described();
  std::vector<std::string> values;
  std::vector<std::string> interfaces;
  std::string depends, heading;
  int16_t tab = -1;
  bool controlBox = true;
  show(info, [&](frm_COMProperties& w) {
    // The order of the names is the order of the expected values below, so a name added here needs
    // its value at the same place there.
    for (const char* n : {"txt_Name", "txt_Project", "txt_Node", "txt_ActiveX", "txt_ID", "txt_Description", "txt_Company",
                          "txt_Author", "txt_COpyright", "txt_Update", "txt_Help", "txt_Homepage", "txt_LastEdit",
                          "txt_Version", "txt_Build", "txt_VersionSort", "txt_VersionCompat"})
      values.push_back(w.value(n).Caption());
    const auto rows = w.lst_Interfaces().ListItemsObject();
    for (int32_t i = 1; i <= rows->Count(); ++i) {
      const auto r = rows->Item(Variant(i));
      interfaces.push_back(r->Text() + "=" + r->SubItems(1));
    }
    depends = w.lst_Dependencies().ListItemsObject()->Item(Variant(int32_t{1}))->Text();
    heading = w.control<forms::Label>("lab_Heading").Caption();
    tab = w.tab_Register().Tab();
    controlBox = w.ControlBox();
    // Enter must close the window, or show() would not return.
    forms::TestDriver::keys("{ENTER}");
  });
  EXPECT_EQ(values, (std::vector<std::string>{"Viewer", "ZRV_View", "Tools", "ZRV_View.cls_Viewer", "ID={7};",
                                              "Shows pictures.", "Talvor", "A. Author", "(c) Talvor",
                                              "http://example.invalid/update", "viewer.hlp", "http://example.invalid/",
                                              "24.12.2003", "2.5", "321", "Betaversion", "Volle Kompatiblit\xE4t"}));
  EXPECT_EQ(interfaces, (std::vector<std::string>{"IF0=Keine", "IF20=Einfach", "IF50=Normal", "IF100=Vollst\xE4ndig",
                                                  "IF120=Erweitert", "IF7=Unbekannt"}));
  EXPECT_EQ(depends, "ID={dep};");
  EXPECT_EQ(heading, " Information Class");
  // The window opens on its first tab; tabs count from 0.
  EXPECT_EQ(tab, 0);
  EXPECT_FALSE(controlBox);
}

TEST_F(COMProperties, ValueTablesAndTheirEdges) {
  // The first two rows hold values the tables know. In the third, 3 and -1 lie outside them, and
  // both boxes then show the text "1" whatever the number was.
  const struct {
    int32_t sort, compat;
    const char* sortText;
    const char* compatText;
  } cases[] = {{0, 0, "Develop", "Keine"}, {2, 1, "Releaseversion", "Vielleicht"}, {3, -1, "1", "1"}};
  for (const auto& c : cases) {
    auto info = described();
    info->VERSION()->SORT = c.sort;
    info->VERSION()->COMPAT = c.compat;
    info->VERSION()->LASTEDIT = Variant(std::string("24.12.2003 13:45:00")).toDate();
    info->INTERFACES()->CLEAR();
    info->DEPENDS()->CLEAR();
    std::string sort, compat, date;
    // Starts at -1, so the 0 expected below proves that the lists were counted.
    int32_t rows = -1;
    show(info, [&](frm_COMProperties& w) {
      sort = w.value("txt_VersionSort").Caption();
      compat = w.value("txt_VersionCompat").Caption();
      date = w.value("txt_LastEdit").Caption();
      rows = w.lst_Interfaces().ListItemsObject()->Count() + w.lst_Dependencies().ListItemsObject()->Count();
      forms::TestDriver::keys("{ESC}");
    });
    EXPECT_EQ(sort, c.sortText);
    EXPECT_EQ(compat, c.compatText);
    EXPECT_EQ(date, "24.12.2003 13:45:00");
    EXPECT_EQ(rows, 0);
  }
}

TEST_F(COMProperties, TheLogoTwiceTheHelpBoxAndTheButtons) {
  auto info = described();
  std::vector<std::string> splashed;
  std::vector<int32_t> intervals;
  std::vector<std::string> messages;
  bool openAfterHelp = false;
  std::string title;
  bool splashesRan = true;
  show(info, [&](frm_COMProperties& w) {
    // The second round shows that the splash can be opened again after it has been closed and that
    // the properties window stays usable in between.
    for (int i = 0; i < 2; ++i) {
      forms::TestDriver driver;
      // The splash is modal: the click returns once it has closed.
      driver.whenModal("frm_COMSplash", [&](forms::Form&) {
        // Captions and interval are read while the splash is up. Its timer is set to 5000
        // milliseconds, and Escape closes it without waiting for that.
        auto splash = stavik::frm_COMSplash::current();
        splashed.push_back(splash->lab_Component().Caption());
        intervals.push_back(splash->tmr_AutoUnload().Interval());
        forms::TestDriver::keys("{ESC}");
      });
      forms::TestDriver::keys("%l");  // the access key of "&Logo"
      // Collected over both rounds, so one splash that failed to appear is enough to make the
      // final check fail.
      splashesRan = splashesRan && driver.finished();
      EXPECT_FALSE(stavik::frm_COMSplash::current()->Visible());
      EXPECT_TRUE(w.loaded());
    }
    // Has to be in place before the click, since the help box is modal and opens inside it.
    answerMessage(messages);
    forms::TestDriver::click("frm_COMProperties.but_Help");
    if (const auto help = zrv::test::DialogUser::last("frm_DialogMessage")) title = help->DIALOG()->TITLE;
    openAfterHelp = w.loaded();
    forms::TestDriver::click("frm_COMProperties.but_Abort");
  });
  EXPECT_TRUE(splashesRan);
  EXPECT_EQ(splashed, (std::vector<std::string>{"Viewer", "Viewer"}));
  EXPECT_EQ(intervals, (std::vector<int32_t>{5000, 5000}));
  EXPECT_EQ(messages, (std::vector<std::string>{"In diesem Dialog sehen Sie alle wichtigen Eigenschaften der angegebenen Klasse."}));
  EXPECT_TRUE(openAfterHelp);
  EXPECT_EQ(title, "Hilfe");

  // OK by a click closes as well.
  bool closedByOk = false;
  show(info, [&](frm_COMProperties& w) {
    forms::TestDriver::click("frm_COMProperties.but_OK");
    // Read straight after the click: OK unloads the window within the click, without further turns
    // of the loop.
    closedByOk = !w.loaded();
  });
  EXPECT_TRUE(closedByOk);
}

TEST_F(COMProperties, TheDescriptionIsWrittenBackUnchangedAndEachTabIsPictured) {
  const std::string d = frm_COMProperties::description();
  EXPECT_EQ(rewritten(d), d);
  show(described(), [&](frm_COMProperties& w) {
    for (int16_t t = 0; t < 5; ++t) {
      w.tab_Register().setTab(t);
      // Lets the newly chosen tab be laid out and painted before its picture is taken.
      pump();
      picture(w, "com-properties-" + std::to_string(t) + ".png");
    }
    forms::TestDriver::keys("{ESC}");
  });
}

}  // namespace
}  // namespace zrv::gorvan::test
