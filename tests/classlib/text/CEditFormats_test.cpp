// The code editor's formats and style sets: the template's lookups through both lists, the
// surface a format is applied to and read from by member name, stored and packed forms, deep
// copies, style files of every version, and LOAD on damaged or foreign input.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "classlib/pim/cls_PIMCollections.h"
#include "classlib/text/cls_CEditStyle.h"
#include "platform/Dispatch.h"
#include "tests/support/Helpers.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {

// A drawing surface that logs every property set, in order.
class cls_RecordingSurface : public Object {
  ZRV_OBJECT(cls_RecordingSurface)
 public:
  // Setters append here in call order, so comparing the whole vector checks the values, their
  // order and the absence of extra sets at once. The getters add nothing.
  std::vector<std::string> log;
  // These starting values all differ from those of a new format (empty font, -1 for both colours,
  // False, size 0), so a field that READ skipped would show up as a mismatch.
  std::string font = "Arial";
  int32_t fore = 1;
  int32_t fill = 2;
  bool bold = true;
  bool underline = true;
  bool italic = true;
  double size = 12;
  std::string getFont() { return font; }
  // The comma operator stores the value first and then adds the log entry. The other setters of
  // this class work the same way, with a bool logged as 1 or 0.
  void letFont(const std::string& v) { font = v, log.push_back("FONTNAME=" + v); }
  int32_t getFore() { return fore; }
  void letFore(int32_t v) { fore = v, log.push_back("ForeColor=" + std::to_string(v)); }
  int32_t getFill() { return fill; }
  void letFill(int32_t v) { fill = v, log.push_back("FillColor=" + std::to_string(v)); }
  bool getBold() { return bold; }
  void letBold(bool v) { bold = v, log.push_back(std::string("FONTBOLD=") + (v ? "1" : "0")); }
  bool getUnderline() { return underline; }
  void letUnderline(bool v) { underline = v, log.push_back(std::string("FONTUNDERLINE=") + (v ? "1" : "0")); }
  bool getItalic() { return italic; }
  void letItalic(bool v) { italic = v, log.push_back(std::string("FONTITALIC=") + (v ? "1" : "0")); }
  double getSize() { return size; }
  // The cast drops the fraction, so 9.0 is logged as "9" and not as "9.000000".
  void letSize(double v) { size = v, log.push_back("FONTSIZE=" + std::to_string(static_cast<int>(v))); }
};

// A surface with a font name and nothing else.
class cls_FontOnlySurface : public Object {
  ZRV_OBJECT(cls_FontOnlySurface)
 public:
  std::string font;
  std::string getFont() { return font; }
  void letFont(const std::string& v) { font = v; }
};

ZRV_CLASS(cls_RecordingSurface, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_RecordingSurface;
  // A format reaches these members by name at run time, so a name left out here would surface as
  // error 438 during a test and not at compile time.
  c.prop("FONTNAME", &C::getFont, &C::letFont);
  c.prop("ForeColor", &C::getFore, &C::letFore);
  c.prop("FillColor", &C::getFill, &C::letFill);
  c.prop("FONTBOLD", &C::getBold, &C::letBold);
  c.prop("FONTUNDERLINE", &C::getUnderline, &C::letUnderline);
  c.prop("FONTITALIC", &C::getItalic, &C::letItalic);
  c.prop("FONTSIZE", &C::getSize, &C::letSize);
}
ZRV_CLASS(cls_FontOnlySurface, kLibrary, ClassKind::NotCreatable, "") {
  // With FONTNAME the sole member registered, READ and APPLY get past the font and then fail at
  // the next member they touch.
  c.prop("FONTNAME", &cls_FontOnlySurface::getFont, &cls_FontOnlySurface::letFont);
}

