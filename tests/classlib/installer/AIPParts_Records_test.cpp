// The parts of an installer project as data: values at creation, the stored records with the
// versions each reader accepts, packages, copies, the PARENT links the lists and owners give, and
// round trips of every class through record files, packages, LOAD/SAVE and the object factory.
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
#include "classlib/installer/cls_AIPDependencies.h"
#include "classlib/installer/cls_AIPFileType.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPKey.h"
#include "classlib/installer/cls_AIPLink.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPOptionFlags.h"
#include "classlib/installer/cls_AIPTexts.h"
#include "classlib/installer/cls_AIPVisual.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// Stores o into an in-memory file that starts empty and returns the bytes written. The file class
// is the caller's choice, so the same helper serves the record format by default and the text
// format when a cls_FileTUF is passed.
std::string aipStored(const Ref<tmp_Data>& o, Ref<FileBase> f = make<cls_File>()) {
  FileAccess::openMemory(*f, std::string());
  o->DATA()->STORE(f);
  return FileAccess::memoryContent(*f);
}

// Reads a record back as a flat run of values. The records of nested parts appear inline, with no
// grouping, which is why the tests address them by position or by counting back from the end.
std::vector<Variant> aipItems(const std::string& bytes) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, bytes);
  std::vector<Variant> items;
  while (!f->ENDOFFILE()) items.push_back(f->READFNC());
  return items;
}

// Builds a record by hand, value by value, so a test can write versions and layouts that the
// classes no longer store themselves.
std::string aipRecordOf(std::initializer_list<Variant> items) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, std::string());
  for (const Variant& v : items) {
    // ParamArray takes a pointer to a Variant it may change, while the elements of an initializer
    // list are const, so a copy is stored.
    Variant item = v;
    f->STORE(ParamArray(&item, 1));
  }
  return FileAccess::memoryContent(*f);
}

// Reads bytes into o; answers whether a reader stopped at a version and whether all was read.
struct AipReadResult {
  // Set when a reader refused the version it found. That refusal raises no error, so it has to be
  // asked for separately.
  bool stopped;
  // False when values are left over. Together with stopped it separates a complete read from one
  // that quietly ended too soon.
  bool atEnd;
};
AipReadResult aipReadInto(const Ref<tmp_Data>& o, const std::string& bytes, Ref<FileBase> f = make<cls_File>()) {
  FileAccess::openMemory(*f, bytes);
  // The scope has to exist before READ and be asked while it still lives, because it records the
  // stop that happens in between.
  readstop::Scope scope;
  o->DATA()->READ(f);
  return {scope.stopped(), f->ENDOFFILE() != 0};
}

std::vector<Variant> aipPacked(const std::string& package, size_t n) {
  // The vector gets its full size before references to its elements are taken, and must not grow
  // afterwards, or the references would dangle. A smaller n than the package holds is allowed and
  // yields the first n values.
  std::vector<Variant> values(n);
  std::vector<Variant> refs;
  for (Variant& v : values) refs.push_back(Variant::ref(v));
  mdl_package::unpack(package, refs);
  return values;
}

// The filled option most tests start from. Values are mostly chosen to differ from those at
// creation and from one another, so that a member lost or swapped on the way shows up. Changing
// one here breaks positions, counts and literals checked further down.
Ref<cls_AIPOption> sampleOption() {
  // This list is a local and is gone when the function returns, so the option comes back without a
  // PARENT. A test that needs the link has to hold a list of its own.
  auto options = make<cls_AIPOptions>();
  auto o = options->CREATE(Variant("_shared"));
  o->TITLE = "Title";
  o->DESCRIPTION = "Description";
  o->Source = "AIP:\\bin\\";
  o->DESTINATION = "[installdir]";
  o->SELECTED = false;
  o->ENABLED = false;
  o->VISIBLE = true;
  auto type = o->FILETYPES()->CREATE(Variant("txt"));
  type->EXTENSION = "txt;.log";
  type->DESCRIPTION = "Text file";
  type->IDENTIFIER = "App.Text";
  type->CONTENTTYPE = "text/plain";
  type->ICON = "[installdir]app.exe,1";
  auto open = type->CREATE(Variant("open"));
  open->IDENTIFIER = "open";
  open->Target = "[installdir]app.exe";
  open->ARGUMENTS = "\"%1\"";
  open->DEFAULT = true;
  open->DESCRIPTION = "&Open";
  // A second verb with neither key nor target makes the verb count 2 and covers the nearly empty
  // case.
  type->CREATE()->IDENTIFIER = "print";
  auto link = o->LINKS()->CREATE(Variant("l1"));
  link->NAME = "App";
  link->DIRECTORY = "[progmenu]App\\";
  link->Target = "[installdir]app.exe";
  link->ARGUMENTS = "-x";
  auto key = o->KEYS()->CREATE(Variant("k1"));
  key->POSITION = ID_RegKey_User;
  key->KEY = "Software\\App\\Count";
  key->VALUE = Variant(int32_t{5});
  // Gives two entries, Core and Forms, which INFO joins again with a comma and a blank.
  o->DEPENDENCIES()->IMPORT("Core, Forms");
  // Three different sizes, so that an exchange of two of them in a record or package cannot pass.
  o->SIZEAPP = 1.5;
  o->SIZEQV = 22;
  o->SIZESYS = 101;
  o->SIZEMODE = ID_AIPSize_Manual;
  o->FLAGS()->REGISTERDLL = true;
  // REGISTERWPU stays false between two flags that are true, which lets the tests recognise its
  // place in the stored order.
  o->FLAGS()->MOVEDLL = true;
  return o;
}

