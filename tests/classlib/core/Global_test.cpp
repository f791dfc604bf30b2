// The per-thread service set, the global entry object, the language service and the tolerant
// conversions.
#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <fstream>
#include <thread>

#include "classlib/core/Services.h"
#include "classlib/tools/cls_Language.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/core/sys_Global.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "platform/TempFile.h"

#include "tests/support/ScratchRegistry.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {
namespace {

using test::errorOf;

// Puts en-US back after each test, because locale::set outlives the test that called it and a
// later test would otherwise run under whatever tag was used last.
class WithLocale : public ::testing::Test {
 protected:
  void TearDown() override { locale::set(locale::forTag("en-US")); }
  static void use(const char* tag) { locale::set(locale::forTag(tag)); }
};

// One thread sees a single language object, whether it asks the entry object by name in either
// letter case or calls hLanguage; a second thread gets its own.
TEST(Services, SameThreadSameObjectOtherThreadOtherObject) {
  ObjectRef g = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  ObjectRef a = dispatch::get(g, "LANGUAGE").toObject();
  ObjectRef b = dispatch::get(g, "language").toObject();
  EXPECT_TRUE(same(a, b));
  EXPECT_TRUE(same(a, mdl_Global::hLanguage()));
  ObjectRef other;
  // The join comes before the comparison, so other is fully written when it is read, and the
  // reference keeps that object alive after its thread has ended.
  std::thread([&] { other = mdl_Global::hLanguage(); }).join();
  EXPECT_FALSE(same(a, other));
  // REG and REGISTRY are one object; a service nobody registered is a clear error, never Nothing.
  try {
    Services::get("NOSUCHSERVICE");
    FAIL() << "an unregistered service answered";
  } catch (const Error& e) {
    // The error source carries the requested name behind "GLOBAL.", so a caller can tell which
    // service was missing.
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "GLOBAL.NOSUCHSERVICE");
  }
}

TEST(Services, StandInsYieldToTheRealService) {
  Services::add("TESTSVC", [] { return ObjectRef(make<cls_Language>()); }, true);
  EXPECT_TRUE(Services::isStandIn("TESTSVC"));
  Services::add("TESTSVC", [] { return ObjectRef(make<cls_Language>()); });
  EXPECT_FALSE(Services::isStandIn("TESTSVC"));
  Services::add("TESTSVC", [] { return ObjectRef(); }, true);  // a late stand-in changes nothing
  EXPECT_FALSE(Services::isStandIn("TESTSVC"));
}

// The text is compared byte for byte. The separate length catches an edit that changes the literal
// here and in the library alike but drops or adds a character.
TEST(Global, ClosingSequenceIsTheFixedMarker) {
  EXPECT_EQ(mdl_Global::hClosingSequence(), "{>{PTNP:vq@@td!!-!!:NHY(IqxvwvjtpwcKCKLIZ[|||]DATA}<}");
  EXPECT_EQ(mdl_Global::hClosingSequence().size(), 53u);
}

TEST_F(WithLocale, LanguageSpecifierAndChoice) {
  struct Case {
    const char* tag;
    int primary;
    const char* specifier;
    const char* chosen;  // CHOICE("DE", g, "US,UK,X", e)
  };
  // en-US and en-GB share primary 9 and differ only in the specifier, and it-IT answers IL, not
  // IT. The tags whose specifier is in neither list of the CHOICE call end up with the first
  // pair's value "g".
  const Case cases[] = {
      {"de-DE", 7, "DE", "g"}, {"en-US", 9, "US", "e"}, {"en-GB", 9, "UK", "e"},
      {"fr-FR", 12, "FR", "g"}, {"it-IT", 16, "IL", "g"}, {"pl-PL", 21, "PL", "g"},
  };
  // The object is fetched once, before the locale changes, so its answers must follow the locale
  // at each call and not the one in force when it was made.
  auto lang = mdl_Global::hLanguage();
  for (const Case& c : cases) {
    use(c.tag);
    EXPECT_EQ(lang->PRIMARY(), c.primary) << c.tag;
    EXPECT_EQ(lang->SPECIFIER(), c.specifier) << c.tag;
    // Arguments go in pairs, a comma list of specifiers and then its value. The second list has
    // stray blanks and small letters, so under en-GB the specifier UK has to match "uk" for "e" to
    // come back.
    Variant pairs[] = {Variant("DE"), Variant("g"), Variant(" us , uk,X"), Variant("e")};
    EXPECT_EQ(lang->CHOICE(pairs).toString(), c.chosen) << c.tag;
  }
  use("de-DE");
  Variant none[] = {Variant("FR"), Variant(1), Variant("US"), Variant(2)};
  EXPECT_EQ(lang->CHOICE(none).toLong(), 1);  // no match: the first pair's value
}

