/*
 * Tests the update engine from its plain functions up to whole downloads and installs. The first
 * tests feed tables of cases to the settings, checksum, routing, version comparison, listing
 * parser and unpacker. The UpdateServer fixture then puts a real nginx, a fresh signing key and
 * scratch folders around an engine: publish() lays out a packed file and its signature, entry()
 * describes the same data as a listing would, and fetch() has to bring both together. Messages
 * arrive through the engine's two callbacks in trace_ and errors_, which the tests clear whenever
 * they count what one step reported.
 */
#include "update/UpdateEngine.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <random>

#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/SzddPack.h"
#include "platform/Error.h"
#include "platform/Object.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "tests/support/Minisign.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/update/Nginx.h"
#include "tests/update/TestFiles.h"
#include "update/UpdateSettings.h"

namespace zrv::pellor {
namespace {

namespace fs = std::filesystem;
using test_files::kMachine;
using test_files::put;
using test_files::slurp;
// Text-like data with repeats, so packing has something to find.
std::string sample(size_t size, unsigned seed) {
  // The standard fixes the output of mt19937, so the same size and seed give the same bytes on
  // each run.
  std::mt19937 rng(seed);
  std::string out;
  const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "\x01\x02\xff", "zeta "};
  while (out.size() < size) out += words[rng() % 6];
  // The loop stops at or beyond size, so the last word may be cut short; size 0 gives an empty
  // string.
  out.resize(size);
  return out;
}

// The defaults have to be read before the first let call, while the scratch registry holds no
// settings.
TEST(UpdateSettings, DefaultsLetAndNoCache) {
  test::ScratchRegistry registry;
  EXPECT_EQ(UpdateSettings::mode(), 0);
  EXPECT_FALSE(UpdateSettings::runService());
  EXPECT_EQ(UpdateSettings::interval(), 60);
  EXPECT_TRUE(UpdateSettings::startCheck());
  EXPECT_FALSE(UpdateSettings::silent());
  EXPECT_FALSE(UpdateSettings::forceReboot());
  EXPECT_EQ(UpdateSettings::folderUpdate(), "");
  EXPECT_EQ(UpdateSettings::folderPublish(), "");
  EXPECT_EQ(UpdateSettings::server(), "http://update.example.com");
  UpdateSettings::letMode(2);
  UpdateSettings::letSilent(true);
  UpdateSettings::letFolderPublish("C:\\Pub\\");
  EXPECT_EQ(UpdateSettings::mode(), 2);
  EXPECT_TRUE(UpdateSettings::silent());
  EXPECT_EQ(UpdateSettings::folderPublish(), "C:\\Pub\\");
  // Another writer (the set-up dialog of another process) is seen at the next get.
  make<stavik::cls_RegistryStore>()->LONGVAL(kMachine, std::string(kSettingsKey) + "\\Interval", 15);
  EXPECT_EQ(UpdateSettings::interval(), 15);
  struct Case {
    const char* stored;
    const char* base;
  } cases[] = {{"updates.example.org", "http://updates.example.org"},
               {"https://updates.example.org/", "https://updates.example.org"},
               {"http://127.0.0.1:8080", "http://127.0.0.1:8080"}};
  for (const Case& c : cases) {
    UpdateSettings::letServer(c.stored);
    EXPECT_EQ(UpdateSettings::server(), c.base) << c.stored;
  }
}

TEST(UpdateEngine, ChecksumAndPackedName) {
  // The checksum is an unsigned 16-bit number: 65256 held in a signed 16-bit type would come out
  // as -280.
  EXPECT_EQ(crc("123456789"), 65256);
  EXPECT_EQ(crc(""), 0);
  // Only the last character is replaced, whatever the length of the extension, and the case of the
  // name is kept.
  EXPECT_EQ(packedName("ZRV_Stavik.dll"), "ZRV_Stavik.dl_");
  EXPECT_EQ(packedName("lib.so"), "lib.s_");
}

// For an .exe the name decides: with zrv anywhere in it, in either case, it goes to Core,
// otherwise to System. A .dll goes to System even with that prefix, while .so files, text files
// and names without an extension land in Core.
TEST(UpdateEngine, Routing) {
  struct Case {
    const char* name;
    Target target;
  } cases[] = {{"ZRV_Tool.exe", Target::Core},     {"regtool.exe", Target::System},
               {"my_zrv_x.EXE", Target::Core},      {"lib.tlb", Target::System},
               {"ZRV_Stavik.dll", Target::System},  {"x.ocx", Target::System},
               {"icons.zrv-arc", Target::Resource}, {"a.ICO", Target::Resource},
               {"readme.txt", Target::Core},        {"libZRV_Stavik.so", Target::Core},
               {"ZRV_Pellor", Target::Core},        {"sub\\ZRV_Tool.exe", Target::Core}};
  for (const Case& c : cases) EXPECT_EQ(route(c.name), c.target) << c.name;
}

TEST(UpdateEngine, NewerByVersionThenDateThenSize) {
  // An arbitrary base day; the cases give their dates as offsets from it in days, so 1.5 is 36
  // hours later.
  const Date day{46000};
  struct Case {
    int32_t offered, local;
    double offeredDay, localDay, offeredSize, localSize;
    bool newer;
  } cases[] = {
      {200000, 1000000, 10, 0, 10, 1, false},  // 2.0.0 against 10.0.0, whatever the date
      {1000000, 200000, -10, 0, 1, 10, true},  // a higher version wins against an older date
      {200000, 200000, 1.5, 0, 1, 1, true},    // equal versions: more than a day later
      {200000, 200000, -1.5, 0, 10, 1, false}, // more than a day earlier
      {200000, 200000, 1, 0, 11, 10, true},    // within the window the size decides
      {200000, 200000, 1, 0, 10, 10, false},
      {200000, 200000, -1, 0, 9, 10, false},
      {1, 300000, 0, 0, 11, 10, true},         // an offered version of 1 leaves it to the date
      {300000, 0, 0, 0, 10, 10, false},        // a local file without version too
  };
  // Exactly one day apart still counts as the same date. With equal versions and offset 1, size 11
  // against 10 is newer and 10 against 10 is not; at offset -1.5 the date already says no,
  // although the offered size is 10 against 1.
  for (const Case& c : cases)
    EXPECT_EQ(isNewerBy(c.offered, c.local, Date{day.serial + c.offeredDay}, Date{day.serial + c.localDay},
                        c.offeredSize, c.localSize),
              c.newer)
        << c.offered << " " << c.local << " " << c.offeredDay << " " << c.offeredSize;
  test::TempFolder tmp;
  // A local file that does not exist makes any offer newer, here even one of size 1.
  EXPECT_TRUE(isNewer("1.0.0", day, 1, tmp.file("missing.dll")));
}

TEST(UpdateEngine, ListingKeepsOnlyPlainFileEntries) {
  // Of the thirteen elements three survive. Element names are case-sensitive, and a SRC that is
  // absolute, has a drive, climbs with a .. part, contains a pipe or a quote, or is missing drops
  // its entry without failing the whole listing.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<CORERT>"
      "<FILE SRC=\"ZRV_Stavik.dll\" PRODUCTVERSION=\"1.2.3\" DATE=\"01.02.2026\" SIZE=\"10\" CRC=\"007\"/>"
      "<FILE SRC='sub\\tool.exe' SIZE='5'/>"
      "<file SRC=\"lower.dll\"/><OTHER SRC=\"other.dll\"/>"
      "<FILE SRC=\"..\\x\"/><FILE SRC=\"/etc/x\"/><FILE SRC=\"C:\\x\"/><FILE SRC=\"a/../b\"/>"
      "<FILE SRC=\"\\x\"/><FILE SRC=\"a|b\"/><FILE SRC='a\"b.dll'/><FILE/>"
      "<FILE SRC=\"..a.txt\"/>"
      "</CORERT>";
  const std::vector<ListingEntry> entries = readListing(text);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].src, "ZRV_Stavik.dll");
  EXPECT_EQ(entries[0].productVersion, "1.2.3");
  // The checksum stays text as written, leading zeros included; it is compared as a number only
  // when a file is fetched.
  EXPECT_EQ(entries[0].crc, "007");
  // An attribute that is absent reads as an empty string.
  EXPECT_EQ(entries[0].sizePacked, "");
  EXPECT_EQ(entries[1].src, "sub\\tool.exe");
  EXPECT_EQ(entries[1].size, "5");
  // Leading dots make no ".." part.
  EXPECT_EQ(entries[2].src, "..a.txt");
  // Text that is no XML document is an error, not an empty listing, so a blank reply cannot pass
  // for nothing to update.
  EXPECT_THROW(readListing(""), Error);
}

