// The word dictionary: its character order, searches, ordered insertion, sorting, the sound-alike
// search, and its two word-list files byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/text/cls_LanguageDictionary.h"
#include "classlib/tools/cls_StringCut.h"
#include "platform/Error.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

// Positions in the dictionary start at 1, so the loop runs up to and including count(); position 0
// reads as an empty word rather than as an error.
std::vector<std::string> wordsOf(const cls_LanguageDictionary& d) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= d.count(); ++i) out.push_back(d.WORD(i));
  return out;
}

std::vector<std::string> itemsOf(const Ref<cls_Collection>& c) { return c->items(); }

// Builds through add, so the result is in character order whatever the order of the arguments, and
// a repeated word is kept once. Tests that need words out of order must overwrite them afterwards
// with letWORD.
Ref<cls_LanguageDictionary> dictOf(std::initializer_list<const char*> words) {
  auto d = make<cls_LanguageDictionary>();
  for (const char* w : words) d->add(w);
  return d;
}

// A file in the shared temporary folder, by its framework name and its host name.
struct DictFile {
  // The process id keeps test runs side by side from sharing a file. It goes in front of the name
  // because LOAD and SAVE choose the format by the extension, which must stay last.
  explicit DictFile(const std::string& name) {
    const std::string unique = std::to_string(::getpid()) + "-" + name;
    windows = temp::folder().windows + unique;
    host = temp::folder().host + unique;
  }
  // The result of the removal is ignored, so a file that a test names but never creates does no
  // harm here.
  ~DictFile() { std::remove(host.c_str()); }
  // Reads in binary so that line ends are compared as they are on disk. A file that cannot be
  // opened gives an empty string.
  std::string bytes() const {
    std::ifstream in(host, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary that closes at the end of the statement, so the content is written
  // out before a following LOAD opens the file.
  void write(const std::string& content) const { std::ofstream(host, std::ios::binary) << content; }
  std::string windows, host;
};

// Returning normally counts as a failure too. Only Error is caught here; another exception type
// passes on to the test framework, which fails the test.
void expectDictError(const std::function<void()>& f, const std::string& source, const std::string& description) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << description;
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), source);
    EXPECT_EQ(e.description(), description);
  }
}

