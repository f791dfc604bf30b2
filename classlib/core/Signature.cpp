/*
 * Judges a file by its detached signature: texts are parsed into fixed-size keys and signatures,
 * which OpenSSL then verifies. Both checkFile overloads parse a key line and pass it to check,
 * which runs from cheap to costly: read and parse the signature file, compare key identifiers,
 * hash the file, verify the digest, verify the comment. The first step that fails settles the
 * verdict and its reason. The format readers touch no files and keep no state; descriptors and
 * OpenSSL handles belong to locals that release them on every return path.
 */
#include "classlib/core/Signature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "classlib/core/SignatureFormat.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"

namespace zrv::stavik::signature {

bool Result::valid() const { return verdict == Verdict::Valid; }

namespace format {

namespace {

// Gives -1 for a character outside the alphabet, '=' included, so decodeBase64 has to deal with
// padding before it calls this.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The line at pos up to "\n" (a CR before it dropped); pos moves past it.
std::string_view nextSignatureLine(std::string_view text, size_t& pos) {
  const size_t end = text.find('\n', pos);
  std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  // Without a further newline pos lands on text.size(), which ends the callers' loops; later calls
  // then give empty lines, so a file with too few lines fails the checks on the absent ones.
  pos = end == std::string_view::npos ? text.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

// Packs four characters into a 24-bit group and cuts bytes from its top. "QQ==" has Q = 16 twice,
// giving 0x410000 and the single byte 0x41, while "QR==" gives 0x411000 and is refused for its
// leftover bits. Empty text decodes to an empty string, not nullopt, so callers must check the
// length.
std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    uint32_t group = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      int v = 0;
      if (c == '=') {
        // Padding may fill only the end of the last group. "A===" counts two pads, so the '=' at j
        // = 1 lies before position 4 - 2 and the text is refused. An accepted '=' adds six zero
        // bits, which keeps the group's layout.
        if (!last || j < 4 - padding) return std::nullopt;
      } else {
        v = base64Value(c);
        if (v < 0) return std::nullopt;
      }
      group = (group << 6) | static_cast<uint32_t>(v);
    }
    const size_t bytes = last ? 3 - padding : 3;
    // Bits below the last whole byte must be zero, so each text has exactly one decoding.
    if (bytes == 1 && (group & 0xFFFF) != 0) return std::nullopt;
    if (bytes == 2 && (group & 0xFF) != 0) return std::nullopt;
    for (size_t k = 0; k < bytes; ++k) out.push_back(static_cast<char>((group >> (16 - 8 * k)) & 0xFF));
  }
  return out;
}

std::optional<PublicKey> readPublicKey(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    std::string_view line = trimBlanks(nextSignatureLine(text, pos));
    if (!line.empty()) lines.push_back(line);
  }
  // The lines are already trimmed, so the prefix is tested without its trailing blank; a key file
  // with an empty comment would not match otherwise.
  if (!lines.empty() && startsWith(lines.front(), "untrusted comment:")) lines.erase(lines.begin());
  if (lines.size() != 1) return std::nullopt;
  const std::optional<std::string> raw = decodeBase64(lines.front());
  // The size test must come before the copies: 2 + 8 + 32 = 42 bytes fill keyId and key exactly.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) return std::nullopt;
  PublicKey key;
  std::copy(raw->begin() + 2, raw->begin() + 10, key.keyId.begin());
  std::copy(raw->begin() + 10, raw->end(), key.key.begin());
  return key;
}

