// File version information: the raw version block of a program or library file, and the scan
// that VERSION and INFO of the file tool make of it.
//
// Two kinds of file carry a block:
// - Windows program files (PE): the version resource (resource type 16, its first name and first
//   language), found through the resource directory; bytes as the file holds them.
// - Our own ELF libraries and programs: the section ".zrv.version" holds a small record (magic
//   "ZRVVERS1", the block's length as 32 bits little-endian, the block) whose block has the same
//   layout as the Windows version resource, so both are scanned alike. VersionInfoRecord.h builds
//   it at compile time; docs/FORMATS.md describes it.
//
// The scan reads the block as text, one character per byte, and looks for the 16-bit keys without
// parsing the structure; its details (search texts, 30-character window, terminators, fallbacks)
// decide the answers, so they are followed to the letter (see VersionInfo.cpp). Everything here
// reads outside input: every offset and length is checked against the bytes at hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Variant.h"

namespace zrv::stavik::versioninfo {

// The version block of a file's bytes; empty when the file carries none or is damaged.
std::string blockOf(std::string_view fileBytes);
// The same for a host file (mapped, not read whole); empty when it cannot be read.
std::string blockOfFile(const std::string& hostFile);

// VERSION: the larger combined number (major x 100000 + minor x 1000 + revision) of the two
// readings of the block.
int32_t versionNumber(std::string_view block);
// INFO: the field pInfoType (10-14 product, 20-24 file) of the block; Empty for other types.
// Raises 13 when a part of the product version must be a number and is not.
Variant info(std::string_view block, int32_t infoType);

// The leading number of a text as the platform's Val reads it (blanks skipped anywhere, sign,
// digits, one ".", an exponent), rounded half to even and held to 32 bits; 0 when there is none.
int32_t leadingNumber(std::string_view text);

// A version block in the layout of the Windows version resource with the two texts and the
// numbers of the fixed part, for files of our own and for tests.
std::string makeBlock(std::string_view fileVersion, std::string_view productVersion,
                      std::string_view productName = "", std::string_view companyName = "");

}  // namespace zrv::stavik::versioninfo
