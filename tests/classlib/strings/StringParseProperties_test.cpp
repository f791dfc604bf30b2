/*
 * Checks how PROPERTIES turns a text of name and value pairs into a list that is searched by name.
 * Each test parses a short text, looks an entry up with find and compares its value through
 * sameAs. The same kind of input is run with different flags, so that a value comes back either as
 * a number, Boolean or colour, or as the text it was written as.
 */
#include <gtest/gtest.h>

#include "classlib/strings/cls_StringParse.h"
#include "classlib/data/cls_Propertylist.h"

namespace zrv::stavik {
namespace {

TEST(StringParseProperties, MarkupAttributesBecomeTypedValues) {
  cls_StringParse parse;
  // Names written in lower case are looked up in capitals below, and a name without "=" such as
  // bold counts as true.
  auto list = parse.PROPERTIES("size=3 face='Arial Black' color=\"#FF8000\" bold width=1.5 on=wahr", "=", " ", true,
                               true, true);
  struct Case {
    const char* name;
    Variant value;
  };
  const Case cases[] = {{"SIZE", Variant(3)},
                        {"FACE", Variant("Arial Black")},
                        {"COLOR", Variant(int32_t{0x0080FF})},  // red in the low byte
                        {"BOLD", Variant(true)},
                        {"WIDTH", Variant(1.5)},
                        {"ON", Variant(true)}};
  for (const Case& c : cases) {
    const Variant* v = list->find(c.name);
    // A missing name gives a null pointer, so the test has to stop here before v is dereferenced.
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_TRUE(v->sameAs(c.value)) << c.name << " = " << v->toString();
  }
}

TEST(StringParseProperties, WithoutFormattingValuesStayTexts) {
  cls_StringParse parse;
  auto list = parse.PROPERTIES("a = 1; B=\"x;y\"; c", "=", ";", true, false, false);
  ASSERT_NE(list->find("a"), nullptr);
  EXPECT_TRUE(list->find("a")->sameAs(Variant("1")));
  EXPECT_TRUE(list->find("B")->sameAs(Variant("x;y")));  // quoted separators stay data
  EXPECT_TRUE(list->find("c")->sameAs(Variant(true)));
  EXPECT_EQ(parse.PROPERTIES("", "=", " ", true, true, true)->items().size(), 0u);
  // Three pieces come out of the blank cuts, but just one entry may remain.
  EXPECT_EQ(parse.PROPERTIES("= x =", "=", " ", true, true, true)->items().size(), 1u);
}

TEST(StringParseProperties, EverySevenCharacterNumberSignTextIsAColour) {
  // Non-hexadecimal digits count as 0, as the colour tool reads them; other lengths stay texts.
  struct Case {
    const char* text;
    Variant value;
  };
  const Case cases[] = {{"#FF8000", Variant(int32_t{0x0080FF})},
                        {"#ff8000", Variant(int32_t{0x0080FF})},
                        {"#12G456", Variant(int32_t{0x560412})},
                        {"#XYZXYZ", Variant(int32_t{0})},
                        {"#FF800", Variant("#FF800")},
                        {"#FF80001", Variant("#FF80001")},
                        {"FF80001", Variant("FF80001")}};
  cls_StringParse parse;
  for (const Case& c : cases) {
    auto list = parse.PROPERTIES(std::string("c=") + c.text, "=", " ", true, true, true);
    const Variant* v = list->find("C");
    ASSERT_NE(v, nullptr) << c.text;
    EXPECT_TRUE(v->sameAs(c.value)) << c.text << " = " << v->toString();
  }
}

}  // namespace
}  // namespace zrv::stavik