namespace {

// Taking the text by value gives letPACKAGE a string of its own, so a caller can pass the
// temporary that PACKAGE() returns and a caller's own string stays as it was.
void setPackage(const Ref<tmp_Data>& o, std::string package) { o->DATA()->letPACKAGE(package); }

// Keeps apart values that plain text would blur: an Empty value gives Empty, an empty string gives
// two quotes, the string 5 is quoted and the number 5 is not.
std::string shownItem(const Variant& v) {
  if (v.isEmpty()) return "Empty";
  if (v.isString()) return "\"" + v.toString() + "\"";
  return v.toString();
}

// Runs the object's own STORE into memory and lists the items it wrote. Two objects with equal
// lists have the same stored state, which is how the tests below compare them.
std::vector<std::string> storedItems(const Ref<tmp_Data>& o) {
  auto s = make<test::MemoryStream>();
  o->DATA()->STORE(s);
  std::vector<std::string> out;
  for (const Variant& v : s->items) out.push_back(shownItem(v));
  return out;
}

// In a format, an empty font, a colour of -1 and a size of 0 or less mean "leave the surface as it
// is". Colour 0 is black and is set. The three emphasis flags have no such neutral value, so they
// are written even when False.
TEST(CEditFormats, ApplySetsOnlyWhatTheFormatSaysAndEmphasisAlways) {
  struct Case {
    const char* what;
    std::string font;
    int32_t color, back;
    double size;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"new format", "", -1, -1, 0, {"FONTBOLD=0", "FONTUNDERLINE=0", "FONTITALIC=0"}},
      {"black and negative size", "", 0, -1, -3, {"ForeColor=0", "FONTBOLD=0", "FONTUNDERLINE=0", "FONTITALIC=0"}},
      {"everything",
       "Mono",
       255,
       7,
       9,
       {"FONTNAME=Mono", "ForeColor=255", "FillColor=7", "FONTBOLD=0", "FONTUNDERLINE=0", "FONTITALIC=0",
        "FONTSIZE=9"}},
  };
  for (const Case& c : cases) {
    auto f = make<cls_CEditFormat>();
    f->FONT = c.font;
    f->COLOR = c.color;
    f->BACKCOLOR = c.back;
    f->SIZE = c.size;
    // A fresh surface per case starts with an empty log, so entries of an earlier case cannot leak
    // into the comparison.
    auto surface = make<cls_RecordingSurface>();
    f->APPLY(surface);
    EXPECT_EQ(surface->log, c.log) << c.what;
  }
  // The default format of a new list: Fixedsys, white, size 8, the fill colour left.
  auto surface = make<cls_RecordingSurface>();
  // The list is a temporary that lives until the end of this statement, long enough for its format
  // to be applied. The lower-case name finds the entry stored as DEFAULT.
  make<cls_CEditFormats>()->ITEM(Variant("default"))->APPLY(surface);
  EXPECT_EQ(surface->log, (std::vector<std::string>{"FONTNAME=Fixedsys", "ForeColor=16777215", "FONTBOLD=0",
                                                    "FONTUNDERLINE=0", "FONTITALIC=0", "FONTSIZE=8"}));
}

TEST(CEditFormats, ReadTakesTheSurfaceAndAMissingMemberFailsAfterTheOnesBefore) {
  auto surface = make<cls_RecordingSurface>();
  auto f = make<cls_CEditFormat>();
  f->READ(surface);
  EXPECT_EQ(f->FONT, "Arial");
  EXPECT_EQ(f->COLOR, 1);
  EXPECT_EQ(f->BACKCOLOR, 2);
  EXPECT_TRUE(f->BOLD && f->UNDERLINE && f->ITALIC);
  EXPECT_EQ(f->SIZE, 12);

  auto fontOnly = make<cls_FontOnlySurface>();
  fontOnly->font = "Serif";
  auto g = make<cls_CEditFormat>();
  // READ copies the font first and then fails on the missing ForeColor. What was read before
  // stays: FONT is already "Serif" while COLOR still holds its initial -1.
  EXPECT_EQ(test::errorOf([&] { g->READ(fontOnly); }), 438);
  EXPECT_EQ(g->FONT, "Serif");
  EXPECT_EQ(g->COLOR, -1);
  g->FONT = "Set";
  // With COLOR left at -1 the colour step would be skipped and the failure would come later, at
  // the emphasis. A real colour makes APPLY stop right after the font, which stays set on the
  // surface.
  g->COLOR = 3;
  EXPECT_EQ(test::errorOf([&] { g->APPLY(fontOnly); }), 438);
  EXPECT_EQ(fontOnly->font, "Set");
  // Late-bound, as the renderer reaches it.
  auto h = make<cls_CEditFormat>();
  h->FONT = "Late";
  dispatch::invoke(h, "APPLY", ObjectRef(surface));
  EXPECT_EQ(surface->font, "Late");
}

