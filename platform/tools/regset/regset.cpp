// regset <hive> <key> <name> <type> <data>
//
// Writes one value into the registry substitute, creating the key: the hive is HKLM or HKCU (also
// spelt out, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, in any case), the key a "\"-separated path,
// the name "" for the key's default value, the type REG_SZ, REG_EXPAND_SZ or REG_DWORD (a decimal
// or 0x number). Arguments are UTF-8 and are stored as the framework's 1252 text. Exit codes:
// 0 written, 1 bad arguments, 2 the registry refused the write.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: regset <HKLM|HKCU> <key> <name> <REG_SZ|REG_EXPAND_SZ|REG_DWORD> <data>\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return usage();
  const std::string hive = zrv::upper(argv[1]);
  zrv::reg::HKey root = 0;
  if (hive == "HKLM" || hive == "HKEY_LOCAL_MACHINE")
    root = zrv::reg::LocalMachine;
  else if (hive == "HKCU" || hive == "HKEY_CURRENT_USER")
    root = zrv::reg::CurrentUser;
  else
    return usage();
  const std::string key = zrv::fromUtf8(argv[2]);
  const std::string name = zrv::fromUtf8(argv[3]);
  const std::string type = zrv::upper(argv[4]);
  const std::string data = zrv::fromUtf8(argv[5]);
  if (key.empty()) return usage();
  uint32_t number = 0;
  if (type == "REG_DWORD") {
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(argv[5], &end, 0);
    if (errno != 0 || end == argv[5] || *end != '\0' || v > 0xFFFFFFFFull || argv[5][0] == '-') return usage();
    number = static_cast<uint32_t>(v);
  } else if (type != "REG_SZ" && type != "REG_EXPAND_SZ") {
    return usage();
  }
  zrv::reg::HKey handle = 0;
  if (zrv::reg::createKey(root, key, handle) != zrv::reg::Success) {
    std::fprintf(stderr, "regset: the key %s cannot be made\n", argv[2]);
    return 2;
  }
  zrv::reg::Status s = zrv::reg::Success;
  if (type == "REG_DWORD")
    s = zrv::reg::setDword(handle, name, number);
  else
    s = zrv::reg::setString(handle, name, data, type == "REG_SZ" ? zrv::reg::TypeSz : zrv::reg::TypeExpandSz);
  zrv::reg::closeKey(handle);
  if (s != zrv::reg::Success) {
    std::fprintf(stderr, "regset: the value %s was not written\n", argv[3]);
    return 2;
  }
  return 0;
}
