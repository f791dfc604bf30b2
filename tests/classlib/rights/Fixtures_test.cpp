// Checked-in rights files: each loads and saves back byte for byte, and the two-station list reads
// item by item with the plain record reader as the stored form lists it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "classlib/data/cls_File.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUserAccount.h"
#include "platform/ClassRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

std::string fixtureBytes(const std::string& path) {
  // Binary mode keeps line ends as they are on disk, which a byte comparison needs. A file that
  // can't be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string rightsFixture(const char* name) { return std::string(ZRV_RIGHTS_FIXTURES) + "/" + name; }

struct FixtureRow {
  const char* file;
  const char* cls;
  const char* pw;
};

constexpr FixtureRow kRightsFixtures[] = {
    {"catalogue.dat", "cls_RSRights", ""},
    {"rightsets.dat", "cls_RSRightSets", "sets-pw"},
    {"stations.dat", "cls_RSUserStations", ""},
    {"account.dat", "cls_RSUserAccount", "secret"},
};

}  // namespace

TEST(RightsFixtures, EachLoadsAndSavesBackByteForByte) {
  test::TempFolder dir;
  for (const FixtureRow& r : kRightsFixtures) {
    SCOPED_TRACE(r.file);
    const std::string original = fixtureBytes(rightsFixture(r.file));
    // Stops at a missing or empty fixture, which would otherwise be compared as empty text.
    ASSERT_FALSE(original.empty());
    auto target = as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.cls));
    ASSERT_TRUE(data_record::load(target, rightsFixture(r.file), r.pw));
    const std::string copy = dir.file(r.file);
    // The copy is saved with the password used for loading and goes to the temporary folder, so
    // the checked-in file isn't touched.
    ASSERT_TRUE(data_record::save(target, copy, r.pw));
    EXPECT_EQ(fixtureBytes(copy), original);
  }
}

TEST(RightsFixtures, TheTwoStationListReadsItemByItem) {
  auto f = make<cls_File>();
  ASSERT_TRUE(f->OPENURL(rightsFixture("stations.dat"), 1, "", true, false));
  // The items stand in stored order, including the empty one. Each READFNC moves on by one item,
  // so an added or dropped item shifts those after it, and ENDOFFILE is true only if nothing
  // follows the last.
  const char* items[] = {"1.0", "", "2", "2", "1.0", "1", "300", "8000", "10.0.0.1", "1.0", "2", "0", "9000", "10.0.0.2"};
  for (const char* item : items) EXPECT_EQ(f->READFNC().toString(), item);
  EXPECT_TRUE(f->ENDOFFILE());
  f->CLOSEURL();
}

}  // namespace zrv::stavik
