// The personal-information records, their lists and the organizer: stored and packed forms item
// by item, identifier types, the lists' lookups and removal, copies that share nothing, and LOAD
// and SAVE with and without a password, on damaged, foreign and missing input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "classlib/pim/cls_PIMCollections.h"
#include "classlib/text/cls_CEditFormat.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "tests/support/Helpers.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// An item as a test reads it: Empty, a quoted text, or the value's text.
void setPackage(const Ref<tmp_Data>& o, std::string package) { o->DATA()->letPACKAGE(package); }

// The quotes keep a stored text apart from a value that reads the same: the text 0 shows with
// quotes and the number 0 without, and an empty text shows as two quotes rather than as Empty. The
// expected lists below depend on this to pin each item's kind as well as its value.
std::string shownItem(const Variant& v) {
  if (v.isEmpty()) return "Empty";
  if (v.isString()) return "\"" + v.toString() + "\"";
  return v.toString();
}

// Runs the object's own STORE into a memory stream and shows the items in the order they were
// written. Nested records write into the same stream, so they appear flat, after or between their
// owner's items. Tests also take the result as a snapshot before an operation and compare it
// afterwards to prove that nothing changed.
std::vector<std::string> storedItems(const Ref<tmp_Data>& o) {
  auto s = make<test::MemoryStream>();
  o->DATA()->STORE(s);
  std::vector<std::string> out;
  for (const Variant& v : s->items) out.push_back(shownItem(v));
  return out;
}

// Unpacks one level of the object's PACKAGE. The slots are filled through references into
// `values`, so that vector must not grow once the references are taken. A nested record stays a
// single slot holding its own package text, and unlike in shownItem texts carry no quotes here.
std::vector<std::string> packedItems(const Ref<tmp_Data>& o) {
  std::vector<Variant> values(20);
  std::vector<Variant> refs;
  for (Variant& v : values) refs.push_back(Variant::ref(v));
  std::string p = o->DATA()->PACKAGE();
  mdl_package::unpack(p, refs);
  std::vector<std::string> out;
  for (const Variant& v : values) out.push_back(v.isEmpty() ? "Empty" : v.toString());
  return out;
}

// Joins the parts into one flat list, matching how a record's nested records follow it in the
// stream.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The text of a default Date, which is what unset date fields show. It is computed through Variant
// so that the expectation follows the same conversion as the items it is compared with.
const std::string kNoDate = Variant(Date{}).toString();

// Pins the stored layout of each class when new. Every row opens with the version text and the
// identifier, which is Empty until one is set; a nested record repeats both for itself. A contact
// therefore stores 4 items of its own plus three sets of 9, 31 in all. Adding, dropping or moving
// a stored field shows up here.
TEST(PIMRecords, NewRecordsAndListsStoreTheirFieldsItemByItem) {
  const std::vector<std::string> task = {"\"1.0\"", "Empty", "\"\"", "False", kNoDate, kNoDate, "False", "False", "False"};
  const std::vector<std::string> reminder = {"\"1.0\"", "Empty", "\"\"", kNoDate, "\"\"", "\"\"", "0"};
  const std::vector<std::string> set = {"\"1.0\"", "Empty", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\""};
  const std::vector<std::string> appointment = {"\"1.0\"", "Empty", "\"\"", "\"\"", "\"\"", kNoDate, kNoDate, "0", "\"\""};
  const std::vector<std::string> contact = {"\"1.0\"", "Empty", "\"\"", "\"\""};
  const std::vector<std::string> mail = {"\"1.0\"", "Empty", "\"\"", "\"\"", "\"\"", "\"\"", kNoDate, "\"\"", "0", "\"\""};
  const std::vector<std::string> appointments = {"\"1.0\"", "Empty", kNoDate, kNoDate, "0"};
  const std::vector<std::string> plainList = {"\"1.0\"", "Empty", "0"};
  const std::vector<std::string> mailbox = {"\"1.0\"", "Empty", "\"\"", "0", "0", "\"\"", "0"};
  struct Case {
    const char* what;
    Ref<tmp_Data> object;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"task", make<cls_PIMTask>(), task},
      {"reminder", make<cls_PIMReminder>(), reminder},
      {"appointment", make<cls_PIMAppointment>(), concat({appointment, reminder})},
      {"contact set", make<cls_PIMContactSet>(), set},
      {"contact", make<cls_PIMContact>(), concat({contact, set, set, set})},
      {"mail", make<cls_PIMMail>(), mail},
      {"appointments", make<cls_PIMAppointments>(), appointments},
      {"contacts", make<cls_PIMContacts>(), plainList},
      {"tasks", make<cls_PIMTasks>(), plainList},
      {"mailbox", make<cls_PIMMailbox>(), mailbox},
      {"organizer", make<cls_PIMOrganizer>(),
       concat({{"\"1.0\"", "Empty"}, appointments, plainList, mailbox, mailbox, mailbox, mailbox, plainList})},
  };
  for (const Case& c : cases) EXPECT_EQ(storedItems(c.object), c.items) << c.what;
  // 2 own items, 5 for the appointments, 3 for the contacts, 4 mailboxes of 7 and 3 for the tasks:
  // 2 + 5 + 3 + 28 + 3 = 41.
  EXPECT_EQ(storedItems(make<cls_PIMOrganizer>()).size(), 41u);
}