TEST(AIPPartsRecords, ValuesAtCreation) {
  auto o = make<cls_AIPOption>();
  EXPECT_TRUE(o->SELECTED && o->ENABLED && o->VISIBLE);
  EXPECT_EQ(o->SIZEAPP + o->SIZEQV + o->SIZESYS, 0);
  EXPECT_EQ(o->SIZEMODE, ID_AIPSize_CheckInstall);
  EXPECT_EQ(o->ID(), "");
  // Parts the option creates itself point back to it, without any call by the client.
  EXPECT_EQ(o->FILETYPES()->PARENT().get(), o.get());
  EXPECT_EQ(o->LINKS()->PARENT().get(), o.get());
  EXPECT_EQ(o->KEYS()->PARENT().get(), o.get());
  EXPECT_EQ(o->DEPENDENCIES()->count(), 0);
  EXPECT_FALSE(o->FLAGS()->REGISTERDLL || o->FLAGS()->REGISTERWPU || o->FLAGS()->MOVEDLL);

  auto back = make<cls_AIPVisualBack>();
  EXPECT_EQ(back->TEXT + back->TEXTFONT + back->IMAGE, "");
  // The combined value is 0 only if all four colours are 0, so one comparison covers them.
  EXPECT_EQ(back->TEXTCOLOR | back->TEXTSHADOW | back->COLORTOP | back->COLORBOTTOM, 0);
  EXPECT_FALSE(back->TEXTBOLD || back->TEXTITALIC || back->NOBACK);
  EXPECT_EQ(back->IMAGEMODE, ID_BackImage_None);
  EXPECT_EQ(back->EFFECT, ID_BackEffect_Fade);
  auto visual = make<cls_AIPVisual>();
  EXPECT_EQ(visual->BACK()->PARENT().get(), visual.get());
  EXPECT_EQ(visual->DIALOGS()->PARENT().get(), visual.get());

  auto key = make<cls_AIPKeys>()->CREATE();
  EXPECT_EQ(key->POSITION, 0);
  EXPECT_EQ(key->KEY, "");
  EXPECT_TRUE(key->VALUE.isEmpty());
  // A key made without an argument may carry an Empty or an empty text as its ID; both count as
  // having none.
  EXPECT_TRUE(key->DATA()->ID().isEmpty() || key->DATA()->ID().toString().empty());
  auto info = make<cls_AIPInfo>();
  EXPECT_EQ(info->COMPANY + info->VERSION + info->INSTALLDIR, "");
  EXPECT_EQ(info->LICENSE, 0);
  auto texts = make<cls_AIPTexts>();
  EXPECT_EQ(texts->WELCOME + texts->README, "");

  const char* classes[] = {"cls_AIPKey", "cls_AIPKeys", "cls_AIPFileAction", "cls_AIPFileType", "cls_AIPFiletypes",
                           "cls_AIPLink", "cls_AIPLinks", "cls_AIPDependencies", "cls_AIPOption", "cls_AIPOptions",
                           "cls_AIPOptionFlags", "cls_AIPTexts", "cls_AIPVisual", "cls_AIPVisualBack",
                           "cls_AIPVisualDialogs", "cls_AIPInfo"};
  // The factory takes the library name, a dot and the class name, and ACTIVEX must answer that
  // same full name. Objects held inside packages and records depend on this to be made again.
  for (const char* name : classes) {
    ObjectRef made = mdl_ObjectServer::hCreateObject(std::string(kLibrary) + "." + name);
    // ASSERT rather than EXPECT, since the next checks dereference the object.
    ASSERT_TRUE(made) << name;
    EXPECT_EQ(made->typeName(), name);
    EXPECT_EQ(as<tmp_Data>(made)->DATA()->ACTIVEX(), std::string(kLibrary) + "." + name);
  }
}

TEST(AIPPartsRecords, ListsPointTheirItemsBackAndOwnersTheirOwnPartsOnly) {
  auto o = sampleOption();
  auto types = o->FILETYPES();
  auto type = types->ITEM(Variant(int32_t{1}));
  EXPECT_EQ(type->PARENT().get(), types.get());
  // A file type is a list in its own right: its verbs point to the type, not to the list that
  // holds the type.
  EXPECT_EQ(type->ITEM(Variant(int32_t{2}))->PARENT().get(), type.get());
  // The link was created under "l1" and is asked for as "L1", so the case of a key does not matter
  // in this lookup.
  EXPECT_EQ(o->LINKS()->ITEM(Variant("L1"), false)->PARENT().get(), o->LINKS().get());
  EXPECT_EQ(o->KEYS()->ITEM(Variant(int32_t{1}))->PARENT().get(), o->KEYS().get());
  // The list does not keep itself alive through its options.
  EXPECT_FALSE(o->PARENT());
  // A named variable keeps the list alive while its item's PARENT is compared. With a temporary
  // list the link would be empty, as it is for sampleOption.
  auto held = make<cls_AIPOptions>();
  EXPECT_EQ(held->CREATE()->PARENT().get(), held.get());

  // A part a client set to Nothing comes back empty and without PARENT; so does a replacement.
  o->setKEYS(nullptr);
  // Reading the part after it was set to null must give a usable empty list, so callers may go on
  // without a null check.
  EXPECT_EQ(o->KEYS()->count(), 0);
  EXPECT_FALSE(o->KEYS()->PARENT());
  auto links = make<cls_AIPLinks>();
  o->setLINKS(links);
  // The replacement is held as the very object that was passed in, not as a copy.
  EXPECT_EQ(o->LINKS().get(), links.get());
  EXPECT_FALSE(links->PARENT());
  auto visual = make<cls_AIPVisual>();
  visual->setBACK(nullptr);
  EXPECT_FALSE(visual->BACK()->PARENT());

  // A copy takes contents, never the PARENT of the option or of its parts.
  auto other = make<cls_AIPOptions>()->CREATE();
  // The list was a temporary, so there is no PARENT to remember here; the check after COPY shows
  // that copying does not bring one in.
  auto before = other->PARENT();
  other->DATA()->COPY(sampleOption());
  EXPECT_EQ(other->PARENT().get(), before.get());
  // The parts must belong to the option that received the copy. A link to the source would leave
  // them pointing at a foreign owner.
  EXPECT_EQ(other->FILETYPES()->PARENT().get(), other.get());
  EXPECT_EQ(other->FILETYPES()->ITEM(Variant(int32_t{1}))->count(), 2);
}

