// The account (its name rule, the current-station values, its two record versions), the personal
// data with their display name, and the round trips every log-on record makes: record file with
// and without password, package and copy; and the factory for each class and alias.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/data/mdl_package.h"
#include "classlib/rights/cls_RSUserAccount.h"
#include "platform/ClassRegistry.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {

// A stand-in for the user that owns personal data: only its ACCOUNT.
class cls_TestAccountHolder : public Object {
  ZRV_OBJECT(cls_TestAccountHolder)
 public:
  // Filled from the start, so a test can name the account at once, as holder->ACCOUNT->letNAME
  // does, without a null check.
  Ref<cls_RSUserAccount> ACCOUNT = make<cls_RSUserAccount>();
};

ZRV_CLASS(cls_TestAccountHolder, kLibrary, ClassKind::NotCreatable, "") {
  // The personal data cannot know this test type at compile time, so NAME() can reach the account
  // only through the field name registered here. Renaming it would break the fallback to the
  // account's name.
  c.field("ACCOUNT", &cls_TestAccountHolder::ACCOUNT);
}

namespace {

// The deleter does nothing because the stream is a local object of the test, which still reads
// s.items and s.pos afterwards. The returned Ref therefore owns nothing and must not outlive s.
Ref<tmp_FileIO> accountStream(test::MemoryStream& s) { return std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {}); }

// The four values of the current station, as one text.
std::string currentStation(cls_RSUserAccount& a) {
  return std::string(a.ONLINE() ? "on" : "off") + " " + a.IP() + ":" + std::to_string(a.PORT()) + " " +
         std::to_string(a.TIMETOLIVE());
}

// Sets values that differ from those of a new account, so that a value lost on a round trip shows
// up in accountState. The name goes through the name rule and is stored as "MUELLER"; the password
// has a blank inside but none at its ends, so a package keeps it as plain text.
Ref<cls_RSUserAccount> filledAccount() {
  auto a = make<cls_RSUserAccount>();
  a->DATA()->letID(Variant("ACC-1"));
  a->letNAME("  mueller ");
  a->PASSWORD = "Se cret";
  a->BLOCK = true;
  a->COMMENT = "comment";
  a->SYMBOL = "user";
  // CLEAR comes first so that the list holds nothing but the two entries made here: the range from
  // 10.25 to 20.5 and the one opened at 30. The record test relies on this count of 2. The
  // fractions are exact in binary and show whether the time of day survives.
  a->VALID()->CLEAR();
  a->VALID()->add(Date{10.25}, Date{20.5});
  a->VALID()->ACTIVATE(Date{30});
  a->TIMES()->PERMITRANGE(1, 0, 5, 7);
  a->STATIONS()->CREATE("10.0.0.9", 8000, true, 300);
  a->STATIONS()->CREATE("10.0.0.7", 9000, false);
  a->STATIONS()->CURRENT = 1;
  return a;
}

// Everything an account holds (the name as stored), as one text.
std::string accountState(cls_RSUserAccount& a) {
  std::string out = a.DATA()->ID().toString() + "|" + a.NAME() + "|" + a.PASSWORD + "|" + (a.BLOCK ? "B" : "-") + "|" +
                    a.COMMENT + "|" + a.SYMBOL + "|" + a.TIMES()->packed() + "|";
  auto v = a.VALID();
  // Runs from 0 up to and including count(), so two ranges put three start values into the text.
  for (int32_t i = 0; i <= v->count(); ++i) out += std::to_string(v->ITEMFROM(i).serial) + ",";
  out += v->ACTIVATED() ? "open|" : "closed|";
  auto st = a.STATIONS();
  out += std::to_string(st->CURRENT) + ":";
  // Positions start at 1, and the true makes ITEM go by position even where another station has
  // that number as its identifier. INFO gives port and address, as in "99@h"; online state and
  // time to live enter the text through currentStation, for the current station.
  for (int32_t i = 1; i <= st->count(); ++i) out += st->ITEM(Variant(i), true)->INFO() + ";";
  return out + "|" + currentStation(a);
}