// The packed form differs from the stored one in two ways: it begins with the identifier, without
// a version item, and a nested record sits among its owner's fields as one packed text. The
// positions checked here are what unpacking relies on, so PACKAGE and letPACKAGE have to change
// together.
TEST(PIMRecords, PackedFormsPutNestedRecordsInTheirFieldsPlace) {
  auto a = make<cls_PIMAppointment>();
  a->ENDTIME = test::dateOf(2024, 5, 1);
  a->COLOR = 255;
  a->CATEGORY = "cat";
  a->REMINDER()->SOUND = "bell";
  auto p = packedItems(a);
  EXPECT_EQ(p[5], Variant(a->ENDTIME).toString());
  // The reminder takes slot 6, between the end time and the colour, whereas the stored form writes
  // it after all nine of the appointment's items.
  EXPECT_EQ(p[6], a->REMINDER()->DATA()->PACKAGE());
  EXPECT_EQ(p[7], "255");
  EXPECT_EQ(p[8], "cat");

  auto c = make<cls_PIMContact>();
  c->NOTES = "notes";
  c->OTHER()->EMAIL = "x@y";
  p = packedItems(c);
  // The third set is slot 4 and the notes follow in slot 5. When stored, the notes come at index
  // 3, ahead of the sets, so the two orders can't be derived from each other.
  EXPECT_EQ(p[4], c->OTHER()->DATA()->PACKAGE());
  EXPECT_EQ(p[5], "notes");
  // stored: NOTES before the sets
  auto items = storedItems(c);
  EXPECT_EQ(items[3], "\"notes\"");
}

// Stored items are typed values, so a Long identifier is read back as a Long. A package is text,
// so the same identifier returns as the string 7. The second half shows what this means for
// lookups.
TEST(PIMRecords, IdentifierKeepsItsTypeWhenStoredAndBecomesTextWhenPacked) {
  auto t = make<cls_PIMTask>();
  t->DATA()->letID(Variant(int32_t{7}));
  t->NAME = "n";
  auto s = make<test::MemoryStream>();
  t->DATA()->STORE(s);
  // Writing left the stream at its end; reading has to start again at the version item.
  s->rewind();
  auto back = make<cls_PIMTask>();
  back->DATA()->READ(s);
  EXPECT_EQ(back->DATA()->ID().type(), VarType::Long);
  EXPECT_EQ(back->NAME, "n");

  auto unpacked = make<cls_PIMTask>();
  setPackage(unpacked, t->DATA()->PACKAGE());
  EXPECT_TRUE(unpacked->DATA()->ID().isString());
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "7");

  // A list through its package: entry identifiers come back as texts.
  auto list = make<cls_PIMTasks>();
  list->CREATE(Variant(int32_t{7}));
  // Numbers match across numeric types, so 7.0 finds the Long 7, but a number never matches a text
  // identifier, nor the other way round.
  EXPECT_TRUE(list->EXISTS(Variant(7.0)));
  EXPECT_FALSE(list->EXISTS(Variant("7")));
  // The list takes in its own package, which turns the entry's identifier into text. From here on
  // the number 7 misses and the text finds it, the reverse of the two checks above.
  setPackage(list, list->DATA()->PACKAGE());
  EXPECT_FALSE(list->EXISTS(Variant(int32_t{7})));
  EXPECT_TRUE(list->EXISTS(Variant("7")));
}

