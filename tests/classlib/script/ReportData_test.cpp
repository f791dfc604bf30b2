// Report fields, filters, views and definitions as data: members and defaults, the builders,
// the stored records and packages in their differing orders, copies, and round trips through
// record files, the universal text file, packages, LOAD/SAVE and the object factory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/FileBase.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_FileTUF.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/data/mdl_package.h"
#include "classlib/script/cls_MathVector.h"
#include "classlib/script/cls_Report.h"
#include "classlib/script/cls_ReportField.h"
#include "classlib/script/cls_ReportFilter.h"
#include "classlib/script/cls_ReportView.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// Opens f on an empty memory stream, lets the object store itself there and returns the bytes
// written. The default argument is evaluated at each call, so a call without f writes to a fresh
// record file; passing a cls_FileTUF gives the text form instead.
std::string storedBytes(const Ref<tmp_Data>& o, Ref<FileBase> f = make<cls_File>()) {
  FileAccess::openMemory(*f, std::string());
  o->DATA()->STORE(f);
  return FileAccess::memoryContent(*f);
}

// The items of a record file, in order.
std::vector<Variant> itemsOf(const std::string& bytes) {
  // Reads with a plain cls_File, so the bytes must come from storedBytes with its default file,
  // not from a cls_FileTUF.
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, bytes);
  std::vector<Variant> items;
  while (!f->ENDOFFILE()) items.push_back(f->READFNC());
  return items;
}

// The values of a package, in order.
std::vector<Variant> packedValues(const std::string& package, size_t n) {
  std::vector<Variant> values(n);
  std::vector<Variant> refs;
  // Each reference points at an element of values and unpack writes through it. The vector
  // therefore gets its full size first and must not grow while the references are in use.
  for (Variant& v : values) refs.push_back(Variant::ref(v));
  mdl_package::unpack(package, refs);
  return values;
}

// Reads bytes into a new object spawned from o, which only supplies the class. Two things must
// hold besides the returned contents: no read stop was raised, and the file is at its end, so a
// class that stores one item more than it reads fails here. f must be of the same kind as the file
// that wrote the bytes.
Ref<tmp_Data> readBack(const Ref<tmp_Data>& o, const std::string& bytes, Ref<FileBase> f = make<cls_File>()) {
  FileAccess::openMemory(*f, bytes);
  Ref<tmp_Data> back = o->DATA()->SPAWN();
  readstop::Scope scope;
  back->DATA()->READ(f);
  EXPECT_FALSE(scope.stopped());
  EXPECT_TRUE(f->ENDOFFILE());
  return back;
}

std::vector<std::string> choicesOf(const Ref<cls_ReportField>& f) {
  std::vector<std::string> out;
  // Collection positions run from 1 to count, both included.
  for (int32_t i = 1; i <= f->CHOICES->count(); ++i) out.push_back(f->CHOICES->ITEM(i));
  return out;
}