// Each text differs from the others, so two swapped fields change infoState just as a lost one
// does. The birthday has a fraction of .75, which would reveal a record that keeps whole days.
Ref<cls_RSUserInfo> filledInfo() {
  auto info = make<cls_RSUserInfo>();
  info->DATA()->letID(Variant("INFO-1"));
  info->LASTNAME = "Meier";
  info->FIRSTNAME = "Eva";
  info->QUOTE = "q";
  info->POSITION = "boss";
  info->ADDRESS = "Frau";
  info->TITLE = "Dr.";
  info->BIRTHDAY = Date{30000.75};
  info->INITIALS = "EM";
  info->SIGN = "em";
  // Tag and letter together mark block and field: "priv-m" is the private mobile number, "biz-y"
  // the business city. Mixing up the two blocks or two fields therefore changes the state text.
  auto fill = [](cls_RSUserInfoContact& c, const std::string& tag) {
    c.MOBILE = tag + "m";
    c.PHONE = tag + "p";
    c.FAX = tag + "f";
    c.EMAIL = tag + "e";
    c.HOMEPAGE = tag + "h";
    c.STREET = tag + "s";
    c.COUNTRY = tag + "c";
    c.ZIPCODE = tag + "z";
    c.CITY = tag + "y";
  };
  fill(*info->PRIVATECONTACT(), "priv-");
  fill(*info->BUSINESSCONTACT(), "biz-");
  return info;
}

std::string contactState(cls_RSUserInfoContact& c) {
  return c.MOBILE + c.PHONE + c.FAX + c.EMAIL + c.HOMEPAGE + c.STREET + c.COUNTRY + c.ZIPCODE + c.CITY;
}

std::string infoState(cls_RSUserInfo& i) {
  return i.DATA()->ID().toString() + "|" + i.LASTNAME + i.FIRSTNAME + i.QUOTE + i.POSITION + i.ADDRESS + i.TITLE +
         std::to_string(i.BIRTHDAY.serial) + i.INITIALS + i.SIGN + "|" + contactState(*i.PRIVATECONTACT()) + "|" +
         contactState(*i.BUSINESSCONTACT());
}

}  // namespace

TEST(UserAccount, ANewAccountAndTheNameRule) {
  auto a = make<cls_RSUserAccount>();
  EXPECT_EQ(a->NAME(), "");
  EXPECT_EQ(a->SCREENNAME(), "");
  EXPECT_EQ(a->PASSWORD, "");
  EXPECT_FALSE(a->BLOCK);
  EXPECT_EQ(currentStation(*a), "off :0 0");
  // With an empty station list the setters are silently ignored: they neither throw nor create a
  // station. This differs from a filled list whose CURRENT matches nothing, where they throw.
  a->letONLINE(true);
  a->letIP("1.2.3.4");
  EXPECT_EQ(currentStation(*a), "off :0 0");
  EXPECT_EQ(a->STATIONS()->count(), 0);

  // The stored name is trimmed and put in capitals; the screen name is derived from it, with the
  // first character as a capital and the rest small. So "  anna maria " is stored as "ANNA MARIA"
  // and shown as "Anna maria", the second word staying small.
  struct Row {
    const char* set;
    const char* name;
    const char* screen;
  } rows[] = {
      {"  anna maria ", "ANNA MARIA", "Anna maria"},
      {"\xe4rger", "\xc4RGER", "\xc4rger"},  // the code page's umlauts
      {"x", "X", "X"},
      {"   ", "", ""},
  };
  // One account serves all rows, so the last row also proves that a name of blanks clears the "X"
  // set before it.
  for (const Row& r : rows) {
    a->letNAME(r.set);
    EXPECT_EQ(a->NAME(), r.name);
    EXPECT_EQ(a->SCREENNAME(), r.screen);
  }
  // Setting null drops the part, and the next getter call supplies a new one. Two calls must
  // return the same object, or changes made through one call would be lost to the next.
  a->setVALID(nullptr);
  a->setSTATIONS(nullptr);
  EXPECT_NE(a->VALID(), nullptr);
  EXPECT_EQ(a->VALID(), a->VALID());
  EXPECT_NE(a->STATIONS(), nullptr);
}