TEST(AIPPartsRecords, StoredLayoutsKeepTheirOwnOrders) {
  auto o = sampleOption();
  // The layout is fixed by what existing files contain, so these positions must not move. With a
  // new member, the counts at the end of this test change as well.
  const std::vector<Variant> items = aipItems(aipStored(o));
  // version, id, the three switches, description, source, title
  ASSERT_GT(items.size(), 8u);
  EXPECT_EQ(items[0].toString(), "1.4");
  EXPECT_EQ(items[1].toString(), "_shared");
  EXPECT_FALSE(items[3].toBool());
  EXPECT_EQ(items[5].toString(), "Description");
  EXPECT_EQ(items[6].toString(), "AIP:\\bin\\");
  EXPECT_EQ(items[7].toString(), "Title");
  // The tail: sizes, destination, size mode, then the flags' record.
  const size_t n = items.size();
  // Counted from the end because the lists in the middle vary in length. The last ten values are
  // three sizes, destination, size mode and the five of the flags' record, so n - 10 is the first
  // size and n - 8 the third.
  EXPECT_EQ(items[n - 10].toDouble(), 1.5);
  EXPECT_EQ(items[n - 8].toDouble(), 101);
  EXPECT_EQ(items[n - 7].toString(), "[installdir]");
  // The size mode is stored as a 32-bit Long; the type is part of the format, not just the number.
  EXPECT_EQ(items[n - 6].type(), VarType::Long);
  EXPECT_EQ(items[n - 6].toLong(), ID_AIPSize_Manual);
  EXPECT_EQ(items[n - 5].toString(), "1.0");
  EXPECT_TRUE(items[n - 3].toBool());
  // The second of the three flags is REGISTERWPU, the one the sample leaves off.
  EXPECT_FALSE(items[n - 2].toBool());

  // A file type: its five texts between its key and the verbs' count.
  const std::vector<Variant> type = aipItems(aipStored(o->FILETYPES()->ITEM(Variant(int32_t{1}))));
  // Eight values of its own are version, key, five texts and the verb count; two verbs of seven
  // values follow, 22 in all. The first verb therefore fills positions 8 to 14, with its
  // identifier at 10 and its default switch at 13.
  ASSERT_EQ(type.size(), 8u + 2 * 7);
  EXPECT_EQ(type[2].toString(), "txt;.log");
  EXPECT_EQ(type[6].toString(), "[installdir]app.exe,1");
  EXPECT_EQ(type[7].toLong(), 2);
  EXPECT_EQ(type[10].toString(), "open");
  EXPECT_TRUE(type[13].toBool());

  // Dialog texts: the header before the splash text, in the record and in the package.
  auto dialogs = make<cls_AIPVisualDialogs>();
  dialogs->SPLASH = "splash";
  dialogs->HEADER = "header";
  const std::vector<Variant> d = aipItems(aipStored(dialogs));
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[2].toString(), "header");
  EXPECT_EQ(d[3].toString(), "splash");
  std::string dialogPackage = dialogs->DATA()->PACKAGE();
  // A package carries no version, so the header that is third in the record, after version and
  // key, is second here.
  EXPECT_EQ(aipPacked(dialogPackage, 3)[1].toString(), "header");
  auto dialogsBack = make<cls_AIPVisualDialogs>();
  dialogsBack->DATA()->letPACKAGE(dialogPackage);
  // Reading must use the same order as writing. If one side alone put the splash text first, the
  // two texts would come back exchanged.
  EXPECT_EQ(dialogsBack->SPLASH, "splash");
  EXPECT_EQ(dialogsBack->HEADER, "header");

  // An empty dependency list, a key, and the texts.
  EXPECT_EQ(aipItems(aipStored(make<cls_AIPDependencies>())).size(), 3u);
  auto key = make<cls_AIPKey>();
  key->VALUE = Variant(2.5);
  // VALUE is the fifth item and keeps its own type in the record: 2.5 is stored as a Double, not
  // turned into text.
  EXPECT_EQ(aipItems(aipStored(key))[4].type(), VarType::Double);
  // Version, key and eight texts. Records of version "1.0" have one text fewer, as the read-me is
  // missing there.
  EXPECT_EQ(aipItems(aipStored(make<cls_AIPTexts>())).size(), 10u);
  EXPECT_EQ(aipItems(aipStored(make<cls_AIPInfo>())).size(), 16u);
  // Two values of its own, version and key, then the complete records of the background (14) and
  // the dialogs (6).
  EXPECT_EQ(aipItems(aipStored(make<cls_AIPVisual>())).size(), 2u + 14u + 6u);
  // An option with nothing in it: 8 leading values, 4 empty lists of 3 values, 5 for sizes,
  // destination and size mode, and 5 for the flags, which makes 30.
  EXPECT_EQ(aipItems(aipStored(make<cls_AIPOption>())).size(), 30u);
}