// Valid here means only that the text could be parsed; no signature has been verified yet. The out
// parameter is written after all format checks, so a malformed text leaves it untouched.
Verdict readSignature(std::string_view text, SignatureFile& out, std::string& reason) {
  auto malformed = [&reason](const char* why) {
    reason = std::string("The signature file is malformed: ") + why + ".";
    return Verdict::MalformedSignature;
  };
  if (text.size() > kMaxSignatureFileSize) return malformed("it is too large");
  size_t pos = 0;
  const std::string_view untrusted = nextSignatureLine(text, pos);
  const std::string_view signatureLine = nextSignatureLine(text, pos);
  const std::string_view trusted = nextSignatureLine(text, pos);
  const std::string_view globalLine = nextSignatureLine(text, pos);
  // Blank lines after the fourth are tolerated; anything else there makes the file malformed.
  while (pos < text.size()) {
    if (!trimBlanks(nextSignatureLine(text, pos)).empty()) return malformed("text follows its fourth line");
  }
  if (!startsWith(untrusted, kUntrusted)) return malformed("the first line is not an untrusted comment");
  const std::optional<std::string> raw = decodeBase64(signatureLine);
  if (!raw || raw->size() != 74) return malformed("the signature line is not a signature");
  if (!startsWith(trusted, kTrusted)) return malformed("the third line is not a trusted comment");
  const std::optional<std::string> global = decodeBase64(globalLine);
  if (!global || global->size() != 64) return malformed("the trusted comment's signature is not a signature");
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  if (algorithm != "ED" && algorithm != "Ed") return malformed("the signature algorithm is unknown");
  out.prehashed = algorithm == "ED";
  std::copy(raw->begin() + 2, raw->begin() + 10, out.keyId.begin());
  std::copy(raw->begin() + 10, raw->end(), out.signature.begin());
  // Kept byte for byte, trailing blanks included, because the global signature covers exactly
  // these bytes; trimming them would make check fail on a genuine comment.
  out.trustedComment = std::string(trusted.substr(kTrusted.size()));
  std::copy(global->begin(), global->end(), out.globalSignature.begin());
  // Tested last, so a damaged file with an "Ed" signature is reported as malformed rather than
  // legacy.
  if (!out.prehashed) {
    reason = "The file carries a legacy signature over its whole content; only prehashed signatures are accepted.";
    return Verdict::LegacySignature;
  }
  reason.clear();
  return Verdict::Valid;
}

}  // namespace format

