// The FTP synchronisation's snapshot and options records and its decision for a file present on
// both sides.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/internet/FtpSync.h"
#include "classlib/internet/cls_InternetFTPFile.h"
#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "platform/DateTime.h"
#include "platform/PathMap.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// Builds records and timestamps by hand, then checks how they are judged and how they are stored.
// The first part feeds file pairs to ftpsync::decidePair and compares direction and conflict flag
// with a table over six modes. The second part drives the options and snapshot records through
// SAVE and LOAD and through PACKAGE and letPACKAGE. The fixture can also write a record file item
// by item, which yields versions and damage that SAVE would not produce. Failed loads run against
// objects already holding known values, so that a partly applied load becomes visible.
Date syncAt(int day, int hour = 12) { return *datetime::fromParts({2026, 6, day, hour, 0, 0, 0}); }

// ---- decisions ------------------------------------------------------------------------------------

Ref<cls_InternetFTPFile> syncFile(int32_t size, Date when) {
  auto f = make<cls_InternetFTPFile>();
  f->SIZE = size;
  f->DATETIME = when;
  return f;
}

// Runs each row through modes 0 to 5. A row fixes sizes and times, and its expected array is
// indexed by mode: Up is 1, Dn is -1 and N means no transfer. Modes 3 and 5 push their own side
// even when just the other side changed: with only the remote file changed, mode 3 still expects
// Up.
TEST(FtpSyncDecision, EveryModeDecidesAPairAsItsTableSays) {
  // The last run lies on day 10, so day 11 counts as changed since then and day 9 as unchanged.
  const Date last = syncAt(10);
  const Date changed = syncAt(11), unchanged = syncAt(9);
  enum : int32_t { N = 0, Up = 1, Dn = -1 };
  struct Case {
    const char* situation;
    int32_t localSize;
    Date localTime;
    int32_t remoteSize;
    Date remoteTime;
    Date lastSync;
    int32_t expected[6];  // modes 0 to 5
    bool conflictInSkip;
  };
  // Rows with an empty Date as last run have no reference point, so size decides instead of time.
  // Local 20 against remote 10 gives Up in modes 0 to 3 and Dn in 4 and 5, while equal sizes give
  // N in every mode although the two times differ.
  const Case cases[] = {
      {"only the local file changed", 10, changed, 10, unchanged, last, {Up, Up, Up, Up, Up, Dn}, false},
      {"only the remote file changed", 10, unchanged, 10, changed, last, {Dn, Dn, Dn, Up, Dn, Dn}, false},
      {"both changed, sizes differ", 20, changed, 10, changed, last, {N, N, Up, Up, Dn, Dn}, true},
      {"both changed, remote larger", 10, changed, 20, changed, last, {N, N, Up, Up, Dn, Dn}, true},
      {"both changed, same size", 10, changed, 10, changed, last, {N, N, Up, N, Dn, N}, false},
      {"no change known, sizes differ", 20, unchanged, 10, unchanged, last, {N, N, Up, Up, Dn, Dn}, true},
      {"no change known, same size", 10, unchanged, 10, unchanged, last, {N, N, N, N, N, N}, false},
      {"first run, local larger", 20, changed, 10, unchanged, Date{}, {Up, Up, Up, Up, Dn, Dn}, false},
      {"first run, remote larger", 10, changed, 20, unchanged, Date{}, {Dn, Dn, Up, Up, Dn, Dn}, false},
      {"first run, same size", 10, changed, 10, unchanged, Date{}, {N, N, N, N, N, N}, false},
  };
  for (const Case& c : cases) {
    for (int32_t mode = 0; mode < 6; ++mode) {
      const auto v = ftpsync::decidePair(syncFile(c.localSize, c.localTime), syncFile(c.remoteSize, c.remoteTime),
                                         c.lastSync, mode);
      EXPECT_EQ(v.direction, c.expected[mode]) << c.situation << ", mode " << mode;
      // A row marked as conflict expects the flag just in the modes up to Ask, where the pair gets
      // no direction. The later modes pick a side, so the same pair is no conflict there.
      EXPECT_EQ(v.conflict, c.conflictInSkip && mode <= ID_InternetFTPSync_Ask) << c.situation << ", mode " << mode;
    }
  }
}

// ---- records --------------------------------------------------------------------------------------

class FtpSyncRecord : public ::testing::Test {
 protected:
  std::string file(const std::string& leaf) const { return path::toWindows((dir_.path() / leaf).string()); }

