// The UDP texts byte for byte (payload, blocks, chunks, lengths) and the settings tree's package and
// stored record through the real record file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/internet/UDPDatagram.h"
#include "classlib/internet/cls_UDPConfig.h"
#include "classlib/internet/cls_UDPState.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace dg = udp_datagram;
// Ends each field of a package, the last one included. A value is its type number and then its
// text, so Long 7 is "3" B "7" B; a String starts with "8" and a Boolean with "11".
const std::string B = "\x08";

// Wire order equals argument order: id, user, host, port, topic, content. The text is compared
// literally before it is read back, so a change made alike to packing and reading still fails
// here.
TEST(UdpDatagramText, RequestPayloadIsTheSixValuePackage) {
  const std::string body = dg::packPayload(7, "Anna", "10.0.0.5", 150, "Lookup", Variant("abc"));
  EXPECT_EQ(body, "3" + B + "7" + B + "8" + B + "Anna" + B + "8" + B + "10.0.0.5" + B + "3" + B + "150" + B + "8" + B +
                      "Lookup" + B + "8" + B + "abc" + B);
  const dg::Payload p = dg::readPayload(body);
  EXPECT_EQ(p.id, 7);
  EXPECT_EQ(p.user, "Anna");
  EXPECT_EQ(p.host, "10.0.0.5");
  EXPECT_EQ(p.port, 150);
  EXPECT_EQ(p.topic, "Lookup");
  EXPECT_EQ(p.content, "abc");
  // A command's content keeps its own type on the wire and arrives as text.
  const std::string command = dg::packPayload(1, "u", "h", 2, "t", Variant(int32_t{42}));
  // Id 1 and port 2 are the other Long values, so the pair "3" B "42" B can only come from the
  // content.
  EXPECT_NE(command.find("3" + B + "42" + B), std::string::npos);
  EXPECT_EQ(dg::readPayload(command).content, "42");
}

// readPayload takes the values in order and stops at the first one that is missing or unreadable:
// what came before stays, the rest keeps 0 or empty text, and no error is raised.
TEST(UdpDatagramText, DamagedPayloadsLeaveTheRestEmpty) {
  // The last row holds id 4, user Al and host h and then ends, so the topic is not filled. In the
  // row with x the id fails, and Bo behind it is not taken although it is well formed.
  const struct {
    std::string body;
    int32_t id;
    std::string user;
    std::string topic;
  } cases[] = {
      {"", 0, "", ""},
      {"3" + B + "9" + B, 9, "", ""},
      {"3" + B + "x" + B + "8" + B + "Bo" + B, 0, "", ""},             // no number: nothing further is read
      {"8192" + B + "0" + B + "99999999" + B, 0, "", ""},                // bounds the text cannot fill
      {"3" + B + "4" + B + "8" + B + "Al" + B + "8" + B + "h" + B, 4, "Al", ""},
  };
  for (const auto& c : cases) {
    const dg::Payload p = dg::readPayload(c.body);
    EXPECT_EQ(p.id, c.id) << c.body;
    EXPECT_EQ(p.user, c.user) << c.body;
    EXPECT_EQ(p.topic, c.topic) << c.body;
  }
}

TEST(UdpDatagramText, BlocksAndChunksAtTheirBoundaries) {
  // 2500 characters at 1000 give 1000, 1000 and 500. An exact fit adds no empty block at the end,
  // while an empty text still gives one empty block, not an empty list.
  const struct {
    size_t length;
    int32_t blockSize;
    std::vector<size_t> blocks;
  } blockCases[] = {
      {0, 1000, {0}}, {1000, 1000, {1000}}, {1001, 1000, {1000, 1}}, {2500, 1000, {1000, 1000, 500}}, {3, 1, {1, 1, 1}},
  };
  for (const auto& c : blockCases) {
    const std::string text(c.length, 'a');
    std::vector<size_t> sizes;
    for (const auto& b : dg::blocks(text, c.blockSize)) sizes.push_back(b.size());
    EXPECT_EQ(sizes, c.blocks) << c.length << "/" << c.blockSize;
  }
  // Blocks of size 0 would never use up the text, so this must raise error 4000.
  EXPECT_EQ(test::errorOf([] { dg::blocks("x", 0); }), 4000);

  // Chunks have a fixed size of 1500, whereas the caller chooses the block size: 3200 gives 1500,
  // 1500 and 200.
  const struct {
    size_t length;
    std::vector<size_t> chunks;
  } chunkCases[] = {{1, {1}}, {1500, {1500}}, {1501, {1500, 1}}, {3200, {1500, 1500, 200}}};
  for (const auto& c : chunkCases) {
    std::vector<size_t> sizes;
    for (const auto& ch : dg::chunks(std::string(c.length, 'z'))) sizes.push_back(ch.size());
    EXPECT_EQ(sizes, c.chunks) << c.length;
  }
  // The answer text is the package of the result; an empty package would go as one blank.
  EXPECT_EQ(dg::answerText(Variant("ok")), "8" + B + "ok" + B);
  EXPECT_EQ(dg::answerValue(dg::answerText(Variant(int32_t{5}))).toLong(), 5);
  // An empty text is no error; it reads as an Empty value.
  EXPECT_TRUE(dg::answerValue("").isEmpty());
}

