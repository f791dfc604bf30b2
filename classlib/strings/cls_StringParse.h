// The string parser (the PARSE member of the string services): cuts texts into the pieces that
// packages, command strings and script lines are made of. Every result is a new cls_Collection
// with the rule AllowEmpty, so empty and repeated pieces are kept in order.
//
// FIELD is the cut behind every package read, so it walks the text once with a plain substring
// search and hands each piece straight to the collection.
#pragma once

#include <string>
#include <string_view>

#include "classlib/data/cls_Collection.h"
#include "classlib/tools/cls_StringCut.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Propertylist;

class cls_StringParse : public Object {
  ZRV_OBJECT(cls_StringParse)
 public:
  // The pieces between the occurrences of pCutChar (one or more characters, case-sensitive),
  // each trimmed of blanks: k occurrences give k + 1 pieces, "" gives one empty piece.
  Ref<cls_Collection> FIELD(std::string& prText, const std::string& pCutChar);
  // Cuts at pCutChar outside brackets and outside text quoted by pTextChar; keeps every other
  // character, trims nothing; a run of cut characters begins no empty piece, a final one leaves
  // an empty last piece; "" gives an empty list.
  Ref<cls_Collection> COMPLEX(std::string& prText, const std::string& pCutChar, const std::string& pBracketOpen,
                              const std::string& pBracketClose, const std::string& pTextChar);
  // The same cut without quoting: the commands of a command string.
  Ref<cls_Collection> COMMANDS(std::string& prText, const std::string& pCutChar, const std::string& pBracketOpen,
                               const std::string& pBracketClose);
  // name=value pairs of a markup or settings text as a property list: quoted runs taken as they
  // are, pAssign and pSeperator outside quotes cut; names trimmed and upper-cased on request; a
  // name without "=" value gets True; with pAutoFormat numbers and Boolean words become values of
  // their own type and every 7-character text starting with "#" a colour (non-hex digits 0).
  Ref<cls_Propertylist> PROPERTIES(const std::string& pText, const std::string& pAssign,
                                   const std::string& pSeperator, bool pAutoTrim, bool pAutoUpperCase,
                                   bool pAutoFormat);

  // Direct forms.
  static Ref<cls_Collection> field(std::string_view text, std::string_view cut);
  static Ref<cls_Collection> complex(std::string_view text, std::string_view cut, std::string_view bracketOpen,
                                     std::string_view bracketClose, std::string_view textChar);
};

}  // namespace zrv::stavik
