// The TCP messaging's texts and records: the stream framer over arbitrary splits, the message text
// splitter with the header reader (byte-exact cases), and the four records through the real record
// file, their packages and copies.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/internet/TCPWire.h"
#include "classlib/internet/cls_TCPMessage.h"
#include "platform/ClassRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

using tcp_wire::Kind;

TEST(TCPFraming, FramesComeOutOnceInStreamOrderWhateverTheSplits) {
  const std::string& seq = tcp_wire::closingSequence();
  // The cases below count on the 53 bytes of this text: `substr(0, 52)` is the sequence with only
  // its last byte missing.
  ASSERT_EQ(seq, "{>{PTNP:vq@@td!!-!!:NHY(IqxvwvjtpwcKCKLIZ[|||]DATA}<}");
  // The fifth content is itself the first 52 bytes of the sequence. The byte after it is the `{`
  // that opens the real sequence, not the `}` that would have completed the false one, so the
  // search must drop the near match and still recognise the sequence starting at that very byte.
  const std::vector<std::string> contents = {"first", "", "a]b/[c", std::string(5000, 'x'), seq.substr(0, 52), "end"};
  std::string stream;
  for (const auto& c : contents) stream += c + seq;
  stream += "unfinished" + seq.substr(0, 20);

  // The fixed seed gives the same splits on every run, so a round named in a failure can be run
  // again.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    tcp_wire::StreamFramer framer;
    std::vector<std::string> got;
    for (size_t at = 0; at < stream.size();) {
      // Rounds 0 to 99 hand over 1 to 8 bytes at a time, which spreads a 53-byte sequence over at
      // least seven calls. Later rounds hand over up to 900 bytes, enough for one call to complete
      // several frames: the first three take 5 + 0 + 6 bytes and three sequences, 170 bytes
      // together.
      const size_t n = std::min(stream.size() - at, size_t{1} + rng() % (round < 100 ? 8 : 900));
      ASSERT_TRUE(framer.append(std::string_view(stream).substr(at, n), got));
      at += n;
    }
    // `got` collects over the whole round, so a frame reported twice, or lost between two calls,
    // shows up here as well as a wrongly cut one.
    ASSERT_EQ(got, contents) << "round " << round;
    EXPECT_EQ(framer.pending(), "unfinished" + seq.substr(0, 20));
  }
}

// The limit applies to the content without its closing sequence. Bytes at the end that may be the
// start of a sequence do not count yet, but what stands before them does.
TEST(TCPFraming, AFrameAboveTheLimitIsRefusedEvenBeforeItsEndArrives) {
  const std::string& seq = tcp_wire::closingSequence();
  struct Case {
    std::string bytes;
    bool accepted;
    size_t frames;
  };
  // With the limit at 100, 100 + 52 bytes pass because the next byte may complete the sequence,
  // while 101 + 52 are refused: whatever comes next, the content is already 101 long. The 150
  // letters in the last row contain no beginning of a sequence, so they count in full.
  const Case cases[] = {
      {std::string(100, 'a') + seq, true, 1},
      {std::string(101, 'a') + seq, false, 0},
      {std::string(100, 'a') + seq.substr(0, 52), true, 0},  // may still end at 100
      {std::string(101, 'a') + seq.substr(0, 52), false, 0},
      {std::string(150, 'a'), false, 0},
  };
  for (const auto& c : cases) {
    tcp_wire::StreamFramer framer(100);
    std::vector<std::string> got;
    EXPECT_EQ(framer.append(c.bytes, got), c.accepted) << c.bytes.size();
    EXPECT_EQ(got.size(), c.frames);
    // A refusal also drops what was buffered, so an oversize frame does not go on occupying
    // memory.
    if (!c.accepted) EXPECT_TRUE(framer.pending().empty());
  }
}