// COPY has to duplicate nested records and entries. If it copied only the references, a change to
// the copy's reminder or contacts would also show in the source.
TEST(PIMRecords, CopiesShareNoObject) {
  auto a = make<cls_PIMAppointment>();
  a->REMINDER()->SOUND = "one";
  auto b = make<cls_PIMAppointment>();
  b->DATA()->COPY(a);
  b->REMINDER()->SOUND = "two";
  EXPECT_EQ(a->REMINDER()->SOUND, "one");

  auto o = make<cls_PIMOrganizer>();
  auto mine = make<cls_PIMMailbox>();
  // The organizer is given a mailbox that the test keeps hold of, to see whether COPY fills that
  // object or puts another in its place.
  o->setINBOX(mine);
  auto other = make<cls_PIMOrganizer>();
  other->INBOX()->CREATE(Variant("m1"))->TOPIC = "hello";
  other->CONTACTS()->CREATE(Variant("c"));
  o->DATA()->COPY(other);
  // The copy goes into the existing member, so a client holding the mailbox still has the
  // organizer's INBOX and sees the new entries. The entries themselves are new objects, as the
  // inequality below checks.
  EXPECT_EQ(o->INBOX(), mine);
  ASSERT_EQ(mine->count(), 1);
  EXPECT_EQ(mine->ITEM(Variant(1))->TOPIC, "hello");
  EXPECT_NE(mine->ITEM(Variant(1)), other->INBOX()->ITEM(Variant(1)));
  // Growing the copy's contact list to two must leave the source's list at one.
  o->CONTACTS()->CREATE();
  EXPECT_EQ(other->CONTACTS()->count(), 1);

  // The source must be of the target's class, for lists and for single records alike; sharing the
  // tmp_Data base is not enough.
  EXPECT_EQ(test::errorOf([&] { o->APPOINTMENTS()->DATA()->COPY(make<cls_PIMContacts>()); }), err::TypeMismatch);
  EXPECT_EQ(test::errorOf([&] { a->DATA()->COPY(make<cls_PIMTask>()); }), err::TypeMismatch);
}

TEST(PIMRecords, ListsAreEntriesOfTheirOwnClassOnly) {
  auto list = make<cls_PIMAppointments>();
  list->CREATE(Variant("A"));
  // IMPORT through the list's DATABASE companion checks the entry's class before adding it, so the
  // count stays at one.
  EXPECT_EQ(test::errorOf([&] { list->DATABASE()->IMPORT(make<cls_PIMContact>()); }), err::TypeMismatch);
  EXPECT_EQ(list->count(), 1);

  // A package whose entries are of another class is refused and changes nothing.
  auto contacts = make<cls_PIMContacts>();
  contacts->CREATE(Variant("c1"));
  const std::string foreign = contacts->DATA()->PACKAGE();
  auto tasks = make<cls_PIMTasks>();
  tasks->CREATE(Variant("t1"));
  // Sets an identifier before the refused package arrives. The identifier comes first in a
  // package, so a letPACKAGE that assigned values as it went would already have overwritten it
  // when the foreign entry was found.
  tasks->DATA()->letID(Variant("keep"));
  EXPECT_EQ(test::errorOf([&] { setPackage(tasks, foreign); }), err::TypeMismatch);
  EXPECT_EQ(tasks->count(), 1);
  EXPECT_EQ(tasks->DATA()->ID().toString(), "keep");
  EXPECT_TRUE(tasks->EXISTS(Variant("t1")));

  // The entries are made by class name from a package.
  auto copy = make<cls_PIMTasks>();
  setPackage(copy, tasks->DATA()->PACKAGE());
  ASSERT_EQ(copy->count(), 1);
  EXPECT_NE(copy->ITEM(Variant(1)), nullptr);
}