  // A record file written item by item, as an older or foreign writer would have written it.
  void write(const std::string& name, const std::function<void(const Ref<cls_File>&)>& items,
             const std::string& password = "") {
    auto f = make<cls_File>();
    // A failed ASSERT returns from this helper, not from the test that called it, so the caller
    // would go on and fail again at its LOAD.
    ASSERT_TRUE(f->OPENURL(name, ID_FileOpen_Output, password, true, true));
    items(f);
    f->CLOSEURL();
  }
  // The argument is taken by value, so its address stays valid for the one-element array during
  // the STORE call.
  static void item(const Ref<cls_File>& f, Variant v) { f->STORE(ParamArray(&v, 1)); }
  // Stores the texts through the collection's own DATA, so the nested list has the form the
  // record's reader expects in that place.
  static void list(const Ref<cls_File>& f, std::vector<std::string> texts) {
    auto c = make<cls_Collection>();
    for (auto& t : texts) c->add(t);
    c->DATA()->STORE(f);
  }
  // An options record of that version text: the items of "1.0", then the flag when asked.
  void writeOptions(const std::string& name, const std::string& version, bool withFlag) {
    // Item order matters, since the file is read back as a sequence: version, ID, mode, four
    // flags, four exclusion lists, then the optional flag. The flags alternate, so SHOWCHANGES and
    // SHOWSUCCESS must come back True and the other two False.
    write(name, [&](const Ref<cls_File>& f) {
      item(f, Variant(version));
      item(f, Variant("opts"));
      item(f, Variant(int32_t{4}));
      for (bool b : {true, false, true, false}) item(f, Variant(b));
      list(f, {"docs"});
      list(f, {"\\a.txt"});
      list(f, {"*.bak"});
      list(f, {"tmp"});
      if (withFlag) item(f, Variant(true));
    });
  }
  // Mode 2 and the path "kept" differ from what the written records hold (mode 4 and "docs" in
  // writeOptions), so an overwritten field can be told from an untouched one.
  static Ref<cls_InternetFTPSyncOpt> presetOptions() {
    auto o = make<cls_InternetFTPSyncOpt>();
    o->SYNCMODE = 2;
    o->ASUMENOREMOTECHANGES = true;
    o->EXCLUDEPATHES()->add("kept");
    return o;
  }
  static void expectPreset(const Ref<cls_InternetFTPSyncOpt>& o) {
    EXPECT_EQ(o->SYNCMODE, 2);
    EXPECT_TRUE(o->ASUMENOREMOTECHANGES);
    EXPECT_EQ(o->EXCLUDEPATHES()->items(), std::vector<std::string>{"kept"});
  }

  test::TempFolder dir_;
};

TEST_F(FtpSyncRecord, OptionsRoundTripKeepEachFlagInItsOwnField) {
  // One flag set at a time: a swap of two stored positions shows as the wrong field set.
  const char* flags[] = {"SHOWERRORS", "SHOWCHANGES", "SHOWCOMPLEXDIALOG", "SHOWSUCCESS", "ASUMENOREMOTECHANGES"};
  // The three arrays share one order, so index k names the same flag when setting, reading and
  // reporting. With k = 2 just SHOWCOMPLEXDIALOG is set, and the values read must be False, False,
  // True, False, False.
  for (int k = 0; k < 5; ++k) {
    auto o = make<cls_InternetFTPSyncOpt>();
    bool* fields[] = {&o->SHOWERRORS, &o->SHOWCHANGES, &o->SHOWCOMPLEXDIALOG, &o->SHOWSUCCESS,
                      &o->ASUMENOREMOTECHANGES};
    *fields[k] = true;
    o->SYNCMODE = 5;
    o->DATA()->letID(Variant("id-" + std::to_string(k)));
    o->EXCLUDEPATHES()->add("docs");
    o->EXCLUDEFILES()->add("\\a.txt");
    o->EXCLUDEPATTERN()->add("*.bak");
    o->EXCLUDEPOSTFIX()->add("tmp");
    const std::string name = file("opt.rec");
    // Each pass saves to the same file name, so SAVE must replace the record of the pass before;
    // the ID carries k and would reveal a stale one.
    ASSERT_TRUE(o->SAVE(name, "pw"));
    auto back = make<cls_InternetFTPSyncOpt>();
    ASSERT_TRUE(back->LOAD(name, "pw")) << flags[k];
    const bool got[] = {back->SHOWERRORS, back->SHOWCHANGES, back->SHOWCOMPLEXDIALOG, back->SHOWSUCCESS,
                        back->ASUMENOREMOTECHANGES};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(got[j], j == k) << "set " << flags[k] << ", read " << flags[j];
    EXPECT_EQ(back->SYNCMODE, 5);
    EXPECT_EQ(back->DATA()->ID().toString(), "id-" + std::to_string(k));
    EXPECT_EQ(back->EXCLUDEPATHES()->items(), std::vector<std::string>{"docs"});
    EXPECT_EQ(back->EXCLUDEFILES()->items(), std::vector<std::string>{"\\a.txt"});
    EXPECT_EQ(back->EXCLUDEPATTERN()->items(), std::vector<std::string>{"*.bak"});
    EXPECT_EQ(back->EXCLUDEPOSTFIX()->items(), std::vector<std::string>{"tmp"});
    // The package carries the same.
    auto packed = make<cls_InternetFTPSyncOpt>();
    std::string package = o->DATA()->PACKAGE();
    packed->DATA()->letPACKAGE(package);
    const bool unpacked[] = {packed->SHOWERRORS, packed->SHOWCHANGES, packed->SHOWCOMPLEXDIALOG, packed->SHOWSUCCESS,
                             packed->ASUMENOREMOTECHANGES};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(unpacked[j], j == k) << "package: set " << flags[k] << ", read " << flags[j];
    EXPECT_EQ(packed->SYNCMODE, 5);
    EXPECT_EQ(packed->EXCLUDEPOSTFIX()->items(), std::vector<std::string>{"tmp"});
  }
}

