// The collection builder: general collections from a separated text, an argument list or an array,
// each under cls_Collection's unique rule; the shared instance behind COLLECTIONS.
#include "classlib/collections/cls_CollectionTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/core/sys_Global.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

using Texts = std::vector<std::string>;

// The value must hold a cls_Collection, because the result of the cast is used without a test for
// null.
Texts itemsOf(const Variant& v) { return std::dynamic_pointer_cast<cls_Collection>(v.toObject())->items(); }

TEST(CollectionTool, GetByString) {
  auto tool = make<cls_CollectionTool>();
  struct Case {
    const char* what;
    std::string text, separator;
    Texts expected;
  } cases[] = {
      {"repeated and blank-padded parts, first appearance kept", "b, a ,B,,  a", "", {"b", "a"}},
      {"lines before slashes", "x/y\r\nz\n", "", {"x/y", "z"}},
      {"given separator", "1|2||1", "|", {"1", "2"}},
      {"semicolon before comma", "a,b;c", "", {"a,b", "c"}},
  };
  for (const auto& c : cases) {
    // For the first case the text is split at the commas into "b", " a ", "B", "" and "  a". After
    // trimming, "B" repeats "b", the empty part is refused and the last "a" repeats the second
    // part, which leaves b and a.
    auto list = tool->GETBYSTRING(c.text, c.separator);
    EXPECT_EQ(list->items(), c.expected) << c.what;
    EXPECT_EQ(list->RULE, ID_CollRule_Unique) << c.what;
  }
}

TEST(CollectionTool, GetByValuesAndArray) {
  auto tool = make<cls_CollectionTool>();
  std::vector<Variant> none;
  EXPECT_TRUE(itemsOf(tool->GETBYVALUES(none)).empty());
  std::vector<Variant> args{Variant(1), Variant(" one "), Variant(true), Variant("ONE"), Variant(Array()),
                            Variant(ObjectRef())};
  // Six arguments give three items: 1 and True enter as texts, " one " is trimmed, "ONE" repeats
  // it, and the array and the empty object reference add nothing.
  EXPECT_EQ(itemsOf(tool->GETBYVALUES(args)), (Texts{"1", "one", "True"}));
  Variant array(Array::ofValues({Variant("p"), Variant(2.5), Variant("P")}, -1));
  EXPECT_EQ(itemsOf(tool->GETBYARRAY(array)), (Texts{"p", "2.5"}));
  // An array without elements gives an empty list, not an error and not Nothing.
  Variant never{Array()};
  EXPECT_TRUE(itemsOf(tool->GETBYARRAY(never)).empty());
  // Late bound: the argument list is the parameter array.
  ObjectRef shared = make<sys_Global>()->COLLECTIONS();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared.get(), mdl_Global::hCollections().get());
  // The repeated "a" is dropped here too, so the unique rule also holds for late-bound calls.
  EXPECT_EQ(itemsOf(dispatch::invoke(shared, "GETBYVALUES", "a", "b", "a")), (Texts{"a", "b"}));
}

}  // namespace
}  // namespace zrv::stavik
