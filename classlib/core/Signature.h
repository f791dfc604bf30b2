// The signature check of fetched files: a file is trusted only when its detached signature, beside
// it as "<file>.minisig", was made by the trusted key.
//
// Signatures and keys are in minisign's format. Only prehashed signatures ("ED": Ed25519 over the
// file's BLAKE2b-512 digest) are accepted; legacy ones ("Ed", the whole file signed) are refused,
// since checking them would need the whole file in memory. The signature's key identifier must be
// the trusted key's, and the trusted comment's global signature (over the file signature and the
// comment) must hold as well, so a comment cannot be swapped.
//
// The trusted key is a machine-level setting: the public key line as minisign writes it (the
// base64 line, the "untrusted comment" line above it may be left out) in the machine-hive text
// value "TrustedPublicKey" under Software\Talvor\Core\Signature. It is never read from the user
// hive or the environment. With no key set nothing counts as valid (Verdict::NoKey).
//
// The file is read in pieces, so its size is not bounded by memory. The check answers, never
// raises; reason is an English sentence naming what failed, for error lists and logs.
#pragma once

#include <string>

namespace zrv::stavik::signature {

enum class Verdict {
  Valid,
  NoKey,               // no trusted key set, or the key given is not a key line
  NoSignature,         // "<file>.minisig" missing or unreadable
  MalformedSignature,  // the signature file is not in minisign's format
  LegacySignature,     // an "Ed" signature over the whole file
  OtherKey,            // signed by another key
  BadSignature,        // the file does not match the signature (or the file cannot be read)
  BadTrustedComment,   // the trusted comment is not the one the key signed
};

struct Result {
  Verdict verdict;
  std::string reason;
  bool valid() const;
};

// Checks file against "<file>.minisig" and the machine's trusted key.
Result checkFile(const std::string& file);
// Checks file against "<file>.minisig" and the given public key (the key line, or minisign's
// two-line public key file content).
Result checkFile(const std::string& file, const std::string& publicKeyLine);

}  // namespace zrv::stavik::signature
