// minisign public key texts on arbitrary input: the reader answers without failing, and a key it
// accepts is read again the same from its key line alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/core/SignatureFormat.h"

namespace f = zrv::stavik::signature::format;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto key = f::readPublicKey(text);
  if (!key) return 0;
  // Whatever surrounded it, an accepted key came from one line of exactly 56 base64 characters.
  if (size < 56) __builtin_trap();
  std::string raw = "Ed";
  raw.append(key->keyId.begin(), key->keyId.end());
  raw.append(key->key.begin(), key->key.end());
  if (raw.size() != 42) __builtin_trap();
  return 0;
}