TEST(UserAccount, StationValuesAreThoseOfTheCurrentStation) {
  auto a = make<cls_RSUserAccount>();
  auto st = a->STATIONS();
  // The last argument is the station's identifier. They are chosen to clash with the positions:
  // the first station has identifier 5, the second identifier 1.
  st->CREATE("10.0.0.1", 80, true, 256, 5);
  st->CREATE("10.0.0.2", 81, false, 256, 1);
  struct Row {
    int32_t current;
    const char* shows;
  } rows[] = {{5, "on 10.0.0.1:80 256"}, {1, "off 10.0.0.2:81 0"}, {2, "off 10.0.0.2:81 0"}};
  // CURRENT is matched as an identifier first and then as a position. 5 finds the first station; 1
  // finds the second by its identifier, not the first by position; 2 is no identifier here, so it
  // means position 2. An offline station shows a time to live of 0 although it was created with
  // 256.
  for (const Row& r : rows) {
    st->CURRENT = r.current;
    EXPECT_EQ(currentStation(*a), r.shows) << r.current;
  }
  st->CURRENT = 5;
  a->letTIMETOLIVE(3);
  a->letPORT(99);
  a->letIP("h");
  EXPECT_EQ(st->ITEM(Variant(1), true)->INFO(), "99@h");
  // Going offline resets the time to live, here from the 3 set above to 0.
  a->letONLINE(false);
  EXPECT_EQ(st->ITEM(Variant(1), true)->TIMETOLIVE, 0);

  st->CURRENT = 9;  // neither an identifier nor a position
  // Reading and writing must both fail with InvalidCall. ADD_FAILURE marks the case where touch()
  // returns without throwing.
  for (auto touch : std::initializer_list<std::function<void()>>{[&] { a->ONLINE(); }, [&] { a->letIP("x"); }}) {
    try {
      touch();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::InvalidCall);
    }
  }
  // The failed letIP("x") must not have fallen back to some other station; the first still has
  // "h".
  EXPECT_EQ(st->ITEM(Variant(1), true)->IP, "h");
}

