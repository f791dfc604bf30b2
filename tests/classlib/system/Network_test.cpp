// The network object of the file tool: SMB shares from a Samba server started for the test on
// loopback, the failure values where there is no network, and drives mapped to network folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/collections/cls_CollectionValue.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "tests/support/SambaServer.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

TEST(NetworkShares, ListsTheSharesOfALoopbackSambaServer) {
  test::SambaServer server({{"pub", "Public files", true}, {"plain", "", false}});
  if (!server.why().empty()) GTEST_SKIP() << server.why();
  const Ref<cls_CollectionValues> shares = make<cls_FileToolNetwork>()->SHARES(server.address());
  ASSERT_TRUE(shares);
  ASSERT_TRUE(shares->EXISTS("pub"));
  const auto pub = shares->ITEMKEY("pub");
  EXPECT_EQ(pub->VALUES()->ITEM(1).toString(), "Public files");
  EXPECT_EQ(pub->VALUES()->ITEM(2).toLong(), 0);
  // Without a remark the share carries its own name.
  ASSERT_TRUE(shares->EXISTS("plain"));
  EXPECT_EQ(shares->ITEMKEY("plain")->VALUES()->ITEM(1).toString(), "plain");
  // The interprocess share is administrative.
  if (shares->EXISTS("IPC$")) {
    EXPECT_EQ(static_cast<uint32_t>(shares->ITEMKEY("IPC$")->VALUES()->ITEM(2).toLong()), 0x80000003u);
  }
  // Late-bound, as the dialogs call it.
  EXPECT_TRUE(dispatch::invoke(mdl_Global::hFile()->NETWORK(), "SHARES", server.address()).toObject());
}

TEST(NetworkShares, FailureValuesWithoutANetwork) {
  const auto net = make<cls_FileToolNetwork>();
  // A server that cannot be reached, and names that would change what the request addresses.
  const int closed = test::freeLoopbackPort();
  for (const std::string& server : {"127.0.0.1:" + std::to_string(closed), std::string("no-such-host.invalid"),
                                    std::string("host/share"), std::string("user@host"), std::string("a;b"),
                                    std::string(""), std::string("host:port")}) {
    EXPECT_FALSE(net->SHARES(server)) << server;
  }
  // No browse master answers on this machine: no workgroups, no computers, never Nothing.
  EXPECT_TRUE(net->DOMAINS());
  const Ref<cls_Collection> hosts = net->HOSTS("NO-SUCH-WORKGROUP");
  ASSERT_TRUE(hosts);
  EXPECT_EQ(hosts->count(), 0);
  EXPECT_EQ(net->HOSTS("bad/name")->count(), 0);
  EXPECT_EQ(net->CONNECTDIALOG(), "");
}

class NetworkDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    path::resetDrives();
    path::setDrive('C', "/");
    fs::create_directories(root_.path() / "srv" / "pub" / "sub");
    path::setNetworkRoot(root_.path().string());
  }
  void TearDown() override { path::resetDrives(); }

  test::ScratchRegistry registry_;
  test::TempFolder root_;
  Ref<cls_FileToolNetwork> net_ = make<cls_FileToolNetwork>();
};

TEST_F(NetworkDrives, ConnectMapsALetterThatConnectionsAndLetter2UncReportBack) {
  std::string unc = "\\\\srv\\pub\\", drive = "q:\\", login = "user", password = "not logged", none;
  bool profile = false;
  ASSERT_TRUE(net_->CONNECT(unc, drive, login, password, profile));
  EXPECT_EQ(unc, "\\\\srv\\pub");
  EXPECT_EQ(drive, "q:");
  const Ref<cls_CollectionValues> connections = net_->CONNECTIONS();
  ASSERT_EQ(connections->count(), 1);
  EXPECT_EQ(connections->ITEM(1)->NAME(), "Q:");
  EXPECT_EQ(connections->ITEM(1)->VALUES()->ITEM(1).toString(), "\\\\srv\\pub");
  EXPECT_TRUE(fs::exists(path::toHost("Q:\\sub")));
  std::string letter = "q:\\sub\\file.txt";
  EXPECT_EQ(net_->LETTER2UNC(letter), "\\\\srv\\pub");
  EXPECT_EQ(letter, "Q:");
  std::string local = "c:";
  EXPECT_EQ(net_->LETTER2UNC(local), "");
  EXPECT_EQ(local, "C:");

  // Disconnecting by letter; a second time raises the platform's code without text.
  ASSERT_TRUE(net_->DISCONNECT("Q:", profile));
  EXPECT_EQ(net_->CONNECTIONS()->count(), 0);
  try {
    net_->DISCONNECT("Q:", profile);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 2250);
    EXPECT_EQ(e.source(), "");
    EXPECT_EQ(e.description(), "");
  }
}

TEST_F(NetworkDrives, ConnectTakesTheFirstFreeLetterAndRefusesWhatItCannotReach) {
  std::string unc = "\\\\srv\\pub", drive, none;
  bool profile = false;
  ASSERT_TRUE(net_->CONNECT(unc, drive, none, none, profile));
  EXPECT_EQ(drive, "D:");
  EXPECT_EQ(net_->CONNECTIONS()->ITEMKEY("D:")->VALUES()->ITEM(1).toString(), "\\\\srv\\pub");
  // By UNC path.
  EXPECT_TRUE(net_->DISCONNECT("\\\\srv\\pub\\", profile));
  std::string missing = "\\\\srv\\nothing", e = "E:";
  EXPECT_FALSE(net_->CONNECT(missing, e, none, none, profile));
  std::string notUnc = "C:\\tmp", f = "F:";
  EXPECT_FALSE(net_->CONNECT(notUnc, f, none, none, profile));
  path::setNetworkRoot("");
  std::string again = "\\\\srv\\pub", g = "G:";
  EXPECT_FALSE(net_->CONNECT(again, g, none, none, profile));
  EXPECT_EQ(net_->CONNECTIONS()->count(), 0);
}

}  // namespace
}  // namespace zrv::stavik