TEST(LanguageDictionary, DefaultOrderWeighsEachByte) {
  cls_LanguageDictionary d;
  const std::string order = cls_LanguageDictionary::kDefaultOrder;
  ASSERT_EQ(order.size(), 69u);
  // A weight is the place in the order counted from 1, which leaves 0 for bytes that are not
  // listed. The cast is needed because bytes above 0x7F may be negative as plain char.
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(d.weight(static_cast<unsigned char>(order[i])), int32_t(i + 1)) << i;
  for (unsigned char c : {0x20, 0x2D, 0x80, 0x8A, 0x9F, 0xC0, 0xFF}) EXPECT_EQ(d.weight(c), 0) << int(c);

  struct Case {
    const char* a;
    const char* b;
    int32_t expected;
  };
  // The expected values are exact, so COMPARE must return -1, 0 or 1 and not just a sign. Literals
  // such as "stra\xDF" "e" are split because the e would otherwise be read as a further
  // hexadecimal digit of the escape.
  const Case cases[] = {
      {"Zebra", "apple", -1},
      {"Apfel", "\xC4pfel", -1},   // Äpfel right after Apfel ...
      {"\xC4pfel", "Birne", -1},   // ... and before Birne
      {"1", "A", -1},
      {"Apfel", "Apfelbaum", -1},
      {"Apfelbaum", "Apfel", 1},
      {"\x80x", "0", -1},          // the euro sign weighs 0
      {"\x80", "\x8A", 0},         // unlisted bytes equal one another
      {"stra\xDF" "e", "strase", 1},  // ß after s
      {"", "", 0},
      {"", "0", -1},
      {"Birne", "Birne", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(d.COMPARE(c.a, c.b), c.expected) << c.a << " / " << c.b;

  // A character listed twice keeps its later position; CHARORDER neither sorts nor marks changes.
  auto e = dictOf({"a", "b"});
  e->CHANGED = false;
  // In "aba" the second a gives the letter weight 3 while b has weight 2, so b now comes before a.
  // The stored words keep their places until SORT is called.
  e->CHARORDER("aba");
  EXPECT_EQ(e->COMPARE("b", "a"), -1);
  EXPECT_EQ(wordsOf(*e), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(e->CHANGED);
}

TEST(LanguageDictionary, AddKeepsOrderAndFindPosTellsWhereAMissingWordBelongs) {
  auto d = dictOf({"c", "a", "b"});
  EXPECT_EQ(wordsOf(*d), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(d->CHANGED);
  d->letFLAGS(2, "F");
  d->CHANGED = false;
  // The word is already there, so add leaves the entry alone: the flag F is not replaced by
  // "other", and CHANGED stays false.
  d->add("b", "other", "t");
  EXPECT_EQ(d->count(), 3);
  EXPECT_EQ(d->FLAGS(2), "F");
  EXPECT_FALSE(d->CHANGED);
  // A missing word gives the negative of the place where it would be inserted: "ab" belongs
  // between a and b, at 2, hence -2. After all three words the place is 4, and in an empty
  // dictionary it is 1, so the result is not 0 even there.
  EXPECT_EQ(d->FINDPOS("ab"), -2);
  EXPECT_EQ(d->FINDPOS("d"), -4);
  EXPECT_EQ(d->FINDPOS("0"), -1);
  EXPECT_EQ(d->FINDPOS("b"), 2);
  EXPECT_EQ(make<cls_LanguageDictionary>()->FINDPOS("x"), -1);
  EXPECT_EQ(make<cls_LanguageDictionary>()->FIND("x"), 0);
  // CHANGED was false before, so this shows that emptying the dictionary does not mark it as
  // changed.
  d->CLEAR();
  EXPECT_EQ(d->count(), 0);
  EXPECT_FALSE(d->CHANGED);
}

TEST(LanguageDictionary, FindExactlyOrWithThreeCaseVariants) {
  struct Case {
    std::initializer_list<const char*> words;
    const char* query;
    const char* found;  // "" when not found
  };
  // With only "Apfel" stored, "APFEL" finds nothing: its lower-case form is "apfel", and raising
  // the first letter does not lower the others. Where several forms are stored, the query picks
  // one, as "APFEL" picks "apfel" in the first row.
  const Case cases[] = {
      {{"Apfel", "apfel"}, "APFEL", "apfel"},  // the lower-case variant
      {{"Apfel"}, "APFEL", ""},                // not the other mixtures
      {{"Apfel"}, "apfel", "Apfel"},           // first letter upper case
      {{"Apfel"}, "Apfel", "Apfel"},
      {{"aPFEL"}, "aPFEL", "aPFEL"},
      {{"aPFEL"}, "apfel", ""},
      {{"aPFEL"}, "APFEL", ""},
      {{"aPFEL"}, "Apfel", ""},
      {{"\xE4pfel"}, "\xC4PFEL", "\xE4pfel"},  // the 1252 case table: Ä -> ä
      {{"\xC4pfel"}, "\xE4pfel", "\xC4pfel"},
  };
  for (const Case& c : cases) {
    auto d = make<cls_LanguageDictionary>();
    for (const char* w : c.words) d->add(w);
    const int32_t k = d->FIND(c.query, false);
    EXPECT_EQ(k == 0 ? std::string() : d->WORD(k), c.found) << c.query;
    // Case comparison finds only the exact bytes.
    const bool stored = std::find(c.words.begin(), c.words.end(), std::string(c.query)) != c.words.end();
    // With case comparison on, the search must succeed exactly when the query itself was stored,
    // so the expectation comes from the word list and needs no column of its own.
    const int32_t exact = d->FIND(c.query, true);
    EXPECT_EQ(exact == 0 ? std::string() : d->WORD(exact), stored ? c.query : "") << c.query;
  }
  auto d = dictOf({"a", "b", "c", "d"});
  // The last two arguments are the first and last position to search, both included. The result
  // counts from the start of the dictionary, not of the range, so c is 3 within 2 to 4. A range
  // that ends before it starts finds nothing.
  EXPECT_EQ(d->FIND("c", true, 1, 2), 0);  // outside the range given
  EXPECT_EQ(d->FIND("c", true, 2, 4), 3);
  EXPECT_EQ(d->FIND("c", true, 3, 2), 0);
}

TEST(LanguageDictionary, ManyInsertionsStayInOrderAndAreFound) {
  // The fixed seed gives the same words in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const std::string letters = cls_LanguageDictionary::kDefaultOrder;
  cls_LanguageDictionary d;
  std::vector<std::string> added;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    // Words of one to six characters, all taken from the order, so each character has its own
    // weight and two different words never compare equal. Short lengths make repeated words
    // likely, which add must then skip.
    for (size_t n = 1 + rng() % 6; n > 0; --n) w += letters[rng() % letters.size()];
    if (std::find(added.begin(), added.end(), w) == added.end()) added.push_back(w);
    d.add(w, std::to_string(i));
  }
  ASSERT_EQ(d.count(), int32_t(added.size()));
  EXPECT_TRUE(d.SORTED(false));
  const auto words = wordsOf(d);
  for (size_t i = 1; i < words.size(); ++i) EXPECT_LE(d.COMPARE(words[i - 1], words[i]), 0) << i;
  for (const std::string& w : added) {
    const int32_t k = d.FIND(w);
    ASSERT_GT(k, 0) << w;
    EXPECT_EQ(d.WORD(k), w);
    // The derived fields are checked after all the insertions, so an entry whose fields did not
    // move along with its word would show up here.
    EXPECT_EQ(d.entry(k).UPPERWORD, upper(w));
    EXPECT_EQ(d.entry(k).PHONETIC, cls_StringCut::phonetic(w));
  }
  // Unlisted bytes weigh the same, so such a word can hide from the binary search beside another
  // that compares equal, and add then takes it a second time, as the order allows.
  auto twins = dictOf({"a\x80", "a\x8A", "a-", "a\x8A"});
  EXPECT_EQ(wordsOf(*twins), (std::vector<std::string>{"a\x8A", "a\x80", "a\x8A", "a-"}));
}

TEST(LanguageDictionary, SortAndSortedCheck) {
  auto d = dictOf({"a", "b", "c", "d", "e"});
  const std::vector<std::string> shuffled = {"d", "\xC4pfel", "Zebra", "apple", "1"};
  // letWORD overwrites in place without sorting again, which is how the dictionary gets out of
  // order here.
  for (int32_t i = 1; i <= 5; ++i) d->letWORD(i, shuffled[size_t(i - 1)]);
  EXPECT_FALSE(d->SORTED(true));
  d->SORT(1, 2);  // only a range
  EXPECT_EQ(wordsOf(*d), (std::vector<std::string>{"\xC4pfel", "d", "Zebra", "apple", "1"}));
  d->CHANGED = false;
  // The range is already in order now, so a second SORT over it must leave CHANGED alone.
  d->SORT(1, 2);
  EXPECT_FALSE(d->CHANGED);
  d->SORT();
  EXPECT_TRUE(d->CHANGED);
  EXPECT_EQ(wordsOf(*d), (std::vector<std::string>{"1", "\xC4pfel", "Zebra", "apple", "d"}));
  EXPECT_TRUE(d->SORTED(false));
  EXPECT_FALSE(d->SORTED(true));  // Zebra after Äpfel is out of code-unit order

  // A range whose words all compare equal stays as it is.
  auto eq = dictOf({"x", "y", "z"});
  // With an empty order each byte weighs 0, so all words compare equal and SORT has nothing to
  // move.
  eq->CHARORDER("");
  eq->letWORD(1, "q");
  eq->letWORD(3, "b");
  eq->SORT();
  EXPECT_EQ(wordsOf(*eq), (std::vector<std::string>{"q", "y", "b"}));

  // loose and strict are the results expected from SORTED(false) and SORTED(true). A pair in
  // code-unit order passes both; otherwise the loose check asks the character order, while the
  // strict one fails.
  struct Case {
    const char* first;
    const char* second;
    bool loose, strict;
  };
  // Code units here are not the 1252 bytes: \x80 is the euro sign, U+20AC, and \x8A is U+0160, so
  // the third pair is out of code-unit order although its bytes ascend.
  const Case cases[] = {
      {"Birne", "\xC4pfel", true, true},  // code-unit order, so never examined
      {"apple", "Zebra", false, false},
      {"\x80", "\x8A", true, false},      // out of code-unit order, equal in the character order
      {"Apfel", "Apfel", true, true},
  };
  for (const Case& c : cases) {
    auto s = dictOf({"a", "b"});
    s->letWORD(1, c.first);
    s->letWORD(2, c.second);
    EXPECT_EQ(s->SORTED(false), c.loose) << c.first;
    EXPECT_EQ(s->SORTED(true), c.strict) << c.first;
  }
  EXPECT_TRUE(make<cls_LanguageDictionary>()->SORTED(true));
}

// SORT against a plain stable sort by compare: words sharing long beginnings, bytes outside the
// order (weight 0, so "ab\x01" and "ab\x02" compare equal and must keep their order), words that
// are beginnings of others, under the default order and under an order too long for byte weights.
TEST(LanguageDictionary, SortMatchesAStableSortByTheCharacterOrder) {
  std::string longOrder;
  // The bytes run from 255 down to 0 and then from 255 down to 212 again. The later position
  // counts, so 255 weighs 257 and 212 weighs 300, more than one byte can hold.
  for (int i = 0; i < 300; ++i) longOrder.push_back(static_cast<char>(255 - i % 256));
  std::mt19937 rng(5);
  const std::string pieces[] = {"a", "Ab", "\xE4", "zz", "\x01", "\x02", "Haus", "haus", "9", ""};
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) {
    // Every second word starts with the same 16 letters, so comparisons have to look far into the
    // word. With no pieces added, the word is just that beginning or empty, which also yields
    // duplicates.
    std::string w = i % 2 ? "Donaudampfschiff" : "";
    for (size_t k = rng() % 5; k > 0; --k) w += pieces[rng() % std::size(pieces)];
    words.push_back(w);
  }
  for (const std::string& order : {std::string(cls_LanguageDictionary::kDefaultOrder), longOrder}) {
    auto d = make<cls_LanguageDictionary>();
    d->CHARORDER(order);
    // Distinct placeholders are added first to get one entry per word. Adding the test words
    // directly would sort them and drop the duplicates; letWORD then puts them in unsorted,
    // duplicates and empty words included.
    for (size_t i = 0; i < words.size(); ++i) d->add("w" + std::to_string(i));
    for (size_t i = 0; i < words.size(); ++i) d->letWORD(static_cast<int32_t>(i + 1), words[i]);
    std::vector<std::string> expected = words;
    // The reference uses the dictionary's own compare, so this tests how SORT arranges the words
    // and keeps ties, not whether the comparison itself is right.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) { return d->compare(a, b) < 0; });
    d->SORT();
    EXPECT_EQ(wordsOf(*d), expected) << "order of " << order.size() << " characters";
    // A range leaves the words outside it where they are.
    std::vector<std::string> ranged = words;
    // The first SORT has rearranged the entries, so the original sequence must be put back before
    // the range is sorted.
    for (size_t i = 0; i < words.size(); ++i) d->letWORD(static_cast<int32_t>(i + 1), words[i]);
    // The iterators count from 0 and exclude the end, so 9 to 300 covers the same 291 words as
    // positions 10 to 300 in the SORT call.
    std::stable_sort(ranged.begin() + 9, ranged.begin() + 300,
                     [&](const std::string& a, const std::string& b) { return d->compare(a, b) < 0; });
    d->SORT(10, 300);
    EXPECT_EQ(wordsOf(*d), ranged) << "order of " << order.size() << " characters";
  }
}

TEST(LanguageDictionary, WordAndFlagsReachTheWholeTableAndNoFurther) {
  auto d = dictOf({"Stra\xDF" "e"});
  d->CHANGED = false;
  // Overwriting a word must also renew its upper-case and phonetic forms, since both were derived
  // from the old word.
  d->letWORD(1, "\xE4rger");
  EXPECT_TRUE(d->CHANGED);
  EXPECT_EQ(d->entry(1).UPPERWORD, "\xC4RGER");
  EXPECT_EQ(d->entry(1).PHONETIC, cls_StringCut::phonetic("\xE4rger"));
  EXPECT_EQ(d->WORD(0), "");
  EXPECT_EQ(d->WORD(2), "");   // inside the capacity, beyond the words
  EXPECT_EQ(d->FLAGS(1000), "");
  // With a single word stored, the table can be read from 0 to 1000. Beyond that range both
  // reading and writing raise an error instead of giving an empty string.
  for (int32_t bad : {-1, 1001, 50000}) {
    try {
      (void)d->WORD(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::Subscript);
    }
    EXPECT_THROW(d->letFLAGS(bad, "x"), Error);
  }
}

TEST(LanguageDictionary, SimilaritiesInTheirOrderNeverTheWordItself) {
  // These checks come first because the expected lists depend on the words sharing a phonetic key.
  // If the key rules change, the test stops here and not at a puzzling list further down.
  const std::string key = cls_StringCut::phonetic("Meier");
  for (const char* w : {"Mayer", "Maier", "Meyer", "MEIER"}) ASSERT_EQ(cls_StringCut::phonetic(w), key) << w;
  ASSERT_EQ(cls_StringCut::phonetic("Feier"), cls_StringCut::phonetic("Weier"));
  ASSERT_EQ(cls_StringCut::phonetic("Veier"), cls_StringCut::phonetic("Weier"));

  // From Meier backwards come Mayer and Maier, then forwards Meyer. Messer lies between Meier and
  // Meyer; it is left out but does not end the forward search.
  auto d = dictOf({"Maier", "Mayer", "Meier", "MEIER", "Meyer", "Messer", "meyer", "Feier", "Veier", "Weier"});
  // From the word's place backwards, then forwards; lower-case initials never match "M".
  // MEIER is the word itself without regard to case; meyer is a duplicate of Meyer in the list.
  EXPECT_EQ(itemsOf(d->SIMILARITIES("Meier")), (std::vector<std::string>{"Mayer", "Maier", "Meyer"}));
  // Removing the word's own forms moves the last item into each freed place.
  EXPECT_EQ(itemsOf(d->SIMILARITIES("meier")), (std::vector<std::string>{"Meyer", "Maier", "Mayer"}));
  EXPECT_EQ(itemsOf(d->SIMILARITIES("Meise")), (std::vector<std::string>{}));
  // Without the second argument only words with the same first letter are considered, so Feier and
  // Veier are not offered although they share the key.
  EXPECT_EQ(itemsOf(d->SIMILARITIES("Weier")), (std::vector<std::string>{}));
  // Other first letters: the variants F and V sound alike, in the order of their letters.
  EXPECT_EQ(itemsOf(d->SIMILARITIES("Weier", true)), (std::vector<std::string>{"Feier", "Veier"}));
  // An empty word gives an empty list, even when other first letters are allowed.
  EXPECT_EQ(itemsOf(d->SIMILARITIES("", true)), (std::vector<std::string>{}));
}

TEST(LanguageDictionaryFiles, EmptyDictionaryInBothFormats) {
  cls_LanguageDictionary d;
  // The extension selects the format: .zrv-dic is the dictionary's own format with CR LF line ends
  // and an end mark, .dic the plain word list with bare line feeds.
  DictFile own("empty.zrv-dic"), list("empty.dic");
  EXPECT_TRUE(d.SAVE(own.windows));
  EXPECT_EQ(own.bytes(), "Talvor Dictionary File\r\n1.0\r\n0\r\n-EOF-\r\n");
  EXPECT_TRUE(d.SAVE(list.windows));
  EXPECT_EQ(list.bytes(), "0\n");
  // Saving under a given name does not make that name the dictionary's own; LOAD does, as the loop
  // below checks.
  EXPECT_EQ(d.FILENAME, "");
  for (const DictFile* f : {&own, &list}) {
    // The dictionary starts with a word and is marked as changed, so the checks prove that loading
    // an empty file replaces the content and clears the mark.
    auto e = dictOf({"x"});
    EXPECT_TRUE(e->LOAD(f->windows));
    EXPECT_EQ(e->count(), 0);
    EXPECT_FALSE(e->CHANGED);
    EXPECT_EQ(e->FILENAME, f->windows);
  }
}

TEST(LanguageDictionaryFiles, BothFormatsRoundTripByteForByte) {
  auto d = make<cls_LanguageDictionary>();
  // The translation holds a bar on purpose. It is the last field of a line, so a bar inside it
  // cannot shift another field and must survive the round trip.
  d->add("Stra\xDF" "e", "SN", "street|road");
  d->add("\xC4pfel", "", "apples");
  d->add("Apfel", "Sp", "");
  d->add("Haus", "", "");
  DictFile own("words.zrv-dic"), list("words.dic");
  ASSERT_TRUE(d->SAVE(own.windows));
  // Each line holds word, flags, upper-case form, phonetic form and translation. The ß stays as it
  // is in the upper-case form.
  EXPECT_EQ(own.bytes(), "Talvor Dictionary File\r\n1.0\r\n4\r\n"
                         "Apfel|Sp|APFEL|" + cls_StringCut::phonetic("Apfel") + "|\r\n"
                         "\xC4pfel||\xC4PFEL|" + cls_StringCut::phonetic("\xC4pfel") + "|apples\r\n"
                         "Haus||HAUS|" + cls_StringCut::phonetic("Haus") + "|\r\n"
                         "Stra\xDF" "e|SN|STRA\xDF" "E|" + cls_StringCut::phonetic("Stra\xDF" "e") + "|street|road\r\n"
                         "-EOF-\r\n");
  ASSERT_TRUE(d->SAVE(list.windows));
  // The word list keeps only words and flags. The slash is left out when there are no flags, and
  // no line feed follows the last word, unlike the empty list, which ends in one.
  EXPECT_EQ(list.bytes(), "4\nApfel/Sp\n\xC4pfel\nHaus\nStra\xDF" "e/SN");

  auto back = make<cls_LanguageDictionary>();
  ASSERT_TRUE(back->LOAD(own.windows));
  ASSERT_EQ(back->count(), 4);
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(back->entry(i).WORD, d->entry(i).WORD);
    EXPECT_EQ(back->entry(i).FLAGS, d->entry(i).FLAGS);
    EXPECT_EQ(back->entry(i).UPPERWORD, d->entry(i).UPPERWORD);
    EXPECT_EQ(back->entry(i).PHONETIC, d->entry(i).PHONETIC);
    EXPECT_EQ(back->entry(i).TRANSLATION, d->entry(i).TRANSLATION);
  }
  EXPECT_FALSE(back->CHANGED);

  auto fromList = make<cls_LanguageDictionary>();
  ASSERT_TRUE(fromList->LOAD(list.windows));
  ASSERT_EQ(fromList->count(), 4);
  // The upper-case form is not in the word list, so LOAD must derive it again. Translations are
  // lost in this format.
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(fromList->entry(i).WORD, d->entry(i).WORD);
    EXPECT_EQ(fromList->entry(i).FLAGS, d->entry(i).FLAGS);
    EXPECT_EQ(fromList->entry(i).UPPERWORD, d->entry(i).UPPERWORD);
    EXPECT_EQ(fromList->entry(i).TRANSLATION, "");
  }
  // SAVE without a name writes back to the file LOAD read, in the format of its extension.
  fromList->add("Zaun", "", "");
  ASSERT_TRUE(fromList->SAVE());
  EXPECT_EQ(list.bytes(), "5\nApfel/Sp\n\xC4pfel\nHaus\nStra\xDF" "e/SN\nZaun");
  // An explicit format wins over the extension.
  DictFile odd("words.txt");
  // The .txt extension selects no format by itself, so this works only because the format is
  // passed in.
  ASSERT_TRUE(d->SAVE(odd.windows, true, ID_DictionaryFormat_Mozilla));
  EXPECT_EQ(odd.bytes(), "4\nApfel/Sp\n\xC4pfel\nHaus\nStra\xDF" "e/SN");
}

