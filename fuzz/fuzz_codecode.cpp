// Code_Code has an exact inverse: decoding what was encoded with the same key gives the input
// back, whole or in the same blocks, for any key and data. The first input byte chooses the key
// length and the block split, the next bytes are the key, the rest the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "native/stringcode/CodeCode.h"
#include "platform/NativeLibrary.h"

namespace {

zrv::NativeFunction<ZrvCodeCodeFn> codeCode{ZRV_CODE_LIBRARY, "Code_Code"};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  ZrvCodeCodeFn* fn = codeCode.bind();
  size_t keyLength = data[0] % 40;
  if (keyLength > size - 1) keyLength = size - 1;
  const unsigned char* key = data + 1;
  std::vector<unsigned char> plain(data + 1 + keyLength, data + size);
  const auto n = static_cast<int32_t>(plain.size());
  const auto k = static_cast<int32_t>(keyLength);

  std::vector<unsigned char> buffer = plain;
  check(fn(buffer.data(), n, key, k, ZRV_CODE_ENCODE) == n);
  check(fn(buffer.data(), n, key, k, ZRV_CODE_DECODE) == n);
  check(buffer == plain);

  // Two blocks coded separately decode separately.
  size_t split = plain.empty() ? 0 : data[0] % (plain.size() + 1);
  buffer = plain;
  const auto first = static_cast<int32_t>(split), second = static_cast<int32_t>(plain.size() - split);
  check(fn(buffer.data(), first, key, k, ZRV_CODE_ENCODE) == first);
  check(fn(buffer.data() + split, second, key, k, ZRV_CODE_ENCODE) == second);
  check(fn(buffer.data(), first, key, k, ZRV_CODE_DECODE) == first);
  check(fn(buffer.data() + split, second, key, k, ZRV_CODE_DECODE) == second);
  check(buffer == plain);
  return 0;
}
