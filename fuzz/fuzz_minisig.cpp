// minisign signature texts on arbitrary input: the reader answers without failing, fills the
// signature only when it accepts the layout, and a base64 text it decodes re-encodes to itself
// (strict reading: one spelling per byte string).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/core/SignatureFormat.h"

namespace f = zrv::stavik::signature::format;
using zrv::stavik::signature::Verdict;

namespace {
std::string fuzzEncodeBase64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string t;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t g = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) g |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) g |= static_cast<uint8_t>(bytes[i + 2]);
    for (size_t k = 0; k < 4; ++k) t += k <= bytes.size() - i ? digits[(g >> (18 - 6 * k)) & 63] : '=';
  }
  return t;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  f::SignatureFile sig;
  std::string reason;
  const Verdict v = f::readSignature(text, sig, reason);
  if (v != Verdict::Valid && v != Verdict::LegacySignature && v != Verdict::MalformedSignature) __builtin_trap();
  if ((v == Verdict::Valid) != sig.prehashed) __builtin_trap();
  if (v != Verdict::Valid && reason.empty()) __builtin_trap();
  if (v != Verdict::MalformedSignature && sig.trustedComment.size() > size) __builtin_trap();
  if (const auto bytes = f::decodeBase64(text)) {
    if (fuzzEncodeBase64(*bytes) != text) __builtin_trap();
  }
  return 0;
}
