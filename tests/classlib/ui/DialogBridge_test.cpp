// The dialog bridge with the dialog library loaded: one factory per thread, kept until released or
// until a core ends, replaced after a failed request; the factory's own message for a name it does
// not know, and box B after the second attempt.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "classlib/app/cls_Core.h"
#include "classlib/core/Services.h"
#include "classlib/tools/mdl_Dialog.h"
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

// A name the factory does not know: its own message on both attempts, then box B. (A known name
// that answers Empty, box B alone, is checked where the dialog library's form makers can be taken
// away: tests/dialogs/common.)
TEST(DialogBridge, NamesTheFactoryDoesNotKnowGiveItsMessageTwiceThenBoxB) {
  test::MessageBoxRecorder boxes;
  test::LocaleScope english("en-US");
  for (const char* name : {"frm_NoSuchDialog", "frm_dialogxmlinspector",  // letter case counts
                           "FRM_DIALOGXMLINSPECTOR", "frm_DialogXMLInspector ", ""}) {
    mdl_Dialog::hCreateDialog("frm_DialogXMLInspector");
    const ObjectRef before = mdl_Dialog::currentFactory();
    EXPECT_EQ(mdl_Dialog::hCreateDialog(name), nullptr) << name;
    EXPECT_FALSE(same(mdl_Dialog::currentFactory(), before)) << name << ": replaced for the second attempt";
    EXPECT_NE(mdl_Dialog::currentFactory(), nullptr) << name;

    const std::string notFound = std::string("DIALOG '") + name + "' WURDE NICHT GEFUNDEN!";
    const std::string boxB = std::string("DIALOG TYPE '") + name + "' COULD NOT BE CREATED! ";
    const std::vector<std::string> expected{notFound, notFound, boxB};
    ASSERT_EQ(boxes.boxes.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(boxes.boxes[i].text, expected[i]) << name << " #" << i;
      EXPECT_EQ(boxes.boxes[i].caption, i + 1 < expected.size() ? "KRITISCHER FEHLER" : "CRITICAL ERROR");
      EXPECT_EQ(boxes.boxes[i].type, 0x10u);
    }
    boxes.boxes.clear();
  }
}

}  // namespace
}  // namespace zrv::stavik
