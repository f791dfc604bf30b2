// A component store of a test's own for the component windows: a full store in a temporary folder
// on a private registry, component files with or without a description file beside them, the cache
// loaded from those descriptions (they are newer than the components, so no inspector runs), and
// the windows opened on the store's centre, whose operations object is the real one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/cls_COMObjects.h"
#include "classlib/data/cls_Collection.h"
#include "platform/forms/ListView.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik::comwin {

namespace fs = std::filesystem;

class ComWindowStore : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Windows form of a host path, and back.
  static std::string win(const fs::path& host);
  static fs::path host(const std::string& windows);

  const Ref<cls_COMCenter>& centre() const { return centre_; }
  Ref<cls_COMObjects> operations() const;
  fs::path installed() const { return host(centre_->FOLDERS()->CURRENT); }
  fs::path trash() const { return host(centre_->FOLDERS()->TRASH); }
  fs::path scratch() const { return temp_.path(); }

  // A description with the given ActiveX name, display name, identifier and node path.
  static Ref<cls_COMInfo> describe(const std::string& pActiveX, const std::string& pName, const std::string& pID,
                                   const std::string& pNode = "");
  // The component file <ActiveX>.WPU in the folder (an hour old), with its description file beside
  // it when pInfo is given. Answers the file's Windows path.
  std::string put(const fs::path& pFolder, const std::string& pActiveX, const Ref<cls_COMInfo>& pInfo = nullptr);
  // Installed components, described.
  std::string install(const Ref<cls_COMInfo>& pInfo) { return put(installed(), pInfo->ACTIVEX, pInfo); }
  // The cache loaded from the installed folder's descriptions.
  void loadCache();

  // The operations object's selection as texts.
  std::vector<std::string> selected() const;

  // Runs what the loop has queued.
  static void pump();
  // A list's rows in display order: the item text and its sub-items joined by "|".
  static std::vector<std::string> rows(forms::ListView& pList);
  // Left-clicks the list's entry at the display position (0-based) as a user does.
  static void clickRow(const std::string& pListPath, forms::ListView& pList, int32_t pPosition);

 private:
  test::ScratchRegistry registry_;
  test::TempFolder temp_;
  Ref<cls_COMCenter> centre_;
};

}  // namespace zrv::stavik::comwin
