// The centre lays a store out in either layout and makes its folders; it owns its parts, which
// know it as their PARENT.
#include <gtest/gtest.h>

#include "classlib/components/cls_COMCache.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/classlib/comstore/StoreFixture.h"

namespace zrv::stavik::storetest {
namespace {

using CentreTest = StoreFixture;

TEST_F(CentreTest, ANewCentreHoldsItsPartsAndNothingElse) {
  auto centre = make<cls_COMCenter>();
  EXPECT_FALSE(centre->DOREBOOT);
  EXPECT_FALSE(centre->DOQUIT);
  EXPECT_EQ(centre->PATH, "");
  // The folders object comes only with filling, while the cache, queues and operations tool exist
  // from the start.
  EXPECT_EQ(centre->FOLDERS(), nullptr);
  ASSERT_NE(centre->CACHE(), nullptr);
  EXPECT_TRUE(same(centre->CACHE()->PARENT(), centre));
  EXPECT_TRUE(same(centre->QUEUES()->PARENT(), centre));
  EXPECT_TRUE(same(centre->OBJECTTOOL()->PARENT(), centre));
  // Reads both steps, the part and its PARENT, by name to show that late-bound callers reach the
  // same objects.
  EXPECT_TRUE(same(dispatch::get(dispatch::get(centre, "OBJECTTOOL").toObject(), "PARENT").toObject(), centre));
}

TEST_F(CentreTest, FullLayoutWithDefaultsMakesElevenFolders) {
  auto centre = make<cls_COMCenter>();
  // Only the root is passed, so the extension, the description extension and the making of the
  // folders all come from the defaults checked below.
  dispatch::invoke(centre, "FILL", win(root()) + "\\");
  const std::string p = win(root()) + "\\";
  EXPECT_EQ(centre->PATH, p);
  EXPECT_EQ(centre->EXTENSION, "WPU");
  EXPECT_EQ(centre->INFOEXT, "ZRV-CDF");
  const Ref<cls_COMFolders> f = centre->FOLDERS();
  ASSERT_NE(f, nullptr);
  // Pairs each folder text with the path it must hold. TOOLS is the one entry that does not lie
  // below the store root.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {f->LEGACY, p + "legacy\\"},           {f->INSTALL, p + "queues\\install\\"},
      {f->SETS, p + "Sets\\"},               {f->CURRENT, p + "coms\\installed\\"},
      {f->RESOURCE, p + "Resource\\"},       {f->REMOVE, p + "queues\\remove\\"},
      {f->COMPAT, p + "coms\\compat\\"},     {f->TRASH, p + "coms\\trash\\"},
      {f->TOOLS, mdl_Tools::hCoreRootPath()}, {f->APPS, p + "apps\\"},
      {f->UPDATE, p + "queues\\update\\"}};
  for (const auto& [actual, wanted] : expected) {
    EXPECT_EQ(actual, wanted);
    EXPECT_TRUE(fs::is_directory(host(actual))) << actual;
  }
  EXPECT_EQ(f->TOOLS, win(tools()) + "\\") << "the core folder comes from the installation";
}

TEST_F(CentreTest, FlatLayoutHasFourFoldersBelowTheRoot) {
  auto centre = make<cls_COMCenter>();
  centre->FILLFLAT(win(root()) + "\\", "COM", "INF");
  const std::string p = win(root()) + "\\";
  const Ref<cls_COMFolders> f = centre->FOLDERS();
  EXPECT_EQ(f->INSTALL, p + "install\\");
  EXPECT_EQ(f->CURRENT, p + "installed\\");
  EXPECT_EQ(f->REMOVE, p + "remove\\");
  EXPECT_EQ(f->TRASH, p + "trash\\");
  // Folders that the flat layout has no place for stay empty texts, so code using them must expect
  // "" there.
  for (const std::string* none : {&f->LEGACY, &f->UPDATE, &f->COMPAT, &f->APPS, &f->RESOURCE, &f->SETS})
    EXPECT_EQ(*none, "");
  EXPECT_EQ(f->TOOLS, mdl_Tools::hCoreRootPath());
  EXPECT_EQ(centre->EXTENSION, "COM");
  EXPECT_EQ(centre->INFOEXT, "INF");
  // filesIn() does not list the four new folders, so an empty result means that no files were
  // written beside them.
  EXPECT_EQ(filesIn(root()), std::vector<std::string>{});
  for (const char* folder : {"install", "installed", "remove", "trash"}) EXPECT_TRUE(fs::is_directory(root() / folder));
}

TEST_F(CentreTest, ARootWithoutItsFinalBackslashGetsOneAndNothingIsMadeBesideTheStore) {
  auto centre = make<cls_COMCenter>();
  centre->FILL(win(root()));
  EXPECT_EQ(centre->PATH, win(root()) + "\\");
  EXPECT_EQ(centre->FOLDERS()->LEGACY, win(root()) + "\\legacy\\");
  // Joining the texts without a separator would turn the root "store" into a sibling named
  // "storelegacy"; this is the path looked for here.
  EXPECT_FALSE(fs::exists(root().string() + "legacy"));
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(root().parent_path())) beside.push_back(e.path().filename().string());
  // A directory iterator gives its entries in no fixed order, so they are sorted before comparing.
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"store", "tools"}));

  // Filling again refills the same folders object and moves nothing.
  const Ref<cls_COMFolders> folders = centre->FOLDERS();
  writeText(host(folders->CURRENT) / "x.WPU", "x");
  // The texts now follow the flat layout, where CURRENT is "installed" directly below the root,
  // yet the file put into the full layout's folder must stay where it was.
  centre->FILLFLAT(win(root()));
  // Callers may hold the folders object across a refill, as this test does; a new object would
  // leave them with outdated paths.
  EXPECT_TRUE(same(centre->FOLDERS(), folders));
  EXPECT_TRUE(fs::exists(root() / "coms" / "installed" / "x.WPU"));
}

TEST_F(CentreTest, WithoutDefaultFoldersTheTextsAreSetAndQueueRunsFailUntilFoldersAreGiven) {
  auto centre = make<cls_COMCenter>();
  // The last argument turns the default folders off: the texts are taken over, but no folders
  // object is made and nothing is written to disk.
  centre->FILL(win(root()), "WPU", "ZRV-CDF", false);
  EXPECT_EQ(centre->FOLDERS(), nullptr);
  EXPECT_EQ(centre->EXTENSION, "WPU");
  EXPECT_FALSE(fs::exists(root()));
  try {
    centre->QUEUES()->INSTALL(make<cls_Process>());
    // Reached only if the run returns normally. An exception of another type is not caught below
    // and fails the test as well.
    ADD_FAILURE() << "a run without folders must fail";
  } catch (const Error& e) {
    // The null folders object must surface as this numbered error, which callers can catch, and
    // not as a crash.
    EXPECT_EQ(e.number(), 91);
  }
}

}  // namespace
}  // namespace zrv::stavik::storetest
