// The three file kinds (record, universal text, compact) behind one set of members: the general
// collection and the containers that hold one travel through each of them as objects and leave
// the stream exactly at the next item.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_Database.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_FileCompact.h"
#include "classlib/data/cls_FileTUF.h"
#include "classlib/data/cls_Propertylist.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {
namespace {

// Lets one test body run over all file classes. Files are passed around as the shared base, and
// closing goes through a function of its own because it needs the concrete class.
struct Kind {
  const char* name;
  std::function<Ref<tmp_FileIO>(const std::string& file, int32_t mode)> open;
  std::function<void(const Ref<tmp_FileIO>&)> close;
};

template <class F>
Kind kindOf(const char* name) {
  // The cast in close gives a null pointer for a file of another class, so a Kind may only close
  // what its own open returned.
  return Kind{name,
              [](const std::string& file, int32_t mode) {
                auto f = make<F>();
                f->OPENURL(file, mode);
                return Ref<tmp_FileIO>(f);
              },
              [](const Ref<tmp_FileIO>& f) { std::dynamic_pointer_cast<F>(f)->CLOSEURL(); }};
}

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {kindOf<cls_File>("record"), kindOf<cls_FileTUF>("universal text"),
                                        kindOf<cls_FileCompact>("compact")};
  return all;
}

class FileKinds : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X in place, which is why the pattern is a writable string. Each test
  // gets a folder of its own, and the slash added afterwards lets names simply be appended.
  void SetUp() override {
    std::string pattern = temp::folder().host + "filekinds-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string name(const std::string& file) const { return path::toWindows(dir_ + file); }

  // Stores the value and then a marker text, reads both back; the value read comes back.
  Variant roundTrip(const Kind& k, const Variant& value) {
    // The name is the same for each kind, so a later round trip writes over the file of the one
    // before.
    const std::string file = name("kinds.dat");
    Ref<tmp_FileIO> out = k.open(file, 2);
    Variant items[] = {value};
    out->STORE(items);
    Variant marker[] = {Variant("next")};
    out->STORE(marker);
    k.close(out);
    Ref<tmp_FileIO> in = k.open(file, 1);
    Variant back = in->READFNC();
    // The marker proves that reading the value stopped at its exact end: one byte or element too
    // few or too many, and "next" would not come back. EXPECT is used because ASSERT cannot return
    // from a function with a result.
    EXPECT_EQ(in->READFNC().toString(), "next") << k.name;
    EXPECT_TRUE(in->ENDOFFILE()) << k.name;
    k.close(in);
    return back;
  }

  std::string dir_;
};

Ref<cls_Collection> texts() {
  auto list = make<cls_Collection>();
  list->RULE = ID_CollRule_AllowEmpty;  // not the default rule, so reading it back shows
  for (const char* t : {"a", "b", "c"}) list->add(t);
  list->DATA()->letID(Variant("L1"));
  return list;
}

// The id is a parameter because a list added to a database is expected to carry the key given
// there, "first" or "second", instead of the "L1" set in texts().
void expectTexts(const ObjectRef& o, const char* where, const char* id = "L1") {
  auto list = std::dynamic_pointer_cast<cls_Collection>(o);
  ASSERT_TRUE(list) << where;
  EXPECT_EQ(list->items(), (std::vector<std::string>{"a", "b", "c"})) << where;
  EXPECT_EQ(list->RULE, ID_CollRule_AllowEmpty) << where;
  EXPECT_EQ(list->DATA()->ID().toString(), id) << where;
}

