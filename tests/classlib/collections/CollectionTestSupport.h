// Helpers of the collection tests: temporary record files and the four ways a data collection
// leaves and comes back (record file, package text, copy, an object item read back through the
// object factory).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/data/int_Data.h"
#include "platform/Declare.h"
#include "platform/Random.h"
#include "platform/TempFile.h"

namespace zrv::stavik::testing {

// A temporary file name (framework form) that is removed again.
struct TempRecord {
  temp::Name name = temp::createName("zrv-coll-", ".rec");
  ~TempRecord() { std::remove(name.host.c_str()); }
  const std::string& path() const { return name.windows; }
};

// Writes the values as typed items of a record file, one STORE each.
inline void writeRecord(const std::string& path, std::initializer_list<Variant> items) {
  auto file = make<cls_File>();
  file->OPENURL(path, ID_FileOpen_Output);
  for (Variant v : items) file->STORE(std::span<Variant>(&v, 1));
  file->CLOSEURL();
}

// Through the class's own SAVE and LOAD, or its companion's for classes without them.
template <class C>
Ref<C> throughFile(const Ref<C>& source, const std::string& password = "") {
  TempRecord file;
  auto back = make<C>();
  if constexpr (requires { source->SAVE(file.path(), password); }) {
    EXPECT_TRUE(source->SAVE(file.path(), password));
    EXPECT_TRUE(back->LOAD(file.path(), password));
  } else {
    EXPECT_TRUE(source->DATA()->SAVE(file.path(), password));
    EXPECT_TRUE(back->DATA()->LOAD(file.path(), password));
  }
  return back;
}

template <class C>
Ref<C> throughPackage(const Ref<C>& source) {
  std::string package = source->DATA()->PACKAGE();
  auto back = make<C>();
  back->DATA()->letPACKAGE(package);
  return back;
}

template <class C>
Ref<C> throughCopy(const Ref<C>& source) {
  auto back = make<C>();
  back->DATA()->COPY(source);
  return back;
}

// The object as one item of a record file, read back: the file holds its class name, and the
// reader asks the object factory for a new instance.
template <class C>
Ref<C> throughObjectItem(const Ref<C>& source) {
  TempRecord path;
  auto out = make<cls_File>();
  out->OPENURL(path.path(), ID_FileOpen_Output);
  Variant item{ObjectRef(source)};
  out->STORE(std::span<Variant>(&item, 1));
  out->CLOSEURL();
  auto in = make<cls_File>();
  in->OPENURL(path.path(), ID_FileOpen_Input);
  Variant back = in->READFNC();
  in->CLOSEURL();
  auto typed = std::dynamic_pointer_cast<C>(back.toObject());
  EXPECT_TRUE(typed != nullptr);
  return typed ? typed : make<C>();
}

// Seeds the run time's generator the same way every time.
inline void seedRandom(double seed) {
  random::rnd(-1);
  random::randomize(seed);
}

}  // namespace zrv::stavik::testing