// A package that ends before the entry list keeps the entries; a package of another list class
// is refused and changes nothing, whichever of its values lands at the entry list's place.
TEST(PIMRecords, PackagesWithoutEntriesKeepThemAndOtherListClassesAreRefused) {
  // Builds a fresh, filled set of the five list classes on each call, in the same order, so index
  // t means the same class in `sources` and in every later call. The classes have different fields
  // of their own, so a foreign package puts different kinds of values where the target expects its
  // entries.
  auto lists = [] {
    auto appointments = make<cls_PIMAppointments>();
    appointments->CREATE(Variant("a"));
    appointments->LASTCHECK = Date{40000};
    auto mailbox = make<cls_PIMMailbox>();
    mailbox->CREATE(Variant("m"));
    mailbox->NAME = "in";
    mailbox->SORTMODE = 3;
    auto tasks = make<cls_PIMTasks>();
    tasks->CREATE(Variant("t"));
    auto contacts = make<cls_PIMContacts>();
    contacts->CREATE(Variant("c"));
    auto formats = make<cls_CEditFormats>();
    formats->CREATE("f");
    return std::vector<Ref<tmp_Data>>{appointments, mailbox, tasks, contacts, formats};
  };
  const auto sources = lists();
  for (size_t t = 0; t < sources.size(); ++t) {
    SCOPED_TRACE(t);
    // Only the identifier, or nothing at all: the entries and own fields stay.
    for (const std::string& package : {mdl_package::pack(std::vector<Variant>{Variant("only")}), std::string()}) {
      // A new target for each package, so that one package's effect can't hide another's.
      const Ref<tmp_Data> target = lists()[t];
      auto before = storedItems(target);
      setPackage(target, package);
      EXPECT_EQ(target->DATA()->ID().toString(), package.empty() ? "" : "only");
      // The identifier is the one item a short package may change. Item 1 of the snapshot, after
      // the version, is replaced by the new identifier, and all the others must still match.
      before[1] = shownItem(target->DATA()->ID());
      EXPECT_EQ(storedItems(target), before);
    }
    // The package of every other list class.
    for (size_t s = 0; s < sources.size(); ++s) {
      // A list accepts a package of its own class, so the diagonal is left out; the remaining 5 x
      // 4 = 20 pairs must all be refused.
      if (s == t) continue;
      const Ref<tmp_Data> target = lists()[t];
      const auto before = storedItems(target);
      EXPECT_EQ(test::errorOf([&] { setPackage(target, sources[s]->DATA()->PACKAGE()); }), err::TypeMismatch) << s;
      EXPECT_EQ(storedItems(target), before) << s;
    }
  }
}

// The organizer's package with its identifier alone leaves every member's entries.
TEST(PIMRecords, AnOrganizerPackageWithTheIdentifierAloneKeepsEveryMembersEntries) {
  auto organizer = make<cls_PIMOrganizer>();
  organizer->APPOINTMENTS()->CREATE(Variant("a"));
  organizer->CONTACTS()->CREATE(Variant("c"));
  organizer->TASKS()->CREATE(Variant("t"));
  for (const auto& box : {organizer->INBOX(), organizer->OUTBOX(), organizer->SEND(), organizer->TRASH()})
    box->CREATE(Variant("m"));
  // The package ends after its first value, so it holds nothing for the seven members. They must
  // be left alone, not reset as if an empty package had been given for each.
  setPackage(organizer, mdl_package::pack(std::vector<Variant>{Variant("id")}));
  EXPECT_EQ(organizer->DATA()->ID().toString(), "id");
  EXPECT_EQ(organizer->APPOINTMENTS()->count(), 1);
  EXPECT_EQ(organizer->CONTACTS()->count(), 1);
  EXPECT_EQ(organizer->TASKS()->count(), 1);
  for (const auto& box : {organizer->INBOX(), organizer->OUTBOX(), organizer->SEND(), organizer->TRASH()})
    EXPECT_EQ(box->count(), 1);
}

