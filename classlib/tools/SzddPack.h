// The SZDD packed-file form (the form of "file.dl_" copies that expand tools restore): a 14-byte
// header ("SZDD", 88 F0 27 33, the method 'A', the original name's last character, the unpacked
// length as 32 bits little-endian) and LZSS data over a 4096-byte ring that starts filled with
// blanks at position 4080: each flag byte's bits, lowest first, say whether the next item is a
// literal byte (1) or a pair of bytes naming a ring position (12 bits) and a length of 3 to 18.
//
// The packer looks for matches along hash chains of three-byte prefixes and takes a match one
// byte later when that one is longer. Sources are kept 18 bytes short of a full ring, so a copy
// never reads a position it has itself overwritten.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zrv::stavik::szdd {

// Bytes of input between two calls of the block callback.
inline constexpr size_t kBlock = 64 * 1024;

// The packed form of `data`; `lastChar` goes into the header for the expander to restore the
// name. `betweenBlocks` runs after every kBlock bytes of input (for the message loop). Raises
// 4000 "SZDD" for input of 4 GiB or more, whose length the header cannot hold.
std::string pack(std::string_view data, char lastChar, const std::function<void()>& betweenBlocks = {});

// Whether `data` begins with the SZDD header (signature and method 'A').
bool isPacked(std::string_view data) noexcept;

// The unpacked content of packed `data` (isPacked must hold). Raises 4000 "SZDD" when the data
// ends early or yields another length than its header names. `betweenBlocks` runs after every
// kBlock bytes of output.
std::string unpack(std::string_view data, const std::function<void()>& betweenBlocks = {});

}  // namespace zrv::stavik::szdd
