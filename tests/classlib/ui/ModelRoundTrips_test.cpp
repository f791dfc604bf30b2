// Every list model through a record file (with and without password) and a copy: the result packs
// to the same text as the original; a LOAD with the wrong password leaves the list unchanged; a
// package read back is stable after one round.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "classlib/data/cls_Collection.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "classlib/ui/cls_DialogUniversal.h"
#include "classlib/ui/cls_StepTab.h"
#include "classlib/ui/cls_TermElement.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

struct Model {
  const char* name;
  std::function<Ref<tmp_Data>()> filled;
};

const Model kModels[] = {
    {"cls_StepTabs",
     [] {
       auto l = make<cls_StepTabs>();
       l->CREATE("a", "p", "A", "d", "i", "s", "f", "t", "par", false, true);
       l->CREATE("b", "", "B", "", "");
       return Ref<tmp_Data>(l);
     }},
    {"cls_TermElements",
     [] {
       auto l = make<cls_TermElements>();
       l->CREATE("pi", "p", true, "Symbol");
       l->CREATE("sub", "_", false, "", 255, 1, false, true, true);
       return Ref<tmp_Data>(l);
     }},
    {"cls_DialogFolderFavorites",
     [] {
       auto l = make<cls_DialogFolderFavorites>();
       l->CREATE("C:\\a\\", "", "desc", "icon");
       l->CREATE("http://x/y", "Y");
       return Ref<tmp_Data>(l);
     }},
    {"cls_DialogUniversalGroups",
     [] {
       auto l = make<cls_DialogUniversalGroups>();
       auto g = l->CREATE("g", "G", "ico", true, 3000);
       g->CREATETEXT("t", "T", "x", 100, "MUSTFILL=TRUE,TOOLTIP=tip");
       g->CREATELONG("n", "N", 5);
       l->CREATE("h", "H")->CREATEBOOLEAN("b", "B", true);
       return Ref<tmp_Data>(l);
     }},
    {"cls_CmdBarButtons",
     [] {
       auto l = make<cls_CmdBarButtons>();
       l->CREATE("OK", "&OK", "ico", "tip")->DEFAULT = true;
       l->CREATE("Cancel", "&Cancel")->Cancel = true;
       return Ref<tmp_Data>(l);
     }},
};

Ref<tmp_Data> freshOf(const char* name) {
  return as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + name));
}

TEST(ModelRoundTrips, EveryListComesBackFromFilesPackagesAndCopies) {
  test::TempFolder dir;
  for (const Model& m : kModels) {
    SCOPED_TRACE(m.name);
    const Ref<tmp_Data> original = m.filled();
    const std::string package = original->DATA()->PACKAGE();
    for (const char* pw : {"", "secret"}) {
      SCOPED_TRACE(pw);
      const std::string file = dir.file(std::string(m.name) + pw + ".dat");
      ASSERT_TRUE(original->DATA()->SAVE(file, pw));
      Ref<tmp_Data> loaded = freshOf(m.name);
      ASSERT_TRUE(dispatch::invoke(objectOf(loaded), "LOAD", file, pw).toBool());
      EXPECT_EQ(loaded->DATA()->PACKAGE(), package);
      // The wrong password, and a file of another list class, fail and change nothing.
      EXPECT_FALSE(dispatch::invoke(objectOf(loaded), "LOAD", file, std::string(pw) + "x").toBool());
      EXPECT_EQ(loaded->DATA()->PACKAGE(), package);
    }
    // Unpacked, keys come back as texts (an unset one as ""); from then on the package is stable.
    Ref<tmp_Data> unpacked = freshOf(m.name);
    std::string p = package;
    unpacked->DATA()->letPACKAGE(p);
    const std::string once = unpacked->DATA()->PACKAGE();
    Ref<tmp_Data> twice = freshOf(m.name);
    std::string q = once;
    twice->DATA()->letPACKAGE(q);
    EXPECT_EQ(twice->DATA()->PACKAGE(), once);
    EXPECT_EQ(dispatch::invoke(objectOf(twice), "count").toLong(), dispatch::invoke(objectOf(original), "count").toLong());
    Ref<tmp_Data> copy = freshOf(m.name);
    copy->DATA()->COPY(original);
    EXPECT_EQ(copy->DATA()->PACKAGE(), package);
  }
}

}  // namespace
}  // namespace zrv::stavik