// On an empty list ITEM gives null and REMOVE gives false; neither raises an error. The three
// entries made next stand at position 1 without an identifier, at 2 with K and at 3 with the text
// 1, which the lookups below depend on.
TEST(PIMRecords, ListOperations) {
  auto list = make<cls_PIMTasks>();
  EXPECT_EQ(list->ITEM(Variant(1)), nullptr);
  EXPECT_FALSE(list->REMOVE(Variant(1)));
  EXPECT_TRUE(list->CREATE()->DATA()->ID().isEmpty());
  EXPECT_EQ(list->CREATE(Variant("K"))->DATA()->ID().toString(), "K");
  // ITEM takes a position unless told to look for an identifier first.
  list->CREATE(Variant("1"));
  // The text 1 can mean the position or an identifier. By default it is the position and gives the
  // first entry; with false the identifier is tried first, which gives the third.
  EXPECT_EQ(list->ITEM(Variant("1")), list->ITEM(Variant(1), true));
  EXPECT_EQ(list->ITEM(Variant("1"), false), list->ITEM(Variant(3)));

  // A client's rename through ITEM is found at once: lookups visit the entries.
  list->ITEM(Variant(2))->DATA()->letID(Variant("Renamed"));
  EXPECT_FALSE(list->EXISTS(Variant("K")));
  // Identifiers are compared without regard to case or surrounding spaces, so the padded
  // lower-case text still finds Renamed.
  EXPECT_EQ(list->ITEM(Variant(" renamed "), false), list->ITEM(Variant(2)));
}

// A list or record can be handed new DATA and DATABASE companions. Each must then answer for the
// object it was attached to, including entries made before the attachment and fields set after it.
TEST(PIMRecords, FreshCompanionsAreAnswered) {
  auto list = make<cls_PIMMailbox>();
  list->CREATE(Variant("a"));
  auto db = make<int_Database>();
  list->setDATABASE(db);
  EXPECT_EQ(db->count(), 1);
  EXPECT_TRUE(db->EXISTS(Variant("A")));
  auto data = make<int_Data>();
  list->setDATA(data);
  list->NAME = "box";
  auto copy = make<cls_PIMMailbox>();
  // NAME was set after the companion was attached, so the package must be built from the object's
  // current state, not from a state taken at setDATA.
  setPackage(copy, data->PACKAGE());
  EXPECT_EQ(copy->NAME, "box");
  EXPECT_EQ(copy->count(), 1);

  auto task = make<cls_PIMTask>();
  auto taskData = make<int_Data>();
  task->setDATA(taskData);
  task->NAME = "t";
  auto s = make<test::MemoryStream>();
  taskData->STORE(s);
  // The nine items of a stored task, as in the layout test above.
  EXPECT_EQ(s->items.size(), 9u);
}

// A filled organizer: one record in every list, nested records set.
Ref<cls_PIMOrganizer> filledOrganizer() {
  auto o = make<cls_PIMOrganizer>();
  o->DATA()->letID(Variant(int32_t{7}));
  auto a = o->APPOINTMENTS()->CREATE(Variant("meet"));
  a->NAME = "Meeting";
  a->STARTTIME = test::dateOf(2024, 1, 2, 10, 30);
  a->ENDTIME = test::dateOf(2024, 1, 1);  // before the start: kept
  a->COLOR = 0x00FF8040;
  // A negative lead time, like the negative sort mode and the priority of 99 below, shows that
  // values are stored as given, without being brought into a range.
  a->REMINDER()->TIMEBEFORE = -15;
  o->APPOINTMENTS()->LASTCHECK = test::dateOf(2024, 2, 1, 8);
  auto c = o->CONTACTS()->CREATE(Variant("bob"));
  c->NAME = "Bob";
  c->HOME()->TELEPHONE = "123";
  // The line break here and the outer spaces in the mails' content must come back unchanged, so
  // neither form may trim or split texts.
  c->NOTES = "line\nbreak";
  for (auto box : {o->INBOX(), o->OUTBOX(), o->SEND(), o->TRASH()}) {
    auto m = box->CREATE();
    m->PRIORITY = 99;
    m->CONTENT = "  spaced  ";
    box->SORTMODE = -2;
    box->FLAGS = "x";
  }
  o->TRASH()->NAME = "Trash";
  auto t = o->TASKS()->CREATE(Variant(int32_t{3}));
  // No deadline is flagged, yet a date is set: both fields are stored independently, so the date
  // must survive although the flag is off.
  t->HASDEADLINE = false;
  t->DEADLINE = test::dateOf(2025, 1, 1);
  t->PRIORITY = true;
  return o;
}