TEST(UserAccount, RecordVersionsAndTheStationValuesComingBackWithTheList) {
  auto a = filledAccount();
  a->PASSWORD = " Se cret ";  // the stored form keeps blanks at the ends (a package trims them)
  test::MemoryStream s;
  a->DATA()->STORE(accountStream(s));
  // Has to stop the test on failure, since the loop below indexes the first eleven items.
  ASSERT_GE(s.items.size(), 11u);
  const char* head[] = {"1.1", "ACC-1", " Se cret ", "True", "comment", "True", "10.0.0.9", "8000", "300", "user", "MUELLER"};
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(s.items[i].toString(), head[i]) << i;
  s.rewind();
  auto back = make<cls_RSUserAccount>();
  back->DATA()->READ(accountStream(s));
  // READ must take exactly the items STORE wrote; otherwise an object stored after this one in the
  // same stream would be read from the wrong place.
  EXPECT_EQ(s.pos, s.items.size());
  EXPECT_EQ(accountState(*back), accountState(*a));

  // Items 6 to 9 are dropped: changing them in the stream changes nothing.
  test::MemoryStream changed = s;
  // The copy takes over the read position, which stands at the end after the READ above.
  changed.rewind();
  changed.items[5] = Variant(false);
  changed.items[6] = Variant("elsewhere");
  auto fromChanged = make<cls_RSUserAccount>();
  fromChanged->DATA()->READ(accountStream(changed));
  EXPECT_EQ(currentStation(*fromChanged), "on 10.0.0.9:8000 300");

  // A "1.0" record: the same items without the station list; a following item stays unread.
  test::MemoryStream old;
  for (size_t i = 0; i < s.items.size(); ++i) old.items.push_back(s.items[i]);
  old.items[0] = Variant("1.0");
  // The station list is the last part of the record. Storing it alone into a probe gives its
  // length, and the total minus that length is the index of its first item, without fixing a
  // number here.
  const size_t stationsAt = [&] {
    test::MemoryStream probe;
    a->STATIONS()->DATA()->STORE(accountStream(probe));
    return s.items.size() - probe.items.size();
  }();
  old.items.resize(stationsAt);
  // Stands exactly at stationsAt, where a newer record would go on with the station list. If READ
  // took one item too many, pos would be past it.
  old.items.push_back(Variant("next"));
  auto fromOld = make<cls_RSUserAccount>();
  fromOld->DATA()->READ(accountStream(old));
  EXPECT_EQ(old.pos, stationsAt);
  EXPECT_EQ(fromOld->STATIONS()->count(), 0);
  EXPECT_EQ(fromOld->NAME(), "MUELLER");
  EXPECT_EQ(fromOld->VALID()->count(), 2);

  // "1.2" (and anything outside "1.0" to "1.1") reads nothing more and changes nothing.
  for (const char* version : {"1.2", "0.9", "2.0", ""}) {
    test::MemoryStream other = s;
    other.rewind();
    other.items[0] = Variant(version);
    // The target is filled and its comment differs from the one in the stream, so both clearing
    // the object and reading on would change its state. A position of 1 means that just the
    // version was taken.
    auto target = filledAccount();
    target->COMMENT = "kept";
    const std::string before = accountState(*target);
    target->DATA()->READ(accountStream(other));
    EXPECT_EQ(other.pos, 1u) << version;
    EXPECT_EQ(accountState(*target), before) << version;
  }
}

// A password comes back from a package exactly, blanks at its ends included; the package keeps
// the plain text form for one the trimming cannot change, as packages always held it, and reads
// such older packages as before.
TEST(UserAccount, APasswordKeepsItsBlanksThroughAPackage) {
  struct Row {
    const char* password;
    bool plainText;  // packed as the text itself
  };
  // Only blanks at the ends force the other form. A blank inside, as in "Se cret", or tabs at the
  // ends survive the trimming, so those passwords stay plain text, as does the empty one.
  const Row rows[] = {{" Se cret ", false}, {"Geheim ", false}, {" x", false}, {"   ", false},
                      {"Se cret", true},    {"", true},         {"\tx\t", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("[") + r.password + "]");
    auto a = filledAccount();
    a->PASSWORD = r.password;
    const std::string package = a->DATA()->PACKAGE();
    auto back = make<cls_RSUserAccount>();
    std::string p = package;
    back->DATA()->letPACKAGE(p);
    EXPECT_EQ(back->PASSWORD, r.password);
    auto copy = make<cls_RSUserAccount>();
    copy->DATA()->COPY(a);
    EXPECT_EQ(copy->PASSWORD, r.password);
    // Two values are enough, as the password is the second one in the package. unpack writes
    // through the references into values.
    Variant values[2];
    Variant refs[] = {Variant::ref(values[0]), Variant::ref(values[1])};
    mdl_package::unpack(package, refs);
    // A password that trimming would change is packed as something other than a string, which is
    // how the two forms are told apart.
    EXPECT_EQ(values[1].isString(), r.plainText);
  }
  // An older package holds the text, which unpacking trims as it always did.
  auto old = filledAccount();
  Variant values[13];
  std::vector<Variant> refs;
  // Must loop by reference: with a copy, Variant::ref would point to a loop variable that is gone
  // after each pass, not to the array element.
  for (Variant& v : values) refs.push_back(Variant::ref(v));
  mdl_package::unpack(old->DATA()->PACKAGE(), refs);
  // Puts a plain string with blanks at its ends where the current code would pack the other form.
  // Packing all the values again gives a complete older package, and its password comes back as
  // "old pw".
  values[1] = Variant(" old pw ");
  std::string oldPackage = mdl_package::pack(values);
  auto back = make<cls_RSUserAccount>();
  back->DATA()->letPACKAGE(oldPackage);
  EXPECT_EQ(back->PASSWORD, "old pw");
  EXPECT_EQ(back->NAME(), old->NAME());
}

