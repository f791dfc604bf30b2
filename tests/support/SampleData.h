// Data classes for the persistence tests of several test programs. Stored files and packages carry
// their names, so they register under the class library's name ("ZRV_Stavik.cls_SampleRecord") and
// the object factory re-creates them from there.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::test {

// A record of a version and three fields written in one STORE call, EXTRA of any kind (objects and
// arrays included); its package is its NAME.
class cls_SampleRecord : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_SampleRecord)
 public:
  cls_SampleRecord();
  std::string NAME;
  int32_t COUNT = 0;
  Variant EXTRA;

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& f) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& f) override;
  void dataPack(std::string& p) override { p = NAME; }
  void dataUnpack(std::string& p) override { NAME = p; }
};

// A data class known only by its package, which is its TEXT; counts how often it was unpacked.
class cls_SamplePacked : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_SamplePacked)
 public:
  cls_SamplePacked();
  std::string TEXT;
  int unpacked = 0;

 protected:
  void dataPack(std::string& p) override { p = TEXT; }
  void dataUnpack(std::string& p) override {
    TEXT = p;
    ++unpacked;
  }
};

}  // namespace zrv::test
