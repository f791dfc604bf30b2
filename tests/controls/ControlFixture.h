// What the control tests share: a registry of their own with the memory and effects settings
// fixed (so the machine's memory never decides a result), the library's caches forgotten between
// tests, forms reset, and form descriptions written from a list of controls with their bags.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PropertyPage.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::kavrin::test {

inline constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);
inline constexpr const char* kCoolEffectsKey = "Software\\Talvor\\Core\\Settings\\CoolEffects";

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::resetFormsForTests();
    setLong(stavik::cls_APISystem::kRamKey, 256);
    mdl_Tools::forgetCachedSettings();
  }
  void TearDown() override {
    forms::resetFormsForTests();
    mdl_Tools::forgetCachedSettings();
  }

  static void setLong(const char* key, int32_t value) {
    mdl_GlobalExtern::hReg()->STORE()->LONGVAL(kCurrentUser, key, value);
  }
  // One pass of the library's event queue, as its timer would run it.
  static void tick() { mdl_GlobalExtern::hSharedEvents()->PROCESS(); }
  static void pump() {
    for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
    }
  }

  // A property bag's bytes with the given settings.
  static forms::Bytes bag(const std::vector<std::pair<std::string, Variant>>& settings) {
    stavik::PropertyBag b;
    for (const auto& [name, value] : settings) b.WriteProperty(name, value);
    const std::string s = b.contents();
    return forms::Bytes{std::vector<uint8_t>(s.begin(), s.end())};
  }

  struct Placed {
    std::string progId;
    std::string name;
    forms::Bytes bag;
    double left = 120;
    double top = 120;
  };
  // A form named frmTest holding the controls in order, each 1200 x 600 twips.
  static std::string design(const std::vector<Placed>& controls) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    d.root.properties = {{"Width", 7200.0}, {"Height", 5400.0}};
    for (const Placed& p : controls) {
      forms::FormNode n;
      n.className = p.progId;
      n.name = p.name;
      n.properties = {{"Left", p.left}, {"Top", p.top}, {"Width", 1200.0}, {"Height", 600.0}, {"PropertyBag", p.bag}};
      d.root.children.push_back(n);
    }
    return forms::writeFormDescription(d);
  }

  zrv::test::ScratchRegistry registry_;
};

// The visible inputs (an image list is none) of a library page in its host that reach up into the
// page's header picture (its inputs stand in its frame below the header); their names, or none.
inline std::vector<std::string> inputsOverHeader(forms::Form& host, const forms::PropertyPage& page) {
  const std::string suffix = "_" + std::to_string(reinterpret_cast<uintptr_t>(&page));
  forms::Control* back = host.findControl("frm_Back" + suffix);
  forms::Control* header = host.findControl("pic_Header" + suffix);
  if (back == nullptr || header == nullptr) return {"no frame or header"};
  std::vector<std::string> over;
  for (const Ref<forms::Control>& c : host.controls())
    if (c->containerControl() == back && c.get() != header && c->Visible() &&
        dynamic_cast<forms::ImageList*>(c.get()) == nullptr && c->Top() < header->Top() + header->Height())
      over.push_back(c->Name());
  return over;
}

// A 2 x 2 bitmap of 24 bits, enough for LoadPicture.
inline void writeTinyBitmap(const std::string& file) {
  const uint8_t bytes[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                           40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
                           0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 0};
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace zrv::kavrin::test
