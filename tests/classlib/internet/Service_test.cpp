#include <gtest/gtest.h>

#include "classlib/internet/cls_Internet.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

TEST(InternetService, HandsOutTheThreadsDownloadTool) {
  ObjectRef http = dispatch::get(mdl_Global::hInternet(), "HTTP").toObject();
  EXPECT_TRUE(same(http, mdl_Global::hInternetHTTP()));
  EXPECT_TRUE(same(http, mdl_Global::hInternet()->HTTP()));
}

// Late-bound callers reach the FTP path tools through the service, one shared object.
TEST(InternetService, HandsOutTheFtpPathTools) {
  ObjectRef tools = dispatch::get(mdl_Global::hInternet(), "FTP").toObject();
  ASSERT_TRUE(tools);
  EXPECT_TRUE(same(tools, dispatch::get(mdl_Global::hInternet(), "FTP").toObject()));
  EXPECT_EQ(dispatch::invoke(tools, "MAKELOCALPATH", "/pub/docs/").toString(), "\\pub\\docs\\");
  EXPECT_EQ(dispatch::invoke(tools, "MAKEREMOTEROOTPATH", "\\pub\\docs\\a.txt").toString(), "/pub/docs/");
}

// The HTML tool is also made on its own, by its class name.
TEST(InternetService, HtmlToolIsCreatedByName) {
  ObjectRef html = ClassRegistry::instance().create("ZRV_Stavik.cls_InternetHTML");
  ASSERT_TRUE(html);
  EXPECT_FALSE(same(html, mdl_Global::hInternet()->HTML()));
  EXPECT_EQ(dispatch::invoke(html, "TEXT2HTML", "a<b").toString(), "a&lt;b");
}

}  // namespace
}  // namespace zrv::stavik
