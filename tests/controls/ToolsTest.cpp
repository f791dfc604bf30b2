// The procedures every control uses: access keys, local texts with numbered marks, the memory
// figure and the effects switch with their per-thread caches.
#include <gtest/gtest.h>

#include <string>

#include "classlib/system/cls_APISystem.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/Locale.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

TEST(AccessKey, TheLastSingleAmpersandMarksTheKey) {
  const struct {
    const char* caption;
    const char* key;
  } cases[] = {
      {"&Datei", "d"},             // the mark before D gives a lower-case d
      {"Save && exit", ""},        // doubled: a literal ampersand
      {"&&x", ""},                 // doubled before a letter
      {"&&&x", ""},                // tripled before a letter
      {"&Open &Close", "c"},       // of two marks the right one wins
      {"Tail&", ""},               // last character marks nothing
      {"No mark", ""},
      {"\xC4&\xD6rtlich", "\xF6"},  // 1252 letters lower-cased
  };
  for (const auto& c : cases) EXPECT_EQ(mdl_Tools::hAccessKey(c.caption), c.key) << c.caption;
}

class LocalText : public ::testing::Test {
 protected:
  void TearDown() override { locale::reload(); }
  static void use(const char* tag) { locale::set(locale::forTag(tag)); }
};

TEST_F(LocalText, PicksTheLanguageAndFillsMarksPassByPass) {
  use("de-DE");
  EXPECT_EQ(mdl_Tools::hLocalText("{0} von {1}", "{0} of {1}", {Variant(3), Variant(7)}), "3 von 7");
  use("en-GB");
  EXPECT_EQ(mdl_Tools::hLocalText("{0} von {1}", "{0} of {1}", {Variant(3), Variant(7)}), "3 of 7");
  // An earlier argument brings in a mark that a later one fills.
  EXPECT_EQ(mdl_Tools::hLocalText("", "{0}{1}", {Variant("{1}"), Variant("x")}), "xx");
  // Every occurrence; a mark without an argument stays.
  EXPECT_EQ(mdl_Tools::hLocalText("", "{0}-{0} {2}", {Variant("a"), Variant("b")}), "a-a {2}");
  EXPECT_EQ(mdl_Tools::hLocalText("", "plain"), "plain");
  // An argument without a text raises the conversion error.
  try {
    mdl_Tools::hLocalText("", "{0}", {Variant::null()});
    ADD_FAILURE() << "Null has no text";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::InvalidNull);
  }
}

using Settings = ControlTest;

TEST_F(Settings, EffectsNeedNTAndMemoryAndFollowTheUsersSwitch) {
  const struct {
    int32_t ram;
    bool force95;
    int32_t switchValue;  // -1: no value
    bool effects;
  } cases[] = {
      {96, false, 1, false},   // too little memory: the switch is not even asked
      {128, false, -1, true},  // no value: on
      {128, false, 0, false},
      {512, false, 1, true},
      {512, true, 1, false},   // not NT
  };
  for (const auto& c : cases) {
    zrv::test::ScratchRegistry fresh;
    setLong(stavik::cls_APISystem::kRamKey, c.ram);
    if (c.force95) setLong(stavik::cls_APISystem::kForce95Key, 1);
    if (c.switchValue >= 0) setLong(kCoolEffectsKey, c.switchValue);
    mdl_Tools::forgetCachedSettings();
    EXPECT_EQ(mdl_Tools::hMemoryMB(), c.ram);
    EXPECT_EQ(mdl_Tools::hCoolEffects(), c.effects) << c.ram << " MB, switch " << c.switchValue;
  }
}

TEST_F(Settings, BothAreDecidedOncePerThread) {
  setLong(stavik::cls_APISystem::kRamKey, 128);
  EXPECT_TRUE(mdl_Tools::hCoolEffects());
  setLong(kCoolEffectsKey, 0);
  setLong(stavik::cls_APISystem::kRamKey, 64);
  EXPECT_TRUE(mdl_Tools::hCoolEffects()) << "a later change of the setting is not seen";
  EXPECT_EQ(mdl_Tools::hMemoryMB(), 128);
  mdl_Tools::forgetCachedSettings();
  EXPECT_EQ(mdl_Tools::hMemoryMB(), 64);
  EXPECT_FALSE(mdl_Tools::hCoolEffects());
}

TEST(IsAssigned, AnswersABooleanVariant) {
  EXPECT_EQ(mdl_Tools::hIsAssigned(nullptr).type(), VarType::Boolean);
  EXPECT_FALSE(mdl_Tools::hIsAssigned(nullptr).toBool());
  EXPECT_TRUE(mdl_Tools::hIsAssigned(make<stavik::PropertyBag>()).toBool());
}

}  // namespace
}  // namespace zrv::kavrin::test