// Saves one sample of each of the eleven record classes, with and without a password, loads it
// into a new object and compares the stored forms item by item, so a field missed by either
// direction fails here.
TEST(PIMRecords, SaveAndLoadEveryClassWithAndWithoutPassword) {
  test::TempFolder dir;
  std::vector<Ref<tmp_Data>> samples;
  auto o = filledOrganizer();
  samples.push_back(o);
  samples.push_back(o->APPOINTMENTS());
  samples.push_back(o->CONTACTS());
  samples.push_back(o->TRASH());
  samples.push_back(o->TASKS());
  samples.push_back(o->APPOINTMENTS()->ITEM(Variant(1)));
  samples.push_back(o->APPOINTMENTS()->ITEM(Variant(1))->REMINDER());
  samples.push_back(o->CONTACTS()->ITEM(Variant(1)));
  samples.push_back(o->CONTACTS()->ITEM(Variant(1))->HOME());
  samples.push_back(o->TRASH()->ITEM(Variant(1)));
  // Position 1, not an identifier: the task's identifier is the number 3.
  samples.push_back(o->TASKS()->ITEM(Variant(1)));
  for (const std::string pw : {"", "secret"}) {
    for (const auto& s : samples) {
      // Every round writes to the same file name, so SAVE must also replace whatever a previous
      // and possibly longer record left there.
      const std::string file = dir.file("rec.dat");
      ASSERT_TRUE(s->DATA()->SAVE(file, pw));
      // SPAWN makes an empty object of the sample's own class, which lets the loop work through
      // the base type alone.
      Ref<tmp_Data> back = s->DATA()->SPAWN();
      ASSERT_TRUE(back->DATA()->LOAD(file, pw));
      EXPECT_EQ(storedItems(back), storedItems(s)) << objectOf(s)->classInfo().name() << " pw " << pw;
    }
  }
  // The lists' and the mail's own LOAD and SAVE.
  auto box = o->TRASH();
  const std::string file = dir.file("box.dat");
  ASSERT_TRUE(box->SAVE(file, "pw"));
  auto boxBack = make<cls_PIMMailbox>();
  ASSERT_TRUE(boxBack->LOAD(file, "pw"));
  EXPECT_EQ(storedItems(boxBack), storedItems(box));
  // A list that holds entries of its own is replaced whole: entries, own fields and identifier.
  auto filled = make<cls_PIMMailbox>();
  filled->NAME = "other";
  filled->CREATE(Variant("x1"));
  filled->CREATE(Variant("x2"));
  filled->DATA()->letID(Variant("old"));
  ASSERT_TRUE(filled->LOAD(file, "pw"));
  EXPECT_EQ(storedItems(filled), storedItems(box));
  auto mail = box->ITEM(Variant(1));
  ASSERT_TRUE(mail->SAVE(file));
  auto mailBack = make<cls_PIMMail>();
  ASSERT_TRUE(mailBack->LOAD(file));
  EXPECT_EQ(mailBack->PRIORITY, 99);
  EXPECT_EQ(mailBack->CONTENT, "  spaced  ");
}