TEST_F(FtpSyncRecord, OptionsVersionsReadAsTheirRuleSays) {
  struct Case {
    const char* version;
    bool withFlag;
    bool loads;
    bool fieldsRead;
    bool flagAfter;  // the preset flag is True
  };
  // Loading and reading are separate answers: a numeric version outside the known ones makes LOAD
  // return True yet leaves the preset in place, whereas text that is no number makes it return
  // False.
  const Case cases[] = {
      {"1.0", false, true, true, true},    // older than the flag: the flag keeps its value
      {"1.1", true, true, true, true},     // the flag read (written True)
      {"1.2", true, true, false, true},    // a later version reads nothing, and that is no failure
      {"0.9", false, true, false, true},
      {"\x8F\x12q", false, false, false, true},  // no version number: what a wrong password gives
  };
  for (const Case& c : cases) {
    const std::string name = file("v.rec");
    writeOptions(name, c.version, c.withFlag);
    auto o = presetOptions();
    EXPECT_EQ(o->LOAD(name), c.loads) << c.version;
    if (c.fieldsRead) {
      EXPECT_EQ(o->SYNCMODE, 4) << c.version;
      EXPECT_TRUE(o->SHOWCHANGES) << c.version;
      EXPECT_FALSE(o->SHOWCOMPLEXDIALOG) << c.version;
      EXPECT_TRUE(o->SHOWSUCCESS) << c.version;
      EXPECT_FALSE(o->SHOWERRORS) << c.version;
      EXPECT_EQ(o->EXCLUDEPOSTFIX()->items(), std::vector<std::string>{"tmp"}) << c.version;
      // For "1.0" this True is the preset's own value, for "1.1" it comes from the file. The two
      // look alike here, which is why a record with False follows after the loop.
      EXPECT_EQ(o->ASUMENOREMOTECHANGES, c.flagAfter) << c.version;
    } else {
      expectPreset(o);
    }
  }
  // The flag written False by a 1.1 record is read False.
  write(file("f.rec"), [&](const Ref<cls_File>& f) {
    item(f, Variant("1.1"));
    item(f, Variant("x"));
    item(f, Variant(int32_t{0}));
    for (int i = 0; i < 4; ++i) item(f, Variant(false));
    // Even an empty list has to be stored, because the reader takes four lists before it reaches
    // the flag.
    for (int i = 0; i < 4; ++i) list(f, {});
    item(f, Variant(false));
  });
  auto o = presetOptions();
  ASSERT_TRUE(o->LOAD(file("f.rec")));
  EXPECT_FALSE(o->ASUMENOREMOTECHANGES);
}

