// The registry service over the registry substitute: key texts, value forms, lists, deletion
// with its guard, listings, the seeded system values, and values shared between processes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/strings/cls_String.h"
#include "classlib/strings/cls_StringPack.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Data.h"
#include "classlib/system/RegistryDefaults.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryDel.h"
#include "classlib/system/cls_RegistryEnum.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/system/RegistryCopy.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Dispatch.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "tests/support/Helpers.h"
#include "tests/support/SampleData.h"

namespace zrv::stavik {

using test::cls_SamplePacked;

// An object without a persistence companion.
class cls_SysTestPlain : public Object {
  ZRV_OBJECT(cls_SysTestPlain)
};
// The empty body registers no members, so this type adds nothing that a copy could be made
// through. CopyValueCopiesDataObjectsAndArrays uses it for the case where the object itself, not a
// copy, must come out.
ZRV_CLASS(cls_SysTestPlain, kLibrary, ClassKind::NotCreatable, "") {}

namespace {

using test::errorOf;

namespace fs = std::filesystem;
using namespace mdl_Registry;

// These are the module's own hive numbers, as callers pass them to the registry classes. The
// platform functions in reg:: take handles instead, so the helpers below run them through hHive
// first.
constexpr int32_t kRoot = ID_RegKey_Root;
constexpr int32_t kUser = ID_RegKey_User;
constexpr int32_t kMachine = ID_RegKey_Machine;
constexpr int32_t kUsers = ID_RegKey_Users;

// The handles run without a gap from 0x80000000 to 0x80000006, the values Windows gives its
// predefined keys. Each number is written out, so a reordered mapping fails here and not in some
// test that merely opens the wrong hive.
TEST(RegistryModule, HiveNumbersAreThePlatformHandles) {
  EXPECT_EQ(hHive(ID_RegKey_Root), 0x80000000u);
  EXPECT_EQ(hHive(ID_RegKey_User), 0x80000001u);
  EXPECT_EQ(hHive(ID_RegKey_Machine), 0x80000002u);
  EXPECT_EQ(hHive(ID_RegKey_Users), 0x80000003u);
  EXPECT_EQ(hHive(ID_RegKey_Performance), 0x80000004u);
  EXPECT_EQ(hHive(ID_RegKey_Config), 0x80000005u);
  EXPECT_EQ(hHive(ID_RegKey_Dynamic), 0x80000006u);
}

// A pure check of hive number and key text: no fixture and no hive files are involved. The tests
// KeyDeletionIsDepthFirstAndGuarded and NoSpellingOfASystemKeyDeletesIt show that the deleting
// methods obey the same answers. Add a new protected key or spelling here first, with the allowed
// answer beside it.
TEST(RegistryModule, MayDeleteKeyGuardsTheSystemKeys) {
  struct Case {
    int32_t hive;
    const char* key;
    bool allowed;
  };
  const Case cases[] = {
      // The cases callers rely on.
      {kUser, "Software\\Talvor\\x", true},
      {kUser, "software", false},
      {kMachine, "SOFTWARE\\MICROSOFT\\WINDOWS", false},
      {kMachine, "SOFTWARE\\MICROSOFT\\X", true},
      {kRoot, "a", true},
      {kRoot, "", false},
      {kUsers, "SOFTWARE\\X", false},
      // Every system key in any case, with or without the closing "\"; blanks trimmed after it.
      {kUser, "Software\\", false},
      {kMachine, "software\\microsoft\\windows\\currentversion", false},
      {kMachine, "Software\\Microsoft\\Windows NT\\", false},
      {kUser, "SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION", false},
      {kUser, "  software\\microsoft", false},
      {kUser, "  Software\\Talvor ", true},
      {kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
      // Outside SOFTWARE\ and in the other hives nothing goes.
      {kUser, "Environment", false},
      {kUser, "SoftwareX\\a", false},
      {ID_RegKey_Config, "Software\\X", false},
      {kRoot, "\\", false},
      // Judged as the registry resolves the text: empty parts (doubled, leading or trailing "\")
      // name no key, so these are the system keys again.
      {kUser, "SOFTWARE\\\\", false},
      {kUser, "Software\\\\Microsoft\\", false},
      {kMachine, "SOFTWARE\\MICROSOFT\\WINDOWS\\\\", false},
      {kMachine, "software\\\\\\microsoft\\\\windows nt\\\\currentversion\\\\\\", false},
      {kUser, "\\SOFTWARE\\MICROSOFT", false},
      {kUser, "  Software\\\\", false},
      {kUser, "Software\\ ", true},  // the key " " below SOFTWARE
      {kRoot, "\\\\", false},
      {kRoot, " \\ \\", true},  // a key named " " (the registry keeps blanks inside a path)
      // Application keys stay deletable however they are spelled.
      {kUser, "Software\\\\Talvor\\\\x\\\\", true},
      {kMachine, "Software\\Microsoft\\\\Windows\\CurrentVersion\\\\Run", true},
      {kRoot, "\\a", true},
  };
  // EXPECT and not ASSERT, so one wrong row does not hide the rows after it; hive number and text
  // in the message identify the row.
  for (const Case& c : cases) EXPECT_EQ(hMayDeleteKey(c.hive, c.key), c.allowed) << c.hive << " " << c.key;
}

// The part before the last backslash is the key path under the hive, the part after it the value
// name. An empty path therefore means the hive itself, and an empty name the key's default value:
// "Software\X\" gives path "Software\X" and name "".
TEST(RegistryModule, KeyTextSplitsAtTheLastBackslash) {
  const std::pair<const char*, KeyText> cases[] = {
      {"Software\\Talvor\\Core\\Path", {"Software\\Talvor\\Core", "Path"}},
      {"Path", {"", "Path"}},                      // directly under the hive
      {"\\Path", {"", "Path"}},                    // a leading "\" alone is the hive too
      {"\\Software\\X\\v", {"Software\\X", "v"}},  // one leading "\" dropped
      {"Software\\X\\", {"Software\\X", ""}},      // the key's default value
      {"", {"", ""}},
  };
  for (const auto& [text, expected] : cases) {
    const KeyText k = hSplitKey(text);
    EXPECT_EQ(k.path, expected.path) << text;
    EXPECT_EQ(k.name, expected.name) << text;
  }
}

// One target variable is used again for a number, Nothing, objects and an array, so each copy also
// has to replace a value of another kind left by the step before.
TEST(RegistryModule, CopyValueCopiesDataObjectsAndArrays) {
  Variant target;
  hCopyValue(Variant(int32_t{7}), target);
  // sameAs is used here and not a comparison of texts, because the copy should still be the
  // Variant that was passed in and not merely print like it.
  EXPECT_TRUE(target.sameAs(Variant(int32_t{7})));

  hCopyValue(Variant::nothing(), target);
  EXPECT_TRUE(target.isNothing());

  auto record = make<cls_SamplePacked>();
  record->TEXT = "first";
  hCopyValue(Variant(ObjectRef(record)), target);
  auto copy = std::dynamic_pointer_cast<cls_SamplePacked>(target.toObject());
  ASSERT_TRUE(copy);
  // A different object with the same text is what makes it a copy: later changes to the record
  // must not show through the target.
  EXPECT_FALSE(same(copy, record));
  EXPECT_EQ(copy->TEXT, "first");

  // An object that cannot copy itself is handed on.
  auto plain = make<cls_SysTestPlain>();
  hCopyValue(Variant(ObjectRef(plain)), target);
  EXPECT_TRUE(same(target.toObject(), plain));

  // Arrays keep their bounds; nested arrays and objects are copied too.
  Array inner = Array::ofValues({Variant("x")}, 5);
  // Bounds 2 to 4 and a nested array starting at 5 are chosen because neither matches a usual
  // lower bound of 0 or 1. A copy that renumbered its elements would fail the bound checks below
  // even if the values were right.
  Array outer(VarType::Variant, 2, 4);
  outer.set(2, Variant("a"));
  // The three elements cover the three paths: a plain value, a nested array and an object that can
  // be copied. The nested array is moved in, so it must not be used after this.
  outer.set(3, Variant(std::move(inner)));
  outer.set(4, Variant(ObjectRef(record)));
  hCopyValue(Variant(outer), target);
  ASSERT_TRUE(target.isArray());
  const Array& got = target.array();
  EXPECT_EQ(got.lbound(), 2);
  EXPECT_EQ(got.ubound(), 4);
  EXPECT_EQ(got.get(2).toString(), "a");
  EXPECT_EQ(got.get(3).array().lbound(), 5);
  EXPECT_EQ(got.get(3).array().get(5).toString(), "x");
  EXPECT_FALSE(same(got.get(4).toObject(), record));

  // Through a reference the value is converted to the variable's type.
  std::string text;
  // The Variant refers to the string and does not hold a value of its own, so the string must
  // outlive it. Copying the number 42 into it has to leave the text "42" in the string, not turn
  // the Variant into a number.
  Variant ref = Variant::ref(text);
  hCopyValue(Variant(int32_t{42}), ref);
  EXPECT_EQ(text, "42");
}

// Each test gets empty hives in a folder of its own.
class Registry : public ::testing::Test {
 protected:
  // All three are cleared before a test, because a user or machine setting inherited from the
  // caller could lead a hive away from the scratch folder. TearDown restores exactly this list, so
  // a test may change these three freely, but another variable would need adding here.
  static constexpr const char* kVariables[] = {"ZRV_REGISTRY_DIR", "ZRV_REGISTRY_USER", "ZRV_REGISTRY_MACHINE"};

  // The order matters: save and clear the environment, make the folder, point the registry at it,
  // and reset last, so that the next registry call starts from the new settings and not from what
  // an earlier test had open.
  void SetUp() override {
    for (const char* v : kVariables) {
      const char* value = getenv(v);
      // An empty optional stands for a variable that was not set, which differs from one set to an
      // empty text; TearDown unsets the first and writes the second back.
      saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(v);
    }
    // mkdtemp overwrites the six X characters in the buffer it is given, so the path is built as a
    // modifiable string and taken into dir_ only afterwards.
    std::string pattern = (fs::temp_directory_path() / "zrv-sysreg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("ZRV_REGISTRY_DIR", dir_.c_str(), 1);
    reg::reset();
  }
  // The registry is reset before its files are removed, so nothing is still open on them, and
  // again once the environment is back, so the next user starts from the restored settings.
  void TearDown() override {
    reg::reset();
    std::error_code ec;
    // With an error code this overload reports a failure there and does not throw, so the
    // environment below is restored even if the folder cannot be removed.
    fs::remove_all(dir_, ec);
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    reg::reset();
  }

  // Asks the platform layer directly, because the reading class leaves missing keys created behind
  // it and would change the answer. openKey does not create, and the handle is closed again before
  // returning.
  static bool keyExists(int32_t hive, std::string_view path) {
    reg::HKey k = 0;
    if (reg::openKey(hHive(hive), path, k) != reg::Success) return false;
    reg::closeKey(k);
    return true;
  }
  // Gives the stored type and bytes without the conversions of the reading class. A missing key
  // and a missing value both come back as nothing, and the key is closed before the status of the
  // query is looked at.
  static std::optional<reg::Value> raw(int32_t hive, std::string_view path, std::string_view name) {
    reg::HKey k = 0;
    if (reg::openKey(hHive(hive), path, k) != reg::Success) return std::nullopt;
    reg::Value v;
    const reg::Status st = reg::queryValue(k, name, v);
    reg::closeKey(k);
    if (st != reg::Success) return std::nullopt;
    return v;
  }
  // Writes any type with any bytes, including forms the storing class would not produce, such as
  // two-byte binary numbers or text without its closing zero. The key is created when it is
  // missing. A failed ASSERT leaves this helper but not the test that called it.
  static void setRaw(int32_t hive, std::string_view path, std::string_view name, uint32_t type, std::string_view data) {
    reg::HKey k = 0;
    ASSERT_EQ(reg::createKey(hHive(hive), path, k), reg::Success);
    ASSERT_EQ(reg::setValue(k, name, type, data), reg::Success);
    reg::closeKey(k);
  }
  static void makeKey(int32_t hive, std::string_view path) {
    reg::HKey k = 0;
    ASSERT_EQ(reg::createKey(hHive(hive), path, k), reg::Success);
    reg::closeKey(k);
  }
  // A missing collection becomes an empty list, so a comparison fails with a readable difference
  // and does not dereference a null reference.
  static std::vector<std::string> itemsOf(const Ref<cls_Collection>& c) {
    return c ? c->items() : std::vector<std::string>{};
  }
  // Builds a text array with a chosen lower bound; the upper bound is lower plus the number of
  // items minus 1. Two items from 2 give bounds 2 to 3, and two items from the default 0 give 0 to
  // 1. The list stores start at index 1, so the first item of a default array is a placeholder
  // that is not written.
  static Variant texts(std::initializer_list<const char*> items, int32_t lower = 0) {
    Array a(VarType::String, lower, lower + static_cast<int32_t>(items.size()) - 1);
    int32_t i = lower;
    for (const char* t : items) a.set(i++, Variant(t));
    return Variant(std::move(a));
  }

  // These four are made with the fixture, before SetUp points the registry at the scratch folder.
  // That works because they are first asked for anything in the test body, after the reset.
  Ref<cls_RegistryRead> read = make<cls_RegistryRead>();
  Ref<cls_RegistryStore> store = make<cls_RegistryStore>();
  Ref<cls_RegistryDel> del = make<cls_RegistryDel>();
  Ref<cls_RegistryEnum> enums = make<cls_RegistryEnum>();
  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Reading is not free of side effects: the path above the missing value is created, the value is
// not. After reading A\B\v the key A\B exists and lists no values.
TEST_F(Registry, MissingValueGivesTheDefaultAndLeavesTheKeysCreated) {
  EXPECT_EQ(read->STRINGVAL(kUser, "Software\\ZrvTest\\A\\B\\v", "dflt"), "dflt");
  EXPECT_TRUE(keyExists(kUser, "Software\\ZrvTest\\A\\B"));
  EXPECT_EQ(enums->VALUE(kUser, "Software\\ZrvTest\\A\\B")->count(), 0);
  EXPECT_EQ(read->LONGVAL(kUser, "Software\\ZrvTest\\C\\n"), -1);
  EXPECT_TRUE(keyExists(kUser, "Software\\ZrvTest\\C"));
  EXPECT_FALSE(read->EXISTS(kUser, "Software\\ZrvTest\\C\\n"));
  // A hive that answers nothing gives every default.
  EXPECT_EQ(read->STRINGVAL(ID_RegKey_Performance, "X\\v", "d"), "d");
  // A store into a hive that takes nothing answers false and raises no error, so callers have to
  // look at the result.
  EXPECT_FALSE(store->STRINGVAL(ID_RegKey_Performance, "X\\v", "d"));
}

// The buffer size counts bytes including the closing zero. 999 characters need 1000 bytes and fit
// the default of 1000; 1000 characters need 1001, and the caller gets the default text, not a
// shortened one. In the same way "abcd" fits 5 bytes and "abcde" does not.
TEST_F(Registry, TextsReadBackWholeOnlyWhenTheyFitTheBuffer) {
  struct Case {
    const char* what;
    // Built with explicit lengths, because the closing zero is part of the stored data and a plain
    // C string would drop it.
    std::string data;  // raw bytes stored as REG_SZ
    int32_t buffer;
    std::optional<std::string> expected;  // nothing: the default
  };
  const std::string t999(999, 'x');
  const std::string t1000(1000, 'y');
  const Case cases[] = {
      {"999 characters with the default buffer", t999 + '\0', 1000, t999},
      {"1000 characters with the default buffer", t1000 + '\0', 1000, std::nullopt},
      {"4 characters in a 5-byte buffer", std::string("abcd\0", 5), 5, "abcd"},
      {"5 characters in a 5-byte buffer", std::string("abcde\0", 6), 5, std::nullopt},
      {"stored data of length 0", "", 1000, ""},
      {"a number read as text keeps its first 3 bytes", std::string("\x41\x42\x43\x00", 4), 1000, "ABC"},
  };
  // The rows write the same value name in turn, so each read sees the data of its own row. The
  // marker text "<default>" matches no stored data, which keeps a fallback distinguishable from a
  // value that was read.
  for (const Case& c : cases) {
    setRaw(kUser, "Software\\ZrvTest", "t", reg::TypeSz, c.data);
    EXPECT_EQ(read->STRINGVAL(kUser, "Software\\ZrvTest\\t", "<default>", c.buffer), c.expected.value_or("<default>"))
        << c.what;
  }
}

// The length of the data decides, not its type. The bytes 34 12 are read low byte first as 0x1234,
// which is 4660; the text "1" with its zero is 31 00, which is 49. "1234" with its zero takes 5
// bytes, one more than fits, and gives the default -7. Empty data is a found value of 0, not the
// default.
TEST_F(Registry, NumbersReadFromAtMostFourBytes) {
  struct Case {
    const char* what;
    uint32_t type;
    std::string data;
    int32_t expected;
  };
  const Case cases[] = {
      {"2-byte binary", reg::TypeBinary, std::string("\x34\x12", 2), 4660},
      {"the one-character text 1", reg::TypeSz, std::string("1\0", 2), 49},
      {"a text of four characters", reg::TypeSz, std::string("1234\0", 5), -7},
      {"a negative DWORD", reg::TypeDword, reg::dwordData(0xFFFFFFFBu), -5},
      {"empty data", reg::TypeBinary, "", 0},
  };
  for (const Case& c : cases) {
    setRaw(kUser, "Software\\ZrvTest", "n", c.type, c.data);
    EXPECT_EQ(read->LONGVAL(kUser, "Software\\ZrvTest\\n", -7), c.expected) << c.what;
  }
  // Any number other than 0 counts as true, so 2 does. The default applies only to a missing
  // value: a stored 0 stays false even when the caller's default is true.
  setRaw(kUser, "Software\\ZrvTest", "b", reg::TypeDword, reg::dwordData(2));
  EXPECT_TRUE(read->BOOLVAL(kUser, "Software\\ZrvTest\\b"));
  setRaw(kUser, "Software\\ZrvTest", "b", reg::TypeDword, reg::dwordData(0));
  EXPECT_FALSE(read->BOOLVAL(kUser, "Software\\ZrvTest\\b", true));
  EXPECT_TRUE(read->BOOLVAL(kUser, "Software\\ZrvTest\\missing", true));
  EXPECT_FALSE(read->BOOLVAL(kUser, "Software\\ZrvTest\\missing"));
}

// Checks the bytes themselves, since a store and a read that shared one mistake would still agree
// with each other. -2 is kept as FE FF FF FF, low byte first, and true as 1, not as -1.
TEST_F(Registry, StoredFormsAndWhereAKeyTextPoints) {
  EXPECT_TRUE(store->STRINGVAL(kUser, "Software\\ZrvTest\\s", "abc"));
  EXPECT_TRUE(store->LONGVAL(kUser, "Software\\ZrvTest\\l", -2));
  EXPECT_TRUE(store->BOOLVAL(kUser, "Software\\ZrvTest\\t", true));
  EXPECT_TRUE(store->BOOLVAL(kUser, "Software\\ZrvTest\\f", false));
  struct Expect {
    const char* name;
    uint32_t type;
    std::string data;
  };
  const Expect stored[] = {{"s", reg::TypeSz, std::string("abc\0", 4)},
                           {"l", reg::TypeDword, std::string("\xFE\xFF\xFF\xFF", 4)},
                           {"t", reg::TypeDword, std::string("\x01\0\0\0", 4)},
                           {"f", reg::TypeDword, std::string(4, '\0')}};
  for (const Expect& e : stored) {
    auto v = raw(kUser, "Software\\ZrvTest", e.name);
    ASSERT_TRUE(v) << e.name;
    EXPECT_EQ(v->type, e.type) << e.name;
    EXPECT_EQ(v->data, e.data) << e.name;
  }
  // No "\": a value directly under the hive. A closing "\": the key's default value.
  EXPECT_TRUE(store->STRINGVAL(kUser, "ZrvTop", "top"));
  // value_or turns a missing value into an empty one, so the comparison fails normally and no
  // empty optional is read.
  EXPECT_EQ(reg::textOf(raw(kUser, "", "ZrvTop").value_or(reg::Value{}).data), "top");
  EXPECT_TRUE(store->STRINGVAL(kUser, "Software\\ZrvTest\\", "default"));
  EXPECT_EQ(reg::textOf(raw(kUser, "Software\\ZrvTest", "").value_or(reg::Value{}).data), "default");
  EXPECT_EQ(read->STRINGVAL(kUser, "\\Software\\ZrvTest\\s"), "abc");
  EXPECT_TRUE(read->EXISTS(kUser, "Software\\ZrvTest\\"));
  // Texts are 1252 bytes and stay so.
  EXPECT_TRUE(store->STRINGVAL(kUser, "Software\\ZrvTest\\u", "Gr\xFC\xDF"));
  // The value was stored as "u" and is read as "U": value names are matched without regard to
  // case.
  EXPECT_EQ(read->STRINGVAL(kUser, "Software\\ZrvTest\\U"), "Gr\xFC\xDF");
}

// A list is a group of values sharing a prefix: Recent.COUNT holds the highest index, and
// Recent.1, Recent.2 and so on hold the items. Element 0 is not written, so "zero" is lost and
// comes back as an empty text, while the array still starts at 0.
TEST_F(Registry, StringFieldListsRoundTripAndDelete) {
  Variant list = texts({"zero", "a", "b"});
  EXPECT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\Recent", list));
  EXPECT_EQ(reg::dwordOf(raw(kUser, "Software\\ZrvTest", "Recent.COUNT")->data), 2u);
  EXPECT_EQ(reg::textOf(raw(kUser, "Software\\ZrvTest", "Recent.1")->data), "a");
  EXPECT_EQ(reg::textOf(raw(kUser, "Software\\ZrvTest", "Recent.2")->data), "b");
  EXPECT_FALSE(raw(kUser, "Software\\ZrvTest", "Recent.0"));
  // The missing rule value is what tells a plain text list from a stored collection.
  EXPECT_FALSE(raw(kUser, "Software\\ZrvTest", "Recent.RULE"));

  const Variant back = read->STRINGFIELD(kUser, "Software\\ZrvTest\\Recent");
  ASSERT_TRUE(back.isArray());
  EXPECT_EQ(back.array().elementType(), VarType::String);
  EXPECT_EQ(back.array().lbound(), 0);
  EXPECT_EQ(back.array().ubound(), 2);
  EXPECT_EQ(back.array().get(0).toString(), "");
  EXPECT_EQ(back.array().get(1).toString(), "a");
  EXPECT_EQ(back.array().get(2).toString(), "b");

  // Without a rule value it is no collection; FIELD deletes it all the same.
  auto fallback = make<cls_Collection>();
  EXPECT_TRUE(same(read->COLLECTION(kUser, "Software\\ZrvTest\\Recent", fallback), fallback));
  EXPECT_TRUE(del->FIELD(kUser, "Software\\ZrvTest\\Recent"));
  // FIELD has taken the count as well as the items, since no value is left in the key. The
  // repeated call below then finds nothing and answers false.
  EXPECT_EQ(enums->VALUE(kUser, "Software\\ZrvTest")->count(), 0);
  EXPECT_FALSE(del->FIELD(kUser, "Software\\ZrvTest\\Recent"));

  // No list: the array with the single empty element 0.
  const Variant none = read->STRINGFIELD(kUser, "Software\\ZrvTest\\Recent");
  EXPECT_EQ(none.array().lbound(), 0);
  EXPECT_EQ(none.array().ubound(), 0);
  EXPECT_EQ(none.array().get(0).toString(), "");
}

TEST_F(Registry, ListStoresDeleteTheOldListFirstUnlessTold) {
  Variant five = texts({"", "1", "2", "3", "4", "5"});
  Variant two = texts({"", "x", "y"});
  ASSERT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", five));
  // The last argument turns off deleting the old list. Items 1 and 2 are overwritten, while 3 to 5
  // of the longer list stay behind as values of their own.
  ASSERT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", two, false));
  EXPECT_EQ(read->STRINGVAL(kUser, "Software\\ZrvTest\\L.5"), "5");  // kept
  ASSERT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", five));
  // By default the old list goes first, so L.5 disappears and the list read back ends at 2.
  ASSERT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", two));
  EXPECT_FALSE(read->EXISTS(kUser, "Software\\ZrvTest\\L.5"));
  EXPECT_EQ(read->STRINGFIELD(kUser, "Software\\ZrvTest\\L").array().ubound(), 2);
}

TEST_F(Registry, CollectionsRoundTripWithTheirRule) {
  auto list = make<cls_Collection>();
  // The two rules add up to 12, the number expected in Col.RULE. The collection keeps doubles
  // because the unique rule is not set, and sorts the empty text first: "b", "", "a", "b" becomes
  // "", "a", "b", "b".
  list->RULE = ID_CollRule_AllowEmpty + ID_CollRule_SortedAscending;
  for (const char* t : {"b", "", "a", "b"}) list->add(t);
  ASSERT_EQ(list->items(), (std::vector<std::string>{"", "a", "b", "b"}));
  EXPECT_TRUE(store->COLLECTION(kUser, "Software\\ZrvTest\\Col", list));
  EXPECT_EQ(reg::dwordOf(raw(kUser, "Software\\ZrvTest", "Col.RULE")->data), 12u);
  auto back = read->COLLECTION(kUser, "Software\\ZrvTest\\Col");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->RULE, 12);
  EXPECT_EQ(back->items(), list->items());

  // Items go back through add under the stored rule: trimmed, empty ones and doubles dropped
  // under the unique rule.
  setRaw(kUser, "Software\\ZrvTest", "U.COUNT", reg::TypeDword, reg::dwordData(4));
  setRaw(kUser, "Software\\ZrvTest", "U.RULE", reg::TypeDword, reg::dwordData(ID_CollRule_Unique));
  setRaw(kUser, "Software\\ZrvTest", "U.1", reg::TypeSz, reg::szData(" a "));
  setRaw(kUser, "Software\\ZrvTest", "U.2", reg::TypeSz, reg::szData(""));
  setRaw(kUser, "Software\\ZrvTest", "U.3", reg::TypeSz, reg::szData("A"));
  setRaw(kUser, "Software\\ZrvTest", "U.4", reg::TypeSz, reg::szData("b"));
  // Of four stored items two remain: " a " is trimmed to "a", the empty text is dropped, "A"
  // counts as a double of "a" because case is ignored, and "b" is kept. The stored count of 4 is
  // thus not the count of the collection.
  EXPECT_EQ(itemsOf(read->COLLECTION(kUser, "Software\\ZrvTest\\U")), (std::vector<std::string>{"a", "b"}));

  // A missing list gives the default, Nothing when none was given.
  EXPECT_FALSE(read->COLLECTION(kUser, "Software\\ZrvTest\\None"));
}

// The count claims 2147483647 items while the key holds three values in all. Readers and the
// deletion must be limited by what is there, or they would loop and allocate for billions of
// missing items. The bound of 3 in the first check is the number of values present.
TEST_F(Registry, ADamagedCountCannotMakeAReaderRunAway) {
  setRaw(kUser, "Software\\ZrvTest", "Big.COUNT", reg::TypeDword, reg::dwordData(0x7FFFFFFF));
  setRaw(kUser, "Software\\ZrvTest", "Big.RULE", reg::TypeDword, reg::dwordData(8));
  setRaw(kUser, "Software\\ZrvTest", "Big.1", reg::TypeSz, reg::szData("only"));
  EXPECT_LE(read->STRINGFIELD(kUser, "Software\\ZrvTest\\Big").array().ubound(), 3);
  EXPECT_EQ(read->COLLECTION(kUser, "Software\\ZrvTest\\Big")->ITEM(1), "only");
  EXPECT_TRUE(del->FIELD(kUser, "Software\\ZrvTest\\Big"));
  EXPECT_EQ(enums->VALUE(kUser, "Software\\ZrvTest")->count(), 0);
}

TEST_F(Registry, ListStoresAnswerFalseWhenAWriteFailed) {
  // The users hive takes no values of its own, so every write of these lists fails.
  Variant list = texts({"", "a"});
  auto col = make<cls_Collection>();
  col->add("a");
  EXPECT_FALSE(store->STRINGFIELD(kUsers, "List", list));
  EXPECT_FALSE(store->COLLECTION(kUsers, "List", col));
  EXPECT_FALSE(store->STRINGFIELD(ID_RegKey_Performance, "X\\List", list));
  // The same array and collection are stored without trouble in the user hive, which shows that
  // the hive and not the data caused the refusals above.
  EXPECT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\List", list));
  EXPECT_TRUE(store->COLLECTION(kUser, "Software\\ZrvTest\\Col", col));
}

// The old list is deleted before the new one is looked at. A caller that passes an unusable array
// or no collection therefore gets the error and has also lost the stored list.
TEST_F(Registry, ListStoresRaiseForArraysWithoutIndexOneAndMissingCollections) {
  Variant old = texts({"", "old"});
  ASSERT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", old));
  Variant fromTwo = texts({"b", "c"}, 2);
  // The array runs from 2 to 3, and the store asks for index 1 first, which raises the subscript
  // error.
  EXPECT_EQ(errorOf([&] { store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", fromTwo); }), err::Subscript);
  EXPECT_FALSE(read->EXISTS(kUser, "Software\\ZrvTest\\L.1"));  // deleted before the failure
  Variant undimensioned{Array()};
  EXPECT_EQ(errorOf([&] { store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", undimensioned); }), err::Subscript);
  Variant notAnArray("text");
  EXPECT_EQ(errorOf([&] { store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", notAnArray); }), err::TypeMismatch);

  // The failed stores above removed the list, so it is written again; otherwise the check for
  // L.COUNT below would pass without the collection store having deleted anything.
  ASSERT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\L", old));
  EXPECT_EQ(errorOf([&] { store->COLLECTION(kUser, "Software\\ZrvTest\\L", nullptr); }), err::ObjectNotSet);
  EXPECT_FALSE(read->EXISTS(kUser, "Software\\ZrvTest\\L.COUNT"));
}

// KEY removes a key with all that lies below it, but not the key above it. The lower-case spelling
// in the first call shows that case does not matter in finding the key.
TEST_F(Registry, KeyDeletionIsDepthFirstAndGuarded) {
  for (const char* k : {"Software\\ZrvTest\\Tree\\a\\b", "Software\\ZrvTest\\Tree\\a\\c", "Software\\ZrvTest\\Tree\\d"})
    makeKey(kUser, k);
  setRaw(kUser, "Software\\ZrvTest\\Tree\\a", "v", reg::TypeSz, reg::szData("x"));
  EXPECT_TRUE(del->KEY(kUser, "software\\zrvtest\\tree"));
  EXPECT_FALSE(keyExists(kUser, "Software\\ZrvTest\\Tree"));
  EXPECT_TRUE(keyExists(kUser, "Software\\ZrvTest"));

  struct Refused {
    int32_t hive;
    // The key to create, which lies at or below the key to be refused. It must exist beforehand: a
    // refusal is proved by its still being there, not by the false answer alone.
    const char* make;
    const char* key;
  };
  // The current user's own key as seen through the users hive. The guard judges by hive, so this
  // path is refused although the same kind of key under the user hive may be deleted. The string
  // must outlive the table, which keeps pointers into it.
  const std::string usersKey = reg::currentUserKeyName() + "\\Software\\ZrvUsers";
  const Refused refused[] = {
      {kMachine, "Software\\Microsoft\\Zrv", "SOFTWARE\\MICROSOFT\\"},
      {kMachine, "Software\\Microsoft\\Zrv", "software\\Microsoft"},
      {kUser, "Environment\\Zrv", "Environment\\Zrv"},
      {kUsers, usersKey.c_str(), usersKey.c_str()},
  };
  for (const Refused& r : refused) {
    makeKey(r.hive, r.make);
    EXPECT_FALSE(del->KEY(r.hive, r.key)) << r.key;
    EXPECT_FALSE(del->AUTO(r.hive, r.key)) << r.key;
    EXPECT_TRUE(keyExists(r.hive, r.make)) << r.key;
  }
  // Without the lock the caller decides.
  EXPECT_TRUE(del->KEY(kUsers, usersKey, false));
  EXPECT_FALSE(keyExists(kUsers, usersKey));

  // A missing key is created by the listing and deleted again; the keys above it stay created.
  EXPECT_TRUE(del->KEY(kUser, "Software\\ZrvTest\\Missing\\Deeper"));
  EXPECT_FALSE(keyExists(kUser, "Software\\ZrvTest\\Missing\\Deeper"));
  EXPECT_TRUE(keyExists(kUser, "Software\\ZrvTest\\Missing"));
}

TEST_F(Registry, NoSpellingOfASystemKeyDeletesIt) {
  // Each protected key holds a subkey and a default value, so that a guard that let the text pass
  // would show: KEY would take the tree, AUTO the default value.
  struct Protected {
    int32_t hive;
    const char* key;
    // Different texts that the registry resolves to the same key, through doubled or trailing
    // separators and changed case.
    std::vector<const char*> spellings;
  };
  const Protected keys[] = {
      {kUser, "Software", {"SOFTWARE\\\\", "Software\\\\\\"}},
      {kUser, "Software\\Microsoft", {"Software\\\\Microsoft\\", "SOFTWARE\\MICROSOFT\\\\"}},
      {kMachine, "Software\\Microsoft\\Windows", {"SOFTWARE\\MICROSOFT\\WINDOWS\\\\", "software\\\\microsoft\\\\windows"}},
      {kMachine,
       "Software\\Microsoft\\Windows NT\\CurrentVersion",
       {"Software\\Microsoft\\Windows NT\\\\CurrentVersion\\\\"}},
  };
  for (const Protected& p : keys) {
    makeKey(p.hive, std::string(p.key) + "\\ZrvKeep");
    setRaw(p.hive, p.key, "", reg::TypeSz, reg::szData("keep"));
    for (const char* spelling : p.spellings) {
      EXPECT_FALSE(del->KEY(p.hive, spelling)) << spelling;
      EXPECT_FALSE(del->AUTO(p.hive, spelling)) << spelling;
      // Both traces are looked at after both calls, since the two methods would do different
      // damage: a lost subkey points to KEY, a lost default value to AUTO.
      EXPECT_TRUE(keyExists(p.hive, std::string(p.key) + "\\ZrvKeep")) << spelling;
      EXPECT_TRUE(raw(p.hive, p.key, "")) << spelling;
    }
  }
  // A doubled separator in an application key still reaches that key.
  makeKey(kUser, "Software\\ZrvTest\\Doubled\\Child");
  EXPECT_TRUE(del->KEY(kUser, "Software\\\\ZrvTest\\Doubled\\\\"));
  EXPECT_FALSE(keyExists(kUser, "Software\\ZrvTest\\Doubled"));
}

// AUTO takes the text as a key first and falls back to a value of that name. Parent has a subkey,
// so it is not deleted as a key, and ZrvTest has no value called Parent, so the answer is false.
// Child has no subkeys and goes.
TEST_F(Registry, AutoDeletesAKeyWithoutSubkeysOrElseAValue) {
  makeKey(kUser, "Software\\ZrvTest\\Parent\\Child");
  EXPECT_FALSE(del->AUTO(kUser, "Software\\ZrvTest\\Parent"));  // has a subkey; no such value either
  EXPECT_TRUE(keyExists(kUser, "Software\\ZrvTest\\Parent\\Child"));
  EXPECT_TRUE(del->AUTO(kUser, "Software\\ZrvTest\\Parent\\Child"));
  EXPECT_FALSE(keyExists(kUser, "Software\\ZrvTest\\Parent\\Child"));

  setRaw(kUser, "Software\\ZrvTest", "v", reg::TypeSz, reg::szData("x"));
  EXPECT_TRUE(del->AUTO(kUser, "Software\\ZrvTest\\v"));
  EXPECT_FALSE(raw(kUser, "Software\\ZrvTest", "v"));

  setRaw(kUser, "Software\\ZrvTest", "w", reg::TypeSz, reg::szData("x"));
  EXPECT_TRUE(del->VALUE(kUser, "Software\\ZrvTest\\w"));
  EXPECT_FALSE(del->VALUE(kUser, "Software\\ZrvTest\\w"));
}

TEST_F(Registry, ListingsOfKeysAndValues) {
  // A missing key: values list nothing and create nothing; subkeys list nothing and create it.
  EXPECT_EQ(enums->VALUE(kUser, "Software\\ZrvTest\\Nothing")->count(), 0);
  EXPECT_FALSE(keyExists(kUser, "Software\\ZrvTest\\Nothing"));
  EXPECT_EQ(enums->KEY(kUser, "Software\\ZrvTest\\Nothing")->count(), 0);
  EXPECT_TRUE(keyExists(kUser, "Software\\ZrvTest\\Nothing"));

  for (const char* k : {"b", "A", "c"}) makeKey(kUser, std::string("Software\\ZrvTest\\Keys\\") + k);
  // Separators at either end of the text do not change which key is listed.
  auto keys = enums->KEY(kUser, "\\Software\\ZrvTest\\Keys\\");
  EXPECT_EQ(keys->RULE, ID_CollRule_AllowEmpty);
  // Subkeys come in name order although they were made as b, A, c. Values, checked below, keep the
  // order in which they were written.
  EXPECT_EQ(keys->items(), (std::vector<std::string>{"A", "b", "c"}));

  for (const char* v : {"z", "", "a"}) setRaw(kUser, "Software\\ZrvTest\\Keys", v, reg::TypeSz, reg::szData("x"));
  auto values = enums->VALUE(kUser, "Software\\ZrvTest\\Keys\\");
  EXPECT_EQ(values->RULE, ID_CollRule_AllowEmpty);
  EXPECT_EQ(values->items(), (std::vector<std::string>{"z", "", "a"}));  // the default value as ""
}

// Finds out whether packing works by packing a single number. Only the platform's Error counts as
// not available; another exception passes through and fails the test that asked.
bool packagesAvailable() {
  try {
    std::vector<Variant> items{Variant(int32_t{1})};
    mdl_Global::hString()->PACK()->PACK(items);
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Both ways of failing, a missing value and a text that is no package, must answer false and leave
// the caller's array as it was, so a caller can fill in its defaults beforehand.
TEST_F(Registry, ArraysAreNotReadFromTextsThatAreNoPackages) {
  Variant target{Array::ofValues({Variant("keep")})};
  EXPECT_FALSE(read->VALUE(kUser, "Software\\ZrvTest\\arr", target));  // missing
  ASSERT_TRUE(store->STRINGVAL(kUser, "Software\\ZrvTest\\arr", "just a text"));
  EXPECT_FALSE(read->VALUE(kUser, "Software\\ZrvTest\\arr", target));
  EXPECT_EQ(target.array().get(0).toString(), "keep");
}

TEST_F(Registry, ArraysRoundTripAsOnePackage) {
  if (!packagesAvailable()) GTEST_SKIP() << "the package packer is not built yet";
  auto record = make<cls_SamplePacked>();
  record->TEXT = "rec";
  // Five elements of different kinds, at indexes 0 to 4. The object comes last, so a target ending
  // at 2 can leave it out and a target ending at 4 includes it.
  Variant data{Array::ofValues({Variant(int32_t{3}), Variant("text"), Variant(true), Variant(2.5),
                                Variant(ObjectRef(record))})};
  ASSERT_TRUE(store->VALUE(kUser, "Software\\ZrvTest\\arr", data));
  auto stored = raw(kUser, "Software\\ZrvTest", "arr");
  ASSERT_TRUE(stored);
  // The whole array is one text value, unlike the text lists with their count and numbered items.
  EXPECT_EQ(stored->type, reg::TypeSz);

  // The target's bounds decide what is copied; stored elements beyond them are ignored.
  Variant three{Array(VarType::Variant, 0, 2)};
  EXPECT_TRUE(read->VALUE(kUser, "Software\\ZrvTest\\arr", three));
  EXPECT_TRUE(three.array().get(0).sameAs(Variant(int32_t{3})));
  EXPECT_EQ(three.array().get(1).toString(), "text");
  EXPECT_TRUE(three.array().get(2).toBool());

  Variant all{Array(VarType::Variant, 0, 4)};
  EXPECT_TRUE(read->VALUE(kUser, "Software\\ZrvTest\\arr", all));
  auto copy = std::dynamic_pointer_cast<cls_SamplePacked>(all.array().get(4).toObject());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->TEXT, "rec");

  // An index the stored array lacks raises 9; the elements before it are filled.
  Variant tooLong{Array(VarType::Variant, 0, 6)};
  // The target runs to 6 but the stored array ends at 4, so index 5 is the first one it lacks. The
  // error comes in the middle of the copy, and the caller is left with a partly filled array.
  EXPECT_EQ(errorOf([&] { read->VALUE(kUser, "Software\\ZrvTest\\arr", tooLong); }), err::Subscript);
  EXPECT_EQ(tooLong.array().get(1).toString(), "text");
}

// Callers on one thread share one service object, and its workers stay the same between calls. A
// worker can be replaced; setting it to null does not leave a gap, because a new one is made at
// the next request.
TEST_F(Registry, TheServiceIsOnePerThreadWithLastingWorkers) {
  auto reg = mdl_Global::hReg();
  EXPECT_TRUE(same(reg, mdl_Global::hReg()));
  EXPECT_TRUE(same(Services::get("REG"), reg));
  EXPECT_TRUE(same(reg->READ(), reg->READ()));
  EXPECT_TRUE(same(dispatch::get(reg, "STORE").toObject(), reg->STORE()));
  auto own = make<cls_RegistryRead>();
  reg->setREAD(own);
  EXPECT_TRUE(same(reg->READ(), own));
  reg->setREAD(nullptr);
  EXPECT_TRUE(reg->READ());  // made again when asked for

  ObjectRef other;
  // join comes before the comparison, so the other thread has finished writing the reference. Both
  // services are still held at that point, so two distinct objects cannot have the same address.
  std::thread([&] { other = mdl_Global::hReg(); }).join();
  EXPECT_FALSE(same(other, reg));

  // Late-bound callers leave out the optional arguments.
  ASSERT_TRUE(store->STRINGVAL(kUser, "Software\\ZrvTest\\lb", "late"));
  EXPECT_EQ(dispatch::invoke(reg->READ(), "STRINGVAL", ID_RegKey_User, "Software\\ZrvTest\\lb").toString(), "late");
  // The value does not exist, so -1 shows that the default left out by the caller was filled in by
  // the late-bound call.
  EXPECT_EQ(dispatch::invoke(reg->READ(), "LONGVAL", ID_RegKey_User, "Software\\ZrvTest\\none").toLong(), -1);
  EXPECT_TRUE(dispatch::invoke(reg->DEL(), "VALUE", ID_RegKey_User, "Software\\ZrvTest\\lb").toBool());
}

// Covers both directions and both hives: the child reads what the parent stored, then stores
// values the parent reads once the child has ended.
TEST_F(Registry, ValuesWrittenByOneProcessAreReadByAnother) {
  ASSERT_TRUE(store->STRINGVAL(kUser, "Software\\ZrvTest\\Shared\\text", "from parent"));
  ASSERT_TRUE(store->LONGVAL(kMachine, "Software\\ZrvTest\\Shared\\number", 1234));
  Variant list = texts({"", "p1", "p2"});
  ASSERT_TRUE(store->STRINGFIELD(kUser, "Software\\ZrvTest\\Shared\\List", list));
  reg::reset();  // no database connection may cross the fork

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child checks what the parent wrote and answers with values of its own.
    auto r = make<cls_RegistryRead>();
    auto s = make<cls_RegistryStore>();
    // Each check has a bit of its own, so the exit status names the failures: 10 would mean the
    // number (2) and the stored collection (8). The five bits add up to at most 31, which fits an
    // exit status.
    int code = 0;
    if (r->STRINGVAL(kUser, "Software\\ZrvTest\\Shared\\text") != "from parent") code |= 1;
    if (r->LONGVAL(kMachine, "Software\\ZrvTest\\Shared\\number") != 1234) code |= 2;
    if (r->STRINGFIELD(kUser, "Software\\ZrvTest\\Shared\\List").array().get(2).toString() != "p2") code |= 4;
    auto col = make<cls_Collection>();
    col->add("c1");
    col->add("c2");
    if (!s->COLLECTION(kUser, "Software\\ZrvTest\\Shared\\Child", col)) code |= 8;
    if (!s->BOOLVAL(kMachine, "Software\\ZrvTest\\Shared\\flag", true)) code |= 16;
    // _exit runs no destructors or exit handlers, so the child closes its registry explicitly.
    // Leaving through exit or a return would instead let the child carry on with the parent's test
    // run.
    reg::reset();
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child ended by a signal has no exit status to read, so this has to hold before the bits are
  // compared.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(itemsOf(read->COLLECTION(kUser, "Software\\ZrvTest\\Shared\\Child")),
            (std::vector<std::string>{"c1", "c2"}));
  EXPECT_TRUE(read->BOOLVAL(kMachine, "Software\\ZrvTest\\Shared\\flag"));
}

// Ends in a separator so that a value name can be appended directly; used alone it would address
// the key's default value.
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

class RegistrySeed : public Registry {
 protected:
  // The base class goes first, so that the hives are empty when a test starts. The folders are
  // fixed before anything seeds, which makes the expected texts independent of the machine:
  // /zrv-seed/desk becomes C:\zrv-seed\desk, as drive C stands for the host's root.
  void SetUp() override {
    Registry::SetUp();
    folders::setHost(SpecialFolder::Desktop, "/zrv-seed/desk");
    folders::setHost(SpecialFolder::ProgramFiles, "/zrv-seed/programs");
    folders::setHost(SpecialFolder::CommonAppData, "/zrv-seed/common");
  }
  // The folder settings are not part of the hive files and survive a registry reset, so removing
  // the scratch folder does not undo them. A folder added in SetUp has to be added to this list
  // too.
  void TearDown() override {
    for (SpecialFolder f : {SpecialFolder::Desktop, SpecialFolder::ProgramFiles, SpecialFolder::CommonAppData})
      folders::setHost(f, "");
    Registry::TearDown();
  }
};

TEST_F(RegistrySeed, MissingSystemValuesAreWrittenOnceAndNeverOverwritten) {
  // Stored before the first seeding, so the check below can tell a gap being filled from a value
  // being overwritten.
  ASSERT_TRUE(store->STRINGVAL(kUser, std::string(kShellFolders) + "AppData", "X:\\Mine"));
  const SeedResult result = hEnsureSeeded();
  EXPECT_TRUE(result.user);
  EXPECT_TRUE(result.machine);

  EXPECT_EQ(read->STRINGVAL(kUser, std::string(kShellFolders) + "Desktop"), "C:\\zrv-seed\\desk");
  EXPECT_EQ(read->STRINGVAL(kUser, std::string(kShellFolders) + "AppData"), "X:\\Mine");
  for (const char* name : {"Start Menu", "Programs", "Startup", "Personal"})
    EXPECT_TRUE(read->EXISTS(kUser, std::string(kShellFolders) + name)) << name;
  EXPECT_TRUE(read->EXISTS(kUser, "Control Panel\\Desktop\\Wallpaper"));
  // The default "none" separates the two cases: an empty answer means the value exists and is
  // empty, while a missing one would answer "none".
  EXPECT_EQ(read->STRINGVAL(kUser, "Control Panel\\Desktop\\Wallpaper", "none"), "");
  EXPECT_EQ(read->STRINGVAL(kMachine, std::string(kShellFolders) + "Common AppData"), "C:\\zrv-seed\\common");
  EXPECT_EQ(read->STRINGVAL(kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir"),
            "C:\\zrv-seed\\programs");

  // A value set later stays: seeding runs again only for other hive files, and then only fills
  // gaps.
  ASSERT_TRUE(store->STRINGVAL(kUser, std::string(kShellFolders) + "Desktop", "D:\\Desk"));
  hEnsureSeeded();
  hSeedDefaults();
  EXPECT_EQ(read->STRINGVAL(kUser, std::string(kShellFolders) + "Desktop"), "D:\\Desk");
  // Creating a registry service seeds too.
  reg::reset();
  // A folder inside dir_, so that TearDown removes it along with the rest. Its hives start empty,
  // and the reset after changing the variable makes the registry use them.
  fs::path second = dir_ / "second";
  fs::create_directories(second);
  setenv("ZRV_REGISTRY_DIR", second.c_str(), 1);
  reg::reset();
  // The object is dropped at once; making it is what seeds. The desktop reads C:\zrv-seed\desk
  // again and not D:\Desk, which shows that the answer comes from the new hive files.
  make<cls_Registry>();
  EXPECT_EQ(read->STRINGVAL(kUser, std::string(kShellFolders) + "Desktop"), "C:\\zrv-seed\\desk");
}

// The two hives are seeded independently: when the machine hive fails, the result says so for that
// hive alone and the user hive is filled as usual.
TEST_F(RegistrySeed, AMachineHiveThatCannotBeWrittenAnswersComputedFolders) {
  // Folders cannot be created under /proc, whatever rights the test runs with, so opening this
  // hive fails reliably. The variable is one of kVariables, and TearDown puts it back.
  setenv("ZRV_REGISTRY_MACHINE", "/proc/zrv-no-such-folder/machine.db", 1);
  reg::reset();
  const SeedResult result = hEnsureSeeded();
  EXPECT_TRUE(result.user);
  EXPECT_FALSE(result.machine);
  EXPECT_EQ(read->STRINGVAL(kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir"),
            "C:\\zrv-seed\\programs");
  // The value name is matched without regard to case here too, although no stored value stands
  // behind the answer.
  EXPECT_EQ(read->STRINGVAL(kMachine, std::string(kShellFolders) + "common appdata"), "C:\\zrv-seed\\common");
  // Computed answers exist for known names only; another name in the same key still gets the
  // caller's default.
  EXPECT_EQ(read->STRINGVAL(kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Other", "d"), "d");
  EXPECT_EQ(read->STRINGVAL(kUser, std::string(kShellFolders) + "Desktop"), "C:\\zrv-seed\\desk");
}

}  // namespace
}  // namespace zrv::stavik