TEST(TCPTexts, ReceivedTextsAreCutIntoKindHeaderAndBody) {
  struct Case {
    const char* text;
    bool kept;
    Kind kind;
    const char* header;
    const char* body;
  };
  // The kind is matched in capitals and needs its colon, and a text without `]` is not kept. The
  // header ends at the first `]`, so `a]b` stays whole as the body, and `junk` before the `[` is
  // dropped. `ANSWER:7]ok` has no `[` and is kept all the same, with the bare `[` as its header.
  // The kind comes from the prefix, not from the header: the last row is a Message although its
  // header says COMMAND.
  const Case cases[] = {
      {"REQUEST", false, Kind::Request, "", ""},
      {"PING:[1]", false, Kind::Request, "", ""},
      {"request:[1/a/1/u/m/t/REQUEST/PLAIN]x", false, Kind::Request, "", ""},
      {"COMMAND:nothing", false, Kind::Command, "", ""},
      {"REQUEST:[5/10.0.0.1/4711/u/m/t/REQUEST/PLAIN]a]b", true, Kind::Request,
       "[5/10.0.0.1/4711/u/m/t/REQUEST/PLAIN]", "a]b"},
      {"REQUEST:junk[1/ip/80/u/m/t/REQUEST/PLAIN]", true, Kind::Request, "[1/ip/80/u/m/t/REQUEST/PLAIN]", ""},
      {"CONFIRM:[12]", true, Kind::Confirm, "[12]", ""},
      {"ANSWER:[7]ok", true, Kind::Answer, "[7]", "ok"},
      {"ANSWER:7]ok", true, Kind::Answer, "[", "ok"},
      {"MESSAGE:[1/ip/80/u/m/t/COMMAND/PLAIN]:x", true, Kind::Message, "[1/ip/80/u/m/t/COMMAND/PLAIN]", ":x"},
  };
  for (const auto& c : cases) {
    const auto got = tcp_wire::splitText(c.text);
    ASSERT_EQ(got.has_value(), c.kept) << c.text;
    // A refused text gives no value to look into; the kind, header and body of such a row only
    // fill the columns.
    if (!got) continue;
    EXPECT_EQ(got->kind, c.kind) << c.text;
    EXPECT_EQ(got->header, c.header) << c.text;
    EXPECT_EQ(got->body, c.body) << c.text;
  }
  EXPECT_EQ(tcp_wire::readAnswerHead("[7]").id, 7);
  EXPECT_FALSE(tcp_wire::readAnswerHead("[7]").packed);
  EXPECT_TRUE(tcp_wire::readAnswerHead("[ 9 / PACKED ]").packed);
  // The bare `[` that the splitter returns for `ANSWER:7]ok` reads as number 0, so an answer with
  // a damaged head does not pass for number 7.
  EXPECT_EQ(tcp_wire::readAnswerHead("[").id, 0);
}