// Leading blanks are skipped and reading ends at the first character that cannot belong to the
// number, so " 12xy" is 12. Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. A minus sign
// survives, so a caller cannot assume a length of 0 or more.
TEST(UdpDatagramText, DoneLengthReadsTheLeadingNumber) {
  const struct {
    const char* body;
    int64_t length;
  } cases[] = {{"3200", 3200}, {"", 0}, {"abc", 0}, {" 12xy", 12}, {"2.5", 2}, {"3.5", 4}, {"-1", -1}, {"0", 0}};
  for (const auto& c : cases) EXPECT_EQ(dg::doneLength(c.body), c.length) << c.body;
}

TEST(UdpSettings, FreshTreePacksToThirteenValues) {
  // Only its position identifies a value in the package: server address first, block size sixth
  // with 1000, LOG last. Moving a setting changes what a reader of the package gets.
  auto tree = make<cls_UDPConfig>();
  const std::string pack = tree->DATA()->PACKAGE();
  EXPECT_EQ(pack, "8" + B + B + "3" + B + "0" + B + "3" + B + "0" + B + "3" + B + "50000000" + B + "3" + B + "50000000" + B +
                      "3" + B + "1000" + B + "3" + B + "100" + B + "3" + B + "5" + B + "3" + B + "1" + B + "3" + B + "30" +
                      B + "11" + B + "False" + B + "11" + B + "False" + B + "11" + B + "False" + B);
  // Every value changed, packed and unpacked into another tree.
  tree->SETTINGS()->SERVERIP = "10.0.0.9";
  // The numbers all differ, so two settings that packing and unpacking place differently show up
  // as unequal.
  tree->SETTINGS()->SERVERPORT = 4100;
  tree->SETTINGS()->CLIENTPORT = 4101;
  tree->TRANSMISSION()->MAXCOUNTER = 7;
  tree->TRANSMISSION()->MAXID = 8;
  tree->TRANSMISSION()->BLOCKSIZE = 9;
  tree->TRANSMISSION()->MAXREQUESTS = 10;
  tree->TIMEOUT()->RESEND = 11;
  tree->TIMEOUT()->REFRESH = 12;
  tree->TIMEOUT()->ABORT = 13;
  tree->SECURITY()->CRYPT = true;
  tree->SECURITY()->DEBUGGER = true;
  tree->SECURITY()->LOG = true;
  auto other = make<cls_UDPConfig>();
  std::string text = tree->DATA()->PACKAGE();
  other->DATA()->letPACKAGE(text);
  // storedValues fills an array supplied by the caller, which needs room for thirteen values.
  Variant a[13], b[13];
  tree->storedValues(a);
  other->storedValues(b);
  // Compared as text, so a changed type would pass here; the record test below checks the types.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(a[i].toString(), b[i].toString()) << i;
  // Key and source rule are settings of the engine, not of the record.
  EXPECT_EQ(other->SECURITY()->KEY, "qmtrlfavodh");
  EXPECT_FALSE(other->SECURITY()->ANYSOURCE);
}