TEST(CEditFormats, TemplateLookupsInOneTable) {
  // Each case builds a list of five entries named by letters and asks one thing.
  auto five = [] {
    auto l = make<cls_PIMTasks>();
    // Identifier and NAME are the same letter, so the string built by names() shows which entry
    // sits at which position.
    for (const char* k : {"A", "B", "C", "D", "E"}) l->CREATE(Variant(k))->NAME = k;
    return l;
  };
  auto names = [](const Ref<cls_PIMTasks>& l) {
    std::string s;
    for (int32_t i = 1; i <= l->count(); ++i) s += l->ITEM(Variant(i))->NAME;
    return s;
  };
  auto l = five();
  // REMOVE fills the gap with the last entry instead of moving the rest up: taking position 2 out
  // of ABCDE puts E there and gives AECD. Positions held across a REMOVE may therefore point to
  // another entry.
  EXPECT_TRUE(l->REMOVE(Variant(2), true));
  EXPECT_EQ(names(l), "AECD");
  l = five();
  EXPECT_TRUE(l->REMOVE(Variant("a")));
  EXPECT_EQ(names(l), "EBCD");
  l = five();
  struct Find {
    Variant id;
    bool force;
    const char* found;  // "" for nothing
  };
  // With force set, the id is taken as a position. Text gives its leading number, so "2abc" is 2
  // and "abc" finds nothing; halves round to the even number, so "2.5" is 2 but "3.5" is 4.
  // Positions outside 1 to 5 find nothing. Without force, the id is matched as an identifier,
  // ignoring case and outer blanks.
  const Find finds[] = {
      {Variant("2abc"), true, "B"},  {Variant("2"), true, "B"},    {Variant(2), true, "B"},
      {Variant("abc"), true, ""},    {Variant(0), true, ""},       {Variant(-1), true, ""},
      {Variant(6), true, ""},        {Variant(" c "), false, "C"}, {Variant("2.5"), true, "B"},
      {Variant("3.5"), true, "D"},   {Variant("d"), false, "D"},
  };
  for (const Find& f : finds) {
    auto e = l->ITEM(f.id, f.force);
    // A failed lookup returns an empty reference, which must be tested before NAME is read.
    EXPECT_EQ(e ? e->NAME : std::string(), f.found) << f.id.toString();
  }
  // EXISTS asks for an identifier, so position 1 being filled does not count.
  EXPECT_FALSE(l->EXISTS(Variant(1)));
  // Duplicates: the first is found and removed first.
  auto d = make<cls_PIMTasks>();
  d->CREATE(Variant("A"))->NAME = "1";
  d->CREATE(Variant("B"))->NAME = "2";
  d->CREATE(Variant("A"))->NAME = "3";
  EXPECT_EQ(d->ITEM(Variant("a"), false)->NAME, "1");
  // The first A leaves and the last entry, named 3, moves into position 1. The second REMOVE takes
  // that one, and the third finds no A and returns False.
  EXPECT_TRUE(d->REMOVE(Variant("A")));
  EXPECT_EQ(d->ITEM(Variant(1))->NAME, "3");
  EXPECT_TRUE(d->REMOVE(Variant("A")));
  EXPECT_FALSE(d->REMOVE(Variant("A")));
  // Numbers match numbers only.
  auto n = make<cls_PIMTasks>();
  n->CREATE(Variant(int32_t{7}));
  EXPECT_TRUE(n->EXISTS(Variant(int32_t{7})));
  EXPECT_TRUE(n->EXISTS(Variant(7.0)));
  EXPECT_FALSE(n->EXISTS(Variant("7")));
  // ITEM's default per class: the formats look for an identifier first, the style sets and the
  // PIM lists take a position.
  auto formats = make<cls_CEditFormats>();
  // DEFAULT already holds position 1, so the entry called "2" is also at position 2 and both
  // lookups below reach the same object.
  formats->CREATE("2");
  EXPECT_EQ(dispatch::invoke(formats, "ITEM", Variant("2")).objectRef(),
            formats->ITEM(Variant(2), true));
  auto styles = make<cls_CEditStyles>();
  styles->CREATE(Variant("2"));
  styles->CREATE(Variant("x"));
  // No style is called "3", so only reading the text as a position leads to "x", which is third
  // after the initial style and "2".
  EXPECT_EQ(dispatch::invoke(styles, "ITEM", Variant("3")).objectRef(),
            styles->ITEM(Variant(3)));
  EXPECT_EQ(styles->ITEM(Variant("x"), false), styles->ITEM(Variant(3)));
  EXPECT_EQ(styles->ITEM(Variant(1))->FORMAT, "DEFAULT");
}