// The package does not follow the record's order. In the record the title comes right after the
// source; in the package the dependencies stand between them, so the two orders must be maintained
// separately.
TEST(AIPPartsRecords, OptionPackageOrder) {
  auto o = sampleOption();
  const std::vector<Variant> v = aipPacked(o->DATA()->PACKAGE(), 17);
  EXPECT_EQ(v[0].toString(), "_shared");
  EXPECT_FALSE(v[1].toBool());
  EXPECT_EQ(v[7].toString(), "Description");
  EXPECT_EQ(v[8].toString(), "AIP:\\bin\\");
  EXPECT_EQ(v[10].toString(), "Title");
  EXPECT_EQ(v[13].toDouble(), 101);
  EXPECT_EQ(v[14].toString(), "[installdir]");
  EXPECT_EQ(v[15].toLong(), ID_AIPSize_Manual);
  auto deps = make<cls_AIPDependencies>();
  // A part is held in the package as a package text of its own, which can be unpacked by an object
  // of its class.
  std::string depsPackage = v[9].toString();
  deps->DATA()->letPACKAGE(depsPackage);
  EXPECT_EQ(deps->INFO(), "Core, Forms");
  auto flags = make<cls_AIPOptionFlags>();
  std::string flagsPackage = v[16].toString();
  flags->DATA()->letPACKAGE(flagsPackage);
  EXPECT_TRUE(flags->REGISTERDLL && flags->MOVEDLL && !flags->REGISTERWPU);

  // A package that ends early leaves the later members, parts included, as they were.
  auto target = sampleOption();
  // Holds the ID and the first two switches. The sample has both switches off, so finding them on
  // shows they were read, while the members after them keep the sample's values.
  std::string shortPackage = mdl_package::pack(std::vector<Variant>{Variant("x"), Variant(true), Variant(true)});
  target->DATA()->letPACKAGE(shortPackage);
  EXPECT_EQ(target->ID(), "x");
  EXPECT_TRUE(target->SELECTED && target->ENABLED);
  EXPECT_EQ(target->FILETYPES()->count(), 1);
  EXPECT_EQ(target->DEPENDENCIES()->count(), 2);
  EXPECT_TRUE(target->FLAGS()->REGISTERDLL);
  EXPECT_EQ(target->TITLE, "Title");
}

// Records of the older versions each reader accepts, and of versions none accepts.
TEST(AIPPartsRecords, VersionStagesOfTheReaders) {
  // Fills members that stand late in the record, so a test can tell a value the reader left alone
  // from one it overwrote.
  const auto freshInfo = [] {
    auto i = make<cls_AIPInfo>();
    i->VERSION = "1.0";
    i->WEBSITE = "web";
    i->DATAPATH = "data\\";
    i->PRODUCTID = "pid";
    i->VERSIONID = 7;
    i->CANUPGRADE = true;
    return i;
  };
  {
    auto info = freshInfo();
    // A "1.1" record ends with the default program, its ninth value. The reader must stop there,
    // since reading on would run past the end, and the later members keep what freshInfo gave
    // them.
    const AipReadResult r = aipReadInto(
        info, aipRecordOf({Variant("1.1"), Variant("id"), Variant("Full"), Variant("Co"), Variant(int32_t{3}),
                           Variant("(c)"), Variant("plain"), Variant("dir\\"), Variant("app.exe")}));
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(r.atEnd);
    EXPECT_EQ(info->DEFAULTEXE, "app.exe");
    EXPECT_EQ(info->LICENSE, 3);
    EXPECT_EQ(info->VERSION, "1.0");
    EXPECT_EQ(info->WEBSITE, "web");
    EXPECT_EQ(info->DATAPATH, "data\\");
    EXPECT_EQ(info->VERSIONID, 7);
    EXPECT_TRUE(info->CANUPGRADE);
  }
  {
    auto info = freshInfo();
    // "1.3" adds four values, the data path last. Its empty text must replace "data\\", since a
    // value that is present but empty is still a value; PRODUCTID is not in this version and
    // stays.
    const AipReadResult r = aipReadInto(
        info, aipRecordOf({Variant("1.3"), Variant("id"), Variant("Full"), Variant("Co"), Variant(int32_t{3}),
                           Variant("(c)"), Variant("plain"), Variant("dir\\"), Variant("app.exe"), Variant("2.0"),
                           Variant("w"), Variant("wc"), Variant("")}));
    EXPECT_TRUE(r.atEnd && !r.stopped);
    EXPECT_EQ(info->DATAPATH, "");
    EXPECT_EQ(info->PRODUCTID, "pid");
  }
  // Foreign versions: only the version text is consumed and the object stays as it was.
  const std::function<Ref<tmp_Data>()> readers[] = {
      [] { return Ref<tmp_Data>(make<cls_AIPInfo>()); },    [] { return Ref<tmp_Data>(make<cls_AIPOption>()); },
      [] { return Ref<tmp_Data>(make<cls_AIPTexts>()); },   [] { return Ref<tmp_Data>(make<cls_AIPOptionFlags>()); },
      [] { return Ref<tmp_Data>(make<cls_AIPVisual>()); },  [] { return Ref<tmp_Data>(make<cls_AIPVisualBack>()); },
      [] { return Ref<tmp_Data>(make<cls_AIPKey>()); },     [] { return Ref<tmp_Data>(make<cls_AIPDependencies>()); },
      [] { return Ref<tmp_Data>(make<cls_AIPLink>()); },    [] { return Ref<tmp_Data>(make<cls_AIPFileType>()); },
      [] { return Ref<tmp_Data>(make<cls_AIPFileAction>()); },
  };
  for (const char* version : {"0.9", "1.5", "2.0", ""}) {
    for (const auto& makeOne : readers) {
      const Ref<tmp_Data> o = makeOne();
      // The bytes before the read are the reference: any member touched before the version check
      // would change them.
      const std::string before = aipStored(o);
      auto f = make<cls_File>();
      // The second value is a marker. If the reader took more than the version, the READFNC below
      // would not find "next".
      FileAccess::openMemory(*f, aipRecordOf({Variant(version), Variant("next")}));
      readstop::Scope scope;
      o->DATA()->READ(f);
      // The class and version are added to the message because one loop covers every pairing, and
      // a failure would otherwise not say which.
      EXPECT_TRUE(scope.stopped()) << objectOf(o)->typeName() << " " << version;
      EXPECT_EQ(f->READFNC().toString(), "next") << objectOf(o)->typeName() << " " << version;
      EXPECT_EQ(aipStored(o), before) << objectOf(o)->typeName() << " " << version;
    }
  }
}

