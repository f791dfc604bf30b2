// Keyed byte scrambling and the DES password hash, the latter against the system's crypt(3).
#include <gtest/gtest.h>
#include <crypt.h>

#include <random>
#include <string>

#include "tests/bridge/BridgeTesting.h"

using bridgetest::Str;

namespace {

const std::string kAlphabet = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string systemCrypt(const std::string& password, const std::string& salt) {
  crypt_data data{};
  const char* r = crypt_r(password.c_str(), salt.c_str(), &data);
  return r ? r : "";
}

// What GE_DESCrypt writes, with the bytes after it left as they were.
std::string bridgeCrypt(const std::string& salt, const std::string& password, size_t* written = nullptr) {
  std::string out(20, '#');
  GE_DESCrypt(out.data(), salt.c_str(), password.c_str());
  size_t n = out.find('#');
  if (written) *written = n;
  return out.substr(0, n);
}

}  // namespace

TEST(BridgeScramble, AddsAndSubtractsTheKeyCyclically) {
  struct Case {
    std::string text, key, scrambled;
  };
  const Case cases[] = {
      {"\xF0", " ", "\x10"},                          // bytes wrap
      {"abc", "\x01", "bcd"},                         // one key byte for every byte
      {"ab", "\x01\x02\x03", "bd"},                   // a longer key: only its first bytes
      {"abcd", "\x01\x02", "bddf"},                   // cyclic
      {"abc", "", "abc"},                             // an empty key changes nothing
      {"", "xyz", ""},                                // nor is there anything to change
      {std::string("\0\xFF", 2), "\x01", std::string("\x01\x00", 2)},
  };
  for (const Case& c : cases) {
    Str text(c.text), key(c.key);
    GE_String_Crypt(text.h(), key.h());
    EXPECT_EQ(text.bytes(), c.scrambled) << c.text;
    GE_String_Decrypt(text.h(), key.h());
    EXPECT_EQ(text.bytes(), c.text);
  }
  Str zeros(std::string("a\0c", 3)), zeroKey(std::string("\0\x01", 2));
  GE_String_Crypt(zeros.h(), zeroKey.h());
  EXPECT_EQ(zeros.bytes(), std::string("a\x01" "c", 3));
  Str self("ABC");
  GE_String_Crypt(self.h(), self.h());  // the key is read before the string changes
  EXPECT_EQ(self.bytes(), "\x82\x84\x86");
  GE_String_Crypt(self.h(), 0);
  EXPECT_EQ(self.bytes(), "\x82\x84\x86");
}

TEST(BridgeDesCrypt, KnownHashAndTheSystemsCryptForRandomPasswords) {
  EXPECT_EQ(bridgeCrypt("ab", "password"), "abJnggxhB/yWI");
  std::mt19937 random(90);
  for (int i = 0; i < 1000; ++i) {
    std::string salt{kAlphabet[random() % 64], kAlphabet[random() % 64]};
    std::string password(random() % 12, ' ');
    for (char& ch : password) ch = static_cast<char>(1 + random() % 127);
    ASSERT_EQ(bridgeCrypt(salt, password), systemCrypt(password, salt)) << salt << " " << password;
  }
}

TEST(BridgeDesCrypt, OnlyEightSevenBitCharactersCount) {
  EXPECT_EQ(bridgeCrypt("xy", "abcdefgh"), bridgeCrypt("xy", "abcdefghIJK"));
  EXPECT_NE(bridgeCrypt("xy", "abcdefg"), bridgeCrypt("xy", "abcdefgh"));
  EXPECT_EQ(bridgeCrypt("xy", "\xE1\xE2"), bridgeCrypt("xy", "ab"));
  EXPECT_EQ(bridgeCrypt("xy", ""), systemCrypt("", "xy"));
}

TEST(BridgeDesCrypt, ShortSaltsAndCharactersOutsideTheAlphabet) {
  size_t n = 99;
  EXPECT_EQ(bridgeCrypt("", "pw", &n), "");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(bridgeCrypt("a", "pw", &n), "a");
  EXPECT_EQ(n, 1u);
  // The characters between the alphabet's ranges take the values of its characters counted back
  // from the range after them (':' as '3', '[' as 'U'); anything below '.' or above 'z' counts
  // as '.'. The result starts with the salt as given.
  struct Case {
    std::string salt, same;
  };
  const Case cases[] = {{":b", "3b"}, {"@b", "9b"}, {"[b", "Ub"}, {"`b", "Zb"}, {"!b", ".b"},
                        {"{b", ".b"}, {"\xC1" "b", ".b"}, {"b ", "b."}};
  for (const Case& c : cases) {
    std::string hash = bridgeCrypt(c.salt, "secret");
    ASSERT_EQ(hash.size(), 13u);
    EXPECT_EQ(hash.substr(0, 2), c.salt);
    EXPECT_EQ(hash.substr(2), systemCrypt("secret", c.same).substr(2)) << c.salt;
  }
}