TEST(SzddUnpack, ReadsOurPackingAndDebiansAndRefusesBrokenData) {
  test::TempFolder tmp;
  // The sizes run from the empty file over very short ones to data longer than the 4096-byte
  // window of the SZDD format, where the window has to wrap.
  for (size_t size : {size_t{0}, size_t{1}, size_t{17}, size_t{5000}, size_t{300000}}) {
    const std::string data = sample(size, static_cast<unsigned>(size));
    const std::string packed = stavik::szdd::pack(data, 'l');
    ASSERT_TRUE(stavik::szdd::isPacked(packed));
    EXPECT_EQ(stavik::szdd::unpack(packed), data) << size;
    if (size == 0) continue;  // Debian's expander writes a stray zero byte for an empty file
    put(tmp.file("m.bin"), data);
    // Removes the packed file of the previous size, so that a stale one cannot be taken for the
    // output of this round.
    fs::remove(tmp.file("m.bin_"));
    ASSERT_EQ(test::runQuiet({"mscompress", tmp.file("m.bin")}), 0);
    // Debian's packer mangles files of a few bytes; its expander is the reference either way.
    const std::string expand = "msexpand < '" + tmp.file("m.bin_") + "' > '" + tmp.file("m.out") + "'";
    // The shell is needed for the redirections; the quotes keep each temporary path one word.
    ASSERT_EQ(std::system(expand.c_str()), 0);
    const std::string ours = stavik::szdd::unpack(slurp(tmp.file("m.bin_")));
    EXPECT_EQ(ours, slurp(tmp.file("m.out"))) << size;
    // Below 5000 bytes the result is compared with the expander's output only, since the packer
    // may already have changed the data.
    if (size >= 5000) EXPECT_EQ(ours, data) << size;
  }
  const std::string packed = stavik::szdd::pack(sample(5000, 1), 'l');
  EXPECT_FALSE(stavik::szdd::isPacked("plain text that is not packed"));
  // Half the stream ends before the length promised in the header is reached.
  EXPECT_THROW(stavik::szdd::unpack(packed.substr(0, packed.size() / 2)), Error);
  std::string longer = packed;
  // Byte 10 is the low byte of the unpacked length in the SZDD header. 5000 is 0x1388, so 0x88
  // becomes 0x89 and the header promises 5001 bytes while the data still yields 5000.
  longer[10] = static_cast<char>(static_cast<unsigned char>(longer[10]) + 1);
  EXPECT_THROW(stavik::szdd::unpack(longer), Error);
}

