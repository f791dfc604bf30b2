// The cache has the inspector write missing or stale descriptions, waits for them on the clock in
// passes, loads them and finds them by position or name.
#include <gtest/gtest.h>

#include "classlib/components/cls_COMCache.h"
#include "platform/Dispatch.h"
#include "tests/classlib/comstore/StoreFixture.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik::storetest {
namespace {

// Gives each test its own filled store in the full layout. The folders object is fetched after
// fullStore() because a centre holds none until it is filled; the cache is the one this centre
// owns, so it works on the same CURRENT folder the tests write to.
class CacheTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    centre = fullStore();
    folders = centre->FOLDERS();
    cache = centre->CACHE();
  }
  fs::path installed() const { return host(folders->CURRENT); }
  // A component with a current description naming it.
  void describedComponent(const std::string& name, const std::string& description = "") {
    putComponent(installed(), name + ".WPU");
    auto info = make<cls_COMInfo>();
    info->ACTIVEX = name;
    info->DESCRIPTION = description;
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on with a
    // component that has no saved description.
    ASSERT_TRUE(info->SAVE(folders->CURRENT + name + ".ZRV-CDF"));
    // Dates the description after its component, so it counts as current however quickly the two
    // files were written; the stale test below uses -60 for the opposite.
    setModified(installed() / (name + ".ZRV-CDF"), 1);
  }

  Ref<cls_COMCenter> centre;
  Ref<cls_COMFolders> folders;
  Ref<cls_COMCache> cache;
};

TEST_F(CacheTest, CurrentDescriptionsAreLoadedWithoutStartOrWait) {
  describedComponent("alpha", "A");
  describedComponent("beta", "B");
  // An equal time counts as current.
  fs::last_write_time(installed() / "beta.ZRV-CDF", fs::last_write_time(installed() / "beta.WPU"));
  // At normal speed the limit of 1.5 seconds lies below a single inspector wait of 2 seconds, so
  // even one wait would fail the test.
  runClockFaster(1);
  RecordedProcess run;
  cache->CHECK(run.process);
  EXPECT_LT(clockSecondsPassed(), 1.5) << "no wait";
  EXPECT_EQ(inspectorStarts(), 0);
  ASSERT_EQ(cache->count(), 2);
  EXPECT_FALSE(run.batch->has("INIT COM-Cache wird erstellt") && run.batch->steps.size() < 6);
  EXPECT_TRUE(run.batch->has("CHECK load:alpha"));
  EXPECT_TRUE(run.batch->has("CHECK load:beta"));
  EXPECT_TRUE(shownReports().empty());

  // Finding by position and by name.
  const Ref<cls_COMInfo> first = cache->ITEM(Variant(int32_t{1}));
  // A fractional number is taken as a position too: 2.4 finds the second entry.
  const Ref<cls_COMInfo> second = cache->ITEM(Variant(2.4));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The load order is not assumed; whichever entry names alpha is used below.
  const Ref<cls_COMInfo> alpha = first->ACTIVEX == "alpha" ? first : second;
  // Case, surrounding blanks, a class name after the dot, and a folder with the extension make no
  // difference when a name is looked up.
  for (const char* key : {"alpha", "  ALPHA ", "alpha.cls_Thing", "C:\\any\\folder\\alpha.WPU"})
    EXPECT_TRUE(same(cache->ITEM(Variant(key)), alpha)) << key;
  // Positions start at 1, so 0 and 3 lie outside a cache of two. The text "2" is looked up as a
  // name, not as a position. A miss gives null, not an error.
  for (const Variant& nothing : {Variant(int32_t{0}), Variant(int32_t{3}), Variant("2"), Variant("gamma")})
    EXPECT_EQ(cache->ITEM(nothing), nullptr) << nothing.toString();
  std::vector<Variant> position{Variant(int32_t{2})};
  // Late-bound access must hand out the same object as the direct call.
  EXPECT_TRUE(same(dispatch::get(cache, "ITEM", position).toObject(), second));
}

