// A stream of typed items in memory: shows exactly which items a record writes (and in how many
// STORE calls) and reads them back. The line and property forms are not for item streams.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "platform/Error.h"
#include "platform/Variant.h"

namespace zrv::test {

class MemoryStream : public stavik::tmp_FileIO {
 public:
  std::vector<Variant> items;
  std::vector<size_t> calls;  // items per STORE call
  size_t pos = 0;

  void rewind() { pos = 0; }
  bool ENDOFFILE() override { return pos >= items.size(); }
  int32_t POSITION() override { return static_cast<int32_t>(pos); }
  void STORE(ParamArray rData) override {
    for (Variant& v : rData) items.push_back(v.value());
    calls.push_back(rData.size());
    pos = items.size();
  }
  Variant READFNC() override {
    if (pos >= items.size()) raise(err::InputPastEnd);
    return items[pos++];
  }
  void READ(ParamArray rData) override {
    for (Variant& v : rData) v.let(READFNC());
  }
  void STOREDIRECT(std::string&) override { raise(err::InvalidCall); }
  void STORELINE(const std::string&) override { raise(err::InvalidCall); }
  void STOREPROPERTY(const std::string&, const Variant&, int32_t) override { raise(err::InvalidCall); }
  void READLINE(std::string&) override { raise(err::InvalidCall); }
  std::string READDIRECT(int32_t) override { raise(err::InvalidCall); }
  void READPROPERTY(std::string&, Variant&, bool) override { raise(err::InvalidCall); }
};

}  // namespace zrv::test