TEST_F(FtpSyncRecord, FailedLoadsAnswerFalseAndLeaveTheObject) {
  // A nested list of a version nobody reads: the rest of the stream cannot be trusted.
  write(file("nested.rec"), [&](const Ref<cls_File>& f) {
    item(f, Variant("1.1"));
    item(f, Variant("x"));
    // Mode 1 is readable before the broken list is met, so a reader that assigned fields as it
    // went would leave 1 where the preset holds 2. The "7.0" stands where the first list begins.
    item(f, Variant(int32_t{1}));
    for (int i = 0; i < 4; ++i) item(f, Variant(true));
    item(f, Variant("7.0"));
  });
  auto o = presetOptions();
  EXPECT_FALSE(o->LOAD(file("nested.rec")));
  expectPreset(o);
  EXPECT_FALSE(o->LOAD(file("missing.rec")));
  expectPreset(o);
  // Cut off part-way.
  write(file("cut.rec"), [&](const Ref<cls_File>& f) {
    // The record ends after its ID, so the read fails at the mode.
    item(f, Variant("1.1"));
    item(f, Variant("x"));
  });
  EXPECT_FALSE(o->LOAD(file("cut.rec")));
  expectPreset(o);
  // A wrong password.
  auto saved = make<cls_InternetFTPSyncOpt>();
  saved->SYNCMODE = 3;
  ASSERT_TRUE(saved->SAVE(file("pw.rec"), "right"));
  EXPECT_FALSE(o->LOAD(file("pw.rec"), "wrong"));
  expectPreset(o);
  // The same object has been through four failed loads by now; the right password must still fill
  // it, turning mode 2 into 3.
  EXPECT_TRUE(o->LOAD(file("pw.rec"), "right"));
  EXPECT_EQ(o->SYNCMODE, 3);
}

TEST_F(FtpSyncRecord, SnapshotRoundTripsAndRefusesWhatItCannotTrust) {
  auto base = make<cls_InternetFTPSyncBase>();
  base->SYNCDATE = syncAt(3, 8);
  base->DATA()->letID(Variant("snap"));
  auto f = base->FILES()->CREATE();
  f->letFILENAME("\\docs\\readme.txt");
  f->SIZE = 42;
  auto d = base->FOLDERS()->CREATE();
  d->letFILENAME("\\docs\\");
  d->ATTRIBUTES = ID_InternetFTPAtt_Directory;
  ASSERT_TRUE(base->SAVE(file("snap.rec")));
  auto back = make<cls_InternetFTPSyncBase>();
  ASSERT_TRUE(back->LOAD(file("snap.rec")));
  // The serials are compared exactly, so storing must not round the date; the hour of 8 gives it a
  // fractional part.
  EXPECT_EQ(back->SYNCDATE.serial, base->SYNCDATE.serial);
  EXPECT_EQ(back->DATA()->ID().toString(), "snap");
  ASSERT_EQ(back->FILES()->count(), 1);
  // The name was stored in lower case and is looked up in upper case, so the loaded list must find
  // entries regardless of case.
  EXPECT_EQ(back->FILES()->ITEM(Variant("\\DOCS\\README.TXT"), false)->SIZE, 42);
  EXPECT_TRUE(back->FOLDERS()->EXISTS(Variant("\\docs\\")));
  auto packed = make<cls_InternetFTPSyncBase>();
  std::string package = base->DATA()->PACKAGE();
  packed->DATA()->letPACKAGE(package);
  EXPECT_EQ(packed->SYNCDATE.serial, base->SYNCDATE.serial);
  EXPECT_EQ(packed->FILES()->ITEM(Variant("\\docs\\readme.txt"), false)->SIZE, 42);
  EXPECT_TRUE(packed->FOLDERS()->EXISTS(Variant("\\docs\\")));

  struct Case {
    const char* what;
    std::function<void(const Ref<cls_File>&)> items;
    bool loads;
  };
  const Case cases[] = {
      {"later version", [](const Ref<cls_File>& out) { item(out, Variant("1.2")); }, true},
      {"earlier version", [](const Ref<cls_File>& out) { item(out, Variant("0.9")); }, true},
      {"no version number", [](const Ref<cls_File>& out) { item(out, Variant("1.0x")); }, false},
      {"nested list of unknown version",
       [](const Ref<cls_File>& out) {
         item(out, Variant("1.0"));
         item(out, Variant("s"));
         // Day 1 differs from day 3 in the kept snapshot, so a date taken over before the nested
         // list fails would show in the comparison below.
         item(out, Variant(syncAt(1)));
         item(out, Variant("7.0"));
       },
       false},
  };
  for (const Case& c : cases) {
    write(file("case.rec"), c.items);
    auto kept = make<cls_InternetFTPSyncBase>();
    // Each case starts from a fresh copy of the loaded snapshot. Whether LOAD answers True or
    // False, the date and the single file entry must survive, since none of these records holds
    // content that may be applied.
    kept->DATA()->COPY(back);
    EXPECT_EQ(kept->LOAD(file("case.rec")), c.loads) << c.what;
    EXPECT_EQ(kept->SYNCDATE.serial, back->SYNCDATE.serial) << c.what;
    EXPECT_EQ(kept->FILES()->count(), 1) << c.what;
  }
}

}  // namespace
}  // namespace zrv::stavik
