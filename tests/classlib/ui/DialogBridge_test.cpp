// The dialog bridge with the (stand-in) dialog library loaded: one factory per thread, kept until
// released or until a core ends, replaced after a failed request; the factory's own message for a
// name it does not know, and box B after the second attempt.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "classlib/app/cls_Core.h"
#include "classlib/core/Services.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Error.h"
#include "tests/support/Helpers.h"
#include "tests/support/MessageBoxRecorder.h"

namespace zrv::stavik {
namespace {

TEST(DialogBridge, OneFactoryPerThreadUntilReleasedOrTheCoreEnds) {
  mdl_Dialog::hReleaseConnection();
  ASSERT_EQ(mdl_Dialog::currentFactory(), nullptr);
  const ObjectRef first = mdl_Dialog::hCreateDialog("frm_DialogXMLInspector");
  ASSERT_NE(first, nullptr);
  const ObjectRef factory = mdl_Dialog::currentFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->typeName(), "cls_CoreDialog");
  const ObjectRef second = mdl_Dialog::hDialog("frm_DialogXMLInspector");
  EXPECT_FALSE(same(first, second)) << "a new form each time";
  EXPECT_TRUE(same(mdl_Dialog::currentFactory(), factory)) << "made once";

  ObjectRef otherThreads;
  bool otherHadNoneFirst = false;
  std::thread([&] {
    // The thread's shared core, made before its factory, ends with the thread after it.
    Services::get("CORE");
    otherHadNoneFirst = mdl_Dialog::currentFactory() == nullptr;
    mdl_Dialog::hCreateDialog("frm_DialogXMLInspector");
    otherThreads = mdl_Dialog::currentFactory();
  }).join();
  EXPECT_TRUE(otherHadNoneFirst);
  ASSERT_NE(otherThreads, nullptr);
  EXPECT_FALSE(same(otherThreads, factory));
  EXPECT_TRUE(same(mdl_Dialog::currentFactory(), factory));

  mdl_Dialog::hReleaseConnection();
  EXPECT_EQ(mdl_Dialog::currentFactory(), nullptr);
  EXPECT_NE(first, nullptr) << "forms handed out stay";
  mdl_Dialog::hCreateDialog("frm_DialogXMLInspector");
  const ObjectRef renewed = mdl_Dialog::currentFactory();
  ASSERT_NE(renewed, nullptr);
  EXPECT_FALSE(same(renewed, factory));

  make<cls_Core>().reset();
  EXPECT_EQ(mdl_Dialog::currentFactory(), nullptr) << "a core that ends drops the factory";
  EXPECT_NE(mdl_Dialog::hCreateDialog("frm_DialogXMLInspector"), nullptr);
  EXPECT_NE(mdl_Dialog::currentFactory(), nullptr);
}

// A stand-in whose making fails: the factory swallows the error and answers Empty.
ObjectRef failingStandIn() { throw Error(5, "test", "cannot be made"); }

TEST(DialogBridge, NamesWithoutAFormGiveTheFactorysMessageTwiceOrNotThenBoxB) {
  test::MessageBoxRecorder boxes;
  test::LocaleScope english("en-US");
  // A known name the library has no form for and whose stand-in is away for the test, and a
  // stand-in that fails to make.
  const mdl_Dialog::StandInMaker file = mdl_Dialog::standInMaker("frm_DialogFile");
  const mdl_Dialog::StandInMaker folder = mdl_Dialog::standInMaker("frm_DialogFolder");
  mdl_Dialog::hRegisterStandIn("frm_DialogFile", nullptr);
  mdl_Dialog::hRegisterStandIn("frm_DialogFolder", &failingStandIn);
  struct Case {
    const char* name;
    bool factoryKnowsIt;
  };
  const Case cases[] = {
      {"frm_NoSuchDialog", false},
      {"frm_dialogxmlinspector", false},  // letter case counts
      {"FRM_DIALOGXMLINSPECTOR", false},
      {"frm_DialogXMLInspector ", false},
      {"", false},
      {"frm_DialogFile", true},  // known, no form: silently Empty
      {"frm_DialogFolder", true},  // its stand-in fails to make
  };
  for (const Case& c : cases) {
    mdl_Dialog::hCreateDialog("frm_DialogXMLInspector");
    const ObjectRef before = mdl_Dialog::currentFactory();
    EXPECT_EQ(mdl_Dialog::hCreateDialog(c.name), nullptr) << c.name;
    EXPECT_FALSE(same(mdl_Dialog::currentFactory(), before)) << c.name << ": replaced for the second attempt";
    EXPECT_NE(mdl_Dialog::currentFactory(), nullptr) << c.name;

    const std::string notFound = std::string("DIALOG '") + c.name + "' WURDE NICHT GEFUNDEN!";
    const std::string boxB = std::string("DIALOG TYPE '") + c.name + "' COULD NOT BE CREATED! ";
    const std::vector<std::string> expected =
        c.factoryKnowsIt ? std::vector<std::string>{boxB} : std::vector<std::string>{notFound, notFound, boxB};
    ASSERT_EQ(boxes.boxes.size(), expected.size()) << c.name;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(boxes.boxes[i].text, expected[i]) << c.name << " #" << i;
      EXPECT_EQ(boxes.boxes[i].caption, i + 1 < expected.size() ? "KRITISCHER FEHLER" : "CRITICAL ERROR");
      EXPECT_EQ(boxes.boxes[i].type, 0x10u);
    }
    boxes.boxes.clear();
  }
  mdl_Dialog::hRegisterStandIn("frm_DialogFile", file);
  mdl_Dialog::hRegisterStandIn("frm_DialogFolder", folder);
}

}  // namespace
}  // namespace zrv::stavik