TEST(UserAccount, CopyKeepsTheStoredNameAndNeitherCopiesNorHoldsTheParent) {
  // A record may hold a name that the name rule would not give; reading and copying keep it.
  test::MemoryStream s;
  filledAccount()->DATA()->STORE(accountStream(s));
  s.rewind();
  // Item 10 is the stored name. letNAME would have trimmed this and put it in capitals, so the
  // blank and small letters prove that READ bypasses the rule. The screen name keeps them too,
  // because its first character is the blank.
  s.items[10] = Variant(" m\xfcller");
  auto read = make<cls_RSUserAccount>();
  read->DATA()->READ(accountStream(s));
  EXPECT_EQ(read->NAME(), " m\xfcller");
  auto copy = make<cls_RSUserAccount>();
  copy->DATA()->COPY(read);
  EXPECT_EQ(copy->NAME(), " m\xfcller");
  EXPECT_EQ(copy->SCREENNAME(), " m\xfcller");
  EXPECT_EQ(accountState(*copy), accountState(*read));
  // COPY accepts no source of another class.
  EXPECT_THROW(copy->DATA()->COPY(make<cls_RSUserInfo>()), Error);

  auto parent = make<cls_TestAccountHolder>();
  read->sethParent(parent);
  auto second = make<cls_RSUserAccount>();
  second->DATA()->COPY(read);
  EXPECT_EQ(second->hParent(), nullptr);
  EXPECT_EQ(read->hParent(), parent);
  // Drops the last owning reference to the parent, so the account's link must turn null instead of
  // dangling.
  parent.reset();
  EXPECT_EQ(read->hParent(), nullptr);  // the link owns nothing

  // The account's own file is for its owner's eyes only.
  test::TempFolder dir;
  ASSERT_TRUE(read->SAVE(dir.file("account.dat"), "pw"));
  struct stat st{};
  ASSERT_EQ(stat(dir.file("account.dat").c_str(), &st), 0);
  // The mask leaves just the permission bits: read and write for the owner, nothing for group and
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PersonalData, DisplayNameFallsBackToTheOwningAccount) {
  auto holder = make<cls_TestAccountHolder>();
  holder->ACCOUNT->letNAME("ebert");
  struct Row {
    const char* first;
    const char* last;
    const char* name;
  } rows[] = {{"", "", "EBERT"}, {"", "Meier", " Meier"}, {"Eva", "", "Eva "}, {"Eva", "Meier", "Eva Meier"},
              {"  ", " ", "EBERT"}};
  // The fallback applies when both names are blank after trimming, and gives the stored "EBERT",
  // not the screen name. Otherwise the parts are joined with one blank that stays even if one part
  // is empty, hence " Meier" and "Eva ".
  for (const Row& r : rows) {
    auto info = make<cls_RSUserInfo>();
    info->sethParent(holder);
    info->FIRSTNAME = r.first;
    info->LASTNAME = r.last;
    EXPECT_EQ(info->NAME(), r.name) << r.first << "/" << r.last;
  }
  auto alone = make<cls_RSUserInfo>();
  EXPECT_THROW(alone->NAME(), Error);
  alone->sethParent(make<cls_RSUserInfoContact>());  // an owner without ACCOUNT
  EXPECT_THROW(alone->NAME(), Error);

  auto fresh = make<cls_RSUserInfo>();
  EXPECT_EQ(fresh->BIRTHDAY.serial, 0.0);
  EXPECT_NE(fresh->PRIVATECONTACT(), nullptr);
  // As with the account's parts, a contact set to null is replaced by an empty one on the next
  // call.
  fresh->setBUSINESSCONTACT(nullptr);
  EXPECT_EQ(contactState(*fresh->BUSINESSCONTACT()), "");
}

