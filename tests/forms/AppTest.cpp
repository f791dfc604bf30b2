/*
 * Checks the App object that ZRV_APP and App::of hand out for a module. Its texts and version
 * numbers come from app::setIdentity, which is keyed by module name, and an object fetched earlier
 * answers with the new values at once. An identity stays set after a test, so each test ends by
 * setting an empty one; otherwise its title would show up in the next.
 */
#include <gtest/gtest.h>

#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/forms/App.h"

namespace zrv::forms {
namespace {

TEST(AppObject, ProgramAnswersItsOwnFileAndDeclaredIdentity) {
  Ref<App> a = ZRV_APP();
  EXPECT_EQ(a.get(), ZRV_APP().get()) << "one object per module";
  EXPECT_EQ(a->EXEName(), "forms_tests");
  EXPECT_EQ(a->Path(), path::toWindows(app::hostFolder()));
  EXPECT_NE(a->Path().back(), '\\');
  EXPECT_EQ(a->Title(), "forms_tests") << "an undeclared title is the module name";

  app::setIdentity("forms_tests", {"", "Zeta Suite", "Form tests", "(c) Zeta Works", {3, 4, 56}});
  EXPECT_EQ(a->ProductName(), "Zeta Suite");
  EXPECT_EQ(a->FileDescription(), "Form tests");
  EXPECT_EQ(a->LegalCopyright(), "(c) Zeta Works");
  EXPECT_EQ(a->Major(), 3);
  EXPECT_EQ(a->Minor(), 4);
  EXPECT_EQ(a->Revision(), 56);
  a->setTitle("Renamed");
  EXPECT_EQ(a->Title(), "Renamed");
  EXPECT_EQ(a->ProductName(), "Zeta Suite") << "retitling keeps the other texts";
  EXPECT_EQ(a->ThreadID(), static_cast<int32_t>(app::threadId()));
  app::setIdentity("forms_tests", {});
}

TEST(AppObject, LibrarySeesItsOwnFileAndTextsNotTheProgramsOnes) {
  // A function of the forms library stands for code in a library.
  Ref<App> lib = App::of(reinterpret_cast<const void*>(&App::of));
  EXPECT_EQ(lib->EXEName(), "zrv_forms");
  EXPECT_NE(lib.get(), ZRV_APP().get());
  app::setIdentity("forms_tests", {"Program", "", "", "(c) Program", {}});
  // The title is left empty, so the library must answer its own module name and not the "Program"
  // just declared for the other module.
  app::setIdentity("zrv_forms", {"", "", "", "(c) Library", {1, 2, 3}});
  EXPECT_EQ(lib->LegalCopyright(), "(c) Library");
  EXPECT_EQ(lib->Title(), "zrv_forms");
  EXPECT_EQ(lib->Major(), 1);
  EXPECT_EQ(lib->Command(), "") << "a library has no command line of its own";
  EXPECT_EQ(ZRV_APP()->Title(), "Program");
  app::setIdentity("forms_tests", {});
  app::setIdentity("zrv_forms", {});
}

TEST(AppObject, MembersAnswerByNameAndEndStopsAtOnce) {
  Ref<App> a = ZRV_APP();
  EXPECT_EQ(dispatch::get(a, "EXEName").toString(), "forms_tests");
  dispatch::let(a, "Title", Variant(std::string("Late")));
  EXPECT_EQ(a->Title(), "Late");
  EXPECT_EQ(typeName(Variant(ObjectRef(a))), "App");
  // EXPECT_EXIT runs the call in a child process, so the test program itself survives End.
  EXPECT_EXIT(a->End(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(a->End(1), ::testing::ExitedWithCode(1), "");
  app::setIdentity("forms_tests", {});
}

}  // namespace
}  // namespace zrv::forms
