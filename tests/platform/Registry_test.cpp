/*
 * Exercises the registry calls against real SQLite files in a temporary folder. The fixture points
 * ZRV_REGISTRY_DIR at a new folder for each test and calls reset(), so that the next call opens
 * its databases there. Tests then create or open keys to get handles and pass these to the value,
 * listing and deletion calls. Some fork processes or start threads over the same files, and the
 * last two overwrite a database file and expect the calls to refuse it. The order around reset()
 * matters: it comes before a database file is read or overwritten directly, and before a new
 * location is put to use.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zrv::reg {
namespace {

namespace fs = std::filesystem;

// Each test gets empty hives in a folder of its own.
class Registry : public ::testing::Test {
 protected:
  // SetUp saves and clears these, so that settings in the caller's shell cannot steer a test; a
  // test may then set them freely because TearDown puts them back.
  static constexpr const char* kVariables[] = {"ZRV_REGISTRY_DIR", "ZRV_REGISTRY_USER", "ZRV_REGISTRY_MACHINE"};

  void SetUp() override {
    for (const char* v : kVariables) {
      const char* value = getenv(v);
      // nullopt records "was not set", which differs from "set to an empty text"; TearDown unsets
      // the variable in the first case and restores the empty text in the second.
      saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(v);
    }
    // mkdtemp replaces the six X in place, so the pattern has to be a writable string and holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "zrv-registry-XXXXXX").string();
    // A failure leaves SetUp here with dir_ still empty. TearDown runs even then, and its
    // remove_all gets an empty path instead of some real folder.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("ZRV_REGISTRY_DIR", dir_.c_str(), 1);
    reset();
  }
  void TearDown() override {
    // Closes the databases before their files are removed, and before the variables change back.
    reset();
    // The error_code form of remove_all does not throw, so a folder that cannot be removed still
    // lets the variables below be restored.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  // Uses EXPECT because fatal gtest assertions need a function returning void. A failed create is
  // recorded with its path and the test goes on with whatever handle h holds.
  HKey create(HKey parent, std::string_view path) {
    HKey h = 0;
    EXPECT_EQ(createKey(parent, path, h), Success) << path;
    return h;
  }
  // Asks for index 0, 1, 2 and so on until a call does not succeed. The final status must be
  // NoMoreItems, so that another error halfway cannot pass for a shorter list.
  std::vector<std::string> subkeys(HKey key) {
    std::vector<std::string> names;
    std::string name;
    Status st;
    for (uint32_t i = 0; (st = enumKey(key, i, name)) == Success; ++i) names.push_back(name);
    EXPECT_EQ(st, NoMoreItems);
    return names;
  }
  // Same walk as subkeys(), in the order the values are listed; the default value appears as an
  // empty string.
  std::vector<std::string> valueNames(HKey key) {
    std::vector<std::string> names;
    std::string name;
    Status st;
    for (uint32_t i = 0; (st = enumValue(key, i, name)) == Success; ++i) names.push_back(name);
    EXPECT_EQ(st, NoMoreItems);
    return names;
  }
  // Binary mode keeps the bytes exact for before-and-after comparisons. A file that cannot be
  // opened reads as an empty string.
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  // Earlier value of each variable, or nullopt where it was not set.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Stores the whole table before reading any of it back, so a value that overwrote or disturbed
// another would show up in the second loop.
TEST_F(Registry, EveryValueTypeRoundTripsWithItsByteLayout) {
  struct Case {
    const char* name;
    uint32_t type;
    std::string data;
    std::string layout;  // the exact bytes expected
  };
  // Lengths are given explicitly because the data contains NULs, which would otherwise end the
  // literal. "Gr\xF6\xDF" is split from "e" since the compiler would take the e as a further hex
  // digit. For the list, "a", "" and "bc" become a, NUL, bc, NUL, NUL: the empty item is dropped,
  // as an empty string marks the end of the list.
  const Case cases[] = {
      {"Text", TypeSz, szData("Gr\xF6\xDF" "e"), std::string("Gr\xF6\xDF" "e\0", 6)},
      {"", TypeSz, szData("default value"), std::string("default value\0", 14)},
      {"Empty", TypeSz, szData(""), std::string(1, '\0')},
      {"Expand", TypeExpandSz, szData("%HOME%\\x"), std::string("%HOME%\\x\0", 9)},
      {"Binary", TypeBinary, std::string("\0\x01\xFF\0", 4), std::string("\0\x01\xFF\0", 4)},
      {"NoData", TypeBinary, "", ""},
      {"Number", TypeDword, dwordData(0x12345678), std::string("\x78\x56\x34\x12", 4)},
      {"Minus", TypeDword, dwordData(0xFFFFFFFEu), std::string("\xFE\xFF\xFF\xFF", 4)},
      {"List", TypeMultiSz, multiSzData({"a", "", "bc"}), std::string("a\0bc\0\0", 6)},
      {"NoItems", TypeMultiSz, multiSzData({}), std::string(1, '\0')},
  };
  HKey key = create(CurrentUser, "Software\\Test");
  for (const auto& c : cases) {
    // Checks the encoding helpers on their own first, so a wrong layout is told apart from a fault
    // in storing it.
    EXPECT_EQ(c.data, c.layout) << c.name;
    ASSERT_EQ(setValue(key, c.name, c.type, c.data), Success) << c.name;
  }
  for (const auto& c : cases) {
    Value v;
    ASSERT_EQ(queryValue(key, c.name, v), Success) << c.name;
    EXPECT_EQ(v.type, c.type) << c.name;
    EXPECT_EQ(v.data, c.layout) << c.name;
  }
  Value v;
  ASSERT_EQ(queryValue(key, "Text", v), Success);
  EXPECT_EQ(textOf(v.data), "Gr\xF6\xDF" "e");
  ASSERT_EQ(queryValue(key, "Minus", v), Success);
  // Numbers are stored unsigned, low byte first; 0xFFFFFFFE read as a signed 32-bit number is -2.
  EXPECT_EQ(static_cast<int32_t>(dwordOf(v.data)), -2);
  EXPECT_EQ(dwordOf(std::string("\x34\x12", 2)), 0x1234u);  // a short value fills the low bytes
  ASSERT_EQ(queryValue(key, "List", v), Success);
  EXPECT_EQ(multiSzOf(v.data), (std::vector<std::string>{"a", "bc"}));
  EXPECT_EQ(closeKey(key), Success);
}

// Covers the two-step use of the buffer calls: ask for the size, then fetch. The size argument is
// both input (room available) and output (bytes needed or written).
TEST_F(Registry, BufferTooSmallReportsTheSizeNeeded) {
  HKey key = create(CurrentUser, "Software\\Test");
  ASSERT_EQ(setString(key, "Name", "abcdef"), Success);  // 7 bytes with the NUL

  uint32_t type = 0, size = 0;
  EXPECT_EQ(queryValue(key, "Name", &type, nullptr, &size), Success);  // size question
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, TypeSz);

  char buf[16] = {};
  // One byte short of the 7 needed. The call must still report the type and the full size, which
  // is why type is cleared first: a leftover TypeSz would hide a missing write.
  size = 6;
  type = 0;
  EXPECT_EQ(queryValue(key, "Name", &type, buf, &size), MoreData);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, TypeSz);

  size = 7;
  EXPECT_EQ(queryValue(key, "Name", nullptr, buf, &size), Success);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(std::string(buf, 7), std::string("abcdef\0", 7));

  // A buffer without a size gives the call no limit to write within, so it is refused; with
  // neither buffer nor size there is nothing to write and the call succeeds.
  EXPECT_EQ(queryValue(key, "Name", nullptr, buf, nullptr), InvalidParameter);
  EXPECT_EQ(queryValue(key, "Name", nullptr, nullptr, nullptr), Success);  // existence test
  size = sizeof buf;
  EXPECT_EQ(queryValue(key, "Missing", nullptr, buf, &size), FileNotFound);

  // Enumeration buffers count characters, room for the NUL included.
  create(key, "Subkey");
  // "Subkey" has 6 characters, so 7 with its NUL. Room for 6 gives MoreData and sets nameSize to
  // 7; the second call passes that 7 straight back in, succeeds and sets it to 6, because on
  // success the NUL is not counted.
  char name[7];
  uint32_t nameSize = 6;
  EXPECT_EQ(enumKey(key, 0, name, &nameSize), MoreData);
  EXPECT_EQ(nameSize, 7u);
  EXPECT_EQ(enumKey(key, 0, name, &nameSize), Success);
  EXPECT_EQ(nameSize, 6u);
  EXPECT_STREQ(name, "Subkey");

  // The name buffer is large enough but the data buffer is not: the call answers MoreData with the
  // 7 bytes needed, and the name is delivered all the same.
  uint32_t dataSize = 3;
  nameSize = sizeof name;
  EXPECT_EQ(enumValue(key, 0, name, &nameSize, &type, buf, &dataSize), MoreData);
  EXPECT_EQ(dataSize, 7u);
  EXPECT_STREQ(name, "Name");
}

// Checks the figures a caller uses to size its buffers, first on an empty key, where they are
// zero, then on a filled one.
TEST_F(Registry, KeyInfoGivesCountsAndLongestLengths) {
  HKey key = create(CurrentUser, "Software\\Info");
  KeyInfo info;
  ASSERT_EQ(queryInfoKey(key, info), Success);
  EXPECT_EQ(info.subKeys, 0u);
  EXPECT_EQ(info.values, 0u);
  EXPECT_EQ(info.maxValueNameLength, 0u);

  ASSERT_EQ(setDword(key, "a", 1), Success);
  ASSERT_EQ(setString(key, "\xC4nderungsdatum", "x"), Success);  // 14 characters, one of them 0xC4
  // The longest data of the four values, at 300 bytes; it sets maxValueLength below.
  ASSERT_EQ(setValue(key, "bin", TypeBinary, std::string(300, 'z')), Success);
  ASSERT_EQ(setString(key, "", "default"), Success);
  create(key, "Sub");
  create(key, "LongerSubkey");
  create(key, "LongerSubkey\\Grandchild\\Deeper");  // not a direct subkey
  ASSERT_EQ(queryInfoKey(key, info), Success);
  EXPECT_EQ(info.subKeys, 2u);
  // "LongerSubkey" has 12 characters. The path below it adds neither to the count nor to this
  // length.
  EXPECT_EQ(info.maxSubKeyLength, 12u);
  EXPECT_EQ(info.values, 4u);
  EXPECT_EQ(info.maxValueNameLength, 14u);
  EXPECT_EQ(info.maxValueLength, 300u);

  // The longest name plus its NUL is exactly the buffer an enumeration needs.
  std::vector<char> name(info.maxValueNameLength + 1);
  // 14 characters plus the NUL make 15. Index 1 is the second value created, and size comes back
  // as 14, the length used to build the string compared below.
  uint32_t size = static_cast<uint32_t>(name.size());
  EXPECT_EQ(enumValue(key, 1, name.data(), &size, nullptr, nullptr, nullptr), Success);
  EXPECT_EQ(std::string(name.data(), size), "\xC4nderungsdatum");
}

TEST_F(Registry, KeysEnumerateSortedWithoutCaseAndValuesInCreationOrder) {
  HKey key = create(CurrentUser, "Software\\Order");
  for (const char* name : {"beta", "Alpha", "gamma", "_under", "\xE4rger", "ALPHA2", "Zulu", "1"}) create(key, name);
  // The order fits a comparison of capital forms by character code: "1" comes before the letters,
  // "_" (0x5F) after "Z" (0x5A), and the umlaut last. With small letters, "_" would come before
  // "a" (0x61).
  EXPECT_EQ(subkeys(key),
            (std::vector<std::string>{"1", "Alpha", "ALPHA2", "beta", "gamma", "Zulu", "_under", "\xE4rger"}));

  for (const char* name : {"zeta", "alpha", "Mid"}) ASSERT_EQ(setDword(key, name, 1), Success);
  ASSERT_EQ(setString(key, "", "default"), Success);
  ASSERT_EQ(setDword(key, "ZETA", 2), Success);   // replacing keeps place and name
  ASSERT_EQ(deleteValue(key, "alpha"), Success);
  ASSERT_EQ(setDword(key, "Alpha", 3), Success);  // re-created: now last
  // "zeta" keeps the first place and its spelling although it was replaced as "ZETA". "alpha" lost
  // its place when deleted, so "Alpha" follows the default value.
  EXPECT_EQ(valueNames(key), (std::vector<std::string>{"zeta", "Mid", "", "Alpha"}));

  std::string name;
  EXPECT_EQ(enumKey(key, 1000, name), NoMoreItems);
  EXPECT_EQ(enumValue(key, 4, name), NoMoreItems);
}

// A handle keeps what it listed between calls; every change made meanwhile, through another
// handle or by another process, shows at the next index asked for.
TEST_F(Registry, ListingByIndexSeesChangesMadeMeanwhile) {
  // The two listings below are started before the changes, so that this handle has something
  // listed which could have become stale.
  HKey key = create(CurrentUser, "Software\\Listing");
  for (const char* name : {"a", "c"}) create(key, name);
  ASSERT_EQ(setDword(key, "v1", 1), Success);
  ASSERT_EQ(setDword(key, "v2", 2), Success);
  std::string name;
  ASSERT_EQ(enumKey(key, 0, name), Success);
  EXPECT_EQ(name, "a");
  ASSERT_EQ(enumValue(key, 0, name), Success);
  EXPECT_EQ(name, "v1");

  // A second handle on the same key, reached through a different spelling.
  HKey other = create(CurrentUser, "software\\listing");
  create(other, "B");
  ASSERT_EQ(deleteValue(other, "V1"), Success);
  // "B" sorts between "a" and "c", so index 1 now gives the new key; with "v1" gone, "v2" moves
  // down to index 0 and index 1 is past the end.
  ASSERT_EQ(enumKey(key, 1, name), Success);
  EXPECT_EQ(name, "B");
  ASSERT_EQ(enumValue(key, 0, name), Success);
  EXPECT_EQ(name, "v2");
  EXPECT_EQ(enumValue(key, 1, name), NoMoreItems);

  // Another process writes through the same handle number (its own connection after the fork).
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child reports through its exit code, and _exit ends it without running the parent's exit
  // handlers or flushing its copied output buffers a second time.
  if (pid == 0) {
    HKey child = 0;
    const bool ok = setDword(key, "v3", 3) == Success && createKey(key, "0first", child) == Success;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  // Waiting first makes sure that the child's writes are finished before the parent lists again.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(subkeys(key), (std::vector<std::string>{"0first", "a", "B", "c"}));
  EXPECT_EQ(valueNames(key), (std::vector<std::string>{"v2", "v3"}));
  Value v;
  ASSERT_EQ(enumValue(key, 1, name, &v), Success);
  EXPECT_EQ(dwordOf(v.data), 3u);
}

// Reaches one key and one value through different spellings, with umlauts too, and checks that the
// spelling used at creation is the one listed.
TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Disposition d{};
  HKey a = 0, b = 0;
  ASSERT_EQ(createKey(CurrentUser, "Software\\\xC4pfel\\Sorte", a, &d), Success);
  EXPECT_EQ(d, Disposition::Created);
  // 0xC4 and 0xE4 are the capital and small form of the same umlaut, so ignoring case has to go
  // beyond plain ASCII for this to answer Opened.
  ASSERT_EQ(createKey(CurrentUser, "SOFTWARE\\\xE4PFEL\\sorte\\", b, &d), Success);  // trailing "\" too
  EXPECT_EQ(d, Disposition::Opened);
  ASSERT_EQ(setString(a, "Farbe", "rot"), Success);
  Value v;
  ASSERT_EQ(queryValue(b, "FARBE", v), Success);
  EXPECT_EQ(textOf(v.data), "rot");
  ASSERT_EQ(setString(b, "fARBE", "gr\xFCn"), Success);
  EXPECT_EQ(valueNames(a), std::vector<std::string>{"Farbe"});

  HKey software = 0;
  ASSERT_EQ(openKey(CurrentUser, "software", software), Success);
  EXPECT_EQ(subkeys(software), std::vector<std::string>{"\xC4pfel"});
  // "ß" has no capital: it matches only itself.
  create(software, "Stra\xDF" "e");
  HKey h = 0;
  EXPECT_EQ(openKey(software, "STRA\xDF" "E", h), Success);
  // Capitals are matched character by character; the sharp s is not widened to "SS".
  EXPECT_EQ(openKey(software, "STRASSE", h), FileNotFound);
}

TEST_F(Registry, PathRulesAndMissingKeys) {
  HKey h = 0;
  EXPECT_EQ(openKey(CurrentUser, "Software\\Nowhere", h), FileNotFound);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(createKey(CurrentUser, "\\Software\\X", h), BadPathName);
  // A single name in the path may have 255 characters but not 256; this line and the next sit on
  // either side of that limit.
  EXPECT_EQ(createKey(CurrentUser, "Software\\" + std::string(256, 'k'), h), InvalidParameter);
  EXPECT_EQ(createKey(CurrentUser, "Software\\" + std::string(255, 'k'), h), Success);
  EXPECT_EQ(setValue(CurrentUser, std::string(16384, 'v'), TypeSz, szData("x")), InvalidParameter);

  // A value directly under the hive, and an empty sub-key path giving a new handle on the same key.
  ASSERT_EQ(setDword(CurrentUser, "TopLevel", 7), Success);
  ASSERT_EQ(openKey(CurrentUser, "", h), Success);
  Value v;
  EXPECT_EQ(queryValue(h, "toplevel", v), Success);
  EXPECT_EQ(closeKey(h), Success);
  // Closing ends the handle: a second close and any later query through the same number answer
  // InvalidHandle, just as for a number that was not handed out.
  EXPECT_EQ(closeKey(h), InvalidHandle);
  EXPECT_EQ(queryValue(h, "toplevel", v), InvalidHandle);
  EXPECT_EQ(queryValue(12345, "x", v), InvalidHandle);
}

// Deletion works from the bottom up: a key that still has a subkey is refused and left in place,
// so Grandchild has to go before Child, and Child before Del.
TEST_F(Registry, DeletingValuesAndKeys) {
  HKey key = create(CurrentUser, "Software\\Del\\Child\\Grandchild");
  HKey parent = create(CurrentUser, "Software\\Del");
  ASSERT_EQ(setDword(key, "v", 1), Success);
  EXPECT_EQ(deleteValue(key, "V"), Success);
  Value v;
  EXPECT_EQ(queryValue(key, "v", v), FileNotFound);
  EXPECT_EQ(deleteValue(key, "v"), FileNotFound);

  EXPECT_EQ(deleteKey(parent, "Child"), AccessDenied);  // has a subkey
  EXPECT_EQ(subkeys(parent), std::vector<std::string>{"Child"});
  EXPECT_EQ(deleteKey(parent, "child\\GRANDCHILD"), Success);
  EXPECT_EQ(deleteKey(parent, "Child"), Success);
  EXPECT_EQ(deleteKey(parent, "Child"), FileNotFound);
  EXPECT_TRUE(subkeys(parent).empty());
  EXPECT_EQ(deleteKey(parent, ""), Success);  // the handle's own key
  HKey h = 0;
  EXPECT_EQ(openKey(CurrentUser, "Software\\Del", h), FileNotFound);

  // Hive roots stay.
  EXPECT_EQ(deleteKey(CurrentUser, ""), AccessDenied);
  // This path is the root of ClassesRoot seen through the machine hive, so it is protected like a
  // hive root.
  EXPECT_EQ(deleteKey(LocalMachine, "Software\\Classes"), AccessDenied);
  EXPECT_EQ(deleteKey(ClassesRoot, ""), AccessDenied);
  EXPECT_EQ(deleteKey(Users, ".DEFAULT"), AccessDenied);
}

// Asks for failure without fixing the status, so the exact error codes of these two hives may
// change without breaking the test.
TEST_F(Registry, PerformanceAndDynamicHivesFailEveryCall) {
  for (HKey hive : {PerformanceData, DynData}) {
    HKey h = 0;
    Value v;
    KeyInfo info;
    std::string name;
    uint32_t size = 0;
    EXPECT_NE(createKey(hive, "X", h), Success);
    EXPECT_NE(openKey(hive, "", h), Success);
    EXPECT_NE(queryValue(hive, "X", v), Success);
    EXPECT_NE(queryValue(hive, "X", nullptr, nullptr, &size), Success);
    EXPECT_NE(setDword(hive, "X", 1), Success);
    EXPECT_NE(deleteValue(hive, "X"), Success);
    EXPECT_NE(deleteKey(hive, "X"), Success);
    EXPECT_NE(queryInfoKey(hive, info), Success);
    EXPECT_NE(enumKey(hive, 0, name), Success);
    EXPECT_NE(enumValue(hive, 0, name), Success);
    EXPECT_NE(closeKey(hive), Success);
  }
}

// A handle outlives the key it was opened on. KeyDeleted sets this state apart from InvalidHandle,
// and the handle can still be closed.
TEST_F(Registry, HandleOfADeletedKeyAnswersKeyDeleted) {
  HKey doomed = create(CurrentUser, "Software\\Doomed");
  ASSERT_EQ(setDword(doomed, "v", 1), Success);
  ASSERT_EQ(deleteKey(CurrentUser, "Software\\Doomed"), Success);

  Value v;
  KeyInfo info;
  std::string name;
  HKey h = 0;
  uint32_t size = 4;
  char buf[4];
  EXPECT_EQ(queryValue(doomed, "v", v), KeyDeleted);
  EXPECT_EQ(queryValue(doomed, "v", nullptr, buf, &size), KeyDeleted);
  EXPECT_EQ(setDword(doomed, "v", 2), KeyDeleted);
  EXPECT_EQ(deleteValue(doomed, "v"), KeyDeleted);
  EXPECT_EQ(queryInfoKey(doomed, info), KeyDeleted);
  EXPECT_EQ(enumKey(doomed, 0, name), KeyDeleted);
  EXPECT_EQ(enumValue(doomed, 0, name), KeyDeleted);
  EXPECT_EQ(createKey(doomed, "Child", h), KeyDeleted);
  EXPECT_EQ(openKey(doomed, "", h), KeyDeleted);
  EXPECT_EQ(deleteKey(doomed, ""), KeyDeleted);

  // A key of the same name made afterwards is a different key.
  HKey again = create(CurrentUser, "Software\\Doomed");
  EXPECT_EQ(queryValue(again, "v", v), FileNotFound);
  // The old handle stays tied to the deleted key; it does not attach itself to the new one by
  // name.
  EXPECT_EQ(queryValue(doomed, "v", v), KeyDeleted);
  EXPECT_EQ(closeKey(doomed), Success);
}

TEST_F(Registry, HivesMapOntoTwoFiles) {
  // Written through one root and read through another: ClassesRoot shows Software\Classes of the
  // machine hive, and CurrentConfig further down shows its current hardware profile.
  HKey classes = create(ClassesRoot, "Zrv.Thing\\CLSID");
  ASSERT_EQ(setString(classes, "", "{guid}"), Success);
  HKey viaMachine = 0;
  ASSERT_EQ(openKey(LocalMachine, "Software\\Classes\\zrv.thing\\clsid", viaMachine), Success);
  Value v;
  ASSERT_EQ(queryValue(viaMachine, "", v), Success);
  EXPECT_EQ(textOf(v.data), "{guid}");

  ASSERT_EQ(setDword(CurrentConfig, "Profile", 1), Success);
  HKey config = 0;
  ASSERT_EQ(openKey(LocalMachine, "System\\CurrentControlSet\\Hardware Profiles\\Current", config), Success);
  EXPECT_EQ(queryValue(config, "profile", v), Success);

  // The user's own subkey of Users is the user hive; .DEFAULT is a hive of its own.
  ASSERT_EQ(setDword(CurrentUser, "Mine", 1), Success);
  HKey mine = 0;
  ASSERT_EQ(openKey(Users, currentUserKeyName(), mine), Success);
  EXPECT_EQ(queryValue(mine, "Mine", v), Success);
  HKey defaults = create(Users, ".default\\Software");
  EXPECT_EQ(queryValue(defaults, "Mine", v), FileNotFound);
  EXPECT_EQ(queryValue(LocalMachine, "Mine", v), FileNotFound);
  HKey h = 0;
  // Users has a fixed set of two subkeys, the user's own and .DEFAULT. Creating another is denied,
  // opening an unknown one finds nothing, and no value can be set on the root itself.
  EXPECT_EQ(createKey(Users, "SomeoneElse", h), AccessDenied);
  EXPECT_EQ(openKey(Users, "SomeoneElse", h), FileNotFound);
  EXPECT_EQ(setDword(Users, "x", 1), AccessDenied);
  EXPECT_EQ(subkeys(Users).size(), 2u);

  Locations where = locations();
  EXPECT_EQ(where.user, (dir_ / "user.db").string());
  EXPECT_EQ(where.machine, (dir_ / "machine.db").string());
  for (const auto& file : {where.user, where.machine}) {
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    // The mask leaves the nine permission bits; 0600 means that the owner alone may read and write
    // the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  // Each file may also be named alone; the values written above are there after a reset.
  reset();
  setenv("ZRV_REGISTRY_USER", where.machine.c_str(), 1);  // deliberately crossed
  HKey crossed = 0;
  // The user hive now opens the machine file and finds the class key there, which shows both that
  // the variable takes precedence over the folder and that the earlier write reached the file.
  EXPECT_EQ(openKey(CurrentUser, "Software\\Classes\\Zrv.Thing\\CLSID", crossed), Success);
  unsetenv("ZRV_REGISTRY_USER");
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kPerChild = 200;
  reset();  // no connection may cross the fork
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      // Passes the outcome on as a bool, so calls can be chained, and prints the first four
      // failures at most so that a broken run does not flood the output.
      auto check = [&](Status st, const char* what) {
        if (st == Success) return true;
        if (++failures < 5)
          std::fprintf(stderr, "child %d: %s answered %d: %s\n", c, what, st, lastDiagnostic().c_str());
        return false;
      };
      for (int i = 0; i < kPerChild; ++i) {
        HKey key = 0;
        // Both children create the shared keys and their own; every write is its own transaction.
        std::string sub = "Software\\Shared\\Child" + std::to_string(c) + "\\K" + std::to_string(i % 10);
        if (!check(createKey(CurrentUser, sub, key), "create")) continue;
        check(setDword(key, "v" + std::to_string(i), static_cast<uint32_t>(i)), "set");
        Value v;
        if (check(queryValue(key, "v" + std::to_string(i), v), "query") && dwordOf(v.data) != static_cast<uint32_t>(i))
          check(IoFailed, "read back");
        closeKey(key);
        HKey shared = 0;
        if (check(createKey(CurrentUser, "Software\\Shared", shared), "create shared"))
          check(setDword(shared, "c" + std::to_string(c) + "-" + std::to_string(i), 1), "set shared");
        closeKey(shared);
      }
      // Exit codes keep 8 bits, so the count is reduced to 0 or 1; 256 failures would otherwise
      // look like success.
      _exit(failures == 0 ? 0 : 1);
    }
    children[c] = pid;
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << pid << " status " << status;
  }
  HKey shared = 0;
  ASSERT_EQ(openKey(CurrentUser, "Software\\Shared", shared), Success);
  KeyInfo info;
  ASSERT_EQ(queryInfoKey(shared, info), Success);
  // Value names carry the child's number and do not collide: 2 times 200 gives 400. Each write
  // missing from the total is a lost one.
  EXPECT_EQ(info.values, 2u * kPerChild);
  EXPECT_EQ(info.subKeys, 2u);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kPerChild; ++i) {
      std::string sub = "Software\\Shared\\Child" + std::to_string(c) + "\\K" + std::to_string(i % 10);
      uint32_t n = 0, size = 4;
      HKey key = 0;
      ASSERT_EQ(openKey(CurrentUser, sub, key), Success);
      ASSERT_EQ(queryValue(key, "v" + std::to_string(i), nullptr, &n, &size), Success) << sub << " " << i;
      EXPECT_EQ(n, static_cast<uint32_t>(i));
      closeKey(key);
    }
  }
}

// Checks first what updateDword hands to its callback and stores, then that reading and writing
// back happen as one step when two processes count on the same value.
TEST_F(Registry, UpdateDwordRaisesACounterAcrossProcessesWithoutLosingAStep) {
  constexpr int kPerChild = 150;
  HKey key = create(CurrentUser, "Software\\Counter");
  // What the update sees: 0 for a missing value, the first 4 bytes of another type.
  struct Case {
    uint32_t type;
    std::string data;
    uint32_t seen;
  };
  // Bytes 02 01 are read low byte first and padded with zeros, giving 0x0102; the text "7" is the
  // single byte 0x37. TypeNone stands for "store nothing beforehand".
  const Case cases[] = {{TypeNone, "", 0u}, {TypeDword, dwordData(41), 41u}, {TypeBinary, std::string("\x02\x01", 2), 0x102u},
                        {TypeSz, "7", 0x37u}};
  for (const auto& c : cases) {
    if (c.type != TypeNone) ASSERT_EQ(setValue(key, "Probe", c.type, c.data), Success);
    // 99 matches none of the expected values, so a callback that was not called is noticed.
    uint32_t seen = 99, written = 0;
    ASSERT_EQ(updateDword(key, "Probe", [&](uint32_t n) { seen = n; return n + 1; }, &written), Success);
    EXPECT_EQ(seen, c.seen) << c.type;
    EXPECT_EQ(written, c.seen + 1);
    Value v;
    ASSERT_EQ(queryValue(key, "Probe", v), Success);
    // Whatever type the value had before, the update leaves a number behind.
    EXPECT_EQ(v.type, TypeDword);
    EXPECT_EQ(dwordOf(v.data), c.seen + 1);
    ASSERT_EQ(deleteValue(key, "Probe"), Success);
  }
  EXPECT_EQ(updateDword(0x1234, "Probe", [](uint32_t n) { return n; }), InvalidHandle);
  EXPECT_EQ(updateDword(Users, "Probe", [](uint32_t n) { return n; }), AccessDenied);
  closeKey(key);

  reset();  // no connection may cross the fork
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HKey k = 0;
      int failures = createKey(CurrentUser, "Software\\Counter", k) == Success ? 0 : 1;
      // Stops at the first failure, so the exit code stays 0 or 1.
      for (int i = 0; i < kPerChild && failures == 0; ++i)
        if (updateDword(k, "Count", [](uint32_t n) { return n + 1; }) != Success) ++failures;
      _exit(failures);
    }
    children[c] = pid;
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  HKey again = 0;
  ASSERT_EQ(openKey(CurrentUser, "Software\\Counter", again), Success);
  uint32_t n = 0, size = 4;
  ASSERT_EQ(queryValue(again, "Count", nullptr, &n, &size), Success);
  // Two children with 150 steps each must reach 300. If both read the same number and each wrote
  // it plus one, a step would be lost and the total would be lower.
  EXPECT_EQ(n, 2u * kPerChild);
}

TEST_F(Registry, ThreadsShareTheRegistry) {
  constexpr int kThreads = 4, kEach = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        HKey key = 0;
        // Failures inside the threads are not reported here; they show up after the join as a
        // count below 100.
        if (createKey(CurrentUser, "Software\\Threads\\T" + std::to_string(t), key) == Success) {
          setDword(key, "v" + std::to_string(i), static_cast<uint32_t>(i));
          closeKey(key);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    HKey key = 0;
    ASSERT_EQ(openKey(CurrentUser, "Software\\Threads\\T" + std::to_string(t), key), Success);
    KeyInfo info;
    ASSERT_EQ(queryInfoKey(key, info), Success);
    EXPECT_EQ(info.values, static_cast<uint32_t>(kEach));
  }
}

// A file that cannot be read as a registry must give an error and keep its bytes, so that whatever
// can still be rescued from it is not overwritten by a fresh database.
TEST_F(Registry, DamagedDatabaseFailsAndIsLeftUntouched) {
  std::string garbage;
  // A repeatable pattern (11, 48, 85 and so on, wrapping at 256) gives the same damage in each
  // run.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;  // intact file -> damaged file
  };
  const Case cases[] = {
      {"garbage", [&](const std::string&) { return garbage; }},
      {"damaged header", [&](const std::string&) { return "SQLite format 3" + garbage; }},
      {"damaged pages",
       [&](const std::string& intact) {
         std::string out = intact;  // header intact, the schema page behind it overwritten
         // SQLite's file header is the first 100 bytes. The limit keeps the file at its old
         // length: from 4196 bytes upward the full 4096 bytes are overwritten, in a smaller file
         // just what follows the header.
         size_t n = std::min(garbage.size(), out.size() - 100);
         out.replace(100, n, garbage, 0, n);
         return out;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    // A file per case: each damaged file is reported once per process.
    setenv("ZRV_REGISTRY_USER", (dir_ / (std::string(c.name) + ".db")).c_str(), 1);
    // Creates intact databases first, one for each hive, so that the damage is done to a file the
    // registry wrote itself.
    ASSERT_EQ(setDword(CurrentUser, "Kept", 1), Success);
    ASSERT_EQ(setDword(LocalMachine, "Other", 2), Success);
    std::string file = locations().user;
    reset();  // closed cleanly: everything is in the file
    std::string before = c.damage(readFile(file));
    {
      // The block closes the stream, and so writes out its buffer, before the registry opens the
      // file.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << before;
    }

    testing::internal::CaptureStderr();
    HKey h = 0;
    Value v;
    EXPECT_EQ(queryValue(CurrentUser, "Kept", v), BadDatabase);
    EXPECT_EQ(setDword(CurrentUser, "New", 1), BadDatabase);
    EXPECT_EQ(createKey(CurrentUser, "Software\\X", h), BadDatabase);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find(file), std::string::npos) << printed;
    // The first and last occurrence of the path are the same, so three failed calls led to one
    // report. The check above is needed too, since both searches would also agree if the path were
    // absent.
    EXPECT_EQ(printed.find(file), printed.rfind(file)) << "reported more than once: " << printed;
    EXPECT_NE(lastDiagnostic().find(file), std::string::npos);

    EXPECT_EQ(queryValue(LocalMachine, "Other", v), Success);  // the other hive still works
    reset();
    // Opening afresh gives the same answer, so the failure is not just remembered from the earlier
    // connection; the comparison below shows that neither attempt repaired or replaced the file.
    EXPECT_EQ(queryValue(CurrentUser, "Kept", v), BadDatabase);
    reset();
    EXPECT_EQ(readFile(file), before);
  }
  unsetenv("ZRV_REGISTRY_USER");
}

TEST_F(Registry, ForeignSqliteDatabaseIsNotTakenOver) {
  std::string file = (dir_ / "user.db").string();
  {
    // A valid database of someone else's: one table, and our tables absent.
    reset();
    // Builds the scratch database through the registry itself, under another name, so that user.db
    // does not exist until the altered bytes are written to it.
    setenv("ZRV_REGISTRY_USER", (dir_ / "scratch.db").c_str(), 1);
    ASSERT_EQ(setDword(CurrentUser, "x", 1), Success);
    reset();
    unsetenv("ZRV_REGISTRY_USER");
  }
  // Turn the scratch registry into a foreign file by clearing its application id (bytes 68..71).
  std::string bytes = readFile((dir_ / "scratch.db").string());
  // Makes sure that bytes 68 to 71 exist before they are replaced.
  ASSERT_GT(bytes.size(), 72u);
  // These four bytes are the one difference from a working registry file, so the refusal below
  // rests on the application id and not on broken content.
  bytes.replace(68, 4, std::string(4, '\0'));
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  Value v;
  testing::internal::CaptureStderr();
  EXPECT_EQ(queryValue(CurrentUser, "x", v), BadDatabase);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a registry database"), std::string::npos);
  reset();
  // Refusing the file must not write to it either: no id put back and no tables added.
  EXPECT_EQ(readFile(file), bytes);
}

}  // namespace
}  // namespace zrv::reg