TEST(PersonalData, StoredOrderAndAForeignVersionLeavesTheContactsUnread) {
  auto info = filledInfo();
  test::MemoryStream s;
  info->DATA()->STORE(accountStream(s));
  const char* head[] = {"1.0", "INFO-1", "Meier", "Eva", "q", "boss", "Frau", "Dr."};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(s.items[i].toString(), head[i]) << i;
  // Checked by type, as the birthday must be stored as a date and not as its text.
  EXPECT_EQ(s.items[8].type(), VarType::Date);
  EXPECT_EQ(s.items[9].toString(), "EM");
  EXPECT_EQ(s.items[10].toString(), "em");
  EXPECT_EQ(s.items[11].toString(), "1.0");  // the private block's record
  EXPECT_EQ(s.items[13].toString(), "priv-m");

  test::MemoryStream other = s;
  other.rewind();
  other.items[0] = Variant("1.1");
  auto target = filledInfo();
  // Differs from the "priv-y" in the stream, so reading the contacts in spite of the foreign
  // version would show.
  target->PRIVATECONTACT()->CITY = "kept";
  target->DATA()->READ(accountStream(other));
  EXPECT_EQ(other.pos, 1u);
  EXPECT_EQ(target->PRIVATECONTACT()->CITY, "kept");
}