TEST(ReportFields, CreateSplitsChoicesKeysByNameAndSetsItsDefaults) {
  const struct {
    const char* choices;
    std::vector<std::string> want;
  } cases[] = {
      {"red;green;blue", {"red", "green", "blue"}},
      {"high, low, high", {"high", "low", "high"}},
      {"a/b;c", {"a", "b;c"}},
      {"", {}},
  };
  // The list is shared by the cases below, so it collects four fields named "Kind"; a repeated
  // name is accepted rather than refused.
  auto list = make<cls_ReportFields>();
  for (const auto& c : cases) {
    // One separator is picked for the whole text. In "a/b;c" the slash wins and the semicolon
    // stays inside the second choice, giving "a" and "b;c". Blanks after a comma are dropped, a
    // repeated choice is kept, and an empty text gives no choices at all.
    auto f = list->CREATE("Kind", "desc", ID_ReportField_Enum, true, true, true, c.choices);
    EXPECT_EQ(choicesOf(f), c.want) << c.choices;
  }
  auto f = list->CREATE("Amount", "The amount", ID_ReportField_Amount);
  EXPECT_TRUE(f->CANFILTER && f->CANSORT && f->CANSHOW);
  EXPECT_FALSE(f->CANREFER);
  EXPECT_EQ(f->HELP, "");
  EXPECT_EQ(f->DATA()->ID().toString(), "Amount");
  // A field made without CREATE has its flags off, so the True values above come from the defaults
  // of CREATE's parameters and not from the class.
  auto bare = make<cls_ReportField>();
  EXPECT_FALSE(bare->CANFILTER || bare->CANSORT || bare->CANSHOW || bare->CANREFER);
  EXPECT_EQ(bare->SORT, 0);
  EXPECT_EQ(bare->CHOICES->RULE, ID_CollRule_All);

  // The flags alternate so that a swapped pair would show: filtering and showing are off,
  // referring is on. The choices here are split at a tab.
  auto all = list->CREATEALL("Ref", "d", "help", ID_ReportField_Date, false, true, false, true, "x\ty");
  EXPECT_EQ(all->HELP, "help");
  EXPECT_TRUE(all->CANREFER);
  EXPECT_FALSE(all->CANFILTER);
  EXPECT_FALSE(all->CANSHOW);
  EXPECT_EQ(choicesOf(all), (std::vector<std::string>{"x", "y"}));
  // Late bound, the defaults of the table apply.
  Variant args[] = {Variant("Late"), Variant("d"), Variant(int32_t{ID_ReportField_Long})};
  // The call goes by name with three arguments, so the omitted ones must be filled from the
  // class's registered table, a second place where the defaults are kept. Both places have to
  // agree.
  auto late = std::dynamic_pointer_cast<cls_ReportField>(
      dispatch::call(list, "CREATE", CallKind::Method, args).objectRef());
  ASSERT_TRUE(late);
  EXPECT_TRUE(late->CANFILTER && late->CANSORT && late->CANSHOW && !late->CANREFER);
}

// The name "2" is used twice and is also a valid position, which separates lookup by key from
// lookup by position.
TEST(ReportFields, TwoFieldsOfOneNameAndTheDefaultMemberTakingPositions) {
  auto list = make<cls_ReportFields>();
  auto first = list->CREATE("2", "first", ID_ReportField_Long);
  list->CREATE("Name", "second", ID_ReportField_String);
  list->CREATE("2", "third", ID_ReportField_Long);
  EXPECT_EQ(list->count(), 3);
  // The default member takes a number as a position unless told otherwise.
  Variant two[] = {Variant(int32_t{2})};
  // An empty member name calls the default member. The number 2 gives the second field, although
  // two others are named "2".
  auto byDefault = std::dynamic_pointer_cast<cls_ReportField>(dispatch::call(list, "", CallKind::Get, two).objectRef());
  ASSERT_TRUE(byDefault);
  EXPECT_EQ(byDefault->DESCRIPTION, "second");
  // With False as second argument the value is taken as a name: the first of two equal names is
  // found, and "name" below finds "Name" because case does not count.
  EXPECT_EQ(list->FIELD(Variant("2"), false)->DESCRIPTION, "first");
  EXPECT_EQ(list->FIELD(Variant("name"), false)->DESCRIPTION, "second");
  // A position past the end answers null instead of raising an error.
  EXPECT_EQ(list->FIELD(Variant(int32_t{9})), nullptr);
  // What CREATE answers is the stored item.
  first->HELP = "changed";
  EXPECT_EQ(list->FIELD(Variant(int32_t{1}))->HELP, "changed");
}