TEST_F(FileKinds, ACollectionAndItsHoldersComeBackFollowedByTheNextItem) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    expectTexts(roundTrip(k, Variant(ObjectRef(texts()))).toObject(), "list");

    auto database = make<cls_Database>();
    database->add(texts(), Variant("first"));
    database->add(texts(), Variant("second"));
    auto db = std::dynamic_pointer_cast<cls_Database>(roundTrip(k, Variant(ObjectRef(database))).toObject());
    ASSERT_TRUE(db);
    ASSERT_EQ(db->count(), 2);
    expectTexts(db->ITEM(Variant(int32_t{1})), "database item 1", "first");
    expectTexts(db->ITEM(Variant(int32_t{2})), "database item 2", "second");

    auto props = make<cls_Propertylist>();
    props->set("Before", Variant(int32_t{1}));
    // The list stands between two plain values, so a list that is read too short or too far also
    // spoils "After".
    props->set("List", Variant(ObjectRef(texts())));
    props->set("After", Variant("z"));
    auto pl = std::dynamic_pointer_cast<cls_Propertylist>(roundTrip(k, Variant(ObjectRef(props))).toObject());
    ASSERT_TRUE(pl);
    ASSERT_EQ(pl->count(), 3);
    EXPECT_EQ(pl->VALUE("Before").toLong(), 1);
    expectTexts(pl->VALUE("List").toObject(), "property value");
    EXPECT_EQ(pl->VALUE("After").toString(), "z");
  }
}

TEST_F(FileKinds, ACollectionReadsItsOwnRecordThroughTheCompanion) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    const std::string file = name("own.dat");
    Ref<tmp_FileIO> out = k.open(file, 2);
    // Writes the bare record, without the class name that STORE puts before an object. The reader
    // therefore creates the collection first and fills it through its companion.
    texts()->DATA()->STORE(out);
    Variant marker[] = {Variant("next")};
    out->STORE(marker);
    k.close(out);

    Ref<tmp_FileIO> in = k.open(file, 1);
    auto back = make<cls_Collection>();
    back->DATA()->READ(in);
    expectTexts(back, "own record");
    EXPECT_EQ(in->READFNC().toString(), "next");
    k.close(in);
  }
}

TEST_F(FileKinds, TheSameLateBoundMembersInTheSameSlots) {
  // The order is part of what is checked: the dispatch id of each member is its place in this list
  // plus one, so OPENURL is 1 and READPROPERTY 16. Inserting a member anywhere but at the end
  // shifts the ids after it.
  const std::vector<std::string> slots = {"OPENURL", "CLOSEURL", "PASSWORD", "POSITION", "SIZE", "ENDOFFILE",
                                          "STOREDIRECT", "STORELINE", "READDIRECT", "READLINE", "READALL",
                                          "STORE", "READ", "READFNC", "STOREPROPERTY", "READPROPERTY"};
  for (const char* cls : {"ZRV_Stavik.cls_File", "ZRV_Stavik.cls_FileTUF", "ZRV_Stavik.cls_FileCompact"}) {
    SCOPED_TRACE(cls);
    ObjectRef f = ClassRegistry::instance().create(cls);
    std::vector<std::string> names;
    for (const MemberInfo& m : f->classInfo().members()) names.push_back(m.name);
    EXPECT_EQ(names, slots);
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(f->classInfo().member(slots[i])->dispId, int32_t(i + 1));

    // Called by name, the members reach the shared base and the kind's own codec.
    const std::string file = name("late.dat");
    dispatch::invoke(f, "OPENURL", file, int32_t{2});
    dispatch::invoke(f, "STORE", "text", int32_t{7});
    dispatch::invoke(f, "CLOSEURL");
    // Without a mode the file opens for reading, so the values stored above can be fetched.
    dispatch::invoke(f, "OPENURL", file);
    EXPECT_EQ(dispatch::invoke(f, "READFNC").toString(), "text");
    EXPECT_EQ(dispatch::invoke(f, "READFNC").toLong(), 7);
    std::vector<Variant> first{Variant(int32_t{1})};
    // Setting the position to 1 goes back to the first item in all three kinds, so "text" is read
    // a second time.
    dispatch::call(f, "POSITION", CallKind::Let, first);
    EXPECT_EQ(dispatch::invoke(f, "READFNC").toString(), "text");
    dispatch::invoke(f, "CLOSEURL");
  }
}

}  // namespace
}  // namespace zrv::stavik
