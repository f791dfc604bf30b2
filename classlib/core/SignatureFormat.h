// The readers of minisign's key and signature texts, apart from the check so that tests and
// fuzzing reach them without files.
//
// A public key is one base64 line of 42 bytes: "Ed", the 8-byte key identifier, the 32-byte
// Ed25519 key; minisign's key file puts an "untrusted comment:" line above it. A signature file
// has four lines: "untrusted comment: ...", the base64 of 74 bytes (algorithm "ED" or "Ed", key
// identifier, 64-byte signature), "trusted comment: <text>", and the base64 of the 64-byte
// signature over the first signature followed by the comment text. Lines may end in CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "classlib/core/Signature.h"

namespace zrv::stavik::signature::format {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
  KeyId keyId{};
  std::array<uint8_t, 32> key{};
};

struct SignatureFile {
  bool prehashed = false;  // "ED"; false only for a legacy "Ed" signature
  KeyId keyId{};
  std::array<uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<uint8_t, 64> globalSignature{};
};

// A signature file larger than this is not one of ours: minisign bounds its comments well below.
inline constexpr size_t kMaxSignatureFileSize = 64 * 1024;

// Strict base64 (the standard alphabet, "=" padding to a multiple of 4): nullopt for anything else.
std::optional<std::string> decodeBase64(std::string_view text);

// The key of a key line or of minisign's two-line key file text; nullopt when it is neither.
std::optional<PublicKey> readPublicKey(std::string_view text);

// Reads a signature file's text into out. Answers Valid when it was read, LegacySignature for a
// well-formed "Ed" signature (out is filled all the same), else MalformedSignature with reason
// saying what is wrong.
Verdict readSignature(std::string_view text, SignatureFile& out, std::string& reason);

}  // namespace zrv::stavik::signature::format