TEST(ReportFilters, CreateKeysValuesOfTheirOwnTypesAndTheStoredOrder) {
  auto list = make<cls_ReportFilters>();
  auto unkeyed = list->CREATE();
  EXPECT_TRUE(unkeyed->DATA()->ID().isEmpty() || unkeyed->DATA()->ID().toString().empty());
  list->CREATE(Variant(int32_t{7}));
  // The key 7 is used a second time and still adds a third filter; it is then fetched by position,
  // since the key would be ambiguous.
  auto again = list->CREATE(Variant(int32_t{7}));
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->FILTER(Variant(int32_t{3})).get(), again.get());

  again->FIELD = "Due";
  again->OPERATOR = 5;  // no such operator, kept anyway
  // The two values get different types on purpose, Date and Double, so that the checks below
  // notice a value stored as text or converted to the other's type.
  again->VALUE1 = Variant(Date{45000.25});
  again->VALUE2 = Variant(2.5);
  again->REFISSUE = "issue";
  again->REFYEAR = 2024;
  // The stored order is version, key, FIELD, OPERATOR, VALUE1, VALUE2, REFYEAR, REFISSUE. The year
  // comes before the issue, and the key is still a Long here. Changing this order would make
  // existing files unreadable.
  const std::vector<Variant> items = itemsOf(storedBytes(again));
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].toString(), "1.0");
  EXPECT_EQ(items[1].type(), VarType::Long);
  EXPECT_EQ(items[3].toLong(), 5);
  EXPECT_EQ(items[4].type(), VarType::Date);
  EXPECT_EQ(items[5].type(), VarType::Double);
  EXPECT_EQ(items[6].toLong(), 2024);
  EXPECT_EQ(items[7].toString(), "issue");

  // Through a record file the key keeps its type Long, in contrast to the package below, which
  // returns it as text.
  auto back = std::dynamic_pointer_cast<cls_ReportFilter>(readBack(again, storedBytes(again)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->VALUE1.type(), VarType::Date);
  EXPECT_EQ(back->VALUE1.toDate().serial, 45000.25);
  EXPECT_EQ(back->VALUE2.type(), VarType::Double);
  EXPECT_EQ(back->OPERATOR, 5);
  EXPECT_EQ(back->DATA()->ID().type(), VarType::Long);

  // Packed: the key, then the stored order without the version; the key comes back as text.
  const std::vector<Variant> packed = packedValues(again->DATA()->PACKAGE(), 7);
  EXPECT_EQ(packed[5].toLong(), 2024);
  EXPECT_EQ(packed[6].toString(), "issue");
  auto unpacked = make<cls_ReportFilter>();
  std::string filterPackage = again->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(filterPackage);
  // The key 7 went in as a Long and comes out as the text "7", while VALUE1 keeps its type Date.
  // Code that compares keys after unpacking must expect the text.
  EXPECT_EQ(unpacked->DATA()->ID().type(), VarType::String);
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "7");
  EXPECT_EQ(unpacked->VALUE1.type(), VarType::Date);

  // A copy shares an object value.
  auto point = make<cls_MathVector>();
  again->VALUE1 = Variant(ObjectRef(point));
  auto copy = make<cls_ReportFilter>();
  copy->DATA()->COPY(again);
  // The comparison is by address: COPY takes over the reference, so a later change to the vector
  // is seen through both filters.
  EXPECT_EQ(copy->VALUE1.objectRef().get(), point.get());
}

