/*
 * Checks detached minisign signatures from end to end and at the level of their text format. The
 * fixture writes a payload into a temporary folder and signs it with a freshly made key, which
 * puts a .minisig file beside it; checkFile then reads both and answers a verdict with a reason.
 * The key is either handed over as text or, when left out, taken from the registry. Two further
 * tests call the Base64 decoder and the signature reader directly, to reach layouts the signing
 * tool would not produce.
 */
#include "classlib/core/Signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "classlib/core/SignatureFormat.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "tests/support/Minisign.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace sig = zrv::stavik::signature;
using sig::Verdict;

namespace {

// Binary mode keeps CR LF and all other bytes as they are. A file that can't be opened reads as an
// empty text, not as an error.
std::string readWhole(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes with the statement, so the bytes are on file before the
// next check opens it.
void writeWhole(const std::string& hostPath, const std::string& bytes) {
  std::ofstream(hostPath, std::ios::binary | std::ios::trunc) << bytes;
}

// Several hash buffers long and not a multiple of any, so the pieces' seams are covered.
std::string samplePayload() {
  std::string bytes(600 * 1024 + 17, '\0');
  // The seed is fixed, so each call returns the same 614,417 bytes; the fault table relies on this
  // to restore the signed content. The top byte of each step is used because the low bits of such
  // a generator repeat quickly.
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

class SignatureCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a machine without the tool
    // reports this message and not a row of wrong verdicts.
    ASSERT_TRUE(trusted.ok()) << "minisign is needed (scripts/install-deps.sh)";
    writeWhole(hostFile, samplePayload());
  }
  // The check takes the framework's paths.
  std::string file() const { return zrv::path::toWindows(hostFile); }
  std::string signatureText() const { return readWhole(hostFile + ".minisig"); }

  // The order of these members matters: trusted and hostFile are initialised from dir, which must
  // therefore be declared first.
  zrv::test::TempFolder dir;
  zrv::test::MinisignKey trusted{dir.path().string(), "trusted"};
  // The blank and the non-ASCII letter take the path conversion and the signing call through a
  // less simple name.
  std::string hostFile = dir.file("Package Ü.zip");
};

TEST_F(SignatureCheck, PrehashedSignatureByTheTrustedKeyIsValid) {
  ASSERT_TRUE(trusted.sign(hostFile, false, "release 2.1"));
  // A key is accepted as the whole key file, as its bare line, and as that line with a line end
  // behind it.
  for (const std::string& key : {trusted.publicKeyText(), trusted.publicKeyLine(), trusted.publicKeyLine() + "\r\n"}) {
    const sig::Result r = sig::checkFile(file(), key);
    EXPECT_EQ(r.verdict, Verdict::Valid) << r.reason;
    EXPECT_TRUE(r.valid());
  }
  // Lines ending in CR LF, as a signature copied through another system may have them.
  std::string crlf;
  for (char c : signatureText()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeWhole(hostFile + ".minisig", crlf);
  EXPECT_TRUE(sig::checkFile(file(), trusted.publicKeyLine()).valid());
}

TEST_F(SignatureCheck, EveryFaultHasItsVerdict) {
  zrv::test::MinisignKey other(dir.path().string(), "other");
  ASSERT_TRUE(other.ok());
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Verdict expected;
  };
  const std::string payload = samplePayload();
  // An ASSERT inside a prepare step returns from that lambda only; the loop still goes on to
  // compare the verdict for the case.
  const std::vector<Case> cases{
      {"unsigned", [] {}, Verdict::NoSignature},
      {"signed by another key", [&] { ASSERT_TRUE(other.sign(hostFile)); }, Verdict::OtherKey},
      {"legacy signature", [&] { ASSERT_TRUE(trusted.sign(hostFile, true)); }, Verdict::LegacySignature},
      {"file changed after signing",
       [&] {
         ASSERT_TRUE(trusted.sign(hostFile));
         std::string changed = payload;
         // Flips a single bit in the middle of the file and leaves the length alone, so only the
         // content can give the change away.
         changed[300000] = static_cast<char>(changed[300000] ^ 1);
         writeWhole(hostFile, changed);
       },
       Verdict::BadSignature},
      {"file lengthened after signing",
       [&] {
         ASSERT_TRUE(trusted.sign(hostFile));
         writeWhole(hostFile, payload + "x");
       },
       Verdict::BadSignature},
      {"trusted comment changed",
       [&] {
         ASSERT_TRUE(trusted.sign(hostFile, false, "version 1.0"));
         std::string text = signatureText();
         const size_t at = text.find("version 1.0");
         ASSERT_NE(at, std::string::npos);
         // The replacement has the same 11 characters in length, so the layout stays valid and the
         // file's own signature still fits. Only the signature over the trusted comment can fail.
         text.replace(at, 11, "version 9.0");
         writeWhole(hostFile + ".minisig", text);
       },
       Verdict::BadTrustedComment},
      {"signature file of garbage",
       [&] { writeWhole(hostFile + ".minisig", "this is\nnot a\nsignature\n"); },
       Verdict::MalformedSignature},
      {"signature file empty", [&] { writeWhole(hostFile + ".minisig", ""); }, Verdict::MalformedSignature},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the original payload with no signature beside it, or the damage of the
    // case before would decide the verdict. The result of remove is ignored because there may be
    // nothing to delete.
    writeWhole(hostFile, payload);
    std::remove((hostFile + ".minisig").c_str());
    c.prepare();
    const sig::Result r = sig::checkFile(file(), trusted.publicKeyText());
    EXPECT_EQ(r.verdict, c.expected) << r.reason;
    EXPECT_FALSE(r.valid());
    EXPECT_FALSE(r.reason.empty());
  }
}

TEST_F(SignatureCheck, MissingFileBesideItsSignatureIsNotValid) {
  ASSERT_TRUE(trusted.sign(hostFile));
  std::remove(hostFile.c_str());
  // A missing file has no verdict of its own; it is reported like content that doesn't match.
  EXPECT_EQ(sig::checkFile(file(), trusted.publicKeyLine()).verdict, Verdict::BadSignature);
}

TEST_F(SignatureCheck, KeysThatAreNoKeysAnswerNoKey) {
  // The file is properly signed, so nothing but the key text can cause the refusal. Cutting four
  // characters takes off one whole Base64 group, which leaves a key that is too short and not
  // merely badly encoded.
  ASSERT_TRUE(trusted.sign(hostFile));
  const std::string line = trusted.publicKeyLine();
  for (const std::string& key : {std::string(), std::string("   \n"), line.substr(0, line.size() - 4),
                                 std::string("untrusted comment: only a comment\n"), line + "\n" + line,
                                 // A signature line in place of the key.
                                 signatureText().substr(signatureText().find('\n') + 1, 100)}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(sig::checkFile(file(), key).verdict, Verdict::NoKey);
  }
}

TEST_F(SignatureCheck, TrustedKeyComesFromTheMachineHiveOnly) {
  zrv::test::ScratchRegistry registry;
  ASSERT_TRUE(trusted.sign(hostFile));
  EXPECT_EQ(sig::checkFile(file()).verdict, Verdict::NoKey);

  auto setKey = [](zrv::reg::HKey hive, const std::string& text) {
    zrv::reg::HKey key = 0;
    ASSERT_EQ(zrv::reg::createKey(hive, "Software\\Talvor\\Core\\Signature", key), zrv::reg::Success);
    ASSERT_EQ(zrv::reg::setString(key, "TrustedPublicKey", text), zrv::reg::Success);
    zrv::reg::closeKey(key);
  };
  // Neither the user's hive nor the environment can make a file trusted.
  setKey(zrv::reg::CurrentUser, trusted.publicKeyLine());
  ::setenv("TrustedPublicKey", trusted.publicKeyLine().c_str(), 1);
  // The machine hive is still empty here, so both values just set must have been ignored.
  EXPECT_EQ(sig::checkFile(file()).verdict, Verdict::NoKey);
  ::unsetenv("TrustedPublicKey");

  setKey(zrv::reg::LocalMachine, "not a key");
  EXPECT_EQ(sig::checkFile(file()).verdict, Verdict::NoKey);
  setKey(zrv::reg::LocalMachine, trusted.publicKeyLine());
  EXPECT_TRUE(sig::checkFile(file()).valid());
  setKey(zrv::reg::LocalMachine, trusted.publicKeyText());
  EXPECT_TRUE(sig::checkFile(file()).valid());

  zrv::test::MinisignKey other(dir.path().string(), "other");
  ASSERT_TRUE(other.ok());
  // Overwriting the value changes the next verdict at once, so the key has to be read anew at each
  // check and not kept from the last one.
  setKey(zrv::reg::LocalMachine, other.publicKeyLine());
  EXPECT_EQ(sig::checkFile(file()).verdict, Verdict::OtherKey);
}

TEST(SignatureBase64, DecodesStrictlyOneSpelling) {
  namespace f = sig::format;
  EXPECT_EQ(f::decodeBase64(""), std::string());
  EXPECT_EQ(f::decodeBase64("TWFu"), std::string("Man"));
  EXPECT_EQ(f::decodeBase64("TWE="), std::string("Ma"));
  EXPECT_EQ(f::decodeBase64("TQ=="), std::string("M"));
  // The digits stand for 62, 63, 62, 63, whose 24 bits split into FB FF BF; this covers the two
  // signs outside letters and figures.
  EXPECT_EQ(f::decodeBase64("+/+/"), std::string("\xfb\xff\xbf"));
  // Besides wrong lengths, signs and padding, unused bits must be zero. "TQ==" is "M", while
  // "TR==" would give the same byte with a leftover bit set, so it is refused; "TWF=" fails
  // likewise against "TWE=".
  for (const char* bad : {"TWF", "TWFuT", "TW=u", "T===", "====", "TQ==TWFu", "TWF-", "TWF u", "TR==", "TWF="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(f::decodeBase64(bad).has_value());
  }
}

TEST_F(SignatureCheck, SignatureReaderRefusesBrokenLayouts) {
  ASSERT_TRUE(trusted.sign(hostFile, false, "c"));
  const std::string good = signatureText();
  std::vector<std::string> lines;
  std::stringstream in(good);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature; the indexes below depend on that order.
  ASSERT_EQ(lines.size(), 4u);
  auto join = [](const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) t += l + "\n";
    return t;
  };
  // Works on a copy, so each broken text differs from the good one in a single line.
  auto with = [&](size_t i, const std::string& line) {
    std::vector<std::string> ls = lines;
    ls[i] = line;
    return join(ls);
  };
  sig::format::SignatureFile out;
  std::string reason;
  EXPECT_EQ(sig::format::readSignature(good + "\n\n", out, reason), Verdict::Valid);
  EXPECT_EQ(out.trustedComment, "c");
  // A missing final line end is accepted, just as extra blank lines are.
  EXPECT_EQ(sig::format::readSignature(good.substr(0, good.size() - 1), out, reason), Verdict::Valid);

  std::string unknownAlgorithm = *sig::format::decodeBase64(lines[1]);
  // The first two bytes name the algorithm; changing the second leaves a line of the right length
  // with an unknown mark.
  unknownAlgorithm[1] = 'X';
  // Base64 of changed bytes, to build signature lines that decode but must still be refused.
  auto encode = [](const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string t;
    for (size_t i = 0; i < bytes.size(); i += 3) {
      uint32_t g = static_cast<uint8_t>(bytes[i]) << 16;
      if (i + 1 < bytes.size()) g |= static_cast<uint8_t>(bytes[i + 1]) << 8;
      if (i + 2 < bytes.size()) g |= static_cast<uint8_t>(bytes[i + 2]);
      // With one byte left, k = 0 and 1 give digits and the other two places "="; with two left,
      // three digits and one "=". The difference can't wrap, as i is below the size.
      for (size_t k = 0; k < 4; ++k) t += k <= bytes.size() - i ? digits[(g >> (18 - 6 * k)) & 63] : '=';
    }
    return t;
  };
  // Proves the encoder on the untouched line first, so the unknown-algorithm case can't be refused
  // merely for bad Base64.
  ASSERT_EQ(encode(*sig::format::decodeBase64(lines[1])), lines[1]);

  // Some faults are picked to get past the decoder: 96 characters are still whole groups but give
  // 72 bytes instead of 74. The last case adds only line ends, which are accepted in small
  // numbers, so it is the size that is refused.
  const std::vector<std::pair<const char*, std::string>> broken{
      {"no untrusted comment", with(0, "comment: x")},
      {"signature line cut short", with(1, lines[1].substr(0, 96))},
      {"signature line not base64", with(1, std::string(100, '*'))},
      {"unknown algorithm", with(1, encode(unknownAlgorithm))},
      {"no trusted comment", with(2, "trusted: c")},
      {"global signature missing", join({lines[0], lines[1], lines[2]})},
      {"global signature too long", with(3, lines[3].substr(0, 84) + lines[1].substr(0, 8))},
      {"text after the signature", good + "more\n"},
      {"too large", good + std::string(70000, '\n')},
  };
  for (const auto& [what, text] : broken) {
    SCOPED_TRACE(what);
    EXPECT_EQ(sig::format::readSignature(text, out, reason), Verdict::MalformedSignature);
    EXPECT_FALSE(reason.empty());
  }
}

}  // namespace