TEST(TCPTexts, HeaderLetReadsEightFieldsOrChangesNothing) {
  struct Case {
    const char* header;
    bool read;
    int32_t id;
    int32_t port;
    const char* user;
    const char* topic;
    bool request;
    bool packed;
  };
  // Seven fields are refused. Nine are read by position: `a/b` makes `a` the topic, `b` the
  // request word and `REQUEST` the packing word, so both flags stay false. Numbers are read from
  // their leading digits, 2.5 as 2, `7x` as 7 and `abc` as 0, and one too large for 32 bits stops
  // at 2147483647. The flag words count only in capitals, and blanks around the user are cut.
  const Case cases[] = {
      {"[5/10.0.0.1/4711/u/m/t/REQUEST/PLAIN]", true, 5, 4711, "u", "t", true, false},
      {"[5/10.0.0.1/4711/u/m/t/REQUEST]", false, 0, 0, "", "", false, false},
      {"[1/ip/80/u/m/a/b/REQUEST/PLAIN]", true, 1, 80, "u", "a", false, false},
      {"[3/ip/80/ u1 /m/t/COMMAND/PACKED]", true, 3, 80, "u1", "t", false, true},
      {"[2.5/ip/7x/u/m/t/request/packed]", true, 2, 7, "u", "t", false, false},
      {"[-4/ip/abc/u/m/t/REQUEST/PACKED]", true, -4, 0, "u", "t", true, true},
      {"[99999999999/ip/1/u/m/t/REQUEST/PACKED]", true, 2147483647, 1, "u", "t", true, true},
      {"1/ip/80/u/m/t/REQUEST/PLAIN]", false, 0, 0, "", "", false, false},
      {"[", false, 0, 0, "", "", false, false},
  };
  for (const auto& c : cases) {
    // A new record for each row: after a refused header the expected values are simply those of an
    // untouched record.
    auto m = make<cls_TCPServerMsg>();
    m->letHEADER(c.header);
    EXPECT_EQ(m->ID(), c.id) << c.header;
    EXPECT_EQ(m->PORT, c.port) << c.header;
    EXPECT_EQ(m->USER, c.user) << c.header;
    EXPECT_EQ(m->TOPIC, c.topic) << c.header;
    EXPECT_EQ(m->REQUEST, c.request) << c.header;
    EXPECT_EQ(m->PACKED, c.packed) << c.header;
    if (c.read) EXPECT_EQ(m->MODULE, "m") << c.header;
  }
  auto m = make<cls_TCPServerMsg>();
  m->letID(12);
  m->IP = "192.168.1.5";
  m->PORT = 4711;
  m->USER = "user1";
  m->MODULE = "Orders";
  m->TOPIC = "Lookup";
  m->REQUEST = true;
  // The header is put together from the fields at the time of the call, so switching the two flags
  // below changes just its last two words.
  EXPECT_EQ(m->HEADER(), "[12/192.168.1.5/4711/user1/Orders/Lookup/REQUEST/PLAIN]");
  m->REQUEST = false;
  m->PACKED = true;
  EXPECT_EQ(m->HEADER(), "[12/192.168.1.5/4711/user1/Orders/Lookup/COMMAND/PACKED]");
}

// Stream items written straight into a record file.
void writeTcpItems(const std::string& file, std::vector<Variant> items) {
  auto f = make<cls_File>();
  f->OPENURL(file, 2, "");
  f->STORE(items);
  // Closed before returning, because the callers open the same path again at once.
  f->CLOSEURL();
}

std::vector<Variant> readTcpItems(const std::string& file) {
  auto f = make<cls_File>();
  f->OPENURL(file, 1, "");
  std::vector<Variant> out;
  while (!f->ENDOFFILE()) out.push_back(f->READFNC());
  f->CLOSEURL();
  return out;
}