TEST_F(CacheTest, AMissingDescriptionIsWrittenByTheInspectorWithinOneWait) {
  putComponent(installed(), "alpha.WPU");
  // The clock runs at its own speed here: a second wait would be two more seconds, and a busy
  // machine gets the same two seconds of slack.
  runClockFaster(1);
  RecordedProcess run;
  cache->CHECK(run.process);
  EXPECT_EQ(inspectorStarts(), 1);
  const double waited = clockSecondsPassed();
  EXPECT_GE(waited, 2.0);
  EXPECT_LT(waited, 4.0) << "one wait of 2 seconds";
  ASSERT_EQ(cache->count(), 1);
  EXPECT_EQ(cache->ITEM(Variant("alpha"))->ACTIVEX, "alpha");
  // Waiting and looking again must not tick a step twice: one component gives exactly one cache
  // step and one load step.
  EXPECT_EQ(std::count(run.batch->steps.begin(), run.batch->steps.end(), "CHECK cache:alpha"), 1);
  EXPECT_EQ(std::count(run.batch->steps.begin(), run.batch->steps.end(), "CHECK load:alpha"), 1);
  // Both steps are announced before loading begins, so the title of the load phase comes fourth.
  // The literal is split after \xFC because a hex escape takes in the hex digits that follow it,
  // and f is one.
  const std::vector<std::string> titles = {"INIT Cache wird gepr\xFC" "ft", "add Cache von alpha|cache:alpha",
                                           "add Laden von alpha|load:alpha", "INIT COM-Cache wird erstellt"};
  EXPECT_EQ(std::vector<std::string>(run.batch->steps.begin(), run.batch->steps.begin() + 4), titles);
}

TEST_F(CacheTest, AnInspectorThatWritesNothingIsStartedThreeTimesThenReported) {
  putComponent(installed(), "alpha.WPU");
  describedComponent("beta");
  inspectorDoes("never");
  // At this speed the three waits of 2 clock seconds take about 0.6 real seconds.
  runClockFaster(10);
  RecordedProcess run;
  cache->CHECK(run.process);
  EXPECT_EQ(inspectorStarts(), 3);
  EXPECT_GE(clockSecondsPassed(), 6.0) << "three waits of 2 seconds";
  // The one entry is beta, whose description was current from the start; alpha's failure does not
  // keep it from being loaded.
  EXPECT_EQ(cache->count(), 1);
  // One report stands for all three attempts; comparing the whole list would fail on a second one.
  EXPECT_EQ(shownInfos(), std::vector<std::string>{"Datei: " + folders->CURRENT +
                                                   "alpha.ZRV-CDF\rMeldung: Cache-Datei wurde nicht gefunden.\r"
                                                   "Aktion: Datei \xFC" "bersprungen"});
}

TEST_F(CacheTest, AStaleDescriptionIsLoadedAsItIsWhenTheInspectorIsMissing) {
  describedComponent("alpha", "old content");
  // A minute behind its component the description is stale, so the cache turns to the inspector
  // for a new one.
  setModified(installed() / "alpha.ZRV-CDF", -60);
  fs::remove(tools() / "ZRV_Fennick");
  runClockFaster(50);
  RecordedProcess run;
  cache->CHECK(run.process);
  ASSERT_EQ(cache->count(), 1);
  EXPECT_EQ(cache->ITEM(Variant("alpha"))->DESCRIPTION, "old content");
  // The refused start is shown once for each of the three attempts, and the stale description is
  // still loaded.
  int refused = 0;
  for (const auto& form : zrv::test::DialogUser::shown())
    if (form.name == "frm_DialogMessage" && form.block->TEXT()->TEXT.find("ZRV_Fennick.EXE' konnte nicht gefunden werden!") != std::string::npos) ++refused;
  EXPECT_EQ(refused, 3);
}

TEST_F(CacheTest, AnUnreadableDescriptionIsReportedAndDeleted) {
  describedComponent("alpha");
  writeText(installed() / "alpha.ZRV-CDF", "properties DATA {\r\n  Dependencies.Item[x] = \"broken\";\r\n};\r\n");
  // Rewriting the file changed its time, so it is dated as current again; otherwise the inspector
  // could be asked to replace the broken content before it is read.
  setModified(installed() / "alpha.ZRV-CDF", 1);
  RecordedProcess run;
  cache->CHECK(run.process);
  EXPECT_EQ(cache->count(), 1) << "the description stays with what the load set";
  // With the file gone the component counts as having no description, so a later CHECK would have
  // the inspector write a new one.
  EXPECT_FALSE(fs::exists(installed() / "alpha.ZRV-CDF"));
  EXPECT_EQ(shownInfos(), std::vector<std::string>{"Datei: " + folders->CURRENT +
                                                   "alpha.ZRV-CDF\rMeldung: Cache konnte nicht gelesen werden!\r"
                                                   "Aktion: Cachedatei wurde entfernt"});
}

}  // namespace
}  // namespace zrv::stavik::storetest