TEST(LanguageDictionaryFiles, CountLineIsOnlyAHint) {
  DictFile few("few.zrv-dic"), many("many.zrv-dic"), huge("huge.dic");
  // The count line says 10, but three words follow, so LOAD must take its count from the lines it
  // really reads.
  few.write("Talvor Dictionary File\r\n1.0\r\n10\r\na||A||\r\nb||B||\r\nc||C||\r\n-EOF-\r\n");
  std::string body = "Talvor Dictionary File\r\n1.0\r\n10\r\n";
  // 1500 words exceed both the count line and the 1000 places seen in a small dictionary, so the
  // table must grow while loading. The numbers all have five digits, which keeps the words in
  // ascending order.
  for (int i = 0; i < 1500; ++i) body += "w" + std::to_string(10000 + i) + "||||\r\n";
  many.write(body + "-EOF-\r\n");
  // The number has 20 digits and is too large even for 64 bits, and a slash follows it. Neither
  // may stop the load.
  huge.write("99999999999999999999/x\nb\na");
  cls_LanguageDictionary d;
  ASSERT_TRUE(d.LOAD(few.windows));
  EXPECT_EQ(wordsOf(d), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_TRUE(d.LOAD(many.windows));
  EXPECT_EQ(d.count(), 1500);
  // The third argument keeps the order of the file, so b stays before a.
  ASSERT_TRUE(d.LOAD(huge.windows, true, true));
  EXPECT_EQ(wordsOf(d), (std::vector<std::string>{"b", "a"}));
}

TEST(LanguageDictionaryFiles, WordListLineEndsAndOrder) {
  DictFile crlf("crlf.dic"), unsorted("unsorted.dic");
  crlf.write("2\r\nApfel/AB\r\nBirne\r\n");
  unsorted.write("4\nzebra\nApfel/X\n\xC4pfel\nBirne\n");
  cls_LanguageDictionary d;
  ASSERT_TRUE(d.LOAD(crlf.windows));
  // Lines of a word list end at the line feed alone, so the CR stays as part of the last field:
  // the flags if there are any, otherwise the word.
  EXPECT_EQ(d.FLAGS(1), "AB\r");
  EXPECT_EQ(d.WORD(2), "Birne\r");

  ASSERT_TRUE(d.LOAD(unsorted.windows));
  EXPECT_EQ(wordsOf(d), (std::vector<std::string>{"Apfel", "\xC4pfel", "Birne", "zebra"}));
  // Apfel was the second line of the file, so its flags must have moved with it during sorting.
  EXPECT_EQ(d.FLAGS(1), "X");
  // Sorting on load leaves the content different from the file, which counts as a change. Loaded
  // in file order, as below, it stays unchanged.
  EXPECT_TRUE(d.CHANGED);
  ASSERT_TRUE(d.LOAD(unsorted.windows, true, true));
  EXPECT_EQ(wordsOf(d), (std::vector<std::string>{"zebra", "Apfel", "\xC4pfel", "Birne"}));
  EXPECT_FALSE(d.CHANGED);
}

TEST(LanguageDictionaryFiles, FailuresLeaveTheDictionaryAsItWas) {
  DictFile wrong("wrong.zrv-dic"), cut("cut.zrv-dic"), good("good.dic"), other("other.txt"), missing("missing.dic");
  wrong.write("Talvor Dictionary\r\n1.0\r\n0\r\n-EOF-\r\n");
  cut.write("Talvor Dictionary File\r\n1.0\r\n2\r\na||A||\r\nb|B\r\n-EOF-\r\n");
  good.write("1\nkeep");
  other.write("1\nx");
  auto d = make<cls_LanguageDictionary>();
  ASSERT_TRUE(d->LOAD(good.windows));
  // Set by hand so that a failed load that cleared the mark would be noticed below.
  d->CHANGED = true;

  const std::string load = "DICTIONARY.LOAD";
  expectDictError([&] { d->LOAD(wrong.windows); }, load, "Could not load file: Wrong file format!");
  expectDictError([&] { d->LOAD(cut.windows); }, load, "Could not load file: Damaged word in line 5");
  expectDictError([&] { d->LOAD(other.windows); }, load, "Could not load file: Could not recognize file format!");
  // A format number that is not known fails at once; LOAD does not fall back on the .dic
  // extension, which would have worked.
  expectDictError([&] { d->LOAD(good.windows, true, false, 5); }, load,
                  "Could not load file: Could not recognize file format!");
  // With the second argument false, the same failures, and a file that does not exist, return
  // false instead of raising an error.
  for (const DictFile* f : {&wrong, &cut, &other, &missing}) EXPECT_FALSE(d->LOAD(f->windows, false));
  // The first word of the damaged file could be read, yet it must not appear here: a load takes
  // effect as a whole or not at all.
  EXPECT_EQ(wordsOf(*d), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(d->FILENAME, good.windows);
  EXPECT_TRUE(d->CHANGED);

  const std::string save = "DICTIONARY.SAVE";
  auto fresh = make<cls_LanguageDictionary>();
  // This dictionary was never loaded, so it has no file name to fall back on.
  expectDictError([&] { fresh->SAVE(); }, save, "Could not save file: No filename specified");
  expectDictError([&] { fresh->SAVE(other.windows); }, save, "Could not save file: Could not recognize file format!");
  EXPECT_FALSE(fresh->SAVE("", false));

  // Fields that would load shifted are refused, and the old file stays.
  const std::string before = good.bytes();
  auto bar = dictOf({"a|b"});
  // In the own format the bar separates fields, so "a|b" would come back as the word a with the
  // flags b.
  EXPECT_FALSE(bar->SAVE(good.windows, false, ID_DictionaryFormat_Talvor));
  auto slash = dictOf({"a/b"});
  expectDictError([&] { slash->SAVE(good.windows); }, save, "Could not save file: Word 1 holds a \"/\" or line feed");
  auto lf = dictOf({"ok"});
  // A line feed in a translation would split the entry over two lines, so the other fields are
  // checked as well as the word.
  lf->add("x", "", "two\nlines");
  EXPECT_FALSE(lf->SAVE(good.windows, false, ID_DictionaryFormat_Talvor));
  // The refusals must come before the target is touched, or the earlier content would be gone.
  EXPECT_EQ(good.bytes(), before);
  EXPECT_TRUE(slash->SAVE(wrong.windows));  // the own format keeps a "/"
}

// Debian's German spell-checker list (hunspell-de-de), in 1252 without its tab-led comment lines:
// a large real list whose byte order is not the dictionary's order.
TEST(LanguageDictionaryFiles, GermanSpellCheckerListLoadsSortsAndRoundTrips) {
  std::ifstream in("/usr/share/hunspell/de_DE.dic", std::ios::binary);
  if (!in) GTEST_SKIP() << "hunspell-de-de is not installed";
  std::string text, line;
  // Each kept line gets its line feed back, so the text ends in one even if the last line of the
  // source did not.
  while (std::getline(in, line))
    if (line.empty() || line[0] != '\t') text += line + "\n";
  text = fromUtf8(text);
  DictFile source("de_DE.dic"), own("de_DE.zrv-dic"), own2("de_DE-2.zrv-dic"), list("de_DE-2.dic");
  source.write(text);
  // The first line holds the count and is not a word, hence one less than the number of line
  // feeds.
  const auto lines = std::count(text.begin(), text.end(), '\n') - 1;

  cls_LanguageDictionary d;
  ASSERT_TRUE(d.LOAD(source.windows));
  EXPECT_EQ(d.count(), lines);
  EXPECT_TRUE(d.CHANGED);  // the file is in another order
  EXPECT_TRUE(d.SORTED(false));
  // Compares neighbours directly because SORTED(false) accepts a pair in code-unit order without
  // asking the character order.
  for (int32_t i = 2; i <= d.count(); ++i) ASSERT_LE(d.COMPARE(d.WORD(i - 1), d.WORD(i)), 0) << i;

  ASSERT_TRUE(d.SAVE(own.windows));
  cls_LanguageDictionary back;
  ASSERT_TRUE(back.LOAD(own.windows));
  EXPECT_FALSE(back.CHANGED);
  ASSERT_TRUE(back.SAVE(own2.windows));
  // The second save was made from the reloaded dictionary, so equal bytes show that loading lost
  // or altered nothing that the format stores.
  EXPECT_EQ(own2.bytes(), own.bytes());

  ASSERT_TRUE(d.SAVE(list.windows));
  cls_LanguageDictionary fromList;
  // The file order is kept, so the positions can be compared one by one, without relying on
  // another sort to arrange equal words the same way.
  ASSERT_TRUE(fromList.LOAD(list.windows, true, true));
  ASSERT_EQ(fromList.count(), d.count());
  for (int32_t i = 1; i <= d.count(); ++i) {
    ASSERT_EQ(fromList.WORD(i), d.WORD(i)) << i;
    ASSERT_EQ(fromList.FLAGS(i), d.FLAGS(i)) << i;
  }
}

}  // namespace
}  // namespace zrv::stavik