TEST(CEditFormats, NewIdentifiersAndTheDefaultEntry) {
  auto f = make<cls_CEditFormats>();
  EXPECT_EQ(f->count(), 1);
  EXPECT_EQ(f->ITEM(Variant(" Default ")), f->ITEM(Variant(1)));
  EXPECT_EQ(f->CREATE()->ID(), "ID1");
  EXPECT_EQ(f->CREATE()->ID(), "ID2");
  // After an explicit id3 the next generated identifier is ID4. An ID3 would clash with id3, as
  // lookups ignore case.
  f->CREATE("id3");
  EXPECT_EQ(f->CREATE()->ID(), "ID4");
  // CREATE accepts an identifier that is already taken and adds a second entry, but a lookup by
  // that name still gives the first one.
  auto second = f->CREATE("DEFAULT");
  EXPECT_NE(f->ITEM(Variant("DEFAULT")), second);
  // Clearing removes the DEFAULT entry too and does not put it back, so code that relies on it
  // must create it again.
  f->DATABASE()->CLEAR();
  EXPECT_EQ(f->count(), 0);
  EXPECT_FALSE(f->EXISTS(Variant("DEFAULT")));
}

TEST(CEditFormats, StoredFormsOfANewFormatAndANewStyleSet) {
  EXPECT_EQ(storedItems(make<cls_CEditFormat>()),
            (std::vector<std::string>{"\"1.0\"", "Empty", "\"\"", "-1", "-1", "False", "False", "False", "0"}));
  // Stored items carry no field names, so meaning rests on position alone. Blocks open with a
  // version and an identifier; lists then give their entry count before the entries. The style's
  // own identifier is Empty, and the "DEFAULT" after it is its FORMAT.
  const std::vector<std::string> set = {
      "\"1.2\"", "Empty", "\"\"", "\"\"", "\"\"", "\"\"", "True", "True", "4", "4",
      // formats block with its DEFAULT format
      "\"1.0\"", "Empty", "1", "\"1.0\"", "\"DEFAULT\"", "\"Fixedsys\"", "16777215", "-1", "False", "False", "False",
      "8",
      // an empty extensions block
      "\"1.1\"", "Empty", "1", "0",
      // one style and its empty code list
      "1", "\"1.0\"", "Empty", "\"DEFAULT\"", "\"\"", "0", "False", "False", "\"1.1\"", "Empty", "1", "0"};
  EXPECT_EQ(storedItems(make<cls_CEditStyles>()), set);
}

TEST(CEditFormats, CopiesAreDeep) {
  auto a = make<cls_CEditStyles>();
  a->ITEM(Variant(1))->CODE()->add("if");
  a->EXTENSIONS()->add("bas");
  a->FORMATS()->ITEM(Variant(1))->FONT = "A";
  auto b = make<cls_CEditStyles>();
  // The changes to b that follow touch a code list, the extensions and a format. If COPY shared
  // any of these nested objects, the change would show up in a.
  b->DATA()->COPY(a);
  b->ITEM(Variant(1))->CODE()->add("else");
  b->EXTENSIONS()->add("cls");
  b->FORMATS()->ITEM(Variant(1))->FONT = "B";
  EXPECT_EQ(a->ITEM(Variant(1))->CODE()->count(), 1);
  EXPECT_EQ(a->EXTENSIONS()->count(), 1);
  EXPECT_EQ(a->FORMATS()->ITEM(Variant(1))->FONT, "A");
  EXPECT_EQ(test::errorOf([&] { a->DATA()->COPY(make<cls_CEditFormats>()); }), err::TypeMismatch);
}