// A server folder with the listing's files packed and signed, and an engine whose folders are the
// test's own.
class UpdateServer : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = std::make_unique<test::MinisignKey>(keys_.path().string(), "maker");
    ASSERT_TRUE(key_->ok());
    // The engine trusts the key found in the registry, so the key made for this test is entered
    // there before anything is fetched.
    make<stavik::cls_RegistryStore>()->STRINGVAL(kMachine, "Software\\Talvor\\Core\\Signature\\TrustedPublicKey",
                                                  key_->publicKeyLine());
    server_ = std::make_unique<test::Nginx>(www_.path().string());
    ASSERT_TRUE(server_->running());
    // Install targets have to exist beforehand; the install test relies on a folder that is not
    // made here being refused.
    for (const char* f : {"system", "core", "resource"}) fs::create_directories(install_.path() / f);
    engine_ = std::make_unique<UpdateEngine>(EngineFolders{install_.file("system/"), install_.file("core/"),
                                                           install_.file("resource/")});
    engine_->trace = [this](const std::string& line) { trace_.push_back(line); };
    engine_->onError = [this](const std::string& line) { errors_.push_back(line); };
  }

  // Publishes data as name: "/corert/<lower packed name>" holds packed, "/corert/<lower name>.minisig"
  // the signature of data made by signer.
  void publish(const std::string& name, const std::string& data, const std::string& packed,
               test::MinisignKey* signer = nullptr, bool legacy = false) {
    // The server's file names are lower case throughout, whatever the case in the listing:
    // ZRV_Stavik.dll is served as zrv_stavik.dl_.
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    put(www_.file("corert/" + packedName(lower)), packed);
    if (signer == nullptr) signer = key_.get();
    // The signature covers the unpacked data. Because packed is a separate argument, a test can
    // serve bytes that do not belong to the signature.
    put(sign_.file(name), data);
    ASSERT_TRUE(signer->sign(sign_.file(name), legacy));
    fs::copy_file(sign_.file(name) + ".minisig", www_.file("corert/" + lower + ".minisig"),
                  fs::copy_options::overwrite_existing);
  }
  // Size and checksum describe the unpacked data and are written as decimal text; for "plain" the
  // size is "5".
  ListingEntry entry(const std::string& name, const std::string& data) {
    return ListingEntry{name, "1.0.0", "", std::to_string(data.size()), "", std::to_string(crc(data)), ""};
  }

  test::ScratchRegistry registry_;
  // Members are destroyed in reverse order, so nginx stops before the folder it serves is removed.
  test::TempFolder keys_, www_, sign_, install_;
  std::unique_ptr<test::MinisignKey> key_;
  std::unique_ptr<test::Nginx> server_;
  std::unique_ptr<UpdateEngine> engine_;
  std::vector<std::string> trace_, errors_;
};