TEST(AIPPartsRecords, OptionRecordsOfOlderVersions) {
  // Twelve values standing for four empty lists, three from the loop and the dependencies, each as
  // version, empty key and a count of 0.
  const auto emptyParts = [] {
    std::vector<Variant> parts;
    for (int i = 0; i < 3; ++i) parts.insert(parts.end(), {Variant("1.0"), Variant(), Variant(int32_t{0})});
    parts.insert(parts.end(), {Variant("1.0"), Variant(), Variant(int32_t{0})});  // dependencies
    return parts;
  };
  // Puts together the part common to the older records, eight leading values and the empty lists.
  // The tail holds what the given version adds after them.
  const auto record = [&](const char* version, std::vector<Variant> tail) {
    std::vector<Variant> all{Variant(version), Variant("id"), Variant(true),   Variant(false),
                             Variant(true),    Variant("d"),  Variant("src"), Variant("t")};
    for (const Variant& v : emptyParts()) all.push_back(v);
    for (const Variant& v : tail) all.push_back(v);
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, std::string());
    for (Variant& v : all) f->STORE(ParamArray(&v, 1));
    return FileAccess::memoryContent(*f);
  };
  {
    auto o = sampleOption();
    // "1.0" ends with the dependencies. The lists are in the record and become empty, whereas
    // sizes, destination, size mode and flags are not and keep the sample's values.
    const AipReadResult r = aipReadInto(o, record("1.0", {}));
    EXPECT_TRUE(r.atEnd && !r.stopped);
    EXPECT_EQ(o->ID(), "id");
    EXPECT_EQ(o->FILETYPES()->count(), 0);
    EXPECT_EQ(o->SIZESYS, 101);
    EXPECT_EQ(o->DESTINATION, "[installdir]");
    EXPECT_EQ(o->SIZEMODE, ID_AIPSize_Manual);
    EXPECT_TRUE(o->FLAGS()->REGISTERDLL);
    // Reading must leave the option's own parts linked to it, whatever the version.
    EXPECT_EQ(o->FILETYPES()->PARENT().get(), o.get());
  }
  {
    auto o = sampleOption();
    // "1.3" ends with the size mode. The flags' record is absent and the flags set before must
    // survive. The sizes 1, 2 and 3 show that the second one lands in SIZEQV.
    const AipReadResult r = aipReadInto(
        o, record("1.3", {Variant(1.0), Variant(2.0), Variant(3.0), Variant("C:\\App\\"), Variant(int32_t{1})}));
    EXPECT_TRUE(r.atEnd && !r.stopped);
    EXPECT_EQ(o->SIZEQV, 2);
    EXPECT_EQ(o->DESTINATION, "C:\\App\\");
    EXPECT_EQ(o->SIZEMODE, ID_AIPSize_CheckCreator);
    EXPECT_TRUE(o->FLAGS()->REGISTERDLL && o->FLAGS()->MOVEDLL);
  }
  // Texts of "1.0" have no read-me, which keeps its value.
  auto texts = make<cls_AIPTexts>();
  texts->README = "kept";
  std::vector<Variant> t{Variant("1.0"), Variant()};
  // Numbered texts make a shift visible: the seventh and last has to arrive in POSTUNINSTALL.
  for (int i = 1; i <= 7; ++i) t.push_back(Variant("t" + std::to_string(i)));
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, std::string());
  for (Variant& v : t) f->STORE(ParamArray(&v, 1));
  const AipReadResult r = aipReadInto(texts, FileAccess::memoryContent(*f));
  EXPECT_TRUE(r.atEnd && !r.stopped);
  EXPECT_EQ(texts->POSTUNINSTALL, "t7");
  EXPECT_EQ(texts->README, "kept");
}

