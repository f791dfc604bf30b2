// The language service: which of the framework's texts (German or English) the user sees.
//
// The language comes from the runtime's locale setting (the host locale, or ZRV_LOCALE).
// PRIMARY 7 means German; the text function hLocalText follows PRIMARY, while CHOICE follows
// SPECIFIER, so a choice between "DE" and "US,UK,X" gives English only to US and UK users.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Language : public Object {
  ZRV_OBJECT(cls_Language)
 public:
  // The raw language identifier (the platform's LCID).
  int32_t IDENTCODE() const;
  // The identifier masked to its low ten bits; 7 is German.
  int16_t PRIMARY() const;
  // "DE", "US", "UK", "FR", "IL", "PL", "" for 0 and "??" for other languages.
  std::string SPECIFIER() const;
  // Pairs of a comma-separated list of specifiers and a value: the value of the first pair whose
  // list holds SPECIFIER, else the first pair's value. A single array argument holds the pairs.
  Variant CHOICE(ParamArray pPairs) const;
};

namespace mdl_Global {
Ref<cls_Language> hLanguage();
}  // namespace mdl_Global

}  // namespace zrv::stavik