// A style file of an older version as a helper writes it.
void writeStyleFile(const std::string& file, const std::string& version) {
  auto f = make<cls_File>();
  f->OPENURL(file, 2);
  // The order is fixed by the reader: the tests find "set" again as the identifier and "Lang" as
  // NAME.
  std::vector<Variant> items = {Variant(version), Variant("set"), Variant("desc"), Variant("ext"), Variant("Lang"),
                                Variant("me")};
  if (version == "1.2") {
    // These values differ from a new set's True, True, 4 and 4, so a reader that ignored them
    // would be noticed.
    for (Variant v : {Variant(false), Variant(false), Variant(int32_t{8}), Variant(int32_t{2})}) items.push_back(v);
  }
  f->STORE(items);
  auto formats = make<cls_CEditFormats>();
  formats->ITEM(Variant(1))->FONT = "Courier";
  formats->DATA()->STORE(f);
  // This compares text character by character, which orders 1.0, 1.1 and 1.2 correctly. A version
  // such as "1.10" would sort before "1.2".
  if (version >= "1.1") {
    auto ext = make<cls_Collection>();
    ext->add("vb");
    ext->DATA()->STORE(f);
  }
  // The count goes ahead of the styles and must equal the number of styles the loop writes.
  Variant n(int32_t{2});
  f->STORE(ParamArray(&n, 1));
  for (const char* fmt : {"DEFAULT", "KEY"}) {
    auto style = make<cls_CEditStyle>();
    style->FORMAT = fmt;
    style->CODE()->add("Dim");
    style->DATA()->STORE(f);
  }
  f->CLOSEURL();
}

TEST(CEditFormats, StyleFilesOfEveryVersionAreRead) {
  test::TempFolder dir;
  for (const char* version : {"1.0", "1.1", "1.2"}) {
    const std::string file = dir.file(std::string("style") + version);
    writeStyleFile(file, version);
    auto s = make<cls_CEditStyles>();
    ASSERT_TRUE(s->LOAD(file)) << version;
    EXPECT_EQ(s->NAME, "Lang");
    EXPECT_EQ(s->DATA()->ID().toString(), "set");
    EXPECT_EQ(s->FORMATS()->ITEM(Variant(1))->FONT, "Courier");
    // The std::string makes this a comparison of contents; two plain literals would compare as
    // pointers.
    EXPECT_EQ(s->EXTENSIONS()->count(), std::string(version) >= "1.1" ? 1 : 0) << version;
    EXPECT_EQ(s->TABWIDTH, std::string(version) == "1.2" ? 8 : 4) << version;
    EXPECT_EQ(s->CASESENSITIVE, std::string(version) != "1.2") << version;
    // A new set already has one style, so a count of 2 and not 3 shows that LOAD replaces the list
    // instead of adding to it.
    ASSERT_EQ(s->count(), 2);
    EXPECT_EQ(s->ITEM(Variant(2))->FORMAT, "KEY");
    EXPECT_EQ(s->ITEM(Variant(2))->CODE()->ITEM(1), "Dim");
  }
}

// The fields an older file lacks keep the values the set had before the LOAD.
TEST(CEditFormats, OlderStyleFilesKeepTheFieldsTheyLack) {
  test::TempFolder dir;
  for (const char* version : {"1.0", "1.1", "1.2"}) {
    SCOPED_TRACE(version);
    const std::string file = dir.file(std::string("style") + version);
    writeStyleFile(file, version);
    auto s = make<cls_CEditStyles>();
    s->CASESENSITIVE = false;
    s->REALTABS = false;
    // 7 and 3 match neither a new set's 4 and 4 nor the file's 8 and 2, so the checks can tell a
    // kept value from a reset or a loaded one.
    s->TABWIDTH = 7;
    s->SHIFTWIDTH = 3;
    s->EXTENSIONS()->add("mine");
    s->EXTENSIONS()->add("too");
    ASSERT_TRUE(s->LOAD(file));
    const bool v12 = std::string(version) == "1.2";
    EXPECT_FALSE(s->CASESENSITIVE);  // False in the 1.2 file as well
    EXPECT_FALSE(s->REALTABS);
    EXPECT_EQ(s->TABWIDTH, v12 ? 8 : 7);
    EXPECT_EQ(s->SHIFTWIDTH, v12 ? 2 : 3);
    // Extensions are replaced as a whole, not merged: a 1.1 or 1.2 file leaves just "vb", while a
    // 1.0 file has no such block and both earlier entries stay.
    ASSERT_EQ(s->EXTENSIONS()->count(), std::string(version) >= "1.1" ? 1 : 2);
    EXPECT_EQ(s->EXTENSIONS()->ITEM(1), std::string(version) >= "1.1" ? "vb" : "mine");
    EXPECT_EQ(s->NAME, "Lang");
    EXPECT_EQ(s->FORMATS()->ITEM(Variant(1))->FONT, "Courier");
    EXPECT_EQ(s->count(), 2);
  }
}