TEST(AIPPartsRecords, BackgroundReaderGoesOnPastWhatItCannotRead) {
  auto back = make<cls_AIPVisualBack>();
  // The font is in the record and gets replaced. The colour and effect set below come after the
  // point where the record ends, so they must remain.
  back->TEXTFONT = "Arial";
  back->COLORTOP = 16750120;
  back->EFFECT = ID_BackEffect_Stripes;
  // A colour that is no number, then the record ends after the font.
  const std::string bytes = aipRecordOf({Variant("1.0"), Variant("id"), Variant("text"), Variant("white"),
                                         Variant(int32_t{9843200}), Variant(true), Variant(true), Variant("Tahoma")});
  // Eight of the fourteen values are present, one of them unusable, and READ still returns without
  // raising an error or reporting a stop.
  const AipReadResult r = aipReadInto(back, bytes);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(back->TEXT, "text");
  EXPECT_EQ(back->TEXTCOLOR, 0);
  // The unreadable colour was consumed although it was not used. Otherwise the next number would
  // have landed in TEXTCOLOR and all later members would be one place off.
  EXPECT_EQ(back->TEXTSHADOW, 9843200);
  EXPECT_TRUE(back->TEXTBOLD);
  EXPECT_EQ(back->TEXTFONT, "Tahoma");
  EXPECT_EQ(back->COLORTOP, 16750120);
  EXPECT_EQ(back->EFFECT, ID_BackEffect_Stripes);
}

TEST(AIPPartsRecords, DependencyListEditing) {
  auto d = make<cls_AIPDependencies>();
  // add trims its text and ignores blanks and names already present in any case. Of these four
  // calls two leave an entry, Core and Forms.
  d->add("  Core ");
  d->add("core");
  d->add("   ");
  d->add("Forms");
  EXPECT_EQ(d->count(), 2);
  EXPECT_TRUE(d->EXISTS("CORE"));
  // EXISTS ignores case but does not trim its argument, unlike add.
  EXPECT_FALSE(d->EXISTS(" Core"));
  EXPECT_EQ(d->ITEM(1), "Core");
  // Positions run from 1 to count; outside that range ITEM answers an empty text and raises
  // nothing.
  EXPECT_EQ(d->ITEM(0), "");
  EXPECT_EQ(d->ITEM(3), "");

  // The strongest separator present decides. With a CR LF pair, slashes and commas belong to the
  // names; otherwise a slash separates and commas belong to the names; without either, commas
  // separate. A lone line feed separates nothing and is dropped, so "x\ny" becomes "xy". Blank
  // pieces are left out.
  const struct {
    const char* data;
    std::vector<std::string> want;
  } imports[] = {
      {"a, b,,c", {"a", "b", "c"}},
      {"a,b/c,d", {"a,b", "c,d"}},
      {"a/b\r\nc,d\r\n\r\n e ", {"a/b", "c,d", "e"}},
      {"one", {"one"}},
      {"", {}},
      {"x\ny,z", {"xy", "z"}},
  };
  for (const auto& c : imports) {
    auto list = make<cls_AIPDependencies>();
    list->IMPORT(c.data);
    // Importing the same text a second time must not double any entry.
    list->IMPORT(c.data);
    std::vector<std::string> got;
    for (int32_t i = 1; i <= list->count(); ++i) got.push_back(list->ITEM(i));
    EXPECT_EQ(got, c.want) << c.data;
  }

  auto l = make<cls_AIPDependencies>();
  l->IMPORT("a,b,c,d");
  EXPECT_FALSE(l->REMOVE(0));
  EXPECT_FALSE(l->REMOVE(5));
  EXPECT_TRUE(l->REMOVE(2));
  // REMOVE fills the gap with the last entry instead of moving the rest up: taking b out of a, b,
  // c, d leaves a, d, c. Positions held by a caller are therefore not stable across a removal.
  EXPECT_EQ(l->INFO(), "a, d, c");
  EXPECT_EQ(l->LIST(), "a\r\nd\r\nc");
  l->CLEAR();
  EXPECT_EQ(l->INFO(), "");
  EXPECT_FALSE(l->REMOVE(1));
  // After CLEAR the list has to accept entries again as if new.
  l->add("only");
  EXPECT_EQ(l->INFO(), "only");

  // Records and packages take their texts unchecked.
  auto raw = make<cls_AIPDependencies>();
  const AipReadResult r = aipReadInto(
      raw, aipRecordOf({Variant("1.0"), Variant(), Variant(int32_t{3}), Variant(" x"), Variant("X"), Variant("")}));
  EXPECT_TRUE(r.atEnd && !r.stopped);
  // Neither the leading blank, the duplicate in another case nor the empty entry is dropped, so
  // the rules of add do not hold for lists that were read. The text ends in a line break because
  // the third entry is empty, not because LIST closes with one.
  EXPECT_EQ(raw->LIST(), " x\r\nX\r\n");
  auto negative = make<cls_AIPDependencies>();
  // A negative count raises an error; it is neither taken for an empty list nor reported as a
  // version stop.
  EXPECT_THROW(aipReadInto(negative, aipRecordOf({Variant("1.0"), Variant(), Variant(int32_t{-1})})), Error);
}