TEST(UdpSettings, RecordThroughTheRecordFile) {
  test::TempFolder dir;
  const std::string path = dir.file("udp.cfg");
  auto tree = make<cls_UDPConfig>();
  tree->SETTINGS()->SERVERIP = "192.168.1.2";
  tree->SETTINGS()->SERVERPORT = 5000;
  tree->TRANSMISSION()->BLOCKSIZE = 700;
  tree->SECURITY()->LOG = true;
  // SERVER is set before SAVE but has no place among the fourteen items, so the reader below ends
  // with false.
  tree->SETTINGS()->SERVER = true;
  tree->SAVE(path);

  // Fourteen typed items: the version text, then the thirteen values in stored order and type.
  auto file = make<cls_File>();
  file->OPENURL(path, 1, "");
  const struct {
    VarType type;
    const char* text;
  } items[] = {{VarType::String, "1.0"},     {VarType::String, "192.168.1.2"}, {VarType::Long, "5000"},
               {VarType::Long, "0"},         {VarType::Long, "50000000"},      {VarType::Long, "50000000"},
               {VarType::Long, "700"},       {VarType::Long, "100"},           {VarType::Long, "5"},
               {VarType::Long, "1"},         {VarType::Long, "30"},            {VarType::Boolean, "False"},
               {VarType::Boolean, "False"},  {VarType::Boolean, "True"}};
  // Each READFNC returns the next item and moves on, so the rows must stand in file order. The
  // seventh, 700, is the changed BLOCKSIZE and the last one the changed LOG.
  for (const auto& item : items) {
    const Variant v = file->READFNC();
    EXPECT_EQ(v.type(), item.type) << item.text;
    EXPECT_EQ(v.toString(), item.text);
  }
  EXPECT_TRUE(file->ENDOFFILE());
  file->CLOSEURL();

  // Reading keeps the values that the record does not hold.
  auto reader = make<cls_UDPConfig>();
  // Set before READ to show that it overwrites the stored settings without resetting the others.
  reader->SETTINGS()->USER = "Kim";
  reader->SETTINGS()->SHOWCURSOR = true;
  reader->SETTINGS()->NOWARN = true;
  auto in = make<cls_File>();
  in->OPENURL(path, 1, "");
  reader->DATA()->READ(in);
  in->CLOSEURL();
  EXPECT_EQ(reader->SETTINGS()->SERVERIP, "192.168.1.2");
  EXPECT_EQ(reader->TRANSMISSION()->BLOCKSIZE, 700);
  EXPECT_TRUE(reader->SECURITY()->LOG);
  EXPECT_EQ(reader->SETTINGS()->USER, "Kim");
  EXPECT_TRUE(reader->SETTINGS()->SHOWCURSOR);
  EXPECT_TRUE(reader->SETTINGS()->NOWARN);
  EXPECT_FALSE(reader->SETTINGS()->SERVER);

  // Another version changes nothing.
  auto other = make<cls_File>();
  other->OPENURL(dir.file("v2.cfg"), 2, "");
  Variant v2[] = {Variant("2.0"), Variant("1.1.1.1")};
  other->STORE(v2);
  other->CLOSEURL();
  auto kept = make<cls_UDPConfig>();
  auto in2 = make<cls_File>();
  in2->OPENURL(dir.file("v2.cfg"), 1, "");
  kept->DATA()->READ(in2);
  in2->CLOSEURL();
  EXPECT_EQ(kept->SETTINGS()->SERVERIP, "");
}

TEST(UdpSettings, MadeByNameThroughTheObjectFactory) {
  ObjectRef made = mdl_ObjectServer::hCreateObject("ZRV_Stavik.cls_UDPConfig");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->typeName(), "cls_UDPConfig");
  EXPECT_EQ(dispatch::get(dispatch::get(made, "TRANSMISSION").toObject(), "BLOCKSIZE").toLong(), 1000);
  // No engine owns it: the network part fails as a call on Nothing.
  EXPECT_EQ(test::errorOf([&] { dispatch::get(dispatch::get(made, "SETTINGS").toObject(), "LOCALPORT"); }), 91);
}

TEST(UdpPeers, ClientTableByTextAndByIndex) {
  // A text is a key and a number is a position from 1. An unknown key adds an entry; a position
  // past the count raises error 9.
  auto clients = make<cls_UDPClients>();
  EXPECT_EQ(clients->count(), 0);
  EXPECT_EQ(test::errorOf([&] { clients->CLIENT(Variant(int32_t{1})); }), 9);
  // Position 0 gives an object even while the table is empty, and it is not counted: after the
  // first address below the count is 1.
  EXPECT_TRUE(clients->CLIENT(Variant(int32_t{0})));
  auto a = clients->CLIENT(Variant("10.0.0.1"));
  EXPECT_TRUE(same(a, clients->CLIENT(Variant("10.0.0.1"))));
  EXPECT_EQ(clients->count(), 1);
  EXPECT_TRUE(same(a, clients->CLIENT(Variant(int32_t{1}))));
  // Keys match by exact text, with no trimming and no reading as addresses, so these three take
  // the count from 1 to 4. The text "1" is a key here, not position 1.
  for (const char* other : {"10.0.0.01", "1", "10.0.0.1 "}) clients->CLIENT(Variant(other));
  EXPECT_EQ(clients->count(), 4);
  EXPECT_EQ(clients->CLIENT(Variant("1"))->IP, "1");

  auto income = make<cls_UDPIncome>();
  auto original = make<cls_UDPConfig>();
  original->TIMEOUT()->ABORT = 77;
  Variant stored{ObjectRef(original)};
  income->STORE(stored);
  Variant back;
  income->READ(back);
  ASSERT_TRUE(back.isObject());
  // What comes back is a different object that carries the changed ABORT of 77, not a reference to
  // the original.
  EXPECT_FALSE(same(back.toObject(), original));
  EXPECT_EQ(dispatch::get(dispatch::get(back.toObject(), "TIMEOUT").toObject(), "ABORT").toLong(), 77);
}

}  // namespace
}  // namespace zrv::stavik
