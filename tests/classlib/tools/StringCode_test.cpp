// The string coder: printable form, keyed coding through the native library, hexadecimal text,
// CRC-16 and quote removal.
#include "classlib/tools/cls_StringCode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik {
namespace {

using namespace std::string_literals;

// Byte n stands at index n, so each control character, the marker 31 among them, occurs exactly
// once.
std::string allBytes() {
  std::string s;
  // The counter is an int because a char cannot reach 256 and the loop would never end.
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// The generator comes in by reference and moves on with each call, so one seeded generator gives
// different data from call to call but the same sequence in every run.
std::string randomBytes(std::mt19937& rng, size_t n) {
  // The standard does not define this distribution for char types, hence int and the cast below.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(byte(rng));
  return s;
}

// Texts every round trip must survive: empty, all bytes, the marker alone and at the end,
// text that looks modulated already, and random data of several lengths.
std::vector<std::string> roundTripSamples() {
  // The literals are split after "\x1f" because a hexadecimal escape takes in every hexadecimal
  // digit that follows: "\x1fA" would be one escape. The s suffix keeps zero bytes, so the last
  // sample has three characters and not none.
  std::vector<std::string> v{""s, allBytes(), "\x1f"s, "ab\x1f"s, "\x1f" "AI"s, "\x1f\x1f" "BP" "\x1f"s,
                             "plain text"s, "\0\0\0"s};
  std::mt19937 rng(42);
  for (size_t n : {1u, 2u, 3u, 255u, 4096u}) v.push_back(randomBytes(rng, n));
  return v;
}

// An input and its expected result. The demodulating, hexadecimal and unquoting tables use it too,
// so "plain" may hold coded text and "modulated" the decoded one.
struct ModCase {
  std::string plain;
  std::string modulated;
};

// A character c below 32 becomes the marker and two letters, "A" + c / 16 and "A" + c % 16. For 13
// that is 0 and 13, so "AN"; for 31 it is 1 and 15, so "BP". The marker has to be coded like the
// rest, or text that already holds it could not be restored.
TEST(StringCode, ModulateTable) {
  const ModCase cases[] = {
      {"\x08"s, "\x1f" "AI"s},
      {"\0"s, "\x1f" "AA"s},
      {"\r"s, "\x1f" "AN"s},
      {"\x1f"s, "\x1f" "BP"s},
      {"abc"s, "abc"s},
      {""s, ""s},
      {" \x7f\x80\xff"s, " \x7f\x80\xff"s},  // 32 and above stay, high bytes too
      {"a\r\nb"s, "a\x1f" "AN\x1f" "AKb"s},
  };
  cls_StringCode code;
  for (const auto& c : cases) {
    std::string in = c.plain;
    EXPECT_EQ(code.MODULATE(in), c.modulated);
    EXPECT_EQ(in, c.plain) << "prData must stay unchanged";
    std::string back = c.modulated;
    EXPECT_EQ(code.DEMODULATE(back), c.plain);
  }
}

TEST(StringCode, ModulatedTextHoldsNoControlCharacterButTheMarker) {
  std::string m = cls_StringCode::modulate(allBytes());
  // Each of the 32 control characters grows from one byte to three: 256 + 64 = 320.
  EXPECT_EQ(m.size(), 256u + 2 * 32u);
  // Read as unsigned char, since with a signed char the bytes from 128 up would be negative and
  // fail the comparison.
  for (unsigned char c : m) EXPECT_TRUE(c >= 32 || c == 31);
}

// A marker not followed by two letters "A".."P" cannot come from MODULATE: it stays as it is.
TEST(StringCode, DemodulateKeepsStrayMarkers) {
  // Here "plain" is the text to decode. A marker that starts no valid triple is copied alone and
  // the search goes on at the very next byte; skipping more would lose the triple in the sixth
  // row. "PP" is 15 * 16 + 15 = 255, so decoding also accepts pairs that MODULATE never writes.
  const ModCase cases[] = {
      {"\x1f"s, "\x1f"s},
      {"x\x1f" "A"s, "x\x1f" "A"s},
      {"\x1f" "AZ"s, "\x1f" "AZ"s},
      {"\x1f" "aa"s, "\x1f" "aa"s},
      {"\x1f" "Q" "A"s, "\x1f" "QA"s},
      {"\x1f\x1f" "AI"s, "\x1f\x08"s},  // the second marker starts a valid triple
      {"PP\x1f" "PP"s, "PP\xff"s},
  };
  for (const auto& c : cases) EXPECT_EQ(cls_StringCode::demodulate(c.plain), c.modulated);
}

// The sample that already looks modulated is the critical one: marker, "AI" becomes marker,
// "BPAI", and decoding must stop after one level instead of going on to chr 8.
TEST(StringCode, RoundTrips) {
  cls_StringCode code;
  for (const auto& sample : roundTripSamples()) {
    std::string x = sample;
    std::string m = code.MODULATE(x);
    EXPECT_EQ(code.DEMODULATE(m), sample);
    std::string h = code.HEXCODE(x);
    EXPECT_EQ(h.size(), 2 * sample.size());
    EXPECT_EQ(code.UNHEX(h), sample);
  }
}

// Each byte gives two capital digits, the high one first and a leading zero kept: 10 becomes "0A".
// UNHEX relies on this fixed width to find the pairs.
TEST(StringCode, HexTable) {
  const ModCase cases[] = {
      {""s, ""s}, {"A"s, "41"s}, {"\0\xff"s, "00FF"s}, {"\n\xab"s, "0AAB"s},
  };
  cls_StringCode code;
  for (const auto& c : cases) {
    std::string in = c.plain;
    EXPECT_EQ(code.HEXCODE(in), c.modulated);
    EXPECT_EQ(in, c.plain);
  }
}

// Digits are taken in pairs from the left, so an odd one is left over at the end. In "G1Z9" the
// letters count as 0, which gives 0 * 16 + 1 and 0 * 16 + 9.
TEST(StringCode, UnhexTable) {
  const ModCase cases[] = {
      {"41F"s, "A"s},           // a single leftover digit is dropped
      {"F"s, ""s},
      {""s, ""s},
      {"4a6B"s, "Jk"s},         // lower case accepted
      {"00ff"s, "\0\xff"s},
      {"G1Z9"s, "\x01\x09"s},   // no hexadecimal digit reads as 0, nothing raises
  };
  cls_StringCode code;
  for (const auto& c : cases) {
    std::string in = c.plain;
    EXPECT_EQ(code.UNHEX(in), c.modulated) << c.plain;
  }
}

// The register starts at 0, so a zero byte leaves it at 0 and gives the same result as no text.
// The result is a positive 32-bit number: 0xFEE8 is 65256, not the -280 of a signed 16-bit value.
TEST(StringCode, Crc16) {
  const std::pair<std::string, int32_t> cases[] = {
      {"123456789", 0xFEE8},
      {"", 0},
      {"\0"s, 0},
  };
  cls_StringCode code;
  for (const auto& [text, crc] : cases) EXPECT_EQ(code.CRC(text), crc) << text;
  // Every value stays within 16 bits.
  std::mt19937 rng(7);
  for (int i = 0; i < 20; ++i) {
    int32_t v = code.CRC(randomBytes(rng, 100));
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 65535);
  }
}

// At most one quote goes from each end, and each end is judged by itself, so a half-quoted text
// loses its quote too. A lone quote is both ends at once and leaves "", while three quotes leave
// the middle one.
TEST(StringCode, UnquoteTable) {
  const ModCase cases[] = {
      {"\"\""s, ""s},   {"\"abc\""s, "abc"s}, {"\"abc"s, "abc"s},     {"abc\""s, "abc"s},
      {"a\"b"s, "a\"b"s}, {"\""s, ""s},       {""s, ""s},           {"\"a\"b\""s, "a\"b"s},
      {"\"\"\""s, "\""s},
  };
  cls_StringCode code;
  for (const auto& c : cases) {
    std::string in = c.plain;
    EXPECT_EQ(code.UNQUOTE(in), c.modulated) << c.plain;
    EXPECT_EQ(in, c.plain);
  }
}

// With the flag True the result is raw bytes, with False it is text without control characters
// except the marker. DECRYPT must get the same flag as CRYPT. The third password holds a zero
// byte, so passwords cannot be treated as zero-terminated.
TEST(StringCode, CryptRoundTripsBothForms) {
  cls_StringCode code;
  for (const std::string& password : {""s, "secret"s, "\xe4\0x"s}) {
    for (bool plain : {true, false}) {
      for (const auto& sample : roundTripSamples()) {
        std::string x = sample;
        std::string coded = code.CRYPT(x, password, plain, 1);
        EXPECT_EQ(x, sample) << "prData must stay unchanged";
        if (plain) {
          EXPECT_EQ(coded.size(), sample.size());
        } else {
          for (unsigned char c : coded) EXPECT_TRUE(c >= 32 || c == 31);
        }
        EXPECT_EQ(code.DECRYPT(coded, password, plain, 1), sample);
      }
    }
  }
}

// A wrong password raises nothing here: decrypt simply returns another text, so a caller gets no
// error to go by. An empty password still changes the text.
TEST(StringCode, CryptDependsOnPasswordAndDefaultKeyIsNotIdentity) {
  std::string text = "The same text, coded with different passwords";
  std::string a = cls_StringCode::crypt(text, "one", true);
  std::string b = cls_StringCode::crypt(text, "two", true);
  std::string d = cls_StringCode::crypt(text, "", true);
  EXPECT_NE(a, b);
  EXPECT_NE(a, text);
  EXPECT_NE(d, text);
  EXPECT_NE(cls_StringCode::decrypt(a, "two", true), text);
  // The coding starts afresh at every call.
  EXPECT_EQ(cls_StringCode::crypt(text, "one", true), a);
}

// Callers that code in blocks must decode with the same blocks.
TEST(StringCode, BlockBoundariesMatter) {
  std::mt19937 rng(3);
  std::string data = randomBytes(rng, 450000);
  // Codes each block with a call of its own. The sizes must add up to the length of the input, as
  // 200000 + 200000 + 50000 = 450000 does, or the tail would be missing from the result.
  auto codeBlocks = [](const std::string& in, std::vector<size_t> sizes, bool decode) {
    std::string out;
    size_t at = 0;
    for (size_t n : sizes) {
      std::string block = in.substr(at, n);
      out += decode ? cls_StringCode::decrypt(block, "pw", true) : cls_StringCode::crypt(block, "pw", true);
      at += n;
    }
    return out;
  };
  std::string coded = codeBlocks(data, {200000, 200000, 50000}, false);
  ASSERT_EQ(coded.size(), data.size());
  EXPECT_EQ(codeBlocks(coded, {200000, 200000, 50000}, true), data);
  // The second block now starts at byte 150000, inside the first coded block, where the coding
  // restarts although it did not do so when the data was coded.
  EXPECT_NE(codeBlocks(coded, {150000, 300000}, true), data);
}

TEST(StringCode, LateBoundByReferenceArgumentsStayUnchanged) {
  auto code = make<cls_StringCode>();
  std::string data = "a\x08" "b"s;
  // The argument refers to the variable itself, so a method that wrote to its parameter would
  // change data. The lower-case name in the call below must still find MODULATE.
  std::vector<Variant> args{Variant::ref(data)};
  EXPECT_EQ(dispatch::call(code, "modulate", CallKind::Method, args).toString(), "a\x1f" "AIb"s);
  EXPECT_EQ(data, "a\x08" "b"s);
  // pMethod may be left out.
  std::string coded = dispatch::invoke(code, "CRYPT", "xyz", "pw", true).toString();
  EXPECT_EQ(dispatch::invoke(code, "DECRYPT", coded, "pw", true).toString(), "xyz");
  EXPECT_EQ(dispatch::invoke(code, "CRC", "123456789").toLong(), 0xFEE8);
}

}  // namespace
}  // namespace zrv::stavik
