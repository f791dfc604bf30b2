// The dialog library's service accessors hand out what the class library's global object hands
// out, on each thread its own set, asked anew on every call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "classlib/app/cls_Application.h"
#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_Time.h"
#include "classlib/internet/cls_Internet.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/script/cls_Math.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/tools/cls_Language.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_ControltoolsImageList.h"
#include "classlib/ui/cls_Dialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"

namespace zrv::gorvan {
namespace {

namespace w = mdl_CoreDevWrapper;

struct Accessor {
  const char* member;     // of the global object
  const char* part;       // of that member's object, or nullptr
  std::function<ObjectRef()> get;
};

std::vector<Accessor> accessors() {
  return {
      {"APPLICATION", nullptr, [] { return ObjectRef(w::hApplication()); }},
      {"CORE", nullptr, [] { return ObjectRef(w::hCore()); }},
      {"TIME", nullptr, [] { return ObjectRef(w::hTime()); }},
      {"MENU", nullptr, [] { return ObjectRef(w::hMenu()); }},
      {"ESTRING", nullptr, [] { return ObjectRef(w::hString()); }},
      {"CONTROLTOOLS", nullptr, [] { return ObjectRef(w::hCTools()); }},
      {"API", nullptr, [] { return ObjectRef(w::hAPI()); }},
      {"EMATH", nullptr, [] { return ObjectRef(w::hMath()); }},
      {"LANGUAGE", nullptr, [] { return ObjectRef(w::hLanguage()); }},
      {"DIALOG", nullptr, [] { return ObjectRef(w::hDialog()); }},
      {"REG", nullptr, [] { return ObjectRef(w::hReg()); }},
      {"MOUSE", nullptr, [] { return ObjectRef(w::hMouse()); }},
      {"RESOURCE", nullptr, [] { return ObjectRef(w::hResource()); }},
      {"FILE", nullptr, [] { return ObjectRef(w::hFile()); }},
      {"GRAPHICS", nullptr, [] { return ObjectRef(w::hGraphics()); }},
      {"CONTROLTOOLS", "IMAGELIST", [] { return ObjectRef(w::hImageList()); }},
      {"CONTROLTOOLS", "LISTVIEW", [] { return ObjectRef(w::hListView()); }},
      {"CONTROLTOOLS", "TEXTBOX", [] { return ObjectRef(w::hTextBox()); }},
      {"INTERNET", nullptr, [] { return ObjectRef(w::hInternet()); }},
  };
}

// What the class library's global object of the calling thread hands out for one accessor.
ObjectRef fromGlobal(const Accessor& a) {
  const ObjectRef global = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  ObjectRef o = dispatch::get(global, a.member).toObject();
  if (a.part != nullptr) o = dispatch::get(o, a.part).toObject();
  return o;
}

TEST(CoreDevWrapper, EachAccessorHandsOutTheGlobalObjectsServiceOfItsThread) {
  const std::vector<Accessor> all = accessors();
  ASSERT_EQ(all.size(), 19u);
  std::vector<ObjectRef> here;
  for (const Accessor& a : all) {
    SCOPED_TRACE(std::string(a.member) + (a.part ? std::string(".") + a.part : std::string()));
    const ObjectRef o = a.get();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o, fromGlobal(a));
    EXPECT_EQ(a.get(), o) << "the thread's one service";
    here.push_back(o);
  }
  // Another thread has a service set of its own.
  std::vector<bool> agree, own;
  std::thread([&] {
    for (size_t i = 0; i < all.size(); ++i) {
      const ObjectRef there = all[i].get();
      agree.push_back(there == fromGlobal(all[i]));
      own.push_back(there != here[i]);
    }
  }).join();
  ASSERT_EQ(agree.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_TRUE(agree[i]) << all[i].member;
    EXPECT_TRUE(own[i]) << all[i].member;
  }
}

TEST(CoreDevWrapper, AReplacedServiceIsSeenAtOnce) {
  // Nothing is kept in the dialog library: a part of the control tools set anew is what the next
  // call returns.
  const ObjectRef tools = ObjectRef(w::hCTools());
  const ObjectRef before = ObjectRef(w::hTextBox());
  dispatch::set(tools, "TEXTBOX", make<stavik::cls_ControlToolsTextbox>());
  EXPECT_NE(ObjectRef(w::hTextBox()), before);
  EXPECT_EQ(ObjectRef(w::hTextBox()), dispatch::get(tools, "TEXTBOX").toObject());
}

}  // namespace
}  // namespace zrv::gorvan