TEST_F(UpdateServer, FetchesUnpacksAndChecksPackedFiles) {
  const std::string once = sample(70000, 1), twice = sample(30000, 2), debian = sample(20000, 3), plain = "plain";
  publish("ZRV_Stavik.dll", once, stavik::szdd::pack(once, 'l'));
  // Packed twice over, so a single round of unpacking would leave data that is still packed.
  publish("Twice.ocx", twice, stavik::szdd::pack(stavik::szdd::pack(twice, 'x'), 'x'));
  put(sign_.file("d.bin"), debian);
  ASSERT_EQ(test::runQuiet({"mscompress", sign_.file("d.bin")}), 0);
  publish("Debian.bin", debian, slurp(sign_.file("d.bin_")));
  // Served without packing although its name on the server is plain.tx_: the content, not the
  // name, tells whether to unpack.
  publish("Plain.txt", plain, plain);
  struct Case {
    const char* name;
    const std::string& data;
  } cases[] = {{"ZRV_Stavik.dll", once}, {"Twice.ocx", twice}, {"Debian.bin", debian}, {"Plain.txt", plain}};
  for (const Case& c : cases) {
    const std::string file = engine_->fetch(server_->base(), entry(c.name, c.data));
    ASSERT_FALSE(file.empty()) << c.name << (errors_.empty() ? "" : errors_.back());
    // The fetched file carries the name as listed, not the lower-case name it has on the server.
    EXPECT_EQ(fs::path(file).filename(), c.name);
    EXPECT_EQ(slurp(file), c.data) << c.name;
  }
  // A checksum written with leading zeros is the same number.
  ListingEntry padded = entry("Plain.txt", plain);
  padded.crc = "000" + padded.crc;
  EXPECT_FALSE(engine_->fetch(server_->base(), padded).empty());
  EXPECT_TRUE(errors_.empty());
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "Entpacke ZRV_Stavik.dll..."), trace_.end());
}