// A LOAD that fails returns false and raises nothing, and the object keeps its fields and entries.
// Loading straight into the target would break this for the cut-off file, where part of the
// content may be readable.
TEST(PIMRecords, FailedLoadsLeaveTheObjectAsItWas) {
  test::TempFolder dir;
  auto o = filledOrganizer();
  const std::string file = dir.file("org.dat");
  ASSERT_TRUE(o->DATA()->SAVE(file, "right"));
  ASSERT_TRUE(o->TRASH()->SAVE(dir.file("box.dat"), "right"));
  ASSERT_TRUE(o->TRASH()->ITEM(Variant(1))->SAVE(dir.file("mail.dat"), "right"));
  // A copy cut off in the middle.
  {
    std::ifstream in(dir.file("box.dat"), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The temporary stream closes at the end of this statement, so the half file is complete on
    // disk before it is loaded.
    std::ofstream(dir.file("cut.dat"), std::ios::binary) << all.substr(0, all.size() / 2);
  }
  auto box = make<cls_PIMMailbox>();
  box->NAME = "mine";
  box->CREATE(Variant("kept"));
  const auto before = storedItems(box);
  auto mail = make<cls_PIMMail>();
  mail->TOPIC = "mine";
  const auto mailBefore = storedItems(mail);
  struct Case {
    const char* what;
    std::string file;
    std::string pw;
  };
  const Case cases[] = {
      {"wrong password", dir.file("box.dat"), "wrong"},
      {"no password", dir.file("box.dat"), ""},
      {"cut off", dir.file("cut.dat"), "right"},
      {"missing", dir.file("none.dat"), "right"},
      {"empty name", "", ""},
      {"a folder", dir.path().string(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(box->LOAD(c.file, c.pw)) << c.what;
    EXPECT_EQ(storedItems(box), before) << c.what;
    // The mail gets a file of its own class for the password cases. With the mailbox's file it
    // would fail because of the class, and the password would go untested.
    const std::string mailFile = c.file == dir.file("box.dat") ? dir.file("mail.dat") : c.file;
    EXPECT_FALSE(mail->LOAD(mailFile, c.pw)) << c.what;
    EXPECT_EQ(storedItems(mail), mailBefore) << c.what;
  }
  // A missing folder makes SAVE return false too, not raise an error.
  EXPECT_FALSE(mail->SAVE(dir.file("no/such/folder/m.dat")));
  // A file of another class is not read as a mailbox.
  EXPECT_FALSE(box->LOAD(dir.file("mail.dat"), "right"));
  EXPECT_EQ(storedItems(box), before);
}

// The entry count read from a stream can't be trusted. A negative count, or one far beyond what
// the stream holds, must end in an error rather than in an empty list or a huge allocation.
TEST(PIMRecords, StoredCountsTheStreamCannotHoldAreReadErrors) {
  for (int32_t n : {-1, 1000000000}) {
    auto s = make<test::MemoryStream>();
    // The start of a plain list's stored form: version, identifier, entry count. Nothing follows,
    // so even a single entry could not be read.
    Variant head[] = {Variant("1.0"), Variant(), Variant(n)};
    s->STORE(head);
    s->rewind();
    auto list = make<cls_PIMTasks>();
    list->CREATE(Variant("kept"));
    // Only that an error is raised matters here; its number is left open.
    EXPECT_NE(test::errorOf([&] { list->DATA()->READ(s); }), 0) << n;
  }
}

// READ takes the version first and stops there unless it knows it, leaving the object as it was.
// The rest of the item sequence stays in the stream for the caller.
TEST(PIMRecords, UnknownVersionsReadOnlyTheirVersionItem) {
  for (const char* version : {"1.1", "2.0", ""}) {
    auto s = make<test::MemoryStream>();
    Variant items[] = {Variant(version), Variant("next")};
    s->STORE(items);
    s->rewind();
    auto o = make<cls_PIMOrganizer>();
    // One entry in the inbox shows whether READ cleared or replaced anything before it gave up.
    o->INBOX()->CREATE();
    o->DATA()->READ(s);
    EXPECT_EQ(o->INBOX()->count(), 1);
    // The next item is still unread, which proves that exactly one item was consumed.
    EXPECT_EQ(s->READFNC().toString(), "next") << version;
  }
}

// Lists rebuild their entries from a package by class name, so each class must be registered under
// the same full name that its ACTIVEX reports. A class renamed in one place only would fail here.
TEST(PIMRecords, EveryClassIsMadeByName) {
  for (const char* name : {"cls_PIMAppointment", "cls_PIMReminder", "cls_PIMContact", "cls_PIMContactSet",
                           "cls_PIMMail", "cls_PIMTask", "cls_PIMAppointments", "cls_PIMContacts", "cls_PIMMailbox",
                           "cls_PIMTasks", "cls_PIMOrganizer"}) {
    ObjectRef o = ClassRegistry::instance().create(std::string("ZRV_Stavik.") + name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ(as<tmp_Data>(o)->DATA()->ACTIVEX(), std::string("ZRV_Stavik.") + name);
  }
}

}  // namespace
}  // namespace zrv::stavik
