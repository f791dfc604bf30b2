// The running-object table and the run time's get-object call.
#include "platform/RunningObjects.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Declare.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv {
namespace {

// Keeps the path it is handed, so a test can tell that getObject created the object and bound the
// file to it.
class cls_RotTestDoc : public Object, public rot::FileBindable {
  ZRV_OBJECT(cls_RotTestDoc)
 public:
  std::string bound;
  void bindFile(const std::string& windowsPath) override { bound = windowsPath; }
};
ZRV_CLASS(cls_RotTestDoc, "ZRV_RotTest", ClassKind::Creatable, "") {}

// Creatable but not FileBindable, so it serves both as a plain running object and as a class that
// getObject has to refuse for a file.
class cls_RotTestPlain : public Object {
  ZRV_OBJECT(cls_RotTestPlain)
};
ZRV_CLASS(cls_RotTestPlain, "ZRV_RotTest", ClassKind::Creatable, "") {}

TEST(RunningObjects, ActiveObjectsByNameNewestFirstUntilRevoked) {
  rot::resetForTests();
  EXPECT_EQ(test::errorOf([] { rot::getObject("", "Some.App"); }), 429);
  auto a = make<cls_RotTestPlain>();
  auto b = make<cls_RotTestPlain>();
  const int32_t ca = rot::registerActive("Some.App", a);
  const int32_t cb = rot::registerActive("Some.App", b);
  EXPECT_NE(ca, 0);
  // The lookup ignores case and the later registration wins. Once b is revoked, a is found again
  // under the same name.
  EXPECT_TRUE(same(rot::getObject("", "some.app"), b));
  EXPECT_TRUE(rot::revoke(cb));
  // A registration number is good for one revoke; the second call reports false and leaves a
  // registered.
  EXPECT_FALSE(rot::revoke(cb));
  EXPECT_TRUE(same(rot::findActive("SOME.APP"), a));
  rot::revoke(ca);
  EXPECT_EQ(rot::findActive("Some.App"), nullptr);
}

TEST(RunningObjects, FilesBindToOpenDocumentsOrToTheClassOfTheirExtension) {
  rot::resetForTests();
  test::ScratchRegistry registry;
  test::TempFolder folder;
  const auto host = folder.path() / "notes.rtx";
  std::ofstream(host) << "x";
  const std::string file = path::toWindows(host.string());

  // This name has no class for its extension either, yet the answer is 53 and not 432: a missing
  // file is reported before the class is looked up.
  EXPECT_EQ(test::errorOf([&] { rot::getObject(file + ".missing"); }), 53);
  EXPECT_EQ(test::errorOf([&] { rot::getObject(file); }), 432);  // no class for ".rtx"
  reg::HKey k = 0;
  ASSERT_EQ(reg::createKey(reg::ClassesRoot, ".rtx", k), reg::Success);
  reg::setString(k, "", "ZRV_RotTest.cls_RotTestDoc");
  auto bound = std::dynamic_pointer_cast<cls_RotTestDoc>(rot::getObject(file));
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->bound, file);
  reg::setString(k, "", "ZRV_RotTest.cls_RotTestPlain");  // a class that cannot take a file
  // The class is found this time, so the error is 429 and no longer 432.
  EXPECT_EQ(test::errorOf([&] { rot::getObject(file); }), 429);
  reg::closeKey(k);

  auto open = make<cls_RotTestPlain>();
  const int32_t c = rot::registerFile(file, open);
  // The registry still maps ".rtx" to the plain class, which gave 429 above. Getting the object
  // back shows that an open file goes before the class of its extension, and that the path is
  // matched without regard to case.
  EXPECT_TRUE(same(rot::getObject(upper(file)), open));
  rot::revoke(c);
}

}  // namespace
}  // namespace zrv