TEST_F(WithLocale, LocalTextPicksTheLanguageAndFillsMarks) {
  use("de-DE");
  EXPECT_EQ(mdl_Tools::hLocalText("Datei {0} von {1}", "File {0} of {1}", {"x", "y"}), "Datei x von y");
  use("fr-FR");  // every language but German reads English texts
  EXPECT_EQ(mdl_Tools::hLocalText("Datei {0} von {1}", "File {0} of {1}", {"x", "y"}), "File x of y");
  EXPECT_EQ(mdl_Tools::hLocalText("a {0}", "b {0}"), "b {0}");  // no arguments: unchanged
  // The first argument is itself "{1}". The marks give z, {1}, z in turn, and the inserted "{1}"
  // stays as text; a second pass over the result would turn it into "zzz".
  EXPECT_EQ(mdl_Tools::hLocalText("", "{1}{0}{1}", {"{1}", "z"}), "z{1}z");  // filled once
}

TEST_F(WithLocale, TolerantConversions) {
  use("en-US");
  // Gives 1.5, and the tie then goes to the even 2. Taking the comma as the en-US thousands mark
  // would give 15.
  EXPECT_EQ(mdl_Tools::hToLong(Variant("1,5")), 2);      // the calculator reads "," as a point
  EXPECT_EQ(mdl_Tools::hToLong(Variant("2.5")), 2);      // halves to even
  EXPECT_EQ(mdl_Tools::hToLong(Variant(3.5)), 4);
  EXPECT_EQ(mdl_Tools::hToLong(Variant("abc")), 0);      // no number reads 0
  // A readable number beyond the 32-bit range raises Overflow; only text that is no number falls
  // back to 0.
  EXPECT_EQ(errorOf([] { mdl_Tools::hToLong(Variant("1E+12")); }), err::Overflow);
  EXPECT_DOUBLE_EQ(mdl_Tools::hToDouble(Variant("2E+3")), 2000);
  struct B {
    Variant in;
    bool out;
  };
  // English and German words count whatever their case or outer blanks, and so do numbers other
  // than zero. Unknown words and Null read false instead of raising an error.
  const B bools[] = {{Variant("True"), true}, {Variant("-1"), true}, {Variant("0"), false},
                     {Variant(" wahr "), true}, {Variant("ok"), true}, {Variant("Yes"), true},
                     {Variant("FALSCH"), false}, {Variant("nonsense"), false}, {Variant(2), true},
                     {Variant::null(), false}};
  for (const B& b : bools) EXPECT_EQ(mdl_Tools::hToBoolean(b.in), b.out) << b.in.toString();
  // Dates: the locale's form first, then day.month.year whatever the locale.
  const Date may4 = *datetime::fromParts({2006, 5, 4, 0, 0, 0, 0});
  // en-US puts the month first, so this is 4 May and not 5 April.
  EXPECT_EQ(mdl_Tools::hParseDate(Variant("5/4/2006")).serial, may4.serial);
  // The own reading takes over where the platform's conversion gives up: day.month.year.
  EXPECT_EQ(mdl_Tools::hParseDate(Variant("4.5.2006 10.30")).serial,
            datetime::fromParts({2006, 5, 4, 10, 30, 0, 0})->serial);
  use("de-DE");
  // The same day as above, now reached through the German order with the day in front.
  EXPECT_EQ(mdl_Tools::hParseDate(Variant("04.05.2006")).serial, may4.serial);
  use("en-US");
  // When neither reading fits, the date conversion raises an error, unlike hToLong, which answers
  // 0 for text it can't read.
  EXPECT_EQ(errorOf([] { mdl_Tools::hParseDate(Variant("sometime")); }), err::TypeMismatch);
  EXPECT_TRUE(mdl_Tools::hIsNotWhiteSpace("a"));
  // The empty text and the backspace count as white space here too.
  for (const char* w : {"", " ", "\r", "\n", "\t", "\b"}) EXPECT_FALSE(mdl_Tools::hIsNotWhiteSpace(w));
}