TEST_F(UpdateServer, AListedTimeInfoGivesTheFetchedFileItsAccessAndModificationTimes) {
  // The stamps of a file made long ago, in the form the listing carries them.
  const std::string old = sign_.file("old.bin");
  put(old, "x");
  const auto modified = fs::file_time_type::clock::now() - std::chrono::hours(24 * 900);
  fs::last_write_time(old, modified);
  // TIMEINFO is given a Windows path, hence the conversion of the host path.
  const std::string info = make<stavik::cls_FileTool>()->TIMEINFO(path::toWindows(old));
  ASSERT_FALSE(info.empty());
  const std::string data = sample(4000, 6);
  publish("Stamped.txt", data, stavik::szdd::pack(data, 'x'));
  ListingEntry stamped = entry("Stamped.txt", data);
  stamped.timeInfo = info;
  const std::string file = engine_->fetch(server_->base(), stamped);
  ASSERT_FALSE(file.empty()) << (errors_.empty() ? "" : errors_.back());
  // The listing keeps times in steps of 100 ns.
  const auto apart = fs::last_write_time(file) - fs::last_write_time(old);
  EXPECT_LT(std::chrono::abs(apart), std::chrono::nanoseconds(100));
  // Without one the file keeps the time it arrived.
  const std::string fresh = engine_->fetch(server_->base(), entry("Stamped.txt", data));
  ASSERT_FALSE(fresh.empty());
  // The old stamp lies 900 days back, so a file stamped on arrival is about 900 days later than
  // it; 800 leaves ample room and still rules out the old stamp.
  EXPECT_GT(fs::last_write_time(fresh), modified + std::chrono::hours(24 * 800));
}

