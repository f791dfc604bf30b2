// The text rules the transfer dialogs share: the number a text box holds, read the way the
// platform's Val reads it, and the checks on names taken from outside descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zrv::gorvan::mdl_TransferText {

// The leading number of a text: blanks, tabs and line feeds skipped wherever they stand, an
// optional sign, digits with one decimal point and an exponent (E or D), or an "&H"/"&O" integer
// (four hexadecimal digits or fewer, octal up to &O177777, as a 16-bit pattern, longer ones as a
// 32-bit pattern); reading stops at the first character that does not fit. No leading number
// reads as 0. The value is rounded to a whole number, halves to the even neighbour.
struct WholeNumber {
  double value = 0;        // rounded
  bool fits32 = true;      // within the 32-bit signed range (and the radix text within 32 bits)
};
WholeNumber hReadWhole(std::string_view pText);

// A plain file name: not empty, none of "\", "/", ":", no "..", no control characters.
bool hIsPlainFileName(std::string_view pName);
// A name that only holds letters, digits, ".", "-" and "_" and is no "." or "..".
bool hIsSafeLocalName(std::string_view pName);
// The text after the last "." (empty when there is none), and the text before it.
std::string hPostfix(std::string_view pName);
std::string hNoPostfix(std::string_view pName);
// The lines of a text ended by CR LF, as form descriptions are written.
std::string hCrLf(std::string_view pText);
// Whether a text contains "HTTP" in any letter case.
bool hHasHttp(std::string_view pText);

}  // namespace zrv::gorvan::mdl_TransferText
