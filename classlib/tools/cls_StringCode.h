// The string coder (the CODE member of the string services): the printable form of texts that
// packages and record files carry (MODULATE/DEMODULATE), the keyed coding of password-protected
// data (CRYPT/DECRYPT over the native Code_Code of ZRV_Yarrik), hexadecimal text, the CRC-16 of
// serial protocols and removal of surrounding quotes.
//
// MODULATE and DEMODULATE run for every text value that goes into or comes out of a package, so
// they are single passes that allocate the result once. The static forms (modulate, demodulate,
// ...) are the direct C++ entry points; the upper-case members are the late-bound surface and
// take their text by reference, as callers of the framework pass it, without changing it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringCode : public Object {
  ZRV_OBJECT(cls_StringCode)
 public:
  // Every character below 32 becomes chr 31, "A" + high half-byte, "A" + low half-byte.
  std::string MODULATE(std::string& prData);
  // Chr 31 and the two letters "A".."P" after it become one character again.
  std::string DEMODULATE(std::string& prData);
  // Keyed, length-preserving coding; an empty password means the library's default key. With
  // pPlain False the coded bytes are made printable (MODULATE). pMethod is not consulted.
  std::string CRYPT(std::string& prData, const std::string& pPassword, bool pPlain, int32_t pMethod = 0);
  // The inverse of CRYPT with the same password and pPlain.
  std::string DECRYPT(std::string& prData, const std::string& pPassword, bool pPlain, int32_t pMethod = 0);
  // Two upper-case hexadecimal digits per character.
  std::string HEXCODE(std::string& prBinaryData);
  // Pairs of hexadecimal digits (either case) to characters; a single leftover digit is dropped.
  std::string UNHEX(std::string& prHexData);
  // CRC-16, polynomial 0x8005, start 0, most significant bit first, no final XOR (0..65535).
  int32_t CRC(const std::string& Str);
  // The text without its surrounding double quotes (see unquote).
  std::string UNQUOTE(std::string& prData);

  // Direct forms of the members above.
  static std::string modulate(std::string_view data);
  static std::string demodulate(std::string_view data);
  static std::string crypt(std::string_view data, std::string_view password, bool plain);
  static std::string decrypt(std::string_view data, std::string_view password, bool plain);
  static std::string hexcode(std::string_view data);
  static std::string unhex(std::string_view hex);
  static uint16_t crc16(std::string_view data) noexcept;
  static std::string unquote(std::string_view data);
};

}  // namespace zrv::stavik