TEST(TCPRecords, TransportMessageStoresEverythingButItsTextAndPacksItsText) {
  test::TempFolder dir;
  auto m = make<cls_TCPMessage>();
  m->DATA()->letID(Variant(int32_t{7}));
  m->SOURCEIP = "10.0.0.1";
  m->SOURCEPORT = 4711;
  m->DESTIP = "10.0.0.2";
  m->DESTPORT = 3000;
  m->CONTENT = Variant("hello");
  m->DONE = true;
  ASSERT_TRUE(m->SAVE(dir.file("m.dat"), "pw"));
  auto back = make<cls_TCPMessage>();
  ASSERT_TRUE(back->LOAD(dir.file("m.dat"), "pw"));
  EXPECT_EQ(back->DATA()->ID().toLong(), 7);
  EXPECT_EQ(back->SOURCEIP, "10.0.0.1");
  EXPECT_EQ(back->SOURCEPORT, 4711);
  EXPECT_EQ(back->DESTIP, "10.0.0.2");
  EXPECT_EQ(back->DESTPORT, 3000);
  EXPECT_TRUE(back->DONE);
  // The text set above is left out of the file, so a loaded message comes back without it. Package
  // and copy, further down, do carry it.
  EXPECT_TRUE(back->CONTENT.isEmpty());

  // Saved without a password this time, so that the items can be read one by one: the version, the
  // identifier, the two addresses with their ports and DONE, seven in all.
  ASSERT_TRUE(m->SAVE(dir.file("plain.dat")));
  const auto items = readTcpItems(dir.file("plain.dat"));
  ASSERT_EQ(items.size(), 7U);
  EXPECT_EQ(items[0].toString(), "1.0");
  EXPECT_EQ(items[6].toBool(), true);

  auto unpacked = make<cls_TCPMessage>();
  std::string package = m->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_EQ(unpacked->CONTENT.toString(), "hello");
  // A package turns the identifier into text: the long 7 comes out as "7". Code that compares
  // identifiers after unpacking must not rely on their type.
  EXPECT_TRUE(unpacked->DATA()->ID().isString());
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "7");
  EXPECT_EQ(unpacked->DESTPORT, 3000);

  auto copy = make<cls_TCPMessage>();
  copy->DATA()->COPY(m);
  EXPECT_EQ(copy->CONTENT.toString(), "hello");
  EXPECT_EQ(copy->SOURCEPORT, 4711);

  m->DATA()->letID(Variant("A"));
  // CLEAR keeps the identifier and resets the rest. The content becomes an empty string, not the
  // Empty value that a loaded message has.
  m->CLEAR();
  EXPECT_EQ(m->DATA()->ID().toString(), "A");
  EXPECT_TRUE(m->CONTENT.isString());
  EXPECT_EQ(m->CONTENT.toString(), "");
  EXPECT_EQ(m->SOURCEIP, "");
  EXPECT_FALSE(m->DONE);

  // An unknown version of a nested entry fails the collection's LOAD and changes nothing.
  writeTcpItems(dir.file("list.dat"), {Variant("1.0"), Variant("q"), Variant(int32_t{2}), Variant("1.0"), Variant(),
                                       Variant("a"), Variant(int32_t{1}), Variant("b"), Variant(int32_t{2}),
                                       Variant(false), Variant("1.1"), Variant()});
  // The first nested entry in the file is complete and the second carries version 1.1. The count
  // of 1 below shows that the good first entry was not left behind in the list and that the
  // existing one was not cleared.
  auto list = make<cls_TCPMessages>();
  list->CREATE(Variant("keep"));
  EXPECT_FALSE(list->LOAD(dir.file("list.dat")));
  EXPECT_EQ(list->count(), 1);
  EXPECT_FALSE(list->LOAD(dir.file("missing.dat")));
}

TEST(TCPRecords, ServerMessageStoresItsNumberTwiceAndReadsTheFirst) {
  test::TempFolder dir;
  auto m = make<cls_TCPServerMsg>();
  EXPECT_EQ(m->ID(), 0);
  m->letID(5);
  EXPECT_EQ(m->DATA()->ID().type(), VarType::Long);
  m->IP = "10.0.0.1";
  m->PORT = 4711;
  m->USER = "u";
  m->MODULE = "mod";
  m->TOPIC = "top";
  m->CONTENT = Variant(42.5);
  m->REQUEST = true;
  m->PACKED = true;
  ASSERT_TRUE(m->SAVE(dir.file("s.dat")));
  const auto items = readTcpItems(dir.file("s.dat"));
  ASSERT_EQ(items.size(), 11U);
  EXPECT_EQ(items[1].toLong(), 5);
  EXPECT_EQ(items[8].toLong(), 5);
  EXPECT_EQ(items[7].toDouble(), 42.5);

  auto back = make<cls_TCPServerMsg>();
  ASSERT_TRUE(back->LOAD(dir.file("s.dat")));
  // Comparing the headers checks eight fields at once.
  EXPECT_EQ(back->HEADER(), m->HEADER());
  EXPECT_EQ(back->CONTENT.toDouble(), 42.5);

  // Item 9 differing from item 2: the number of item 2 wins.
  std::vector<Variant> differing = items;
  differing[8] = Variant(int32_t{99});
  writeTcpItems(dir.file("d.dat"), differing);
  auto d = make<cls_TCPServerMsg>();
  ASSERT_TRUE(d->LOAD(dir.file("d.dat")));
  EXPECT_EQ(d->ID(), 5);

  auto unpacked = make<cls_TCPServerMsg>();
  std::string package = m->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  // The unpacked identifier is the text "5", yet the headers agree, because the header is written
  // with the number.
  EXPECT_EQ(unpacked->HEADER(), m->HEADER());
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "5");

  // Copies: an object content is shared, a text copied; a text identifier becomes the long.
  auto holder = make<cls_TCPMessage>();
  m->CONTENT = Variant(ObjectRef(holder));
  // Set through DATA the identifier stays text, unlike with letID of the message itself, which
  // stores a long.
  m->DATA()->letID(Variant("7"));
  auto copy = make<cls_TCPServerMsg>();
  copy->DATA()->COPY(m);
  EXPECT_EQ(copy->CONTENT.toObject().get(), holder.get());
  EXPECT_EQ(copy->DATA()->ID().type(), VarType::Long);
  EXPECT_EQ(copy->ID(), 7);
  m->CONTENT = Variant("text");
  copy->DATA()->COPY(m);
  m->CONTENT = Variant("changed");
  EXPECT_EQ(copy->CONTENT.toString(), "text");
}

