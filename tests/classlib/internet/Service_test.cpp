#include <gtest/gtest.h>

#include "classlib/internet/cls_Internet.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

TEST(InternetService, HandsOutTheThreadsDownloadTool) {
  ObjectRef http = dispatch::get(mdl_Global::hInternet(), "HTTP").toObject();
  EXPECT_TRUE(same(http, mdl_Global::hInternetHTTP()));
  EXPECT_TRUE(same(http, mdl_Global::hInternet()->HTTP()));
}

}  // namespace
}  // namespace zrv::stavik