namespace {

constexpr const char* kTrustedKeyPath = "Software\\Talvor\\Core\\Signature";
constexpr const char* kTrustedKeyValue = "TrustedPublicKey";

struct EvpMdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct EvpMdFree {
  void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};
struct EvpPkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// Owns one descriptor and tolerates -1 from a failed open. Copying is deleted because two owners
// would close the same number twice, possibly hitting a file opened in between.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// minisign shows a key identifier as the little-endian number it stores, in upper-case hex.
std::string keyIdText(const format::KeyId& id) {
  std::string text;
  char digits[3];
  // Runs from the last byte to the first: 01 02 03 04 05 06 07 08 prints as 0807060504030201.
  // Testing i-- > 0 stops the unsigned index before it can wrap inside the body.
  for (size_t i = id.size(); i-- > 0;) {
    std::snprintf(digits, sizeof digits, "%02X", id[i]);
    text += digits;
  }
  return text;
}

// The signature pointer must reach 64 readable bytes, since no length is passed for it. A mismatch
// and an OpenSSL failure both give false.
bool verifyEd25519(const format::PublicKey& key, const uint8_t* signature, const uint8_t* message,
                   size_t size) {
  std::unique_ptr<EVP_PKEY, EvpPkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // The digest type stays null because Ed25519 does its own hashing; OpenSSL refuses an explicit
  // digest for this key type.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature, 64, message, size) == 1;
}

// The whole of a small file; false when it cannot be read or exceeds limit.
bool readSmallFile(const std::string& hostPath, size_t limit, std::string& text, bool& missing) {
  missing = false;
  Fd f(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) {
    // Separates an absent file from one that exists but cannot be opened, so that check can word
    // its reason accordingly.
    missing = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  text.clear();
  char buffer[8192];
  // An oversized file still returns true, with text at most one buffer beyond limit; readSignature
  // then rejects it by its size.
  for (;;) {
    const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
    // One byte beyond the limit is enough to tell the reader the file is too large.
    if (text.size() > limit) return true;
  }
}

// BLAKE2b-512 of a file, read in pieces so that its size is not bounded by memory.
bool hashFile(const std::string& hostPath, std::array<uint8_t, 64>& digest) {
  Fd f(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) return false;
  ::posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::unique_ptr<EVP_MD, EvpMdFree> md(EVP_MD_fetch(nullptr, "BLAKE2B-512", nullptr));
  std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> ctx(EVP_MD_CTX_new());
  if (!md || !ctx || EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) != 1) return false;
  // Large enough that system calls cost nothing next to the hash, small enough to stay in cache.
  std::vector<uint8_t> buffer(256 * 1024);
  for (;;) {
    const ssize_t n = ::read(f.fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A signal that interrupts the read before any data arrived has lost nothing, so the same
      // read is simply repeated.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n)) != 1) return false;
  }
  unsigned int length = 0;
  // The length must equal the 64 bytes of digest, as verification later covers the entire array.
  return EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) == 1 && length == digest.size();
}

// A nullopt key ends the check before any file is touched; noKeyReason lets each checkFile
// overload explain where its key text came from.
Result check(const std::string& file, const std::optional<format::PublicKey>& key, const char* noKeyReason) {
  if (!key) return {Verdict::NoKey, noKeyReason};
  const std::string signaturePath = path::toHost(file + ".minisig");
  std::string text;
  bool missing = false;
  if (signaturePath.empty() || !readSmallFile(signaturePath, format::kMaxSignatureFileSize, text, missing)) {
    return {Verdict::NoSignature, missing || signaturePath.empty()
                                      ? "The file has no signature (" + file + ".minisig is missing)."
                                      : "The signature file " + file + ".minisig cannot be read."};
  }
  format::SignatureFile sig;
  std::string reason;
  const Verdict read = format::readSignature(text, sig, reason);
  if (read != Verdict::Valid) return {read, reason};
  // The identifier only names a key and proves nothing, but comparing it first gives a clearer
  // verdict than a failed verification and spares hashing a large file.
  if (sig.keyId != key->keyId) {
    return {Verdict::OtherKey, "The file was signed by the key " + keyIdText(sig.keyId) + ", not by the trusted key " +
                                   keyIdText(key->keyId) + "."};
  }
  std::array<uint8_t, 64> digest{};
  const std::string hostFile = path::toHost(file);
  if (hostFile.empty() || !hashFile(hostFile, digest)) {
    return {Verdict::BadSignature, "The file " + file + " cannot be read."};
  }
  // The signed message is the 64-byte digest, not the file's content, which is why only prehashed
  // signatures can get this far.
  if (!verifyEd25519(*key, sig.signature.data(), digest.data(), digest.size())) {
    return {Verdict::BadSignature, "The signature does not match the file: it was changed or signed otherwise."};
  }
  // Rebuilds the message of the global signature, file signature first and comment after it: a
  // 20-byte comment gives 64 + 20 = 84 bytes. Another order or an added separator would break
  // verification.
  std::vector<uint8_t> signedComment(sig.signature.begin(), sig.signature.end());
  signedComment.insert(signedComment.end(), sig.trustedComment.begin(), sig.trustedComment.end());
  if (!verifyEd25519(*key, sig.globalSignature.data(), signedComment.data(), signedComment.size())) {
    return {Verdict::BadTrustedComment, "The trusted comment of the signature was changed."};
  }
  return {Verdict::Valid, {}};
}

// An absent key, an absent value and a value that is not text all come back as an empty string,
// which checkFile reports as no key being set.
std::string machineTrustedKey() {
  reg::HKey key = 0;
  if (reg::openKey(reg::LocalMachine, kTrustedKeyPath, key) != reg::Success) return {};
  reg::Value value;
  const reg::Status status = reg::queryValue(key, kTrustedKeyValue, value);
  reg::closeKey(key);
  if (status != reg::Success || (value.type != reg::TypeSz && value.type != reg::TypeExpandSz)) return {};
  return reg::textOf(value.data);
}

}  // namespace

Result checkFile(const std::string& file) {
  const std::string line = machineTrustedKey();
  if (line.empty()) return {Verdict::NoKey, "No trusted key is set, so no fetched file is trusted."};
  // A setting that holds text but does not parse gives NoKey as well, told apart from an unset one
  // only by its reason.
  return check(file, format::readPublicKey(line), "The trusted key setting is not a minisign public key.");
}

// Uses the caller's key alone and does not consult the registry.
Result checkFile(const std::string& file, const std::string& publicKeyLine) {
  return check(file, format::readPublicKey(publicKeyLine), "The key given is not a minisign public key.");
}

}  // namespace zrv::stavik::signature
