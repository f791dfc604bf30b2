// The dialog bridge without the dialog library and then with it registered: the two critical boxes
// in both languages, with the error text appended as each language writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/app/cls_ProcessErrors.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Component.h"
#include "platform/Error.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "tests/support/Helpers.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::stavik {
namespace {

int regsvr(const std::vector<std::string>& args) {
  std::vector<std::string> all{app::hostFolder() + "/regsvr32"};
  all.insert(all.end(), args.begin(), args.end());
  return Process::start(all).wait();
}

// Without the dialog library the error list has no window to show: its entries go to standard
// error and the list empties. Runs first, before the library is registered and loaded.
TEST(DialogBridgeFactory, AnErrorListWithoutAWindowWritesToStandardError) {
  test::ScratchRegistry registry;
  test::MessageBoxRecorder boxes;
  auto errors = make<cls_ProcessErrors>();
  errors->add("C:\\a.WPU", "Zugriff verweigert", "Datei \xFC" "bersprungen", ID_ErrorCat_Warning);
  ::testing::internal::CaptureStderr();
  errors->SHOW();
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find(toUtf8("Datei: C:\\a.WPU\nMeldung: Zugriff verweigert\nAktion: Datei \xFC" "bersprungen\nZeit: ")),
            std::string::npos)
      << written;
  EXPECT_EQ(errors->count(), 0);
  EXPECT_EQ(boxes.boxes.size(), 1u) << "the bridge's box: no dialog library";
}

// One test, as its steps depend on their order: a library once loaded stays loaded.
TEST(DialogBridgeFactory, NoFactoryGivesBoxAEachTimeARegisteredOneIsFoundThroughTheRegistry) {
  test::ScratchRegistry registry;
  test::MessageBoxRecorder boxes;
  const std::string cannotCreate(errorText(err::CannotCreate));

  struct Case {
    const char* locale;
    const char* name;
    std::string prompt;
    const char* caption;
  };
  const Case unregistered[] = {
      {"en-US", "frm_DialogProcess",
       "ZRV_GORVAN COULD NOT BE INITIALIZED! DIALOG-CONNECTION FAILED! " + cannotCreate, "CRITICAL ERROR"},
      {"de-DE", "frm_DialogProcess",
       "ZRV_GORVAN KONNTE NICHT INITIALISIERT WERDEN! DIALOG-ANBINDUNG FEHLGESCHLAGEN!" + cannotCreate,
       "KRITISCHER FEHLER"},
      // No factory is kept, so the next request tries again.
      {"en-US", "frm_UnknownToAll",
       "ZRV_GORVAN COULD NOT BE INITIALIZED! DIALOG-CONNECTION FAILED! " + cannotCreate, "CRITICAL ERROR"},
  };
  for (const Case& c : unregistered) {
    test::LocaleScope lang(c.locale);
    EXPECT_EQ(mdl_Dialog::hCreateDialog(c.name), nullptr) << c.locale;
    EXPECT_EQ(mdl_Dialog::currentFactory(), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.locale << ": box A alone, no second attempt";
    EXPECT_EQ(boxes.boxes[0].text, c.prompt);
    EXPECT_EQ(boxes.boxes[0].caption, c.caption);
    EXPECT_EQ(boxes.boxes[0].type, 0x10u) << "OK button, stop icon";
    boxes.boxes.clear();
  }

  ASSERT_EQ(regsvr({"/s", app::hostFolder() + "/libZRV_Gorvan.so"}), 0);
  EXPECT_FALSE(component::registeredFile(mdl_Dialog::kFactoryProgId).empty());

  const ObjectRef form = mdl_Dialog::hDialog("frm_DialogProcess");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->typeName(), "frm_DialogProcess");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_NE(mdl_Dialog::currentFactory(), nullptr);

  EXPECT_EQ(regsvr({"/s", "/u", app::hostFolder() + "/libZRV_Gorvan.so"}), 0);
}

}  // namespace
}  // namespace zrv::stavik
