/*
 * Sets up a component store in a temporary folder and offers the helpers with which the window
 * tests fill, open and read it. A test describes components, writes them with put() or install(),
 * calls loadCache() and then opens a window on the centre. Clicks and shown windows queue work in
 * the event loop, so pump() has to run before results are read. Forms, dialog answers and drive
 * mappings are shared by the whole process, which is why they are reset around each test.
 */
#include "tests/classlib/components/ComWindowStore.h"

#include <chrono>
#include <fstream>

#include "classlib/app/cls_Process.h"
#include "classlib/components/cls_COMCache.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik::comwin {

void ComWindowStore::SetUp() {
  forms::resetFormsForTests();
  zrv::test::DialogUser::reset();
  centre_ = make<cls_COMCenter>();
  centre_->FILL(win(temp_.path() / "store"));
  centre_->FOLDERS()->CREATE();
}

void ComWindowStore::TearDown() {
  forms::resetFormsForTests();
  zrv::test::DialogUser::reset();
  // A test may have mapped C: or D: to its own folders, which must not reach the next test.
  path::resetDrives();
}

std::string ComWindowStore::win(const fs::path& host) { return path::toWindows(host.string()); }
fs::path ComWindowStore::host(const std::string& windows) { return fs::path(path::toHost(windows)); }

Ref<cls_COMObjects> ComWindowStore::operations() const {
  return std::dynamic_pointer_cast<cls_COMObjects>(centre_->OBJECTS());
}

Ref<cls_COMInfo> ComWindowStore::describe(const std::string& pActiveX, const std::string& pName,
                                          const std::string& pID, const std::string& pNode) {
  auto info = make<cls_COMInfo>();
  info->ACTIVEX = pActiveX;
  info->NAME = pName;
  info->ID = pID;
  info->Node = pNode;
  info->DESCRIPTION = "About " + pName;
  info->PROJECT = "Project " + pName;
  return info;
}

std::string ComWindowStore::put(const fs::path& pFolder, const std::string& pActiveX, const Ref<cls_COMInfo>& pInfo) {
  fs::create_directories(pFolder);
  const fs::path file = pFolder / (pActiveX + "." + centre_->EXTENSION);
  std::ofstream(file, std::ios::binary) << "component " << pActiveX;
  // Set before the description is written, so the description is the newer of the two.
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
  if (pInfo) {
    const fs::path description = pFolder / (pActiveX + "." + centre_->INFOEXT);
    EXPECT_TRUE(pInfo->SAVE(win(description))) << description;
  }
  return win(file);
}

void ComWindowStore::loadCache() { centre_->CACHE()->CHECK(make<cls_Process>()); }

std::vector<std::string> ComWindowStore::selected() const {
  Ref<cls_COMObjects> ops = operations();
  // The cast gives null if the centre's object is of another type; the selection then counts as
  // empty.
  return ops ? ops->SELECTED()->items() : std::vector<std::string>();
}

void ComWindowStore::pump() {
  // Stops when yield() answers false, or after ten rounds, so work that keeps queuing itself
  // cannot hang a test.
  for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
  }
}

std::vector<std::string> ComWindowStore::rows(forms::ListView& pList) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < pList.count(); ++i) {
    forms::ListItem& item = pList.itemAt(i);
    std::string row = item.Text();
    // Column 0 is the item text, so sub-items start at 1: three columns give "text|sub1|sub2".
    for (int16_t s = 1; s < static_cast<int16_t>(pList.columns().size()); ++s) row += "|" + item.SubItems(s);
    out.push_back(row);
  }
  return out;
}

void ComWindowStore::clickRow(const std::string& pListPath, forms::ListView& pList, int32_t pPosition) {
  const auto r = pList.itemRect(pList.itemAt(pPosition));
  forms::TestDriver::clickAt(pListPath, r.left + 8, (r.top + r.bottom) / 2);
  pump();
}

}  // namespace zrv::stavik::comwin