TEST_F(UpdateServer, RefusesTamperedMissingAndUnsignedFiles) {
  const std::string data = sample(9000, 4), other = sample(9000, 5);
  test::MinisignKey foreign(keys_.path().string(), "foreign");
  ASSERT_TRUE(foreign.ok());
  publish("Tampered.dll", data, stavik::szdd::pack(other, 'l'));  // CRC of data, bytes of other
  publish("Forged.dll", other, stavik::szdd::pack(data, 'l'));    // CRC right, signature of other bytes
  // The signature is valid for these bytes, but its key is not the one in the registry.
  publish("Foreign.dll", data, stavik::szdd::pack(data, 'l'), &foreign);
  // Signed with the trusted key but in the legacy form, which has to be refused as well.
  publish("Legacy.dll", data, stavik::szdd::pack(data, 'l'), nullptr, true);
  publish("Unsigned.dll", data, stavik::szdd::pack(data, 'l'));
  fs::remove(www_.file("corert/unsigned.dll.minisig"));
  // Written directly, without a signature. The message expected below is the one about unpacking,
  // so that failure has to be reported before the signature is missed.
  put(www_.file("corert/broken.dl_"), stavik::szdd::pack(data, 'l').substr(0, 100));
  struct Case {
    const char* name;
    // A part of the expected message in single-byte text. The literal for Missing.dll is split
    // after each escape because a hex escape takes in all hex digits that follow, and "be" and
    // "fe" would be read as part of it.
    const char* message;
  } cases[] = {{"Tampered.dll", "' ist inkonsistent (CRC="},
               {"Forged.dll", "Signatur"},
               {"Foreign.dll", "Signatur"},
               {"Legacy.dll", "Signatur"},
               {"Unsigned.dll", "nicht signiert"},
               {"Broken.dll", "kann nicht entpackt werden"},
               {"Missing.dll", "fehlgeschlagen. \xDC" "berpr\xFC" "fen Sie Ihre Internetverbindung!"}};
  for (const Case& c : cases) {
    // Cleared for each case, so the count below proves that a refused file is reported exactly
    // once.
    errors_.clear();
    EXPECT_EQ(engine_->fetch(server_->base(), entry(c.name, data)), "") << c.name;
    ASSERT_EQ(errors_.size(), 1u) << c.name;
    EXPECT_NE(errors_[0].find(c.message), std::string::npos) << c.name << ": " << errors_[0];
  }
  // With no trusted key nothing passes.
  make<stavik::cls_RegistryStore>()->STRINGVAL(kMachine, "Software\\Talvor\\Core\\Signature\\TrustedPublicKey", "");
  // Bytes, checksum and signature all match here, so the change in the registry is the only ground
  // for the refusal.
  publish("Good.dll", data, stavik::szdd::pack(data, 'l'));
  errors_.clear();
  EXPECT_EQ(engine_->fetch(server_->base(), entry("Good.dll", data)), "");
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(UpdateServer, InstallsDirectlyAndStagesFilesInUse) {
  const std::string fresh = install_.file("new/Data.txt"), held = install_.file("new/Held.so");
  put(fresh, "new data");
  put(held, "new library");
  const std::string heldTarget = install_.file("core/Held.so");
  put(heldTarget, "old");
  // Neither file has a version, so the date decides: three days back is outside the one-day window
  // and makes the offered file newer.
  fs::last_write_time(heldTarget, fs::file_time_type::clock::now() - std::chrono::hours(72));
  // Another run left a value of its own.
  auto store = make<stavik::cls_RegistryStore>();
  // Values are named by the prefix and a number. With 1 taken by another command, the engine has
  // to leave it alone and use 2.
  const std::string runOnce = std::string(kRunOnceKey) + "\\" + kRunOncePrefix;
  ASSERT_TRUE(store->STRINGVAL(kMachine, runOnce + "1", "other command"));
  const int holder = ::open(heldTarget.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  // A flock belongs to the open file, not to the process, so this shared lock makes the target
  // look in use to the engine even though both run in one process. It has to be held until
  // install() returns.
  ASSERT_EQ(::flock(holder, LOCK_SH), 0);
  bool restart = false;
  EXPECT_TRUE(engine_->install({fresh, held}, install_.file("core/"), restart)) << (errors_.empty() ? "" : errors_[0]);
  ::close(holder);
  EXPECT_TRUE(restart);
  EXPECT_EQ(slurp(install_.file("core/Data.txt")), "new data");
  // The file in use is left untouched; the new one waits beside it with .rpl appended, and the
  // RunOnce value checked below names the command for it.
  EXPECT_EQ(slurp(heldTarget), "old");
  EXPECT_EQ(slurp(heldTarget + ".rpl"), "new library");
  auto read = make<stavik::cls_RegistryRead>();
  EXPECT_EQ(read->STRINGVAL(kMachine, runOnce + "1"), "other command");
  EXPECT_EQ(read->STRINGVAL(kMachine, runOnce + "2"), engine_->registerCommand(heldTarget));
  EXPECT_NE(engine_->registerCommand(heldTarget).find(" /s \"" + heldTarget + "\""), std::string::npos);
  // A second pass finds the installed file current and leaves it.
  restart = false;
  // Emptied so that a copy message found below could only come from the second pass.
  trace_.clear();
  EXPECT_TRUE(engine_->install({fresh}, install_.file("core/"), restart));
  EXPECT_FALSE(restart);
  EXPECT_EQ(std::find(trace_.begin(), trace_.end(), "Kopiere Datei Data.txt..."), trace_.end());
  // A component the registration tool cannot load fails the call after its copy.
  put(install_.file("new/Broken.dll"), "no library");
  errors_.clear();
  // The .dll holds plain text, so copying succeeds and only the registration fails.
  EXPECT_FALSE(engine_->install({install_.file("new/Broken.dll")}, install_.file("system/"), restart));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("konnte nicht registriert werden"), std::string::npos) << errors_[0];
  // A missing target folder fails with the install message.
  EXPECT_FALSE(engine_->install({fresh}, install_.file("absent/"), restart));
  ASSERT_FALSE(errors_.empty());
  // errors_ still holds the registration error from the step before, so the newest entry is the
  // one to look at.
  EXPECT_NE(errors_.back().find("kann nicht installiert werden"), std::string::npos);
}

}  // namespace
}  // namespace zrv::pellor