TEST(Tools, BytesAndTexts) {
  Array bytes;
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The byte 0xFF must come back as 255, not -1.
  mdl_Tools::hStringToBytes(std::string("a\0\xff", 3), bytes);
  EXPECT_EQ(bytes.lbound(), 0);
  EXPECT_EQ(bytes.ubound(), 2);
  EXPECT_EQ(bytes.get(2).toLong(), 255);
  std::string back;
  mdl_Tools::hBytesToString(bytes, back);
  EXPECT_EQ(back, std::string("a\0\xff", 3));
  // An empty text raises Subscript instead of giving an empty array, so callers have to deal with
  // it beforehand.
  EXPECT_EQ(errorOf([&] { mdl_Tools::hStringToBytes("", bytes); }), err::Subscript);
}

class CoreFolders : public ::testing::Test {
 protected:
  void SetUp() override { registry_.emplace(); }
  void TearDown() override { registry_.reset(); }
  // Values stay for the rest of the test, so Path can be set once while Version changes. A failed
  // ASSERT leaves only this helper, not the calling test.
  static void setCore(const char* name, const char* value) {
    reg::HKey k = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core", k), reg::Success);
    reg::setString(k, name, value);
    reg::closeKey(k);
  }
  std::optional<test::ScratchRegistry> registry_;
};

TEST_F(CoreFolders, RootAndResourceFolderFollowTheInstalledVersion) {
  // Without a setting the root is the folder of the installed libraries.
  EXPECT_EQ(mdl_Tools::hCoreRootPath().back(), '\\');
  setCore("Path", "R");
  EXPECT_EQ(mdl_Tools::hCoreRootPath(), "R\\");
  // Version 10.0 gets the same folder as 2.0, which is what comparing versions as text gives,
  // since "1" sorts before "2". A numeric comparison would group it with 3.1.
  const std::pair<const char*, const char*> cases[] = {{"2.5", "R\\Resource\\"},     {"2.0", "R\\Resource\\"},
                                                       {"2.6", "R\\data\\resource\\"}, {"3.0", "R\\data\\resource\\"},
                                                       {"3.1", "R\\"},                {"10.0", "R\\Resource\\"}};
  for (const auto& [version, expected] : cases) {
    setCore("Version", version);
    EXPECT_EQ(mdl_Tools::hCoreResourcePath(), expected) << version;
  }
}

TEST(Tools, ClearResourceCacheDeletesOnlyThisThreadsFiles) {
  const std::string folder = temp::folder().host;
  const std::string mine = folder + "zrv-resource-cache-" + std::to_string(app::threadId()) + "-1.bmp";
  // For thread 12 the two names contain "-12-1" and "-120-1". Matching on the id without the dash
  // behind it would delete both files.
  const std::string other = folder + "zrv-resource-cache-" + std::to_string(app::threadId()) + "0-1.bmp";
  // Each temporary stream closes at the end of its statement, so both files are complete before
  // the cache is cleared.
  std::ofstream(mine) << "x";
  std::ofstream(other) << "x";
  mdl_Tools::hClearResourceCache();
  EXPECT_FALSE(std::filesystem::exists(mine));
  EXPECT_TRUE(std::filesystem::exists(other));
  std::filesystem::remove(other);
}

}  // namespace
}  // namespace zrv::stavik