TEST(TCPRecords, CollectionsFindByNumberAndKeepArrivalOrderOnTheirOwnEnds) {
  auto msgs = make<cls_TCPServerMsgs>();
  // Key and number get the same value, so the lookups below find an entry by either.
  for (int32_t n : {3, 8, 5}) msgs->CREATE(Variant(n))->letID(n);
  EXPECT_TRUE(msgs->RECEIVED(8));
  EXPECT_FALSE(msgs->RECEIVED(4));
  EXPECT_EQ(msgs->count(), 3);
  EXPECT_TRUE(msgs->EXISTS(Variant(int32_t{8})));
  // With `false` the 5 is taken as a key: a collection of three has no fifth position.
  EXPECT_EQ(msgs->ITEM(Variant(int32_t{5}), false)->ID(), 5);
  EXPECT_EQ(msgs->CREATE()->DATA()->ID().type(), VarType::Long);

  std::vector<int32_t> order;
  while (auto first = msgs->takeFirst()) order.push_back(first->ID());
  // The closing 0 is the entry created without a key, whose number was not set.
  EXPECT_EQ(order, (std::vector<int32_t>{3, 8, 5, 0}));

  auto queue = make<cls_TCPMessages>();
  for (const char* t : {"A", "B", "C"}) {
    auto m = make<cls_TCPMessage>();
    m->CONTENT = Variant(t);
    queue->push(m);
  }
  std::vector<std::string> texts;
  while (queue->count() > 0) {
    texts.push_back(queue->ITEM(Variant(1))->CONTENT.toString());
    // Taking A from A, B, C puts C into the first place, leaving C, B. Reading position 1 and
    // removing it is therefore no way to keep arrival order; takeFirst above does keep it.
    queue->REMOVE(Variant(1), true);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "C", "B"}));  // the collection's REMOVE moves the last

  queue->CREATE(Variant("K"));
  // Keys are compared without regard to case or trailing blanks.
  EXPECT_TRUE(queue->EXISTS(Variant("k ")));
  // Positions start at 1. With one entry, 0 and 2 both lie outside and give null instead of an
  // error.
  EXPECT_EQ(queue->ITEM(Variant(0)), nullptr);
  EXPECT_EQ(queue->ITEM(Variant(2)), nullptr);
  queue->CLEAR();
  EXPECT_EQ(queue->count(), 0);

  for (const char* name : {"cls_TCPMessage", "cls_TCPMessages", "cls_TCPServerMsg", "cls_TCPServerMsgs"})
    EXPECT_TRUE(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + name)) << name;
}

}  // namespace
}  // namespace zrv::stavik
