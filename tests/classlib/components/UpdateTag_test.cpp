// The update tag: its defaults and cleared values, the version text both ways, the comparison,
// the stored record of every version, the package, both XML forms and their setter, and the core's
// description of itself as a tag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "tests/support/MemoryStream.h"

namespace zrv::stavik {
namespace {

// Checks the update tag in memory, without files or network. Most tests start from one filled
// sample, pass it through a text, a record or a package into a second tag and compare the two
// field by field; the others run tables of small inputs whose rows each stand for one rule. The id
// is checked apart from the fields because it is generated anew for each tag. Dates come from a
// small helper that dereferences its result unchecked, so it must be given real calendar dates.
Date tagDateAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  datetime::Parts p;
  p.year = y;
  p.month = mo;
  p.day = d;
  p.hour = h;
  p.minute = mi;
  p.second = s;
  return *datetime::fromParts(p);
}

// Each field differs from the value a new tag has, so one that is lost on the way shows up as an
// empty text or a zero.
Ref<cls_AppUpdateTag> filledTag() {
  auto t = make<cls_AppUpdateTag>();
  t->letID("ID={fixed};");
  t->NAME = "Viewer";
  t->MAJOR = 2;
  t->MINOR = 1;
  t->REVISION = 3;
  t->BUILD = 77;
  t->DATETIME = tagDateAt(2003, 4, 5, 6, 7, 8);
  t->SIZE = 4096;
  t->UPDATEURL = "http://u/";
  t->DOWNLOADURL = "http://d/v.exe";
  t->TAGURL = "http://t/v.xml";
  t->NEEDCORE = 120;
  t->NEEDINTERFACE = 9;
  t->DESCRIPTION = "desc";
  t->TEXT = "legal";
  t->ICON = "v.ico";
  t->FILENAME = "v.exe";
  t->Source = "C:\\src";
  t->PACKED = true;
  t->SIZEPACKED = 2000;
  t->CRC = 65256;
  t->USERNAME = "user";
  t->PASSWORD = "secret";
  t->RELATEDEXE = "re";
  t->RELATEDXML = "rx";
  t->BUILDTERM = "bt";
  t->RELATEDPACKAGE = "rp";
  t->RELATEDINTERFACE = "ri";
  return t;
}

// The 27 fields as texts, for comparing two tags whole.
std::vector<std::string> fieldsOf(cls_AppUpdateTag& t, bool carried = true) {
  // These are 22 fields, and the carried texts bring them to 27. The id is not among them, so the
  // tests compare it separately.
  std::vector<std::string> v = {t.NAME, std::to_string(t.MAJOR), std::to_string(t.MINOR),
                                std::to_string(t.REVISION), std::to_string(t.BUILD),
                                datetime::formatInvariant(t.DATETIME), std::to_string(t.SIZE), t.UPDATEURL,
                                t.DOWNLOADURL, t.TAGURL, std::to_string(t.NEEDCORE),
                                std::to_string(t.NEEDINTERFACE), t.DESCRIPTION, t.TEXT, t.ICON, t.FILENAME, t.Source,
                                t.PACKED ? "1" : "0", std::to_string(t.SIZEPACKED), std::to_string(t.CRC), t.USERNAME,
                                t.PASSWORD};
  // Pass false for the XML forms, which do not hold these five texts.
  if (carried)
    for (auto* s : {&t.RELATEDEXE, &t.RELATEDXML, &t.BUILDTERM, &t.RELATEDPACKAGE, &t.RELATEDINTERFACE})
      v.push_back(*s);
  return v;
}

// The stream lives on the stack of the test, so the shared pointer gets a deleter that does
// nothing. Without it, the last reference would delete a local object. The stream must outlive
// whatever holds the pointer.
std::shared_ptr<tmp_FileIO> borrow(test::MemoryStream& s) { return {&s, [](tmp_FileIO*) {}}; }

TEST(UpdateTag, NewAndClearedValuesWithTheirXmlText) {
  auto t = make<cls_AppUpdateTag>();
  t->letID("ID={a};");
  // This form writes every attribute, even if empty or zero, and leaves numbers without quotes.
  // The date of a new tag is the zero date 1899-12-30, not the 1900-01-01 that CLEAR sets.
  EXPECT_EQ(t->XMLDATA(),
            "<updatetag id=\"ID={a};\" name=\"\" text=\"\" description=\"\" icon=\"\" version=\"\" major=0 minor=0 "
            "revision=0 build=0 date=\"1899-12-30 00:00:00\" size=0 updateurl=\"\" downloadurl=\"\" tagurl=\"\" "
            "needcore=0 needinterface=0 filename=\"\" crc=0 source=\"\" username=\"\" password=\"\" packed=0 "
            "sizepacked=0 />");
  const std::string before = make<cls_AppUpdateTag>()->ID();
  EXPECT_EQ(before.rfind("ID={", 0), 0u);
  EXPECT_EQ(before.substr(before.size() - 2), "};");

  auto f = filledTag();
  f->CLEAR();
  // CLEAR replaces the id too, so a cleared tag is not taken for the one it was.
  EXPECT_NE(f->ID(), "ID={fixed};");
  EXPECT_EQ(f->VERSION(), "1.0");
  EXPECT_EQ(f->BUILD, 1);
  EXPECT_EQ(f->NEEDCORE, make<cls_CoreVersion>()->BUILD());
  EXPECT_EQ(datetime::formatInvariant(f->DATETIME), "1900-01-01 00:00:00");
  EXPECT_TRUE(f->NAME.empty() && f->RELATEDINTERFACE.empty() && f->PASSWORD.empty() && !f->PACKED);

  // The element of a cleared tag carries only what is set.
  f->letID("ID={c};");
  // This form leaves out zero values such as revision and size as well as the cleared date, but
  // minor=0 and the empty name, tagurl, text, description and icon are still written. The order of
  // the attributes differs from XMLDATA as well.
  EXPECT_EQ(f->XML()->XMLDATA(false, false, false),
            "<updatetag id=\"ID={c};\" name=\"\" tagurl=\"\" text=\"\" description=\"\" icon=\"\" version=\"1.0\" "
            "major=1 minor=0 build=1 needcore=" +
                std::to_string(f->NEEDCORE) + " />");
}

TEST(UpdateTag, FilledXmlTextIsByteExact) {
  EXPECT_EQ(filledTag()->XMLDATA(),
            "<updatetag id=\"ID={fixed};\" name=\"Viewer\" text=\"legal\" description=\"desc\" icon=\"v.ico\" "
            "version=\"2.1.3\" major=2 minor=1 revision=3 build=77 date=\"2003-04-05 06:07:08\" size=4096 "
            "updateurl=\"http://u/\" downloadurl=\"http://d/v.exe\" tagurl=\"http://t/v.xml\" needcore=120 "
            "needinterface=9 filename=\"v.exe\" crc=65256 source=\"C:\\src\" username=\"user\" password=\"secret\" "
            "packed=1 sizepacked=2000 />");
}

TEST(UpdateTag, VersionTextBothWays) {
  struct Read { int major, minor, revision; const char* text; };
  // The revision is added only when it is above zero, so -1 gives "2.1" just as 0 does. Three
  // zeros give an empty text, and the build of 99 never shows.
  for (const Read& c : std::vector<Read>{{2, 1, 0, "2.1"}, {2, 1, 3, "2.1.3"}, {0, 0, 5, "0.0.5"}, {0, 7, 0, "0.7"},
                                         {0, 0, 0, ""}, {2, 1, -1, "2.1"}}) {
    auto t = make<cls_AppUpdateTag>();
    t->MAJOR = c.major;
    t->MINOR = c.minor;
    t->REVISION = c.revision;
    t->BUILD = 99;
    EXPECT_EQ(t->VERSION(), c.text);
  }
  struct Set { const char* text; int major, minor, revision; };
  // Missing or unreadable parts become 0 and a fourth part is ignored. A part is read up to its
  // first character that is no digit, so "1b" gives 1 and "x2" gives 0.
  for (const Set& c : std::vector<Set>{{"3", 3, 0, 0}, {"2.5.1.9", 2, 5, 1}, {"2..4", 2, 0, 4}, {"x2.1", 0, 1, 0},
                                       {"2.1b", 2, 1, 0}, {"", 0, 0, 0}, {"-3.2", -3, 2, 0}}) {
    auto t = make<cls_AppUpdateTag>();
    // Starting from 8 proves that each part is written, even one the text lacks: "3" must give 3,
    // 0, 0 and not 3, 8, 8.
    t->MAJOR = t->MINOR = t->REVISION = 8;
    t->BUILD = 42;
    t->letVERSION(c.text);
    EXPECT_EQ(t->MAJOR, c.major) << c.text;
    EXPECT_EQ(t->MINOR, c.minor) << c.text;
    EXPECT_EQ(t->REVISION, c.revision) << c.text;
    EXPECT_EQ(t->BUILD, 42) << c.text;
  }
  EXPECT_THROW(make<cls_AppUpdateTag>()->letVERSION("1.99999999999"), Error);
}

TEST(UpdateTag, CompareTable) {
  struct Side { int major, minor, revision, build; Date date; int size; };
  const Date none{};
  struct Case { Side a, b; int expected; };
  // The result is 1 when the second tag is newer, -1 when the first is, and 0 when neither is.
  // Version parts count as numbers, so 1.10 is newer than 1.2 despite its lower build. Equal
  // versions go on to the build, then to date and size. A size of 0 in the second tag does not
  // count as smaller: 100 against 0 gives 0, while 300 against 200 gives -1.
  const std::vector<Case> cases = {
      {{1, 2, 0, 5, none, 0}, {1, 10, 0, 1, none, 0}, 1},
      {{1, 2, 0, 1, tagDateAt(2001, 3, 1), 0}, {1, 2, 0, 1, tagDateAt(2001, 3, 2), 0}, 1},
      {{1, 2, 0, 1, tagDateAt(2001, 3, 2), 0}, {1, 2, 0, 1, tagDateAt(2001, 3, 1), 0}, -1},
      {{1, 2, 0, 1, tagDateAt(1998, 1, 1), 100}, {1, 2, 0, 1, tagDateAt(2005, 1, 1), 200}, 1},
      {{1, 2, 0, 1, none, 100}, {1, 2, 0, 1, none, 200}, 1},
      {{1, 2, 0, 1, none, 100}, {1, 2, 0, 1, none, 0}, 0},
      {{1, 2, 0, 1, none, 300}, {1, 2, 0, 1, none, 200}, -1},
      {{1, 0, 0, -1, none, 0}, {1, 0, 0, 0, none, 0}, 1},
      {{3, 0, 0, 0, none, 0}, {2, 9, 9, 9, none, 0}, -1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Ref<cls_AppUpdateTag> tags[2];
    for (int k = 0; k < 2; ++k) {
      const Side& s = k == 0 ? cases[i].a : cases[i].b;
      tags[k] = make<cls_AppUpdateTag>();
      tags[k]->MAJOR = s.major;
      tags[k]->MINOR = s.minor;
      tags[k]->REVISION = s.revision;
      tags[k]->BUILD = s.build;
      tags[k]->DATETIME = s.date;
      tags[k]->SIZE = s.size;
    }
    EXPECT_EQ(tags[0]->COMPARE(tags[1]), cases[i].expected) << "case " << i;
  }
  auto x = make<cls_AppUpdateTag>(), y = make<cls_AppUpdateTag>();
  x->CLEAR();
  y->CLEAR();
  // The two cleared tags have different ids and still compare as equal, so the id plays no part.
  EXPECT_EQ(x->COMPARE(y), 0);
}

TEST(UpdateTag, StoredFormOfEveryVersion) {
  auto source = filledTag();
  test::MemoryStream s;
  source->DATA()->STORE(borrow(s));
  // The version text, the id and the 27 fields make 29 items.
  ASSERT_EQ(s.items.size(), 29u);
  EXPECT_EQ(s.items[0].toString(), "1.4");
  // STORE leaves the stream behind its last item, and READ has to begin at the version text.
  s.rewind();
  auto back = make<cls_AppUpdateTag>();
  back->CLEAR();
  back->DATA()->READ(borrow(s));
  EXPECT_EQ(back->ID(), "ID={fixed};");
  EXPECT_EQ(fieldsOf(*back), fieldsOf(*source));

  // Each version text reads its own set of records; the rest keeps the reader's values.
  struct Case { const char* version; size_t records; };
  // Later versions add records at the end, so a reader can stop early. The text "1.10" reads as
  // much as "1.1", while an unknown one such as "1.5" or "1.40" has just its version text
  // consumed.
  for (const Case& c : std::vector<Case>{{"1.0", 17}, {"1.1", 22}, {"1.2", 24}, {"1.3", 28}, {"1.4", 29},
                                         {"1.10", 22}, {"1.40", 1}, {"2.0", 1}, {"1.5", 1}, {"0.9", 1}}) {
    test::MemoryStream t;
    // The items are always the full set of 29 with a changed version text. Records beyond those of
    // that version must be left unread.
    t.items = s.items;
    t.items[0] = Variant(c.version);
    t.rewind();
    auto reader = make<cls_AppUpdateTag>();
    reader->letID("ID={reader};");
    reader->RELATEDINTERFACE = "kept";
    reader->PASSWORD = "kept";
    reader->FILENAME = "kept";
    reader->NAME = "kept";
    reader->DATA()->READ(borrow(t));
    // The position counts the items taken, which shows an item too many even where no field would
    // reveal it.
    EXPECT_EQ(t.pos, c.records) << c.version;
    EXPECT_EQ(reader->NAME, c.records >= 17 ? "Viewer" : "kept") << c.version;
    EXPECT_EQ(reader->FILENAME, c.records >= 22 ? "v.exe" : "kept") << c.version;
    EXPECT_EQ(reader->PASSWORD, c.records >= 24 ? "secret" : "kept") << c.version;
    // This field is the last item and came with 1.4. At 1.3, with 28 records, the reader keeps its
    // own value.
    EXPECT_EQ(reader->RELATEDINTERFACE, c.records >= 29 ? "ri" : "kept") << c.version;
    EXPECT_EQ(reader->ID(), c.records > 1 ? "ID={fixed};" : "ID={reader};") << c.version;
  }
}

TEST(UpdateTag, PackageAndCopyCarryEverything) {
  auto source = filledTag();
  auto back = make<cls_AppUpdateTag>();
  std::string package = source->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->ID(), "ID={fixed};");
  EXPECT_EQ(fieldsOf(*back), fieldsOf(*source));

  auto copy = make<cls_AppUpdateTag>();
  copy->DATA()->COPY(source);
  // COPY takes over the id as well, so a copy cannot be told from its source by it.
  EXPECT_EQ(copy->ID(), source->ID());
  EXPECT_EQ(fieldsOf(*copy), fieldsOf(*source));
}

TEST(UpdateTag, XmlFormsRoundTripThroughTheSetter) {
  // The first name holds the characters of an entity as plain text. It must come back unchanged
  // and not as a quote, so the ampersand itself has to survive the trip.
  for (const char* name : {"a&quot;b", "x & y < z \"q\"", "plain"}) {
    auto source = filledTag();
    source->NAME = name;
    source->PASSWORD = name;
    // Form 0 is the tag's own XMLDATA text, form 1 the text of its XML element. The one setter has
    // to read both.
    for (int form = 0; form < 2; ++form) {
      auto back = make<cls_AppUpdateTag>();
      if (form == 0)
        back->letXMLDATA(source->XMLDATA());
      else
        back->letXMLDATA(source->XML()->XMLDATA(false, false, false));
      EXPECT_EQ(back->ID(), "ID={fixed};") << name;
      EXPECT_EQ(fieldsOf(*back, false), fieldsOf(*source, false)) << name << " form " << form;
      EXPECT_TRUE(back->RELATEDEXE.empty());
    }
  }
}

TEST(UpdateTag, XmlSetterCases) {
  struct Case { const char* xml; int major, minor, size; bool packed; int build; };
  // Element and attribute names match in any case. A major attribute overrides the one from
  // version, which still supplies the minor 5. In the last three rows nothing is read: the element
  // has another name, or an XML declaration stands in front of it.
  for (const Case& c : std::vector<Case>{
           {"<UpdateTag Major=2 />", 2, 0, 0, false, 7},
           {"<updatetag version=\"2.5\" major=\"3\"/>", 3, 5, 0, false, 7},
           {"<updatetag size=\"12abc\" packed=\"1\"/>", 0, 0, 12, true, 7},
           {"<updatetag packed=\"True\" build=\"4\"/>", 0, 0, 0, true, 4},
           {"<updatetag packed=\"YES\"/>", 0, 0, 0, true, 7},
           {"<updatetag packed=\"0\"/>", 0, 0, 0, false, 7},
           {"<updatetag packed=\"False\"/>", 0, 0, 0, false, 7},
           {"<directory major=\"5\"/>", 0, 0, 0, false, 7},
           {"<updatetags major=\"5\"/>", 0, 0, 0, false, 7},
           {"<?xml version=\"1.0\"?><updatetag major=\"5\"/>", 0, 0, 0, false, 7},
       }) {
    auto t = make<cls_AppUpdateTag>();
    // Build 7 marks what the setter leaves alone. It changes in the one row that has a build
    // attribute.
    t->BUILD = 7;
    t->letXMLDATA(c.xml);
    EXPECT_EQ(t->MAJOR, c.major) << c.xml;
    EXPECT_EQ(t->MINOR, c.minor) << c.xml;
    EXPECT_EQ(t->SIZE, c.size) << c.xml;
    EXPECT_EQ(t->PACKED, c.packed) << c.xml;
    EXPECT_EQ(t->BUILD, c.build) << c.xml;
  }
  // Dates in the written form, with "T" and without a time.
  for (const char* date : {"2004-05-06 07:08:09", "2004-05-06T07:08:09", "2004-05-06"}) {
    auto t = make<cls_AppUpdateTag>();
    t->letXMLDATA(std::string("<updatetag date=\"") + date + "\"/>");
    // The last date has no time, so just the first ten characters are compared.
    EXPECT_EQ(datetime::formatInvariant(t->DATETIME).substr(0, 10), "2004-05-06") << date;
  }
  // A crc that is no number fails; what came before it stays taken.
  auto t = make<cls_AppUpdateTag>();
  // The crc is stricter than size, which takes 12 from the same "12abc". Attributes are taken in
  // the order written, so name is set before the error and filename is not.
  EXPECT_THROW(t->letXMLDATA("<updatetag name=\"n\" crc=\"12abc\" filename=\"f\"/>"), Error);
  EXPECT_EQ(t->NAME, "n");
  EXPECT_TRUE(t->FILENAME.empty());
  EXPECT_THROW(t->letXMLDATA("<updatetag date=\"not a date\"/>"), Error);
}

TEST(UpdateTag, CoreDescribesItselfAsATag) {
  ObjectRef tag = make<cls_CoreVersion>()->UPDATETAG();
  // The plain pointer is valid as long as the reference above holds the tag.
  auto* t = dynamic_cast<cls_AppUpdateTag*>(tag.get());
  ASSERT_NE(t, nullptr);
  auto core = make<cls_CoreVersion>();
  EXPECT_EQ(t->NAME, "Talvor Rivi Dadudavado");
  EXPECT_EQ(t->BUILD, core->BUILD());
  EXPECT_EQ(t->MAJOR, core->MAJOR());
  EXPECT_EQ(t->MINOR, core->MINOR());
  EXPECT_EQ(t->REVISION, core->REVISION());
  // The core's own tag has -1 here, not the core build that CLEAR would have set.
  EXPECT_EQ(t->NEEDCORE, -1);
  EXPECT_EQ(t->NEEDINTERFACE, 0);
  // The members the filler sets read back late-bound, too.
  for (const char* member : {"NAME", "BUILD", "MAJOR", "MINOR", "REVISION", "SIZE", "DATETIME", "NEEDCORE",
                             "NEEDINTERFACE", "TAGURL", "DOWNLOADURL", "UPDATEURL"})
    EXPECT_NO_THROW(dispatch::get(tag, member)) << member;
}

}  // namespace
}  // namespace zrv::stavik