TEST(CEditFormats, SaveLoadAndPackRoundTripsAndFailures) {
  test::TempFolder dir;
  auto s = make<cls_CEditStyles>();
  s->NAME = "Basic";
  s->TABWIDTH = 2;
  s->REALTABS = false;
  // A numeric identifier lets the round trip check the type too: a file that gave back text would
  // list it in quotes and differ from the original.
  s->DATA()->letID(Variant(int32_t{5}));
  auto st = s->CREATE(Variant("kw"));
  st->CODE()->add("Sub");
  st->DURATION = ID_StyleDura_EndCodeOrLineEnd;
  st->CODEEND = "End Sub";
  s->FORMATS()->CREATE("kw")->BOLD = true;
  s->EXTENSIONS()->add("bas");
  for (const std::string pw : {"", "pw"}) {
    // The whole set, its formats list, a single style and a single format are saved one after
    // another under the same file name, so SAVE must also replace an existing file of another
    // class.
    for (Ref<tmp_Data> o : {Ref<tmp_Data>(s), Ref<tmp_Data>(s->FORMATS()), Ref<tmp_Data>(st),
                            Ref<tmp_Data>(s->FORMATS()->ITEM(Variant(2)))}) {
      const std::string file = dir.file("x.dat");
      ASSERT_TRUE(o->DATA()->SAVE(file, pw));
      // SPAWN supplies the object to load into, so the loop needs no knowledge of the concrete
      // class behind the tmp_Data reference.
      auto back = o->DATA()->SPAWN();
      ASSERT_TRUE(back->DATA()->LOAD(file, pw));
      EXPECT_EQ(storedItems(back), storedItems(o));
    }
  }
  // Through the package: the same content, the identifier as text.
  auto p = make<cls_CEditStyles>();
  setPackage(p, s->DATA()->PACKAGE());
  EXPECT_EQ(p->DATA()->ID().toString(), "5");
  EXPECT_EQ(p->count(), 2);
  EXPECT_EQ(p->ITEM(Variant(2))->CODEEND, "End Sub");
  EXPECT_EQ(p->ITEM(Variant(2))->CODE()->ITEM(1), "Sub");
  EXPECT_TRUE(p->FORMATS()->ITEM(Variant("kw"))->BOLD);
  EXPECT_FALSE(p->REALTABS);
  EXPECT_EQ(p->EXTENSIONS()->ITEM(1), "bas");

  ASSERT_TRUE(s->SAVE(dir.file("s.dat"), "right"));
  auto target = make<cls_CEditStyles>();
  target->NAME = "mine";
  // This snapshot covers the nested lists as well, so the later comparisons show that a failed
  // LOAD or a refused package leaves no partial change.
  const auto before = storedItems(target);
  EXPECT_FALSE(target->LOAD(dir.file("s.dat"), "wrong"));
  EXPECT_FALSE(target->LOAD(dir.file("missing.dat")));
  EXPECT_EQ(storedItems(target), before);
  // A package of another list's entries is refused.
  auto tasks = make<cls_PIMTasks>();
  tasks->CREATE();
  std::string pkgTasks = tasks->DATA()->PACKAGE();
  std::vector<Variant> tv(2);
  // The references point into tv, so unpack writes its parts there; tv must keep its size and stay
  // alive while refs is in use.
  std::vector<Variant> refs = {Variant::ref(tv[0]), Variant::ref(tv[1])};
  mdl_package::unpack(pkgTasks, refs);
  // The outer package is well formed and only its second part holds foreign entries, so the
  // refusal has to come from checking the content. Not even the new identifier "id" may reach the
  // target.
  const std::string styleWithTasks = mdl_package::pack(std::vector<Variant>{Variant("id"), tv[1]});
  EXPECT_EQ(test::errorOf([&] { setPackage(target, styleWithTasks); }), err::TypeMismatch);
  EXPECT_EQ(storedItems(target), before);
}

}  // namespace
}  // namespace zrv::stavik
