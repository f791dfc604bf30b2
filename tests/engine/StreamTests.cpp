/*
 * Writes values through QZFILE and QZPACKAGE, reads them back and pins down the exact bytes in
 * between. QZPACKAGE keeps its bytes in memory and is passed wherever a QZFILE& is wanted, so the
 * typed operators serve both. A single position moves through a package: writing leaves it at the
 * end, and OPEN must rewind it before the values are read in the order they were written. ITEM
 * builds on the same operators, with STORE and READ as the two halves that a derived type
 * supplies.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/Stream.h"
#include "platform/PathMap.h"
#include "tests/engine/EngineFiles.h"
#include "tests/support/TempFolder.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

namespace {

// Goes by length, not capacity, because a package that has grown holds spare bytes behind its
// content.
std::vector<unsigned char> streamContent(const QZPACKAGE& p) {
  return {reinterpret_cast<unsigned char*>(p.data), reinterpret_cast<unsigned char*>(p.data) + p.length};
}

// A small item with two fields, to show that ITEM's copies go through its own STORE and READ.
class PairItem : public ITEM {
 public:
  int32_t a = 0;
  double b = 0;
  using ITEM::operator=;
  // No names or tags are written, so READ must take the fields in this same order: 4 bytes for a,
  // then 8 for b.
  void STORE(QZFILE& s) const override { s << a << b; }
  bool READ(QZFILE& s) override {
    s >> a >> b;
    return true;
  }
};

}  // namespace

TEST(EngineStream, TypedOperatorsWriteTheEncoding) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, which lets each row carry
    // its own write call.
    void (*write)(QZFILE&);
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"text", [](QZFILE& s) { s << "abc"; }, {3, 0, 0, 0, 'a', 'b', 'c'}},
      {"empty text", [](QZFILE& s) { s << ""; }, {0, 0, 0, 0}},
      {"long -2", [](QZFILE& s) { s << int32_t{-2}; }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"unsigned long", [](QZFILE& s) { s << uint32_t{0x01020304}; }, {4, 3, 2, 1}},
      {"double 1.0", [](QZFILE& s) { s << 1.0; }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"float 1.0", [](QZFILE& s) { s << 1.0f; }, {0, 0, 0x80, 0x3F}},
      {"bools", [](QZFILE& s) { s << true << false; }, {1, 0}},
  };
  for (auto& c : cases) {
    QZPACKAGE p;
    c.write(p);
    EXPECT_EQ(streamContent(p), c.bytes) << c.what;
  }
}

TEST(EngineStream, TypedValuesReadBack) {
  QZPACKAGE p;
  // 4000000000 is above the int32_t maximum, so a signed detour would show. 2.5 and -1.25 are
  // exact in binary and can be compared with plain equality.
  p << true << int32_t{-7} << uint32_t{4000000000u} << 2.5f << -1.25 << "hello";
  p.OPEN();
  bool b = false;
  int32_t l = 0;
  uint32_t u = 0;
  float f = 0;
  double d = 0;
  char* text = nullptr;
  p >> b >> l >> u >> f >> d >> text;
  EXPECT_TRUE(b);
  EXPECT_EQ(l, -7);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, -1.25);
  EXPECT_STREQ(text, "hello");
  // The operator allocates the text with new[] and leaves it to the caller to free.
  delete[] text;
  EXPECT_TRUE(p.END());
}

TEST(EngineStream, TextWithAFalseLengthReadsAsEmpty) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"negative length", std::string("\xFF\xFF\xFF\xFF", 4)},
      {"length beyond the data", std::string("\x10\x00\x00\x00" "abc", 7)},
      {"length cut short", std::string("\x03\x00", 2)},
      {"huge length", std::string("\xFF\xFF\xFF\x7F", 4)},
  };
  for (auto& c : cases) {
    // The explicit size matters, since the length bytes contain zeros that would end a C string
    // early.
    QZPACKAGE p(STRING(c.bytes.data(), static_cast<int32_t>(c.bytes.size())));
    char* text = nullptr;
    p >> text;
    // Even a failed read must hand back an allocated empty text, so callers can use and delete[]
    // it without a check.
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_STREQ(text, "") << c.what;
    delete[] text;
  }
}

TEST(EngineStream, PackageGrowsByAThousandAndRewinds) {
  QZPACKAGE p;
  const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_TRUE(p.WRITE(ten, 10));
  // Growth adds 1000 bytes to what is needed: 10 + 1000 = 1010.
  EXPECT_EQ(p.capacity, 1010);
  EXPECT_EQ(p.length, 10);
  EXPECT_TRUE(p.END());
  EXPECT_TRUE(p.OPEN());
  char back[10] = {};
  EXPECT_TRUE(p.READ(back, 10));
  EXPECT_EQ(std::string(back, 10), std::string(ten, 10));
  char extra = 0;
  EXPECT_FALSE(p.READ(&extra, 1));
  EXPECT_EQ(p.position, 10);
  // A read longer than what is left moves nothing.
  p.OPENINPUT(0);
  char many[11];
  EXPECT_FALSE(p.READ(many, 11));
  EXPECT_EQ(p.position, 0);
  // OPENOUTPUT empties, OPENINPUT of a string holds its bytes.
  p.OPENOUTPUT(0);
  EXPECT_EQ(p.length, 0);
  EXPECT_EQ(p.data, nullptr);
  p.OPENINPUT(STRING("xyz"));
  EXPECT_EQ(p.length, 3);
  // Content taken from a string gets no spare room, unlike the 1010 bytes after a write.
  EXPECT_EQ(p.capacity, 3);
  EXPECT_FALSE(p.END());
}

TEST(EngineStream, PackageOverAHandedInBlock) {
  char* block = new char[4]{'a', 'b', 'c', 'd'};
  // The package starts at position 0 with length 4, so it can be read without a call to OPEN.
  QZPACKAGE p(block, 4);
  char got[4];
  EXPECT_TRUE(p.READ(got, 4));
  EXPECT_EQ(std::string(got, 4), "abcd");
  EXPECT_FALSE(p.READ(got, 1));
}

TEST(EngineStream, ReadLine) {
  QZPACKAGE p(STRING("ab\r\nc", 5));
  STRING line;
  EXPECT_TRUE(p.READLINE(line));
  EXPECT_TRUE(line == "ab");
  EXPECT_FALSE(p.END());
  // The last line counts as read even without a line end behind it.
  EXPECT_TRUE(p.READLINE(line));
  EXPECT_TRUE(line == "c");
  EXPECT_TRUE(p.END());

  QZPACKAGE crlf(STRING("\r\n"));
  crlf.READLINE(line);
  EXPECT_TRUE(line.EMPTY());

  QZPACKAGE cut(STRING("abcde\n"));
  // Three characters plus the closing zero. A line that does not fit returns false and keeps its
  // rest for the next call, so "abcde" arrives as "abc" and "de".
  char buffer[4];
  EXPECT_FALSE(cut.READLINE(buffer, 3));
  EXPECT_STREQ(buffer, "abc");
  EXPECT_TRUE(cut.READLINE(buffer, 3));
  EXPECT_STREQ(buffer, "de");

  QZPACKAGE numbers(STRING("12\nja\n2.5\n"));
  int32_t l = 0;
  bool b = false;
  double d = 0;
  numbers.READLONG(l);
  numbers.READBOOL(b);
  numbers.READDOUBLE(d);
  EXPECT_EQ(l, 12);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 2.5);
}

TEST(EngineStream, FileWritesLinesAndReadsThemBack) {
  zrv::test::TempFolder tmp;
  std::string host = tmp.file("lines.txt");
  QZFILE f;
  ASSERT_TRUE(f.OPENOUTPUT(winString(host)));
  EXPECT_EQ(f.mode, 2);
  EXPECT_TRUE(f.WRITELINE(STRING("xyz")));
  // Raw bytes may follow a text line: 3 letters, CR, LF and 4 bytes of the number make the 9 bytes
  // checked below. Reading back works only if READLINE stops right after the LF.
  f << int32_t{-2};
  char tmpByte = 0;
  EXPECT_FALSE(f.READ(&tmpByte, 1));  // wrong mode
  f.CLOSE();
  EXPECT_EQ(f.mode, 0);
  EXPECT_TRUE(f.name.EMPTY());
  EXPECT_EQ(readHost(host), std::string("xyz\r\n\xFE\xFF\xFF\xFF", 9));

  ASSERT_TRUE(f.OPENINPUT(winString(host)));
  EXPECT_FALSE(f.WRITE("a", 1));
  EXPECT_FALSE(f.WRITELINE(STRING("no")));
  STRING line;
  f.READLINE(line);
  EXPECT_TRUE(line == "xyz");
  int32_t v = 0;
  f >> v;
  EXPECT_EQ(v, -2);
  EXPECT_TRUE(f.END());
  f.CLOSE();

  QZPACKAGE p;
  // A package takes WRITE but refuses WRITELINE, and the refusal must not leave part of the line
  // behind.
  EXPECT_FALSE(p.WRITELINE(STRING("xyz")));
  EXPECT_EQ(p.length, 0);
}

TEST(EngineStream, OpeningAndExistence) {
  zrv::test::TempFolder tmp;
  QZFILE f;
  EXPECT_FALSE(f.OPENINPUT(STRING()));
  EXPECT_FALSE(f.OPENINPUT(winString(tmp.file("missing.bin"))));
  EXPECT_TRUE(f.name.EMPTY());
  EXPECT_EQ(f.handle, -1);
  EXPECT_FALSE(f.OPENOUTPUT(winString(tmp.file("no/such/folder.bin"))));

  std::string host = tmp.file("there.bin");
  writeHost(host, "1");
  // An open output stream is needed here to show that EXISTS with a name closes whatever the
  // object had open.
  ASSERT_TRUE(f.OPENOUTPUT(winString(tmp.file("out.bin"))));
  EXPECT_TRUE(f.EXISTS(winString(host)));
  EXPECT_EQ(f.mode, 0);  // the output stream was closed
  EXPECT_FALSE(f.EXISTS(winString(tmp.file("missing.bin"))));

  ASSERT_TRUE(f.OPENINPUT(winString(host)));
  EXPECT_TRUE(f.EXISTS());
  EXPECT_FALSE(f.OPEN());

  int fd = ::open(host.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(f.OPENINPUT(fd));
  EXPECT_TRUE(f.name == "Direct stream");
  char c = 0;
  EXPECT_TRUE(f.READ(&c, 1));
  EXPECT_EQ(c, '1');
  f.CLOSE();  // closes the handed-in descriptor too
  // A second close fails because CLOSE has already released the descriptor; nothing in between
  // opens another that could reuse its number.
  EXPECT_EQ(::close(fd), -1);
  EXPECT_FALSE(f.OPENINPUT(-1));
}

TEST(EngineStream, ItemsCopyPackAndUnpackThroughTheirOwnFields) {
  PairItem a;
  a.a = 7;
  a.b = 0.5;
  PairItem b;
  b.COPY(a);
  EXPECT_EQ(b.a, 7);
  EXPECT_EQ(b.b, 0.5);

  STRING* packed = a.PACK();
  EXPECT_EQ(packed->LEN(), 12);
  PairItem c;
  // The packed string is passed on as it is. Copying a STRING ends at the first zero byte, and 7
  // is stored as 07 00 00 00, so a copy would keep one byte of the 12.
  EXPECT_TRUE(c.UNPACK(*packed));
  delete packed;
  EXPECT_EQ(c.a, 7);
  EXPECT_EQ(c.b, 0.5);

  ITEM base;
  // A plain ITEM has no fields to store, yet PACK still returns a STRING object that the caller
  // must delete.
  STRING* none = base.PACK();
  EXPECT_TRUE(none->EMPTY());
  delete none;
  QZPACKAGE p;
  EXPECT_FALSE(base.READ(p));

  QZPACKAGE s;
  s << a;
  s.OPEN();
  PairItem d;
  s >> d;
  EXPECT_EQ(d.a, 7);
}
