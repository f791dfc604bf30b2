// What every designer test shares: a registry and a folder of its own, a clock fixed on
// 4 May 2026, a fresh designer state, and record files written and read item by item, so that
// fixtures of older versions can be made by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tools/designer/DesignerState.h"
#include "tools/designer/cls_Members.h"

namespace zrv::oskaby::test {

class DesignerTest : public ::testing::Test {
 protected:
  DesignerTest() {
    clock::setSource(clock::Source{[] { return *datetime::fromParts(datetime::Parts{2026, 5, 4, 9, 30}); }, {}});
    resetDesigner();
  }
  ~DesignerTest() override {
    resetDesigner();
    clock::resetSource();
  }

  // A record file holding these items, one typed item each.
  void writeItems(const std::string& file, std::vector<Variant> items) {
    auto out = make<stavik::cls_File>();
    out->OPENURL(file, 2);
    out->STORE(items);
    out->CLOSEURL();
  }
  // Every item of a record file, in order.
  std::vector<Variant> readItems(const std::string& file) {
    std::vector<Variant> items;
    auto in = make<stavik::cls_File>();
    in->OPENURL(file, 1);
    while (!in->ENDOFFILE()) items.push_back(in->READFNC());
    in->CLOSEURL();
    return items;
  }

  zrv::test::ScratchRegistry registry_;
  zrv::test::TempFolder folder_;
};

// A new member of that name and type, with the other creation values.
inline Ref<cls_Member> member(const std::string& name, const std::string& type = "String") {
  auto m = make<cls_Member>();
  m->MNAME = name;
  m->MTYPE = type;
  return m;
}

}  // namespace zrv::oskaby::test