TEST(AIPPartsRecords, LoadAndSaveOfTheirOwnFiles) {
  test::TempFolder dir;
  auto flags = make<cls_AIPOptionFlags>();
  flags->REGISTERWPU = true;
  flags->DATA()->letID(Variant("f"));
  ASSERT_TRUE(flags->SAVE(dir.file("flags.dat"), "pw"));
  auto back = make<cls_AIPOptionFlags>();
  ASSERT_TRUE(back->LOAD(dir.file("flags.dat"), "pw"));
  EXPECT_TRUE(back->REGISTERWPU);
  EXPECT_EQ(back->DATA()->ID().toString(), "f");
  // A missing file, an empty name and a wrong password fail and change nothing.
  back->MOVEDLL = true;
  EXPECT_FALSE(back->LOAD(dir.file("missing.dat")));
  EXPECT_FALSE(back->LOAD(""));
  EXPECT_FALSE(back->SAVE(""));
  EXPECT_FALSE(back->LOAD(dir.file("flags.dat"), "other"));
  EXPECT_TRUE(back->MOVEDLL && back->REGISTERWPU);

  auto deps = make<cls_AIPDependencies>();
  deps->IMPORT("a/b");
  ASSERT_TRUE(deps->SAVE(dir.file("deps.dat")));
  auto depsBack = make<cls_AIPDependencies>();
  // Shows that LOAD replaces: a failed one leaves z in place, and the successful one gives "a, b"
  // without it.
  depsBack->add("z");
  EXPECT_FALSE(depsBack->LOAD(dir.file("missing.dat")));
  EXPECT_EQ(depsBack->INFO(), "z");
  ASSERT_TRUE(depsBack->LOAD(dir.file("deps.dat")));
  EXPECT_EQ(depsBack->INFO(), "a, b");

  auto options = make<cls_AIPOptions>();
  options->add(sampleOption());
  ASSERT_TRUE(options->SAVE(dir.file("options.dat"), "pw"));
  auto optionsBack = make<cls_AIPOptions>();
  ASSERT_TRUE(optionsBack->LOAD(dir.file("options.dat"), "pw"));
  auto o = optionsBack->ITEM(Variant(int32_t{1}));
  // The links are not part of the stored data and must be set up again while loading, from list to
  // option and from option to its parts.
  EXPECT_EQ(o->PARENT().get(), optionsBack.get());
  EXPECT_EQ(o->FILETYPES()->PARENT().get(), o.get());
  EXPECT_EQ(o->DATA()->PACKAGE(), sampleOption()->DATA()->PACKAGE());
}