TEST(ReportViews, OrderOfCreationStoredAndPackedOrders) {
  auto list = make<cls_ReportViews>();
  // These views have no key, so they can be told apart by position, which follows the order of
  // creation.
  for (const char* title : {"one", "two", "three"}) list->CREATE()->TITLE = title;
  EXPECT_EQ(list->VIEW(Variant(int32_t{2}))->TITLE, "two");
  EXPECT_EQ(list->VIEW(Variant(int32_t{3}))->TITLE, "three");
  auto v = list->CREATE(Variant(int32_t{12}));
  v->FIELD = "Amount";
  v->REFISSUE = "Q1";
  v->REFYEAR = 2023;
  v->SORT = ID_ViewSort_Descending;
  v->TITLE = "Sum";
  v->FIELDTYPE = ID_ReportField_Euro;
  // The stored order is version, key, FIELD, REFYEAR, REFISSUE, SORT, TITLE, FIELDTYPE. Each
  // member has a value of its own, so two exchanged items would be noticed.
  const std::vector<Variant> items = itemsOf(storedBytes(v));
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[2].toString(), "Amount");
  EXPECT_EQ(items[3].toLong(), 2023);
  EXPECT_EQ(items[4].toString(), "Q1");
  EXPECT_EQ(items[5].toLong(), ID_ViewSort_Descending);
  EXPECT_EQ(items[6].toString(), "Sum");
  EXPECT_EQ(items[7].toLong(), ID_ReportField_Euro);
  // The package has no version, so positions shift down by one, and SORT moves ahead of REFYEAR:
  // it is item 5 in the file but value 2 here. Reader and writer of each form must be changed
  // together.
  const std::vector<Variant> packed = packedValues(v->DATA()->PACKAGE(), 7);
  EXPECT_EQ(packed[1].toString(), "Amount");
  EXPECT_EQ(packed[2].toLong(), ID_ViewSort_Descending);
  EXPECT_EQ(packed[3].toLong(), 2023);

  auto back = std::dynamic_pointer_cast<cls_ReportView>(readBack(v, storedBytes(v)));
  EXPECT_EQ(back->DATA()->PACKAGE(), v->DATA()->PACKAGE());
  auto unpacked = make<cls_ReportView>();
  std::string viewPackage = v->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(viewPackage);
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "12");
  EXPECT_EQ(unpacked->DATA()->ID().type(), VarType::String);
  EXPECT_EQ(unpacked->TITLE, "Sum");
  EXPECT_EQ(unpacked->SORT, ID_ViewSort_Descending);
}

// The tests rely on these contents: identifier 41, a filter keyed "state" at position 1, an
// unkeyed filter holding a vector at position 2, one view, and two sort keys whose directions are
// True and False.
Ref<cls_Report> sampleReport() {
  auto r = make<cls_Report>();
  r->letID(41);
  r->LOCKED = "lock";
  r->NAME = "Open items";
  r->DESCRIPTION = "All open items";
  r->BASE = "Items";
  r->Target = "Printer";
  auto f = r->FILTERS()->CREATE(Variant("state"));
  f->FIELD = "State";
  f->OPERATOR = ID_ReportFilter_Equal;
  f->VALUE1 = Variant("open");
  auto point = make<cls_MathVector>();
  // Three different coordinates; the round trip test later looks for 3 in Z to prove that the
  // vector's contents travelled and not just its class.
  point->FILL(1, 2, 3);
  r->FILTERS()->CREATE()->VALUE2 = Variant(ObjectRef(point));  // an object inside a list
  r->VIEWS()->CREATE(Variant("v"))->TITLE = "Item";
  r->SORT()->add("Due");
  r->SORT()->add("Amount");
  r->SORTASCENDING()->add(true);
  r->SORTASCENDING()->add(false);
  return r;
}

TEST(Report, ANewReportStoresEmptyValuesAndReadsBackEqual) {
  auto r = make<cls_Report>();
  // The number 0 is how ID() reads an identifier that was not set; in the file below it is stored
  // as Empty, not as 0.
  EXPECT_EQ(r->ID(), 0);
  const std::string bytes = storedBytes(r);
  const std::vector<Variant> items = itemsOf(bytes);
  ASSERT_GE(items.size(), 7u);
  EXPECT_EQ(items[0].toString(), "1.0");
  EXPECT_TRUE(items[1].isEmpty());
  for (size_t i = 2; i < 7; ++i) EXPECT_EQ(items[i].toString(), "") << i;
  EXPECT_EQ(items[7].toString(), "1.0") << "the filter list's own record follows";
  auto back = readBack(r, bytes);
  // Bytes are compared as well as packages, so reading must not turn the Empty identifier into 0
  // or an empty text.
  EXPECT_EQ(storedBytes(back), bytes);
  EXPECT_EQ(back->DATA()->PACKAGE(), r->DATA()->PACKAGE());
}