// Every log-on record class, filled, comes back whole through a record file (with and without
// password), its package and a copy.
TEST(LogonRecords, EveryClassRoundTripsThroughFilePackageAndCopy) {
  struct Row {
    const char* name;
    std::function<Ref<tmp_Data>()> filled;
    std::function<std::string(const Ref<tmp_Data>&)> state;
  };
  // Turns a state function on the object into one on tmp_Data, so that all rows share one
  // signature. The casts inside the rows are unchecked; each must name the same class as its row.
  auto stateOf = [](auto fn) {
    return [fn](const Ref<tmp_Data>& d) { return fn(objectOf(d)); };
  };
  // The contact and validity rows return a part of a temporary info or account. The part lives on
  // after its owner is gone because the Ref shares ownership of it.
  const Row rows[] = {
      {"cls_RSUserAccount", [] { return Ref<tmp_Data>(filledAccount()); },
       stateOf([](const ObjectRef& o) { return accountState(*std::static_pointer_cast<cls_RSUserAccount>(o)); })},
      {"cls_RSUserInfo", [] { return Ref<tmp_Data>(filledInfo()); },
       stateOf([](const ObjectRef& o) { return infoState(*std::static_pointer_cast<cls_RSUserInfo>(o)); })},
      {"cls_RSUserInfoContact", [] { return Ref<tmp_Data>(filledInfo()->BUSINESSCONTACT()); },
       stateOf([](const ObjectRef& o) {
         auto c = std::static_pointer_cast<cls_RSUserInfoContact>(o);
         return c->DATA()->ID().toString() + contactState(*c);
       })},
      {"cls_RSUserTimes",
       [] {
         auto t = make<cls_RSUserTimes>();
         t->PERMITRANGE(2, 4, 6, 20);
         return Ref<tmp_Data>(t);
       },
       stateOf([](const ObjectRef& o) { return std::static_pointer_cast<cls_RSUserTimes>(o)->packed(); })},
      {"cls_RSUserValid", [] { return Ref<tmp_Data>(filledAccount()->VALID()); },
       stateOf([](const ObjectRef& o) {
         auto v = std::static_pointer_cast<cls_RSUserValid>(o);
         std::string out = v->DATA()->ID().toString() + (v->ACTIVATED() ? "open" : "closed");
         for (int32_t i = 0; i <= v->count(); ++i) out += "," + std::to_string(v->ITEMFROM(i).serial);
         return out;
       })},
      {"cls_RSUserStats",
       [] {
         auto s = make<cls_RSUserStats>();
         s->DATA()->letID(Variant("stats"));
         s->MAILS = 1;
         s->MESSAGES = -2;
         s->CHATS = 3;
         // The largest signed 32-bit value; together with the negative MESSAGES it shows whether a
         // record narrows the counters or loses the sign.
         s->BYTES = 2147483647;
         return Ref<tmp_Data>(s);
       },
       stateOf([](const ObjectRef& o) {
         auto s = std::static_pointer_cast<cls_RSUserStats>(o);
         return s->DATA()->ID().toString() + " " + std::to_string(s->MAILS) + " " + std::to_string(s->MESSAGES) +
                " " + std::to_string(s->CHATS) + " " + std::to_string(s->BYTES);
       })},
  };
  test::TempFolder dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Ref<tmp_Data> source = r.filled();
    const std::string want = r.state(source);
    ObjectRef made = ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.name);
    ASSERT_NE(made, nullptr);
    // A new object must differ from the filled one; if they were equal, the comparisons below
    // would pass even if nothing had been read.
    EXPECT_NE(r.state(as<tmp_Data>(made)), want);
    for (const char* pw : {"", "pw"}) {
      const std::string file = dir.file(std::string(r.name) + pw + ".dat");
      // A new target for each password, so the second pass cannot succeed on values left by the
      // first.
      auto target = as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.name));
      ASSERT_TRUE(data_record::save(source, file, pw));
      ASSERT_TRUE(data_record::load(target, file, pw));
      EXPECT_EQ(r.state(target), want) << "file, password '" << pw << "'";
    }
    auto unpacked = as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.name));
    std::string package = source->DATA()->PACKAGE();
    unpacked->DATA()->letPACKAGE(package);
    EXPECT_EQ(r.state(unpacked), want) << "package";
    // SPAWN supplies the empty object of the same class that COPY requires.
    auto copied = source->DATA()->SPAWN();
    copied->DATA()->COPY(source);
    EXPECT_EQ(r.state(copied), want) << "copy";
  }
}

TEST(LogonRecords, EveryClassAndAliasIsMadeByTheFactory) {
  // Class name and alias. The last two rows give a second alias for classes already listed above.
  const char* const rows[][2] = {
      {"cls_RSUserAccount", "CLS_USERACCOUNT"}, {"cls_RSUserInfo", "CLS_USERINFO"},
      {"cls_RSUserInfoContact", "CLS_USERINFOCONTACT"}, {"cls_RSUserStats", "CLS_USERSTATS"},
      {"cls_RSUserTimes", "CLS_USERTIMES"}, {"cls_RSUserValid", "CLS_USERVALID"},
      {"cls_RSUserAccount", "CLS_RSUSERACCOUNT"}, {"cls_RSUserValid", "CLS_RSUSERVALID"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row[1]);
    ObjectRef made = ClassRegistry::instance().create(std::string("ZRV_Stavik.") + row[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(as<tmp_Data>(made)->DATA()->ACTIVEX(), std::string("ZRV_Stavik.") + row[0]);
    ObjectRef byAlias = mdl_ObjectServer::hCreateObject(std::string("ZRV_Stavik.") + row[1]);
    ASSERT_NE(byAlias, nullptr);
    // An object made by its alias reports the class name, without the library prefix, and not the
    // alias.
    EXPECT_EQ(byAlias->typeName(), row[0]);
  }
}

}  // namespace zrv::stavik
