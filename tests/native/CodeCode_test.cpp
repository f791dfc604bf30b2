#include "native/stringcode/CodeCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/NativeLibrary.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Helpers.h"

namespace zrv {
namespace {

using Bytes = std::vector<unsigned char>;

NativeFunction<ZrvCodeCodeFn> codeCode{ZRV_CODE_LIBRARY, "Code_Code"};

Bytes code(Bytes data, const std::string& key, int32_t direction, ZrvCodeCodeFn* fn = nullptr) {
  if (fn == nullptr) fn = codeCode.bind();
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  int32_t n = fn(data.data(), static_cast<int32_t>(data.size()), k, static_cast<int32_t>(key.size()), direction);
  EXPECT_EQ(n, static_cast<int32_t>(data.size()));
  return data;
}
Bytes encode(const Bytes& data, const std::string& key) { return code(data, key, ZRV_CODE_ENCODE); }
Bytes decode(const Bytes& data, const std::string& key) { return code(data, key, ZRV_CODE_DECODE); }

Bytes fromText(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string hex(const Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

// Keys of every kind: empty (the default key), one byte, text, binary with zero bytes, and one
// longer than the keys the per-thread cache compares byte for byte.
const std::vector<std::string> kKeys = {
    "", "k", "secret", std::string("\0\x01\xFF\0", 4), std::string(300, 'x') + "tail",
};

TEST(CodeCode, EveryByteValueRoundTripsWithEveryKindOfKey) {
  // 70000 bytes: every value after every value, past the 256-byte runs and the 64 KiB wrap.
  Bytes all(70000);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<unsigned char>(i + i / 256);
  for (const auto& key : kKeys) {
    Bytes coded = encode(all, key);
    ASSERT_EQ(coded.size(), all.size());
    EXPECT_NE(coded, all);
    EXPECT_EQ(decode(coded, key), all) << "key length " << key.size();
  }
}

TEST(CodeCode, RandomBuffersRoundTrip) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Bytes data = randomBytes(seed * 37 % 600, seed);
    const std::string& key = kKeys[seed % kKeys.size()];
    EXPECT_EQ(decode(encode(data, key), key), data) << "seed " << seed;
  }
}

TEST(CodeCode, EveryCallStartsAfresh) {
  const std::string key = "secret";
  Bytes data = randomBytes(1000, 7);
  Bytes whole = encode(data, key);
  EXPECT_EQ(encode(data, key), whole);

  Bytes head(data.begin(), data.begin() + 300), tail(data.begin() + 300, data.end());
  Bytes codedHead = encode(head, key), codedTail = encode(tail, key);
  EXPECT_EQ(codedHead, Bytes(whole.begin(), whole.begin() + 300));
  EXPECT_NE(codedTail, Bytes(whole.begin() + 300, whole.end()));
  // Blocks decode with the same block boundaries.
  EXPECT_EQ(decode(codedHead, key), head);
  EXPECT_EQ(decode(codedTail, key), tail);
}

TEST(CodeCode, DifferentKeysGiveDifferentOutput) {
  Bytes data = fromText("The quick brown fox jumps over the lazy dog");
  std::vector<std::string> keys = kKeys;
  keys.insert(keys.end(), {"ab", "ba", "secreT", std::string(ZRV_CODE_DEFAULT_KEY) + "x"});
  for (size_t i = 0; i < keys.size(); ++i) {
    for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(encode(data, keys[i]), encode(data, keys[j])) << i << " " << j;
  }
  // Decoding with a wrong key does not give the plain text back.
  EXPECT_NE(decode(encode(data, "ab"), "ba"), data);
}

TEST(CodeCode, ByteDependsOnItsPositionAndThePreviousByte) {
  // Equal plain bytes at different offsets code differently.
  Bytes same(600, 'A');
  Bytes coded = encode(same, "key");
  EXPECT_NE(Bytes(coded.begin(), coded.begin() + 256), Bytes(coded.begin() + 256, coded.begin() + 512));
  // Changing one plain byte changes its own coded byte and may change the next one, nothing else.
  Bytes data = randomBytes(64, 3);
  Bytes base = encode(data, "key");
  for (size_t k = 0; k < data.size(); ++k) {
    Bytes changed = data;
    changed[k] ^= 0x5A;
    Bytes c = encode(changed, "key");
    EXPECT_NE(c[k], base[k]);
    for (size_t i = 0; i < c.size(); ++i) {
      if (i != k && i != k + 1) {
        ASSERT_EQ(c[i], base[i]) << "changed " << k << ", differs at " << i;
      }
    }
  }
}

TEST(CodeCode, KnownAnswers) {
  // Frozen outputs (checked against an independent implementation of docs/CODING.md): coded files
  // written by one build must decode in every later one. A change here breaks file exchange.
  if (std::getenv(ZRV_CODE_DEFAULT_KEY_SETTING) != nullptr) GTEST_SKIP() << "default key replaced by the setting";
  Bytes plain = fromText("Hello, World! \x01\x02\xFF");
  EXPECT_EQ(hex(encode(plain, "secret")), "3233c7623799b5599503abacf101e36f86");
  EXPECT_EQ(hex(encode(plain, "")), "f70901eb78119ee70344926532f7d716d8");
  Bytes zeros(16, 0);
  EXPECT_EQ(hex(encode(zeros, "k")), "8c6f3e3b296984cf7c20da729e6244fa");
}

TEST(CodeCode, EmptyKeyIsTheDefaultKey) {
  if (std::getenv(ZRV_CODE_DEFAULT_KEY_SETTING) != nullptr) GTEST_SKIP() << "default key replaced by the setting";
  Bytes data = randomBytes(100, 11);
  Bytes withDefault = encode(data, ZRV_CODE_DEFAULT_KEY);
  EXPECT_EQ(encode(data, ""), withDefault);
  Bytes viaNull = data;
  EXPECT_EQ(codeCode(viaNull.data(), 100, nullptr, 5, ZRV_CODE_ENCODE), 100);
  EXPECT_EQ(viaNull, withDefault);
}

TEST(CodeCode, DefaultKeyComesFromTheSettingWhenSet) {
  // The setting is read once per process, so a private copy of the library loaded after setting
  // it sees the new value while the already loaded one keeps its own.
  Bytes data = randomBytes(100, 12);
  Bytes builtIn = encode(data, "");
  test::TempFolder folder;
  std::filesystem::copy_file(std::filesystem::path(app::hostFolder()) / "libZRV_Yarrik.so",
                             folder.path() / "libZrvYarrikCopy.so");
  std::string savedRoot = native::coreRoot();
  native::setCoreRoot(folder.path().string());
  Bytes fromCopy;
  {
    test::EnvScope key(ZRV_CODE_DEFAULT_KEY_SETTING, "site key");
    auto* copy = NativeLibrary::open("ZrvYarrikCopy").entryAs<ZrvCodeCodeFn>("Code_Code");
    fromCopy = code(data, "", ZRV_CODE_ENCODE, copy);
  }
  native::setCoreRoot(savedRoot);

  EXPECT_EQ(fromCopy, encode(data, "site key"));
  EXPECT_NE(fromCopy, builtIn);
  EXPECT_EQ(encode(data, ""), builtIn);
}

TEST(CodeCode, InvalidArgumentsLeaveTheBufferAlone) {
  Bytes data = fromText("unchanged");
  const Bytes before = data;
  const auto* key = reinterpret_cast<const unsigned char*>("k");
  auto* fn = codeCode.bind();
  EXPECT_EQ(fn(data.data(), -1, key, 1, ZRV_CODE_ENCODE), -1);
  EXPECT_EQ(fn(data.data(), 9, key, -1, ZRV_CODE_ENCODE), -1);
  EXPECT_EQ(fn(data.data(), 9, key, 1, 2), -1);
  EXPECT_EQ(fn(nullptr, 9, key, 1, ZRV_CODE_ENCODE), -1);
  EXPECT_EQ(data, before);
  EXPECT_EQ(fn(nullptr, 0, key, 1, ZRV_CODE_DECODE), 0);
  EXPECT_EQ(fn(data.data(), 0, key, 1, ZRV_CODE_DECODE), 0);
  EXPECT_EQ(data, before);
}

TEST(CodeCode, KeyChangesBetweenCallsAndThreadsUseTheRightKeystream) {
  // The per-thread cache of the last key must never serve another key's keystream.
  Bytes data = randomBytes(200, 5);
  std::vector<Bytes> expected;
  for (const auto& key : kKeys) expected.push_back(encode(data, key));
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      for (size_t round = 0; round < 50; ++round) {
        size_t k = (round * 3 + t) % kKeys.size();
        Bytes b = data;
        codeCode(b.data(), static_cast<int32_t>(b.size()), reinterpret_cast<const unsigned char*>(kKeys[k].data()),
                 static_cast<int32_t>(kKeys[k].size()), ZRV_CODE_ENCODE);
        if (b != expected[k]) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace zrv