// Every class, filled, through a record file, the universal text file, a copy, a package, SAVE
// and LOAD of its companion, and inside a package and a record as an object the factory re-makes.
TEST(AIPPartsRecords, RoundTripsOfEveryClass) {
  // Parts are taken from a temporary option and held by the returned Ref, so nothing in the loop
  // may rely on their PARENT.
  const std::function<Ref<tmp_Data>()> makers[] = {
      [] { return Ref<tmp_Data>(sampleOption()); },
      [] {
        auto l = make<cls_AIPOptions>();
        l->add(sampleOption());
        // A second, nearly empty option makes sure that reading the first one stops exactly where
        // the next begins.
        l->CREATE(Variant("second"))->TITLE = "2";
        return Ref<tmp_Data>(l);
      },
      [] { return Ref<tmp_Data>(sampleOption()->FILETYPES()); },
      [] { return Ref<tmp_Data>(sampleOption()->FILETYPES()->ITEM(Variant(int32_t{1}))); },
      [] { return Ref<tmp_Data>(sampleOption()->FILETYPES()->ITEM(Variant(int32_t{1}))->ITEM(Variant(int32_t{1}))); },
      [] { return Ref<tmp_Data>(sampleOption()->LINKS()); },
      [] { return Ref<tmp_Data>(sampleOption()->LINKS()->ITEM(Variant(int32_t{1}))); },
      [] { return Ref<tmp_Data>(sampleOption()->KEYS()); },
      [] { return Ref<tmp_Data>(sampleOption()->KEYS()->ITEM(Variant(int32_t{1}))); },
      [] { return Ref<tmp_Data>(sampleOption()->DEPENDENCIES()); },
      [] { return Ref<tmp_Data>(sampleOption()->FLAGS()); },
      [] {
        auto t = make<cls_AIPTexts>();
        t->WELCOME = "Willkommen";
        t->README = "read\r\nme";
        // A numeric key, which a record keeps as a number but a package turns into text; this
        // makes the package after unpacking differ from the first one.
        t->DATA()->letID(Variant(int32_t{4}));
        return Ref<tmp_Data>(t);
      },
      [] {
        auto v = make<cls_AIPVisual>();
        v->BACK()->TEXT = "[info.company]<B>[info.plainname]</B>";
        v->BACK()->COLORBOTTOM = 9843200;
        v->BACK()->TEXTITALIC = true;
        v->BACK()->IMAGEMODE = ID_BackImage_Stretch;
        v->DIALOGS()->R2 = "r2";
        return Ref<tmp_Data>(v);
      },
      [] {
        auto i = make<cls_AIPInfo>();
        i->FULLNAME = "Full";
        i->COMPANY = "Talvor";
        i->LICENSE = 3;
        i->INSTALLDIR = "[programs][info.company]\\[info.plainname]\\";
        i->DATAPATH = "C:\\Data\\";
        i->VERSIONID = 12;
        i->CANUPGRADE = true;
        return Ref<tmp_Data>(i);
      },
  };
  test::TempFolder dir;
  for (const auto& makeOne : makers) {
    const Ref<tmp_Data> o = makeOne();
    SCOPED_TRACE(objectOf(o)->typeName());
    const std::string package = o->DATA()->PACKAGE();
    const std::string stored = aipStored(o);
    // The text file must be read with the same class that wrote it. Both ways have to end in an
    // object whose record bytes equal those of the original.
    for (bool tuf : {false, true}) {
      Ref<tmp_Data> back = o->DATA()->SPAWN();
      const AipReadResult r = tuf ? aipReadInto(back, aipStored(o, make<cls_FileTUF>()), make<cls_FileTUF>())
                                  : aipReadInto(back, stored);
      EXPECT_TRUE(r.atEnd && !r.stopped);
      EXPECT_EQ(back->DATA()->PACKAGE(), package);
      EXPECT_EQ(aipStored(back), stored);
    }
    Ref<tmp_Data> copy = o->DATA()->SPAWN();
    copy->DATA()->COPY(o);
    EXPECT_EQ(aipStored(copy), stored);
    // Unpacking gives every key back as a text; after that one change the package is stable.
    Ref<tmp_Data> unpacked = o->DATA()->SPAWN();
    // package is compared again further down, so letPACKAGE is given a copy to work on.
    std::string first = package;
    unpacked->DATA()->letPACKAGE(first);
    // The reference for objects that came out of a package. Their keys are texts by now, so
    // comparing them with package would fail for a numeric key.
    const std::string once = unpacked->DATA()->PACKAGE();
    EXPECT_EQ(unpacked->DATA()->ID().type(), VarType::String);
    Ref<tmp_Data> twice = o->DATA()->SPAWN();
    std::string second = once;
    twice->DATA()->letPACKAGE(second);
    EXPECT_EQ(twice->DATA()->PACKAGE(), once);
    // The makers all yield different classes, so the class name is enough to keep the files apart.
    const std::string file = dir.file(objectOf(o)->typeName() + ".dat");
    ASSERT_TRUE(o->DATA()->SAVE(file, "pw"));
    Ref<tmp_Data> loaded = o->DATA()->SPAWN();
    ASSERT_TRUE(loaded->DATA()->LOAD(file, "pw"));
    EXPECT_EQ(loaded->DATA()->PACKAGE(), package);

    // As an object value: the factory re-makes the class from its full name.
    const Variant held[] = {Variant(ObjectRef(objectOf(o)))};
    Variant out;
    // unpack writes through this reference, so out has to be declared first and outlive the call.
    Variant targets[] = {Variant::ref(out)};
    mdl_package::unpack(mdl_package::pack(held), targets);
    ASSERT_TRUE(out.isObject());
    EXPECT_EQ(out.objectRef()->typeName(), objectOf(o)->typeName());
    // Compared with once, not package, since the object went through a package and its key became
    // text.
    EXPECT_EQ(as<tmp_Data>(out.objectRef())->DATA()->PACKAGE(), once);
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, std::string());
    Variant item = held[0];
    f->STORE(ParamArray(&item, 1));
    // A second file over the same bytes reads from the start, independent of where writing left
    // the first.
    auto g = make<cls_File>();
    FileAccess::openMemory(*g, FileAccess::memoryContent(*f));
    const Variant read = g->READFNC();
    ASSERT_TRUE(read.isObject());
    // Unlike the package, the record keeps the key's type, so here the result must match the
    // original bytes.
    EXPECT_EQ(aipStored(as<tmp_Data>(read.objectRef())), stored);
  }
  // A copy shares nothing with its source.
  auto source = sampleOption();
  auto copy = make<cls_AIPOption>();
  copy->DATA()->COPY(source);
  // Changes three depths, a verb inside a file type, an entry of a list and a flag. If COPY took
  // over a reference at any of them, the source would change too.
  copy->FILETYPES()->ITEM(Variant(int32_t{1}))->ITEM(Variant(int32_t{1}))->Target = "changed";
  copy->DEPENDENCIES()->add("more");
  copy->FLAGS()->REGISTERWPU = true;
  EXPECT_EQ(source->FILETYPES()->ITEM(Variant(int32_t{1}))->ITEM(Variant(int32_t{1}))->Target, "[installdir]app.exe");
  EXPECT_EQ(source->DEPENDENCIES()->count(), 2);
  EXPECT_FALSE(source->FLAGS()->REGISTERWPU);
  // COPY demands a source of the same class and raises an error for another, rather than copying
  // what happens to fit.
  EXPECT_THROW(copy->DATA()->COPY(make<cls_AIPLink>()), Error);
}

// Uses the classes as a script would, by member name through the dispatcher. It covers the names
// and the property forms, which the typed calls in the other tests do not reach.
TEST(AIPPartsRecords, LateBoundMembers) {
  ObjectRef o = mdl_ObjectServer::hCreateObject("ZRV_Stavik.cls_AIPOptions");
  ObjectRef option = dispatch::invoke(o, "CREATE", "opt").objectRef();
  ASSERT_TRUE(option);
  Variant id[] = {Variant("_x")};
  // Assigning a property needs the Let form with its value in an argument array; the same name
  // invoked without arguments reads it.
  dispatch::call(option, "ID", CallKind::Let, id);
  EXPECT_EQ(dispatch::invoke(option, "ID").toString(), "_x");
  ObjectRef keys = dispatch::invoke(option, "KEYS").objectRef();
  EXPECT_EQ(dispatch::invoke(keys, "PARENT").objectRef().get(), option.get());
  ObjectRef key = dispatch::invoke(keys, "CREATE").objectRef();
  Variant value[] = {Variant("#5")};
  dispatch::call(key, "VALUE", CallKind::Let, value);
  EXPECT_EQ(dispatch::invoke(key, "VALUE").toString(), "#5");
  EXPECT_EQ(dispatch::invoke(o, "count").toLong(), 1);
  // An empty member name calls the default member, which for the list is access to an item by
  // position. It has to return the object CREATE gave out, not a copy.
  EXPECT_EQ(dispatch::invoke(o, "", Variant(int32_t{1})).objectRef().get(), option.get());
}

}  // namespace
}  // namespace zrv::stavik