// A reader that meets an unknown version must raise the read stop, leave the object as it was and
// consume nothing after the version item.
TEST(Report, AnUnknownVersionConsumesOnlyItself) {
  auto r = sampleReport();
  const std::string before = r->DATA()->PACKAGE();
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, std::string());
  for (Variant v : {Variant("1.1"), Variant(int32_t{99}), Variant("x")}) f->STORE(ParamArray(&v, 1));
  // Opening the file again on the bytes just written puts it back at its first item, ready for
  // reading.
  FileAccess::openMemory(*f, FileAccess::memoryContent(*f));
  readstop::Scope scope;
  r->DATA()->READ(f);
  EXPECT_TRUE(scope.stopped());
  EXPECT_EQ(r->DATA()->PACKAGE(), before);
  // The 99 stored directly after the version "1.1" is still the next item.
  EXPECT_EQ(f->READFNC().toLong(), 99);
}

// The report makes a missing list when it is asked for. The same list is then answered each time,
// until it is replaced or set to nothing.
TEST(Report, ListsAppearOnFirstUseAndAnewAfterNothing) {
  auto r = make<cls_Report>();
  auto filters = r->FILTERS();
  EXPECT_EQ(r->FILTERS().get(), filters.get());
  r->setFILTERS(nullptr);
  EXPECT_NE(r->FILTERS(), nullptr);
  EXPECT_EQ(r->FILTERS()->count(), 0);
  auto mine = make<cls_Collection>();
  // The caller's own collection is taken by reference, so report and caller then work on the same
  // list.
  dispatch::set(r, "SORT", mine);
  EXPECT_EQ(r->SORT().get(), mine.get());
  dispatch::set(r, "SORTASCENDING", nullptr);
  EXPECT_EQ(r->SORTASCENDING()->count(), 0);
  // The identifier is a number through the companion.
  r->letID(5);
  // Sending the report through its own package turns the identifier 5 into the text "5"; ID()
  // converts it back to a number at each reading.
  std::string reportPackage = r->DATA()->PACKAGE();
  r->DATA()->letPACKAGE(reportPackage);
  EXPECT_EQ(r->DATA()->ID().type(), VarType::String);
  EXPECT_EQ(r->ID(), 5);
  EXPECT_EQ(dispatch::get(r, "ID").toLong(), 5);
  // The companion accepts an identifier that is not a number. The error comes later, when ID()
  // tries to convert it.
  r->DATA()->letID(Variant("abc"));
  try {
    r->ID();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
}

TEST(Report, StoredAndPackedOrdersDiffer) {
  auto r = sampleReport();
  const std::vector<Variant> items = itemsOf(storedBytes(r));
  EXPECT_EQ(items[1].toLong(), 41);
  EXPECT_EQ(items[5].toString(), "Items");
  EXPECT_EQ(items[6].toString(), "Printer");
  // The package holds ten values. Here the filters and views stand between BASE and Target,
  // whereas the file puts Target directly after BASE, at items 5 and 6. Each list is one value,
  // the text of its own package.
  const std::vector<Variant> packed = packedValues(r->DATA()->PACKAGE(), 10);
  EXPECT_EQ(packed[4].toString(), "Items");
  EXPECT_EQ(packed[5].toString(), r->FILTERS()->DATA()->PACKAGE());
  EXPECT_EQ(packed[6].toString(), r->VIEWS()->DATA()->PACKAGE());
  EXPECT_EQ(packed[7].toString(), "Printer");
  EXPECT_EQ(packed[8].toString(), r->SORT()->DATA()->PACKAGE());
  EXPECT_EQ(packed[9].toString(), r->SORTASCENDING()->DATA()->PACKAGE());
}

TEST(Report, CopiesAreIndependentWithEqualContents) {
  auto r = sampleReport();
  auto copy = make<cls_Report>();
  copy->DATA()->COPY(r);
  EXPECT_EQ(copy->DATA()->PACKAGE(), r->DATA()->PACKAGE());
  EXPECT_EQ(copy->ID(), 41);
  EXPECT_NE(copy->FILTERS().get(), r->FILTERS().get());
  EXPECT_NE(copy->SORT().get(), r->SORT().get());
  // From here the original is changed through each of its four lists: a filter's member, a new
  // sort key, a direction and a new view. A copy that shared a list, or the filter inside one,
  // would change with it.
  r->FILTERS()->FILTER(Variant(int32_t{1}))->FIELD = "changed";
  r->SORT()->add("Third");
  r->SORTASCENDING()->letITEM(1, false);
  r->VIEWS()->CREATE();
  EXPECT_EQ(copy->FILTERS()->FILTER(Variant(int32_t{1}))->FIELD, "State");
  EXPECT_EQ(copy->SORT()->count(), 2);
  EXPECT_TRUE(copy->SORTASCENDING()->ITEM(1));
  EXPECT_EQ(copy->VIEWS()->count(), 1);
}

// Every class, filled, through every stored form; the package is the measure of equality.
TEST(ReportRoundTrips, EveryClassThroughFilesTextFilesPackagesLoadSaveAndCopies) {
  // Functions instead of ready objects give each round a newly built object. The filter and view
  // entries take a list out of a temporary report; the list's own reference keeps it alive once
  // the report is gone.
  const std::function<Ref<tmp_Data>()> makers[] = {
      [] { return Ref<tmp_Data>(sampleReport()); },
      [] {
        auto l = make<cls_ReportFields>();
        l->CREATEALL("Due", "Due date", "help", ID_ReportField_Date, true, false, true, true, "a;b;a");
        l->CREATE("Sum", "", ID_ReportField_Euro);
        return Ref<tmp_Data>(l);
      },
      [] { return Ref<tmp_Data>(sampleReport()->FILTERS()); },
      [] { return Ref<tmp_Data>(sampleReport()->VIEWS()); },
      [] { return Ref<tmp_Data>(sampleReport()->FILTERS()->FILTER(Variant(int32_t{2}))); },
  };
  test::TempFolder dir;
  for (const auto& makeOne : makers) {
    const Ref<tmp_Data> o = makeOne();
    SCOPED_TRACE(objectOf(o)->typeName());
    const std::string package = o->DATA()->PACKAGE();
    EXPECT_EQ(readBack(o, storedBytes(o))->DATA()->PACKAGE(), package);
    // Two text files are made, one to write and one to read, so nothing can pass from writer to
    // reader except the bytes.
    EXPECT_EQ(readBack(o, storedBytes(o, make<cls_FileTUF>()), make<cls_FileTUF>())->DATA()->PACKAGE(), package);
    Ref<tmp_Data> copy = o->DATA()->SPAWN();
    copy->DATA()->COPY(o);
    EXPECT_EQ(copy->DATA()->PACKAGE(), package);
    Ref<tmp_Data> unpacked = o->DATA()->SPAWN();
    // letPACKAGE gets a copy because package is still needed for the comparison after LOAD.
    std::string first = package;
    unpacked->DATA()->letPACKAGE(first);
    const std::string once = unpacked->DATA()->PACKAGE();
    Ref<tmp_Data> twice = o->DATA()->SPAWN();
    std::string second = once;
    twice->DATA()->letPACKAGE(second);
    // Unpacking turns keys into text, so the first repacked form is not compared with the
    // original. What must hold is that a second pass changes nothing more.
    EXPECT_EQ(twice->DATA()->PACKAGE(), once);
    // The makers give five different classes, so the type name is enough to keep the files apart
    // within the folder.
    const std::string file = dir.file(objectOf(o)->typeName() + ".dat");
    ASSERT_TRUE(o->DATA()->SAVE(file, "pw"));
    Ref<tmp_Data> loaded = o->DATA()->SPAWN();
    // LOAD needs the password that SAVE was given. Both are asserted, because the comparison after
    // them means nothing if either fails.
    ASSERT_TRUE(loaded->DATA()->LOAD(file, "pw"));
    EXPECT_EQ(loaded->DATA()->PACKAGE(), package);
  }
  // The object inside a filter came back as the class the factory made from its name.
  auto r = sampleReport();
  auto back = std::dynamic_pointer_cast<cls_Report>(readBack(r, storedBytes(r, make<cls_FileTUF>()), make<cls_FileTUF>()));
  auto point = std::dynamic_pointer_cast<cls_MathVector>(back->FILTERS()->FILTER(Variant(int32_t{2}))->VALUE2.objectRef());
  ASSERT_TRUE(point);
  EXPECT_EQ(point->Z, 3);
  // The same vector must also survive the package form, where it lies inside a filter, inside the
  // list, inside the report.
  auto unpacked = make<cls_Report>();
  std::string samplePackage = r->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(samplePackage);
  EXPECT_TRUE(std::dynamic_pointer_cast<cls_MathVector>(
      unpacked->FILTERS()->FILTER(Variant(int32_t{2}))->VALUE2.objectRef()));
  EXPECT_EQ(unpacked->ID(), 41);
}

// Either value of a filter takes an object by Set as well as any value by Let.
TEST(ReportFilters, ValuesTakeObjectsBySet) {
  auto filter = make<cls_ReportFilter>();
  auto object = make<cls_ReportFilter>();
  for (const char* member : {"VALUE1", "VALUE2"}) {
    SCOPED_TRACE(member);
    // Set stores the object itself, and Let afterwards replaces it with a plain number. Both ways
    // are needed because the member is registered for objects as well as values.
    dispatch::set(filter, member, object);
    EXPECT_TRUE(same(dispatch::get(filter, member).objectRef(), object));
    dispatch::let(filter, member, Variant(int32_t{4}));
    EXPECT_EQ(dispatch::get(filter, member).toLong(), 4);
  }
  dispatch::set(filter, "VALUE2", nullptr);
  // Setting nothing leaves an object reference to nothing in VALUE2, while VALUE1 keeps the 4 from
  // the loop.
  EXPECT_TRUE(filter->VALUE2.isNothing());
  EXPECT_EQ(filter->VALUE1.toLong(), 4);
}

TEST(ReportRoundTrips, EveryFactoryNameMakesItsClass) {
  const char* names[] = {"CLS_REPORT", "CLS_REPORTFIELD", "CLS_REPORTFIELDS", "CLS_REPORTFILTER",
                         "CLS_REPORTFILTERS", "CLS_REPORTVIEW", "CLS_REPORTVIEWS"};
  const char* classes[] = {"cls_Report", "cls_ReportField", "cls_ReportFields", "cls_ReportFilter",
                           "cls_ReportFilters", "cls_ReportView", "cls_ReportViews"};
  // The two arrays run in parallel: an entry added to one needs its partner at the same position
  // in the other.
  for (size_t i = 0; i < std::size(names); ++i) {
    // The names are asked for in capitals, and the object answers with its class name in its usual
    // spelling.
    ObjectRef o = mdl_ObjectServer::hCreateObject(std::string(kLibrary) + "." + names[i]);
    ASSERT_TRUE(o) << names[i];
    EXPECT_EQ(o->typeName(), classes[i]);
  }
  // ACTIVEX gives the name with the class in its usual spelling, in the same library-dot-class
  // form that the factory takes.
  EXPECT_EQ(make<cls_Report>()->DATA()->ACTIVEX(), std::string(kLibrary) + ".cls_Report");
}

}  // namespace
}  // namespace zrv::stavik
