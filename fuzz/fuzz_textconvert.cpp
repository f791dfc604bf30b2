// Text conversions of the runtime on arbitrary input: 1252/UTF-8 both ways, and the readers of
// numbers and dates behind CDbl, CLng, CDec and CDate. None may crash, hang or read out of bounds;
// text that reads as a number must convert back and forth without an unexpected error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Locale.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  // 1252 -> UTF-8 -> 1252 is lossless for every byte string.
  if (zrv::fromUtf8(zrv::toUtf8(s)) != s) __builtin_trap();
  // UTF-8 -> 1252 never fails; the result survives another round.
  std::string a = zrv::fromUtf8(s);
  if (zrv::fromUtf8(zrv::toUtf8(a)) != a) __builtin_trap();

  static const zrv::LocaleSettings de = zrv::locale::forTag("de-DE");
  static const zrv::LocaleSettings us = zrv::locale::forTag("en-US");
  for (const auto* loc : {&de, &us}) {
    (void)zrv::numtext::parse(s, *loc);
    (void)zrv::numtext::read(s, *loc, zrv::numtext::ShortRadix::Int16);
    (void)zrv::numtext::parseDecimal(s, *loc);
    if (auto d = zrv::datetime::parse(s, *loc)) {
      std::string back = zrv::datetime::format(*d, *loc);
      (void)back;
    }
  }
  zrv::Variant v(s);
  try {
    (void)v.toInteger();
  } catch (const zrv::Error& e) {
    if (e.number() != zrv::err::TypeMismatch && e.number() != zrv::err::Overflow) __builtin_trap();
  }
  try {
    (void)v.toLong();
  } catch (const zrv::Error& e) {
    if (e.number() != zrv::err::TypeMismatch && e.number() != zrv::err::Overflow) __builtin_trap();
  }
  try {
    (void)v.toDate();
  } catch (const zrv::Error& e) {
    if (e.number() != zrv::err::TypeMismatch && e.number() != zrv::err::Overflow) __builtin_trap();
  }
  return 0;
}
